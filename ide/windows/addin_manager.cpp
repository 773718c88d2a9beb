/*
 * Shows one checkable row for each entry that the add-in hosting offers, and keeps each entry's
 * ProgID on its row under a private item role. Moving the current row shows that row's ProgID in
 * the label below the list. On OK, accept reads every checkable row's ProgID and check state,
 * closes the dialog, and then passes the whole list of choices to the hosting's apply.
 */
#include "ide/windows/addin_manager.h"

#include "ide/core/addins.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace ide {

namespace {
// The item role that holds the ProgID, one past Qt::UserRole, so it does not clash with Qt's own
// roles.
constexpr int kProgIdRole = Qt::UserRole + 1;
}

AddInManagerDialog::AddInManagerDialog(AddInHosting* hosting, QWidget* parent)
    : QDialog(parent), hosting_(hosting) {
    setObjectName(QStringLiteral("frmAddInManager"));
    setWindowTitle(QString::fromLatin1(kAddInManagerTitle));
    auto* label = new QLabel(QStringLiteral("&Available Add-Ins:"), this);
    lstAddIns_ = new QListWidget(this);
    lstAddIns_->setObjectName(QStringLiteral("lstAddIns"));
    label->setBuddy(lstAddIns_);
    lblDescription_ = new QLabel(this);
    lblDescription_->setObjectName(QStringLiteral("lblDescription"));
    lblDescription_->setWordWrap(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("cmdOK"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cmdCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(lstAddIns_, 1);
    layout->addWidget(lblDescription_);
    layout->addWidget(buttons);
    resize(420, 300);

    // Rows follow the order of the hosting's entries, and a row starts checked when its add-in is
    // connected.
    for (const AddInEntry& entry : hosting_->entries()) {
        QString text = entry.description;
        if (entry.kind == AddInEntry::Unregistered)
            text += QStringLiteral(" (not registered)");
        auto* item = new QListWidgetItem(text, lstAddIns_);
        item->setData(kProgIdRole, entry.progId);
        item->setToolTip(entry.progId);
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(entry.connected ? Qt::Checked : Qt::Unchecked);
    }
    // The item is null when there is no current row, and then the label is cleared.
    connect(lstAddIns_, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
        lblDescription_->setText(item ? item->data(kProgIdRole).toString() : QString());
    });
    // Selecting row 0 fires currentItemChanged, so the label shows a ProgID at once; an empty list
    // leaves the label blank.
    if (lstAddIns_->count() > 0)
        lstAddIns_->setCurrentRow(0);
}

// ProgIDs are compared case-insensitively, and the first matching row is returned.
int AddInManagerDialog::rowOf(const QString& progId) const {
    for (int i = 0; i < lstAddIns_->count(); ++i)
        if (lstAddIns_->item(i)->data(kProgIdRole).toString().compare(progId, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void AddInManagerDialog::accept() {
    QList<QPair<QString, bool>> choices;
    for (int i = 0; i < lstAddIns_->count(); ++i) {
        QListWidgetItem* item = lstAddIns_->item(i);
        // Every row built in the constructor is user-checkable, so each of them adds one choice.
        if (item->flags() & Qt::ItemIsUserCheckable)
            choices.append({item->data(kProgIdRole).toString(), item->checkState() == Qt::Checked});
    }
    // The dialog is closed before apply runs.
    QDialog::accept();
    hosting_->apply(choices);
}

} // namespace ide
