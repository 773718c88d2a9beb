#include "pendrel10/core/state.h"

#include "platform/core/paths.h"
#include "platform/core/vberror.h"
#include "shared/host/registration.h"

#include <QFileInfo>

namespace pendrel {

namespace {
QString& folderSetting() {
    static QString folder;
    return folder;
}
QString& helpSetting() {
    static QString path;
    return path;
}
} // namespace

AddinState& state() {
    static AddinState s;
    return s;
}

QString addinFolder() {
    return folderSetting().isEmpty()
               ? QFileInfo(vb::suiteDataFile(QStringLiteral("pendrel10.dat"))).absolutePath()
               : folderSetting();
}
void setAddinFolder(const QString& folder) {
    folderSetting() = folder;
}
QString helpFile() {
    return helpSetting();
}
void setHelpFile(const QString& path) {
    helpSetting() = path;
}

host::HostInstance& hostInstance() {
    if (!state().instance)
        throw vb::VbError(vb::errObjectNotSet);
    return *state().instance;
}
host::HostWindows& hostWindows() {
    host::HostWindows* w = hostInstance().Windows();
    if (!w)
        throw vb::VbError(vb::errObjectNotSet);
    return *w;
}
host::IdeHelper& ideHelper() {
    host::IdeHelper* h = hostInstance().Ide();
    if (!h)
        throw vb::VbError(vb::errObjectNotSet);
    return *h;
}
host::FormHelper& formHelper() {
    host::FormHelper* h = hostInstance().Forms();
    if (!h)
        throw vb::VbError(vb::errObjectNotSet);
    return *h;
}
host::PathHelper& pathHelper() {
    host::PathHelper* h = hostInstance().Paths();
    if (!h)
        throw vb::VbError(vb::errObjectNotSet);
    return *h;
}

void Main() {
    setHelpFile(vb::joinPath(addinFolder(), QStringLiteral("pendrel10.hlp")));
    host::registerIfMissing({QString::fromLatin1(kProgId), 40, host::ReadMode::FirstN, QStringLiteral("0")});
}

} // namespace pendrel
