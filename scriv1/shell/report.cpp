/*
 * Builds the fatal error report and the information box, both titled kTitle, sends help commands
 * to the help port with the program's help file, and trims space characters from strings.
 */
#include "scriv1/shell/report.h"

#include "platform/core/paths.h"

namespace scriv1 {

QString errorReportText(const QString& where, const QString& text) {
    return where + QStringLiteral(" has returned the following error message: ") + text +
           QStringLiteral(". Please record this error message along with what you were doing when ") +
           QStringLiteral("it happened and report it.");
}

void ReportError(const QString& where, const QString& text) {
    // The box comes first and the program ends with exit code 1 only after MsgBox returns.
    vb::MsgBox(errorReportText(where, text), vb::vbOKOnly | vb::vbCritical, kTitle);
    vb::EndProgram(1);
}

void ShowMessage(const QString& text) {
    vb::MsgBox(text, vb::vbOKOnly | vb::vbInformation, kTitle);
}

QString helpFilePath() {
    return vb::suiteHelpFile(kHelpFileName);
}

void winHelp(unsigned command, qint64 data, vb::WindowHandle owner) {
    vb::HelpRequest r;
    r.owner = owner;
    // HELP_HELPONHELP goes out with an empty file name. Every other command names the program's
    // help file.
    r.file = command == vb::HELP_HELPONHELP ? QString() : helpFilePath();
    r.command = command;
    r.data = data;
    vb::ports().help->winHelp(r);
}

void showPopupHelp(long topic, vb::WindowHandle owner) {
    // The topic number travels as the request's data value.
    winHelp(vb::HELP_CONTEXTPOPUP, topic, owner);
}

QString trimBlanks(const QString& text) {
    // Only U+0020 counts as a blank, so tabs and newlines stay. For example, "  ab " becomes "ab".
    // A string made only of blanks ends with b == e and yields an empty string.
    qsizetype b = 0, e = text.size();
    while (b < e && text[b] == u' ')
        ++b;
    while (e > b && text[e - 1] == u' ')
        --e;
    return text.mid(b, e - b);
}

QString trimTrailingBlanks(const QString& text) {
    // This scans from the end only, so leading blanks stay: " a  " becomes " a".
    qsizetype e = text.size();
    while (e > 0 && text[e - 1] == u' ')
        --e;
    return text.left(e);
}

} // namespace scriv1
