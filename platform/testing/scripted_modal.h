#pragma once
// A scripted modal runner for tests: while it lives, every vb::execModal(dialog) runs the test's
// callback with the dialog instead of a nested event loop, and returns what the callback returns.
#include "platform/qt/modal.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>
#include <deque>
#include <functional>

namespace vb::testing {

class ScriptedModal final : public ModalPort {
public:
    using Script = std::function<int(QDialog*)>;

    // With no script queued and no fallback, a dialog is rejected (as if the user closed it).
    ScriptedModal();
    explicit ScriptedModal(Script fallback);
    ~ScriptedModal() override;
    ScriptedModal(const ScriptedModal&) = delete;
    ScriptedModal& operator=(const ScriptedModal&) = delete;

    // Scripts for the next dialogs, in order; when the queue is empty the fallback runs.
    void then(Script script) { scripts.push_back(std::move(script)); }
    void setFallback(Script script) { fallback = std::move(script); }

    int exec(QDialog* dialog) override;

    std::deque<Script> scripts;
    Script fallback;
    // Every dialog shown, as it was (the pointer goes null once the dialog is deleted).
    QList<QPointer<QDialog>> shown;
    QStringList titles;     // window titles of the dialogs shown
    QStringList classNames; // their class names (metaObject()->className())
    QList<int> results;     // what each exec returned
    // Shows the dialog (offscreen in tests) while its script runs, so focus and show-time set-up
    // happen as for the user; it is hidden again afterwards.
    bool showDialogs = true;

private:
    ModalPort* previous_ = nullptr;
};

} // namespace vb::testing
