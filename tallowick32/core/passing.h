#pragma once
// Passing the block to the host: find the code window of the component being worked on, bring it
// to the top and make the host paste the clipboard there.
#include "platform/core/ports.h"

#include <QString>

namespace host {
class HostInstance;
}

namespace tallowick {

// The file name of a path without its folder and extension ("C:\Work\Billing.vbp" -> "Billing").
// Both "\" and "/" end a folder name, since the host gives this platform's own paths.
QString Extract_Name(const QString& P);

// What one Comments window remembers between attempts.
struct PassFields {
    // 0: the active project's name from its file ("" while never saved); 1 and 2: the names a
    // never-saved project has in the French and the English host.
    QString Project_Names[3] = {QString(), QStringLiteral("Projet1"), QStringLiteral("Project1")};
    // 1 and 2: the tags a running host puts in its main window's title.
    QString Run_Tags[3] = {QString(), QStringLiteral("[Exécution]"), QStringLiteral("[Run]")};
    // The component whose code window is sought; kept from one attempt to the next.
    QString Code_Window_Title;
};

// The handle of the code window to paste into, or 0. Errors raised by the host are not reported.
vb::WindowHandle Pass_Possible(host::HostInstance* hostInstance, PassFields& fields);

// Brings the code window to the top and sends Shift+Insert (and Home when `stay` is set); when
// no window can take the block, beeps and says so. Returns true when the keys were sent.
bool Pass_Comment(host::HostInstance* hostInstance, PassFields& fields, bool stay);

inline constexpr const char* kMainTitleSuffix = " - Microsoft Visual Basic";
QString failureMessage();
inline constexpr const char* kFailureTitle = "Error selection";

} // namespace tallowick
