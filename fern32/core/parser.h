#pragma once
// The procedure browser's reading logic: one Basic source file (.frm, .bas, .cls) split into its
// declarations section and its procedures. The parser knows no Basic syntax: it tests fixed
// keyword prefixes at the very start of a line, without regard to letter case, and keeps no
// index; every view re-reads the file from its first byte. The file stays open between views.
#include "platform/core/vberror.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace vb {
class LineReader;
}

namespace fern {

// The first entry of every list.
inline constexpr const char* kDeclarations = "Declarations";
// The application title of every message box.
inline constexpr const char* kAppTitle = "Ferngate";

// Beeps, then shows the error's description with an OK button and the stop icon, titled
// "Ferngate".
void ShowErrorBox(const vb::VbError& error);

// Which header lines count. The default takes only "Sub", "Private Sub", "Private Function" and
// "Function"; with allKinds the Public, Friend and Static forms and Property Get/Let/Set count
// too, and "End Property" ends a view.
struct ParserOptions {
    bool allKinds = false;
};

// Prefix tests on one raw line (bytes in the ANSI code page, without its line end).
bool isHeaderLine(QByteArrayView line, const ParserOptions& options = {});
bool isEndMarkerLine(QByteArrayView line, const ParserOptions& options = {});
bool isAttributeLine(QByteArrayView line);

// The declarations section as the pane shows it, for the browser's reader and the command line's
// alike: `next(line)` reads the next raw line (false at the end), `show(line)` takes each line of
// the section. Everything before the first Attribute line (a form's designer block) is skipped, so
// a file without one has no declarations; the section runs from after the attribute block up to
// the first header.
template <class Line, class Next, class Show>
void walkDeclarations(Next&& next, Show&& show, const ParserOptions& options) {
    Line line;
    bool found = false;
    while (next(line)) {
        if (isAttributeLine(line)) {
            found = true;
            break;
        }
    }
    if (!found)
        return;
    while (isAttributeLine(line)) {
        if (!next(line))
            return;
    }
    for (;;) {
        if (isHeaderLine(line, options))
            return;
        show(line);
        if (!next(line))
            return;
    }
}

class ProcedureParser {
public:
    // Called with every error a view or the open stops on; ShowErrorBox unless replaced.
    using ErrorHandler = std::function<void(const vb::VbError&)>;

    ProcedureParser();
    ~ProcedureParser();
    ProcedureParser(const ProcedureParser&) = delete;
    ProcedureParser& operator=(const ProcedureParser&) = delete;

    void setOptions(const ParserOptions& options) { options_ = options; }
    const ParserOptions& options() const { return options_; }
    void setErrorHandler(ErrorHandler handler);

    // Closes the previous file, clears the list and the pane, opens `path` and lists
    // "Declarations" and every header line. The file stays open.
    void OpenSourceFile(const QString& path);
    // "Declarations" (any case) shows the declarations section, anything else the procedure
    // whose header line it is.
    void SelectEntry(const QString& entry);
    void ShowDeclarations();
    void ShowProcedure(const QString& entry);
    // Appends the lines from the 1-based byte position `start` through the first end marker.
    void ReadProcedureText(qint64 start);
    // Closes the source file (the window's unload); the list and the pane stay.
    void CloseSourceFile();

    // The file number the source file was opened with (0 before the first open). It is kept
    // when the open fails, and then names no open file.
    int SourceFileNumber() const { return fileNumber_; }
    bool isOpen() const { return file_ != nullptr; }
    const QString& path() const { return path_; }

    // The entries in the order they were found ("Declarations" first).
    const QStringList& entries() const { return entries_; }
    // The entries as the sorted list box shows them: without regard to case, duplicates kept in
    // file order, "Declarations" first.
    QStringList sortedEntries() const;
    // The pane: every line followed by CR LF.
    const QString& pane() const { return pane_; }
    // Byte position (1-based) of the header of the procedure shown last; 0 when none.
    qint64 lastProcedureStart() const { return lastStart_; }

private:
    vb::LineReader& reader(); // raises 52 when no file is open
    void report(const vb::VbError& error);
    void appendLine(QByteArrayView raw);

    ParserOptions options_;
    ErrorHandler onError_;
    std::unique_ptr<vb::LineReader> file_;
    int fileNumber_ = 0;
    QString path_;
    QStringList entries_;
    QString pane_;
    qint64 lastStart_ = 0;
};

} // namespace fern
