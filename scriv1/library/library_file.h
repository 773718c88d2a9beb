#pragma once
// The fragment library file: a header line, then blocks of "Start=" title, description,
// "Time=" line, code lines, "End=" title. Nothing of a library is held between operations.
//
// The plain functions raise vb::VbError with the run-time's numbers and are guarded by the
// routines that call them; SeeIfSVL and SeeIfUsed carry their own error report.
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

// Appends one block. The code's line breaks become CR LF and a CR LF follows it unless it
// already ends with one. A failed write leaves the file as it was; a missing file is created
// with its header.
void appendFragment(const QString& path, const QString& title, const QString& description,
                    const QString& timeLine, const QString& code);
// The bytes of one block as appendFragment writes them.
QByteArray blockBytes(const QString& title, const QString& description, const QString& timeLine,
                      const QString& code);

// Removes every block of `title` by writing the rest to a new file beside the library and
// renaming it over the old one. Returns false (and leaves the file untouched) when no block
// matched. A block without its end line raises 62 and leaves the file untouched.
bool removeFragment(const QString& path, const QString& title);
// Removes the blocks of `oldTitle` and appends the new block in one replacement of the file.
void replaceFragment(const QString& path, const QString& oldTitle, const QString& title,
                     const QString& description, const QString& timeLine, const QString& code);

// Creates a new library holding the header alone; raises 58 when the file exists.
void createLibrary(const QString& path);

// The guarded forms, with their report names ("Sub SeeIfSVL", "Function SeeIfUsed").
bool SeeIfSVL(const QString& path);
bool SeeIfUsed(const QString& title, const QString& path);

} // namespace scriv1
