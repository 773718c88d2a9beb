/*
 * Keeps the add-in's process-wide state in function-local statics and reaches the host's helpers
 * through the connected instance. Each helper accessor throws VbError 91 when there is no instance
 * or it lacks that helper. formHelper hands out one AddinForms wrapper that forwards window
 * preparation to the host. It sends the About preview to an installed previewer when one is set,
 * else to the host. Main sets the dialog texts, the help file path and the host registration.
 */
#include "pendrel10/core/state.h"

#include "pendrel10/core/strings.h"
#include "platform/core/paths.h"
#include "platform/core/vberror.h"
#include "shared/host/registration.h"

#include <QFileInfo>

namespace pendrel {

namespace {
QString& folderSetting() {
    // A function-local static is built on first use, so no start-up order between files matters.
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
    // While no folder is set, the folder is the directory holding the suite's data file
    // "pendrel10.dat".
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
namespace {

host::FormHelper& hostForms() {
    host::FormHelper* h = hostInstance().Forms();
    if (!h)
        throw vb::VbError(vb::errObjectNotSet);
    return *h;
}

AboutPreviewer& previewer() {
    static AboutPreviewer p;
    return p;
}

// The preview is drawn by the add-in itself, from the generator, so that it is the very form the
// wizard adds; the host only knows how its windows are placed.
class AddinForms final : public host::FormHelper {
public:
    void FormPrepare(QWidget* window) override { hostForms().FormPrepare(window); }
    void FormFinish(QWidget* window) override { hostForms().FormFinish(window); }
    void PreviewAbout(const QString& title, const QString& copyright, const QString& comment, int options,
                      QWidget* icon) override {
        // An empty std::function tests false, so without a previewer the host's own preview runs.
        if (previewer())
            previewer()(title, copyright, comment, options, icon);
        else
            hostForms().PreviewAbout(title, copyright, comment, options, icon);
    }
};

} // namespace

host::FormHelper& formHelper() {
    // The host check runs on every call, even though the wrapper below is built only once.
    hostForms(); // error 91 without a host, as before any call
    static AddinForms forms;
    return forms;
}

void setAboutPreviewer(AboutPreviewer p) {
    // Passing an empty function restores the host's preview.
    previewer() = std::move(p);
}
host::PathHelper& pathHelper() {
    host::PathHelper* h = hostInstance().Paths();
    if (!h)
        throw vb::VbError(vb::errObjectNotSet);
    return *h;
}

void Main() {
    vb::setDialogTexts(frenchDialogTexts());
    // The help path is fixed from the folder in force now; a folder set later does not move it.
    setHelpFile(vb::joinPath(addinFolder(), QStringLiteral("pendrel10.hlp")));
    // The entry is only written when missing, so running Main again leaves an existing
    // registration as it is.
    host::registerIfMissing({QString::fromLatin1(kProgId), 40, host::ReadMode::FirstN, QStringLiteral("0")});
}

} // namespace pendrel
