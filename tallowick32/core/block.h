#pragma once
// The comment block: F empty feed lines, B blank framed lines, one framed line per line of the
// text, B blank framed lines again; every line ends with CR LF except, with "stay" set, the last.
#include <QString>
#include <QStringView>

namespace tallowick {

constexpr int kFeedLimit = 10;
constexpr int kBlankLimit = 10;
constexpr int kLengthLimit = 500;

// The largest block built, in characters. A block is pasted into a code window; 32 Mi characters
// is far beyond any comment (1 MB of prose at the widest length gives about 9 Mi), and holding a
// block this size and its UTF-8 copy stays within a few hundred MB. Larger blocks are refused
// before any memory is taken for them, so a flood of empty lines cannot grow the program for ever.
constexpr qsizetype kBlockSizeLimit = qsizetype(32) * 1024 * 1024;

// Where the text's lines end. The window's text box holds CR LF pairs, and only those end a line
// there (a lone CR or LF is a character of its line). Text from standard input ends its lines as
// files do on this platform: CR LF, a lone CR or a lone LF, and a final line end closes the last
// line instead of opening an empty one.
enum class LineEnds { CrLfOnly, Any };

// The description of the error raised for a block beyond kBlockSizeLimit.
QString blockSizeRefusal();

// A count field as the window holds it: the number its text begins with (vb::Val), halves to
// even, clamped to the 16-bit range and then to `upperLimit`. Text without a number reads as 0.
int readCount(QStringView text, int upperLimit);

struct BlockInputs {
    int feed = 0;   // empty lines before the block; <= 0 gives none
    int blank = 0;  // blank framed lines above and below; <= 0 gives none
    int length = 0; // characters between the apostrophes; negative is taken as 0
    bool stay = false;
};

// The block for already-read counts (values beyond the limits are clamped here too). Raises 7
// (out of memory, with a description naming the limit) for a block beyond kBlockSizeLimit.
QString buildBlock(const BlockInputs& inputs, QStringView text, LineEnds ends = LineEnds::CrLfOnly);

// The block for the window's field texts.
QString buildBlock(QStringView feedText, QStringView blankText, QStringView lengthText, bool stay,
                   QStringView text, LineEnds ends = LineEnds::CrLfOnly);

// Builds the block and replaces the clipboard's text with it. Raises the clipboard's VbError when
// the clipboard cannot be written.
void Copy(QStringView feedText, QStringView blankText, QStringView lengthText, bool stay, QStringView text);

} // namespace tallowick
