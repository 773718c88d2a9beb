#pragma once
// The comment block: F empty feed lines, B blank framed lines, one framed line per line of the
// text, B blank framed lines again; every line ends with CR LF except, with "stay" set, the last.
#include <QString>
#include <QStringView>

namespace tallowick {

constexpr int kFeedLimit = 10;
constexpr int kBlankLimit = 10;
constexpr int kLengthLimit = 500;

// A count field as the window holds it: the number its text begins with (vb::Val), halves to
// even, clamped to the 16-bit range and then to `upperLimit`. Text without a number reads as 0.
int readCount(QStringView text, int upperLimit);

struct BlockInputs {
    int feed = 0;   // empty lines before the block; <= 0 gives none
    int blank = 0;  // blank framed lines above and below; <= 0 gives none
    int length = 0; // characters between the apostrophes; negative is taken as 0
    bool stay = false;
};

// The block for already-read counts (values beyond the limits are clamped here too).
QString buildBlock(const BlockInputs& inputs, QStringView text);

// The block for the window's field texts.
QString buildBlock(QStringView feedText, QStringView blankText, QStringView lengthText, bool stay,
                   QStringView text);

// Builds the block and replaces the clipboard's text with it. Raises the clipboard's VbError when
// the clipboard cannot be written.
void Copy(QStringView feedText, QStringView blankText, QStringView lengthText, bool stay, QStringView text);

} // namespace tallowick
