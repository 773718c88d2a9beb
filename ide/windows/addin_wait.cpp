#include "ide/windows/addin_wait.h"

#include "ide/core/addins.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ide {

AddInWaitDialog::AddInWaitDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmAddInWait"));
    setWindowTitle(QString::fromLatin1(kAddInManagerTitle));
    // Application-modal: the host's other windows take no input until the call is over.
    setWindowModality(Qt::ApplicationModal);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    lblWaiting_ = new QLabel(this);
    lblWaiting_->setObjectName(QStringLiteral("lblWaiting"));
    lblWaiting_->setWordWrap(true);
    cmdStop_ = new QPushButton(QStringLiteral("&Stop Waiting"), this);
    cmdStop_->setObjectName(QStringLiteral("cmdStop"));
    cmdStop_->setToolTip(QStringLiteral("Ends the add-in's program and removes its menu entries"));
    connect(cmdStop_, &QPushButton::clicked, this, [this] {
        if (waits_.empty())
            return;
        // The stop ends the wait, which hides this window and pops the entry: run a copy.
        const std::function<void()> stop = waits_.back().stop;
        if (stop)
            stop();
    });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdStop_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblWaiting_, 1);
    layout->addLayout(buttons);
    resize(360, 110);
}

void AddInWaitDialog::waitBegins(const QString& who, std::function<void()> stop) {
    waits_.push_back({who, std::move(stop)});
    showInnermost();
}

void AddInWaitDialog::waitEnds() {
    if (!waits_.empty())
        waits_.pop_back();
    if (waits_.empty())
        hide();
    else
        showInnermost();
}

void AddInWaitDialog::showInnermost() {
    lblWaiting_->setText(
        QStringLiteral("Waiting for the add-in \u201c%1\u201d to answer.\n\nIf it does not answer, stop waiting: "
                       "its program is ended and its menu entries are removed.")
            .arg(waits_.back().who));
    // Not activated by force: the add-in's own window, if it shows one, keeps the keyboard.
    if (!isVisible())
        show();
    cmdStop_->setDefault(true);
}

void AddInWaitDialog::closeEvent(QCloseEvent* event) {
    // Closing would leave the host waiting with nothing to show for it; Stop Waiting is the way out.
    if (!waits_.empty())
        event->ignore();
}

void AddInWaitDialog::reject() {
    // Escape: as for closing.
    if (waits_.empty())
        QDialog::reject();
}

} // namespace ide
