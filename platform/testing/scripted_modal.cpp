/*
 * Runs each dialog passed to execModal through the next queued script, or else the fallback, and
 * records the dialog, its title, class name and result. Constructing a ScriptedModal installs it;
 * destroying it reinstates the runner it replaced.
 */
#include "platform/testing/scripted_modal.h"

#include <QMetaObject>

namespace vb::testing {

ScriptedModal::ScriptedModal() : previous_(installModalPort(this)) {}

ScriptedModal::ScriptedModal(Script fb) : fallback(std::move(fb)), previous_(installModalPort(this)) {}

ScriptedModal::~ScriptedModal() {
    installModalPort(previous_);
}

int ScriptedModal::exec(QDialog* dialog) {
    shown.append(QPointer<QDialog>(dialog));
    titles.append(dialog->windowTitle());
    classNames.append(QString::fromLatin1(dialog->metaObject()->className()));
    Script script;
    if (!scripts.empty()) {
        script = std::move(scripts.front());
        scripts.pop_front();
    } else {
        script = fallback;
    }
    QPointer<QDialog> guard(dialog);
    // Starts as Rejected, as a dialog closed without a choice would be.
    dialog->setResult(QDialog::Rejected);
    if (showDialogs)
        dialog->show();
    const int result = script ? script(dialog) : QDialog::Rejected;
    // The guard covers a script that deletes the dialog.
    if (guard && guard->isVisible())
        guard->hide();
    results.append(result);
    return result;
}

} // namespace vb::testing
