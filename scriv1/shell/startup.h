#pragma once
// Start-up: the program's entry in the host's VB.INI, written only after the user accepts the
// disclaimer.
#include <QString>
#include <functional>

namespace scriv1 {

// The disclaimer window's heading and text.
QString disclaimerHeading();
QString disclaimerText();

inline const QString kRegisterQuestion =
    QStringLiteral("Do you accept these terms and want to add Scrivane 1.0 to your VB.INI file?");
QString registeredMessage();

// Runs at every start. With the entry present it does nothing; otherwise it shows the disclaimer
// (`showDisclaimer` returns when the user closes it), asks, writes "1" on Yes, confirms, and ends
// the program after Yes and No alike. Failures: the report "Sub Main".
void Main(const std::function<void()>& showDisclaimer);

// The disclaimer is seen once on an account: at the program's first start on its own (Main), or,
// when the host entered the add-in without asking, before the main window first opens. Shows it
// (`showDisclaimer` returns when the user closes it) unless it was seen, then remembers it.
void showDisclaimerOnce(const std::function<void()>& showDisclaimer);

} // namespace scriv1
