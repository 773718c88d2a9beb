#include "tallowick32/core/passing.h"

#include "shared/host/host.h"
#include "shared/host/windows.h"

#include <QSet>
#include <algorithm>
#include <exception>

namespace tallowick {

QString Extract_Name(const QString& P) {
    const qsizetype slash = std::max(P.lastIndexOf(u'\\'), P.lastIndexOf(u'/'));
    QString name = P.mid(slash + 1);
    const qsizetype dot = name.indexOf(u'.');
    if (dot >= 0)
        name.truncate(dot);
    return name;
}

QString failureMessage() {
    return QStringLiteral("You can not pass to your VB Application! No module found in your project\r\n"
                          "The data has been copied to the clipboard.");
}

namespace {

// The owner's title names the project (exactly, letter case included) and the host is not
// running it.
bool ownerAccepts(const QString& ownerTitle, const PassFields& f) {
    const QString suffix = QString::fromLatin1(kMainTitleSuffix);
    bool named = false;
    if (!f.Project_Names[0].isEmpty()) {
        named = ownerTitle.startsWith(f.Project_Names[0] + suffix);
    } else {
        named = ownerTitle.startsWith(f.Project_Names[1] + suffix) ||
                ownerTitle.startsWith(f.Project_Names[2] + suffix);
    }
    return named && !ownerTitle.contains(f.Run_Tags[1]) && !ownerTitle.contains(f.Run_Tags[2]);
}

} // namespace

vb::WindowHandle Pass_Possible(host::HostInstance* hostInstance, PassFields& f) {
    if (!hostInstance)
        return 0;
    host::HostProject* project = nullptr;
    host::HostComponentList* current = nullptr;
    try {
        project = hostInstance->ActiveProject();
        if (!project)
            return 0;
        current = project->CurrentComponents();
        if (!current || current->Count() == 0)
            return 0;
    } catch (const std::exception&) {
        return 0;
    }
    try {
        if (host::HostComponent* c = current->Item(0))
            f.Code_Window_Title = c->Name();
    } catch (const std::exception&) {
        // the previous title stays
    }
    try {
        const QString file = project->ProjectFileName();
        f.Project_Names[0] = file.isEmpty() ? QString() : Extract_Name(file);
    } catch (const std::exception&) {
        // the previous name stays
    }

    try {
        host::HostWindows* windows = hostInstance->Windows();
        if (!windows)
            return 0;
        const QString codeClass = windows->CodeWindowClass();
        vb::WindowHandle w = windows->FindWindow(codeClass, f.Code_Window_Title);
        // A host that hands back a window twice must not keep the walk going for ever.
        QSet<vb::WindowHandle> seen;
        while (w != 0 && !seen.contains(w)) {
            seen.insert(w);
            if (windows->GetWindowText(w, 256) == f.Code_Window_Title &&
                windows->GetClassName(w, 256) == codeClass) {
                const vb::WindowHandle owner = windows->GetWindow(w, host::GW_OWNER);
                if (owner != 0 && ownerAccepts(windows->GetWindowText(owner, 1000), f))
                    return w;
            }
            w = windows->GetWindow(w, host::GW_HWNDNEXT);
        }
    } catch (const std::exception&) {
        return 0;
    }
    return 0;
}

bool Pass_Comment(host::HostInstance* hostInstance, PassFields& fields, bool stay) {
    const vb::WindowHandle w = Pass_Possible(hostInstance, fields);
    if (w != 0) {
        try {
            host::HostWindows* windows = hostInstance->Windows();
            windows->BringWindowToTop(w);
            windows->SendKeys(QStringLiteral("+{INSERT}"), false);
            if (stay)
                windows->SendKeys(QStringLiteral("{Home}"), false);
            return true;
        } catch (const std::exception&) {
            // The host went away between the search and the keys: the same message as when no
            // window is found, since the block is on the clipboard all the same.
        }
    }
    vb::Beep();
    vb::MsgBox(failureMessage(), vb::vbOKOnly | vb::vbCritical, QString::fromLatin1(kFailureTitle));
    return false;
}

} // namespace tallowick
