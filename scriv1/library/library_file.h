#pragma once
// The fragment library file: a header line, then blocks of "Start=" title, description,
// "Time=" line, code lines, "End=" title. Nothing of a library is held between operations.
//
// The plain functions raise LibraryFileError (a vb::VbError with the run-time's numbers and the
// file's path) and are guarded by the routines that call them; SeeIfSVL and SeeIfUsed carry
// their own error report. Only regular files are read: a FIFO or a device is refused (75).
#include "platform/core/vberror.h"

#include <QString>
#include <QStringList>

namespace scriv1 {

inline const QString kLibraryHeader = QStringLiteral("Scrivane Library");

struct Fragment {
    QString title;
    QString description;
    QString timeLine; // "Time=" included
    QString code;     // each line with its trailing blanks removed, followed by CR LF
};

struct FindResult {
    bool found = false;
    Fragment fragment;
};

// What the preview shows of the first block of a title: the code lines as they stand.
struct PreviewBlock {
    bool found = false;
    QString title;
    QString description;
    QString date; // the time line without its first five characters
    QString code; // each line unchanged, followed by CR LF
};

// True when the first line, blanks removed, is the header. Raises 62 for a file with no line.
bool isLibraryFile(const QString& path);
// True when a line equals "Start=" + title exactly.
bool titleUsed(const QString& title, const QString& path);
// The titles of every "Start=" line, in file order (trailing blanks removed).
QStringList readTitles(const QString& path);
// Sorts titles as the title list shows them: without regard to case, equal ones in file order.
void sortTitles(QStringList& titles);

// Every block whose trimmed "Start=" line names `title`; a second block adds its code and
// replaces description and time line. Raises 62 when a block lacks its end line.
FindResult findFragment(const QString& path, const QString& title);
// The first block of `title`, found as findFragment finds it; code lines keep their blanks.
PreviewBlock readPreview(const QString& path, const QString& title);

// The same two reads for the command line, which first refuses a file that is no library: the
// header is checked and the fragment read in one pass over one opening of the file, so that a large
// library is read once. `isLibrary` false (nothing else read) for a file whose first line is not
// the header, an empty file included.
struct LibraryFind {
    bool isLibrary = false;
    FindResult result;
};
LibraryFind findFragmentInLibrary(const QString& path, const QString& title);
struct LibraryPreview {
    bool isLibrary = false;
    PreviewBlock block;
};
LibraryPreview readPreviewInLibrary(const QString& path, const QString& title);

// Every change below is one read-check-write of the whole file under the library's advisory lock
// (vb::FileLock): the new content goes to a new file that is renamed over the library, so a
// reader, a second process or a crash sees the old library or the new one, never a part-written
// block. Leftovers of a rewrite that was killed are removed at the start of each change.

// Appends one block. The code's line breaks become CR LF and a CR LF follows it unless it
// already ends with one. A missing file is created with its header. With Refuse, a title that
// a block already has is refused under the same lock: nothing is written and false returned.
enum class IfTitleUsed { Append, Refuse };
bool appendFragment(const QString& path, const QString& title, const QString& description,
                    const QString& timeLine, const QString& code, IfTitleUsed ifUsed = IfTitleUsed::Append);
// The bytes of one block as appendFragment writes them. Raises 5 naming the first character that
// the code page cannot hold: such text is refused, never written as "?".
QByteArray blockBytes(const QString& title, const QString& description, const QString& timeLine,
                      const QString& code);

// Removes every block of `title`. Returns false (and leaves the file untouched) when no block
// matched. A block without its end line (a crash of an older program, a hand edit) runs from its
// title line to the next line that begins with "Start=", or to the end of the file.
bool removeFragment(const QString& path, const QString& title);
// Removes the blocks of `oldTitle` and appends the new block in one replacement of the file.
// A new title that another block already has is refused: false, nothing written.
bool replaceFragment(const QString& path, const QString& oldTitle, const QString& title,
                     const QString& description, const QString& timeLine, const QString& code);

// Appends the fragment `title` of library `from` to library `to`, its time line unchanged.
enum class CopyOutcome { Copied, NotFound, AlreadyThere };
CopyOutcome copyFragment(const QString& from, const QString& to, const QString& title);
// True when both paths name one file.
bool sameFile(const QString& a, const QString& b);

// Creates a new library holding the header alone; raises 58 when the file exists. A failed
// write (a full disk) leaves no file behind.
void createLibrary(const QString& path);

// A run-time error on a named file, so that the command line can say which library failed.
class LibraryFileError : public vb::VbError {
public:
    LibraryFileError(const vb::VbError& e, QString path)
        : vb::VbError(e.number(), e.description()), path_(std::move(path)) {}
    const QString& path() const { return path_; }

private:
    QString path_;
};

// The guarded forms, with their report names ("Sub SeeIfSVL", "Function SeeIfUsed").
bool SeeIfSVL(const QString& path);
bool SeeIfUsed(const QString& title, const QString& path);

} // namespace scriv1
