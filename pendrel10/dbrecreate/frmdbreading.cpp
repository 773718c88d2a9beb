/*
 * Builds a fixed-size dialog that names the database being read and offers one Cancel button. The
 * caller owns the cancel flag, and every way of dismissing the window goes through reject, which
 * sets that flag before closing. The label gets its text from string 210 and the file name after
 * LocaliseForm has run.
 */
#include "pendrel10/dbrecreate/frmdbreading.h"

#include "pendrel10/core/qt_localise.h"
#include "pendrel10/core/strings.h"

#include <QLabel>
#include <QPushButton>

namespace pendrel {

frmDbReading::frmDbReading(const QString& fileName, std::atomic<bool>* cancel, QWidget* parent)
    : QDialog(parent), cancel_(cancel) {
    setObjectName(QStringLiteral("frmDbReading"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setWindowTitle(QStringLiteral("1"));
    setFixedSize(px(4200), px(1590));
    lblReading_ = new QLabel(this);
    lblReading_->setObjectName(QStringLiteral("lblReading"));
    lblReading_->setWordWrap(true);
    lblReading_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblReading_->setGeometry(px(120), px(120), px(3960), px(735));
    btnCancel_ = new QPushButton(QStringLiteral("9"), this);
    btnCancel_->setObjectName(QStringLiteral("btnCancel"));
    btnCancel_->setGeometry(px(1552), px(1020), px(1095), px(375));
    btnCancel_->setDefault(true);
    connect(btnCancel_, &QPushButton::clicked, this, &frmDbReading::reject);
    LocaliseForm(this);
    lblReading_->setText(LoadResString(210).arg(fileName));
}

void frmDbReading::reject() {
    // cancel_ is used without a check, so the flag given to the constructor must not be null and
    // must outlive the window.
    cancel_->store(true);
    QDialog::reject();
}

} // namespace pendrel
