/*
 * Builds the add-in's about dialog and the menu window that shows it. The constructor places
 * labels and buttons at twip positions converted by px and gives them string numbers as texts.
 * Form_Load then has LocaliseForm replace those numbers, fills in the version and hands the window
 * to the host's form helper. AboutBoxWindow holds the dialog through a QPointer. Activate loads it
 * if needed, runs it modally and deletes it once OK or Escape has set unloadRequested_, so the
 * next Activate builds a new one.
 */
#include "pendrel10/core/frmaproposde.h"

#include "pendrel10/core/qt_localise.h"
#include "pendrel10/core/state.h"
#include "pendrel10/core/strings.h"
#include "pendrel10/core/version.h"
#include "platform/core/ports.h"
#include "platform/qt/modal.h"

#include <QLabel>
#include <QPushButton>

namespace pendrel {

QStringList contributors() {
    return {QStringLiteral("Aurélie Marchand"), QStringLiteral("Bastien Courtois"),
            QStringLiteral("Inès Thivolet")};
}

QString thanksMessage() {
    QString text;
    for (const QString& name : contributors())
        text += name + QStringLiteral("\r\n");
    // Each name ends with CR LF and one more CR LF adds a blank line, so with three names string
    // 33 follows four line breaks.
    return text + QStringLiteral("\r\n") + LoadResString(33);
}

namespace {
QLabel* label(QWidget* parent, const QString& name, const QString& text, int left, int top) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->move(px(left), px(top));
    // This sizes the label to its design number; Form_Load sizes it again once the longer
    // localised string is in place.
    l->adjustSize();
    return l;
}
} // namespace

FrmAProposde::FrmAProposde(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FrmAProposde"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setWindowTitle(QStringLiteral("101"));
    // With px rounding to the nearest pixel, the box is (6540+7)/15 = 436 by (2760+7)/15 = 184
    // pixels.
    setFixedSize(px(6540), px(2760));

    picIcon_ = new QLabel(this);
    picIcon_->setObjectName(QStringLiteral("picIcon"));
    // The explicit class makes LocaliseForm treat this QLabel as an "Image" rather than a "Label",
    // so its Tag, not its text, is localised.
    picIcon_->setProperty("vbClass", QStringLiteral("Image"));
    // The tag is the icon number LocaliseForm checks and loads into this label; a number with no
    // icon raises error 326 while the dialog is being built.
    picIcon_->setProperty("Tag", QStringLiteral("100"));
    picIcon_->setGeometry(px(240), px(240), px(480), px(480));
    lbltxt_[0] = label(this, QStringLiteral("lbltxt(0)"), QStringLiteral("10"), 960, 240);
    lbltxt_[1] = label(this, QStringLiteral("lbltxt(1)"), QStringLiteral("14"), 960, 540);
    label(this, QStringLiteral("zlbl(5)"), QStringLiteral("Version :"), 120, 2460);
    // The empty text has number 0, so localisation leaves it alone until Form_Load writes the
    // version.
    lbltxt_[2] = label(this, QStringLiteral("lbltxt(2)"), QString(), 900, 2460);

    cmdOk_ = new QPushButton(QStringLiteral("8"), this);
    cmdOk_->setObjectName(QStringLiteral("cmdOk"));
    cmdOk_->setGeometry(px(5040), px(60), px(1395), px(375));
    cmdOk_->setDefault(true);
    cmdOk_->setAutoDefault(true);
    cmdThanks_ = new QPushButton(QStringLiteral("32"), this);
    cmdThanks_->setObjectName(QStringLiteral("cmdThanks"));
    cmdThanks_->setGeometry(px(5040), px(480), px(1395), px(375));
    // Without this, focusing the thanks button would take the default from cmdOk, and Enter would
    // open the thanks box instead of closing.
    cmdThanks_->setAutoDefault(false);
    connect(cmdOk_, &QPushButton::clicked, this, &FrmAProposde::cmdOk_Click);
    connect(cmdThanks_, &QPushButton::clicked, this, &FrmAProposde::cmdThanks_Click);
    // cmdOk is the cancel button too: Escape (QDialog's reject) ends the box the same way.
    connect(this, &QDialog::rejected, this, [this] { unloadRequested_ = true; });

    Form_Load();
}

void FrmAProposde::Form_Load() {
    LocaliseForm(this);
    for (QLabel* l : {lbltxt_[0], lbltxt_[1]})
        l->adjustSize();
    lbltxt_[2]->setText(versionText());
    lbltxt_[2]->adjustSize();
    host::FormHelper& forms = formHelper();
    // formHelper raises error 91 when no host is connected, so building this dialog without a host
    // throws from the constructor.
    forms.FormPrepare(this);
    forms.FormFinish(this);
}

void FrmAProposde::cmdOk_Click() {
    unloadRequested_ = true;
    accept();
}

void FrmAProposde::cmdThanks_Click() {
    vb::MsgBox(thanksMessage(), vb::vbOKOnly | vb::vbInformation, cmdThanks_->text());
}

AboutBoxWindow::~AboutBoxWindow() {
    // QPointer reads null once the dialog is gone, so this is a no-op if Activate already deleted
    // it.
    delete dialog_.data();
}

void AboutBoxWindow::Load() {
    if (!dialog_)
        dialog_ = new FrmAProposde();
}

void AboutBoxWindow::Activate() {
    Load();
    vb::execModal(dialog_);
    // The QPointer check covers a dialog destroyed during the modal run; deleting through data()
    // nulls dialog_, so Load builds a fresh dialog next time.
    if (dialog_ && dialog_->unloadRequested())
        delete dialog_.data();
}

void installCoreWindows() {
    // Each call of the factory creates a new AboutBoxWindow with no dialog yet.
    setWindowFactory(6, [] { return std::make_unique<AboutBoxWindow>(); });
}

} // namespace pendrel
