#pragma once
// The window that says which add-in the host is waiting for, with a button to stop waiting. It
// shows only while a call into an add-in program waits longer than a moment; while it shows it
// alone takes the user's input (the rest of the host must not run commands in the middle of the
// call), and the host's windows keep painting behind it.
#include "shared/host/wire/wire.h"

#include <QDialog>

#include <functional>
#include <vector>

class QLabel;
class QPushButton;

namespace ide {

class AddInWaitDialog final : public QDialog, public host::wire::WaitIndicator {
    Q_OBJECT
public:
    explicit AddInWaitDialog(QWidget* parent);

    void waitBegins(const QString& who, std::function<void()> stop) override;
    void waitEnds() override;

    QLabel* message() const { return lblWaiting_; }
    QPushButton* stopButton() const { return cmdStop_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void showInnermost();

    struct Wait {
        QString who;
        std::function<void()> stop;
    };
    std::vector<Wait> waits_; // innermost last
    QLabel* lblWaiting_ = nullptr;
    QPushButton* cmdStop_ = nullptr;
};

} // namespace ide
