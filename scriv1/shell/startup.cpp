/*
 * Runs the start-up check for the add-in's host entry and shows the disclaimer once per account.
 * Main and showDisclaimerOnce share the "Disclaimer Seen" setting under the product name and the
 * "Startup" section. A disclaimer that Main showed is therefore not shown again before the main
 * window first opens. The disclaimer window itself is supplied by the caller as a callback, so
 * this file only decides when it appears and what is recorded afterwards.
 */
#include "scriv1/shell/startup.h"

#include "platform/core/ports.h"
#include "platform/core/settings.h"
#include "scriv1/shell/report.h"
#include "shared/host/registration.h"

namespace scriv1 {

namespace {
// host::isRegistered and host::writeRegistration both receive this one entry, so the check and the
// write refer to the same key and value.
const host::RegistrationEntry kEntry{QStringLiteral("Scrivane.Connect"), 255, host::ReadMode::UpToNul,
                                     QStringLiteral("1")};

const QString kStartupSection = QStringLiteral("Startup");
const QString kDisclaimerSeen = QStringLiteral("Disclaimer Seen");

void rememberDisclaimerSeen() {
    // A store that cannot be written only means the disclaimer shows again next time.
    try {
        // Only std::exception is caught here. Any other exception type leaves this function.
        vb::SaveSetting(kProduct, kStartupSection, kDisclaimerSeen, QStringLiteral("1"));
    } catch (const std::exception&) {
    }
}
} // namespace

QString disclaimerHeading() {
    return kProduct + QStringLiteral(" Disclaimer");
}

QString disclaimerText() {
    const QString& p = kProduct;
    return QStringLiteral("     Usage of ") + p + QStringLiteral(" is at your own risk.  Running it is at ") +
           QStringLiteral(
               "your own will, and therefore you are completely responsible for anything that happens ") +
           QStringLiteral("after you run ") + p + QStringLiteral(".  Anything you do with ") + p +
           QStringLiteral(" is your ") +
           QStringLiteral(
               "responsibility.  Any damage caused to any person, computer, software, hardware, ") +
           QStringLiteral("company, or business by running ") + p +
           QStringLiteral(" is your responsibility, since ") + QStringLiteral("you have chosen to run it.") +
           QStringLiteral("\r\n") + QStringLiteral("     If you don't understand these ") +
           QStringLiteral(" terms, or are not sure of something, or are afraid something bad might ") +
           QStringLiteral("come of using ") + p + QStringLiteral(", don't use it. You are here forewarned.");
}

QString registeredMessage() {
    return kTitle +
           QStringLiteral(" has been added to your VB.INI file. The next time you use Visual Basic, select "
                          "Add-Ins | Add-In Manager, and click the box beside Scrivane 1.0 to load it. Then "
                          "select Add-Ins | Scrivane 1.0 to use it.");
}

void Main(const std::function<void()>& showDisclaimer) {
    guarded(QStringLiteral("Sub Main"), [&] {
        // An existing entry returns at once. The disclaimer is not shown and the program is not
        // ended.
        if (host::isRegistered(kEntry))
            return;
        if (showDisclaimer)
            showDisclaimer();
        // The disclaimer is recorded as seen before the question, so answering No still stops it
        // from showing again later.
        rememberDisclaimerSeen();
        // The entry is written only on Yes, and the confirmation box follows the write.
        if (vb::MsgBox(kRegisterQuestion, vb::vbYesNo | vb::vbQuestion, kTitle) == vb::vbYes) {
            host::writeRegistration(kEntry);
            vb::MsgBox(registeredMessage(), vb::vbOKOnly | vb::vbInformation, kTitle);
        }
        // This is reached after both Yes and No, so a first start never goes on to open windows.
        vb::EndProgram(0);
    });
}

void showDisclaimerOnce(const std::function<void()>& showDisclaimer) {
    // Only the exact stored string "1" counts as seen. Any other value, or none, shows the
    // disclaimer again.
    if (vb::GetSetting(kProduct, kStartupSection, kDisclaimerSeen) == QLatin1String("1"))
        return;
    if (showDisclaimer)
        showDisclaimer();
    // This runs after the callback returns, even when no callback was given.
    rememberDisclaimerSeen();
}

} // namespace scriv1
