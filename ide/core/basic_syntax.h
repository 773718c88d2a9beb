#pragma once
// What the code window needs to know of Basic: where keywords, strings and comments lie on a
// line (for highlighting), and where procedures begin (for the Object and Procedure boxes). It
// works a line at a time, knows no statements beyond a procedure's header, and never fails.
#include <QList>
#include <QString>
#include <QStringView>

namespace ide {

struct SyntaxSpan {
    enum Kind { Keyword, String, Comment };
    Kind kind;
    int start;
    int length;
    bool operator==(const SyntaxSpan&) const = default;
};

// The spans of one line, left to right. A string runs to its closing quote ("" is a quote inside
// it) or the line's end; a comment starts at ' outside a string or at a Rem statement.
QList<SyntaxSpan> scanLine(QStringView line);

// What a line hands on to the next one. A line that ends with a continuation (" _", blanks after
// it allowed) goes on on the next line: a comment goes on as a comment, anything else as the rest
// of its statement (where Rem starts no comment). A line without one hands on nothing, whatever
// came before it, so the lines a line's look depends on are the continued ones right above it.
enum class LineCarry { None = 0, Statement = 1, Comment = 2 };
bool continuesOnNextLine(QStringView line);
// The same scan for a line that `in` is handed on to; `out` receives what it hands on.
QList<SyntaxSpan> scanLine(QStringView line, LineCarry in, LineCarry* out = nullptr);
bool isKeyword(QStringView word);
// A keyword as Basic writes it ("dim" -> "Dim", "byval" -> "ByVal"); "" for a word that is not one.
QString keywordSpelling(QStringView word);
// The line that closes a procedure whose header is `line` ("End Sub", "End Function",
// "End Property"); "" when the line is no procedure header.
QString procedureEnd(const QString& line);

// A procedure header: "Private Sub cmdOK_Click()" is object "cmdOK", procedure "Click"; an event
// has no "_" in its name, so the object is what comes before the last "_" ("txt_Length_Change"
// is txt_Length's Change). A procedure whose name has no "_" (or whose object part the form does
// not have) belongs to "(General)".
struct ProcedureEntry {
    QString object;
    QString procedure;
    int line;         // 0-based
    int endLine = -1; // its "End Sub" (or Function, Property) line; -1 when it has none
};
inline constexpr const char* kGeneralObject = "(General)";
inline constexpr const char* kDeclarations = "(declarations)";

// Every procedure of `code` in order. `objects` are the names the component's designer has (its
// controls and "Form"/"UserControl"...); a name part not among them keeps the procedure general.
QList<ProcedureEntry> findProcedures(const QString& code, const QStringList& objects);

// The procedure that a line belongs to, as an index into `procedures` (findProcedures' list): the
// one whose header and end enclose it; lines between two procedures (their comments) belong to
// the one below, lines after the last to the last. -1 for the declarations above the first header.
qsizetype procedureAtLine(const QList<ProcedureEntry>& procedures, int line);

} // namespace ide
