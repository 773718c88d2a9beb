/*
 * Lets the user reorder a list of controls with Up and Down. order_ is the dialog's own copy of
 * the list. move swaps two neighbours in it, and fill redraws every row from it with the row's
 * position as the coming TabIndex. The OK and Cancel buttons only close the dialog and leave
 * order_ as it stands.
 */
#include "ide/windows/tab_order_dialog.h"

#include "shared/vbproject/project.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace ide {

TabOrderDialog::TabOrderDialog(const QList<vbproject::Control*>& order, QWidget* parent)
    : QDialog(parent), order_(order), list_(new QListWidget(this)) {
    setObjectName(QStringLiteral("TabOrderDialog"));
    setWindowTitle(QStringLiteral("Tab Order"));
    list_->setObjectName(QStringLiteral("lstControls"));
    auto* up = new QPushButton(QStringLiteral("&Up"), this);
    up->setObjectName(QStringLiteral("cmdUp"));
    auto* down = new QPushButton(QStringLiteral("&Down"), this);
    down->setObjectName(QStringLiteral("cmdDown"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(up, &QPushButton::clicked, this, [this] { move(-1); });
    connect(down, &QPushButton::clicked, this, [this] { move(1); });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* side = new QVBoxLayout;
    side->addWidget(up);
    side->addWidget(down);
    side->addStretch(1);
    auto* row = new QHBoxLayout;
    row->addWidget(list_, 1);
    row->addLayout(side);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row, 1);
    layout->addWidget(buttons);
    // The first row starts selected.
    fill(0);
}

// Each line is the control's name (with its Index in an array) and the TabIndex it will have.
void TabOrderDialog::fill(int current) {
    // A row reads as position, a tab, then the name. For example, the third control, Option1 at
    // index 2, reads "2\tOption1(2)". The clamp keeps the requested row in range, and an empty
    // list leaves no row selected.
    list_->clear();
    for (qsizetype i = 0; i < order_.size(); ++i) {
        const vbproject::Control* c = order_[i];
        const QString name = c->index() >= 0 ? QStringLiteral("%1(%2)").arg(c->name()).arg(c->index()) : c->name();
        list_->addItem(QStringLiteral("%1\t%2").arg(i).arg(name));
    }
    if (!order_.isEmpty())
        list_->setCurrentRow(std::clamp(current, 0, int(order_.size()) - 1));
}

void TabOrderDialog::move(int by) {
    const int at = list_->currentRow();
    const int to = at + by;
    // Nothing moves when there is no current row or the move would leave the list. For example,
    // moving down from the last of four rows gives 4, which is out of range. After a swap, the
    // moved control stays selected.
    if (at < 0 || to < 0 || to >= order_.size())
        return;
    order_.swapItemsAt(at, to);
    fill(to);
}

} // namespace ide
