#pragma once
// What every routine of the program shares for talking to the user: the information box, the
// error report that ends the program, and pop-up help.
#include "platform/core/ports.h"
#include "platform/core/vberror.h"

#include <QString>
#include <exception>
#include <new>
#include <utility>

namespace scriv1 {

inline const QString kProduct = QStringLiteral("Scrivane");
inline const QString kTitle = QStringLiteral("Scrivane 1.0");
inline const QString kHelpFileName = QStringLiteral("SCRIV1.HLP");

// The report's text: where, the fixed middle, the text, and the closing request.
QString errorReportText(const QString& where, const QString& text);

// Shows the report (critical icon, OK, the program's title) and ends the program through
// vb::EndProgram; never returns.
[[noreturn]] void ReportError(const QString& where, const QString& text);

// An information box with the program's title.
void ShowMessage(const QString& text);

// The help file beside the program.
QString helpFilePath();
// Asks the help engine for a pop-up topic (right-button presses on controls).
void showPopupHelp(long topic, vb::WindowHandle owner = 0);
// Sends a help command for the program's help file.
void winHelp(unsigned command, qint64 data = 0, vb::WindowHandle owner = 0);

// Runs `body` under the error handler named `where`: a run-time error goes to ReportError,
// which ends the program. An end of the program already under way passes through untouched.
template <class F> decltype(auto) guarded(const QString& where, F&& body) {
    try {
        return std::forward<F>(body)();
    } catch (const vb::VbError& e) {
        ReportError(where, e.description());
    } catch (const vb::ProgramEnded&) {
        throw;
    } catch (const std::bad_alloc&) {
        ReportError(where, vb::errorDescription(vb::errOutOfMemory));
    }
}

// Removes blanks (the space character only) from both ends, or from the end alone.
QString trimBlanks(const QString& text);
QString trimTrailingBlanks(const QString& text);

} // namespace scriv1
