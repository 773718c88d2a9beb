/*
 * Builds the About wizard's dialog in code, each control named and placed by position, then runs
 * its load step to localise texts and fit sizes. All three buttons go to btn_Click with their
 * index: create runs the generator through the member ideMakeAboutfrm with the open catalogue,
 * preview hands the texts to the form helper, and cancel hides. Closing, Escape and cancel only
 * hide the dialog, so AboutWizardWindow keeps one instance between uses and shows it modally each
 * time.
 */
#include "pendrel10/aboutgen/frmabout.h"

#include "pendrel10/aboutgen/aboutgen.h"
#include "pendrel10/core/qt_localise.h"
#include "pendrel10/core/state.h"
#include "pendrel10/core/strings.h"
#include "platform/core/ports.h"
#include "platform/qt/modal.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <functional>

namespace pendrel {

namespace {
// Left and top go through px; with a width the widget takes the given width and height, otherwise
// it fits its content and the height argument is not used.
template <typename W> W* place(W* w, const QString& name, int left, int top, int width = 0, int height = 0) {
    w->setObjectName(name);
    w->move(px(left), px(top));
    if (width > 0)
        w->resize(px(width), px(height));
    else
        w->adjustSize();
    return w;
}

// Check boxes start checked, so a fresh wizard has all four option bits set.
QCheckBox* checkBox(QWidget* parent, const QString& name, const char* number, int left, int top) {
    auto* c = place(new QCheckBox(QString::fromLatin1(number), parent), name, left, top);
    c->setChecked(true);
    return c;
}
} // namespace

frmAbout::frmAbout(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmAbout"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    // The title and control texts set in this constructor are numbers; LocaliseForm in Form_Load
    // runs over them once every control exists.
    setWindowTitle(QStringLiteral("120"));
    setFixedSize(px(5415), px(6135));

    auto* tabgene = place(new QTabBar(this), QStringLiteral("tabgene"), 120, 120, 5175, 5415);
    tabgene->addTab(QStringLiteral("Options"));
    tabgene->setDrawBase(true);
    // The page: a borderless picture box holding the controls (places inside it).
    auto* cadTab = place(new QWidget(this), QStringLiteral("cadTab"), 240, 480, 4935, 4950);
    cadTab->setProperty("vbClass", QStringLiteral("PictureBox"));

    auto* zlbl3 = place(new QLabel(QStringLiteral("103"), cadTab), QStringLiteral("zlbl(3)"), 120, 240);
    txtTitre_ =
        place(new QLineEdit(QStringLiteral("117"), cadTab), QStringLiteral("txtTitre"), 120, 480, 4695, 285);
    auto* zlbl0 = place(new QLabel(QStringLiteral("104"), cadTab), QStringLiteral("zlbl(0)"), 120, 840);
    txtCopy_ =
        place(new QLineEdit(QStringLiteral("118"), cadTab), QStringLiteral("txtCopy"), 120, 1080, 4695, 285);
    auto* zlbl1 = place(new QLabel(QStringLiteral("105"), cadTab), QStringLiteral("zlbl(1)"), 120, 1440);
    txtRem_ = place(new QPlainTextEdit(QStringLiteral("123"), cadTab), QStringLiteral("txtRem"), 120, 1680,
                    4695, 795);
    txtRem_->installEventFilter(this);
    txtRem_->setTabChangesFocus(true);
    // A label's access key marks its letter (the "&" is not shown) and moves the focus to the field
    // after it.
    zlbl3->setBuddy(txtTitre_);
    zlbl0->setBuddy(txtCopy_);
    zlbl1->setBuddy(txtRem_);
    place(new QLabel(QStringLiteral("Options"), cadTab), QStringLiteral("zlbl(2)"), 120, 3120);
    chkBold_ = checkBox(cadTab, QStringLiteral("chkBold"), "112", 1680, 3120);
    chk3D_ = checkBox(cadTab, QStringLiteral("chk3D"), "114", 3120, 3120);
    chkInfo_ = checkBox(cadTab, QStringLiteral("chkInfo"), "113", 1680, 3480);
    chkCenter_ = checkBox(cadTab, QStringLiteral("chkCenter"), "115", 3120, 3480);
    auto* zlbl4 = place(new QLabel(QStringLiteral("106"), cadTab), QStringLiteral("zlbl(4)"), 120, 4200);
    picIcon_ = place(new QLabel(cadTab), QStringLiteral("picIcon"), 1680, 4200, 525, 525);
    picIcon_->setProperty("vbClass", QStringLiteral("PictureBox"));
    auto* btnIcon =
        place(new QPushButton(QStringLiteral("..."), cadTab), QStringLiteral("btnIcon"), 2280, 4200);
    // The icon label, picture and button keep their names and places but are hidden, so the user
    // cannot choose an icon here.
    for (QWidget* hidden :
         {static_cast<QWidget*>(zlbl4), static_cast<QWidget*>(picIcon_), static_cast<QWidget*>(btnIcon)})
        hidden->setVisible(false);

    btn_[1] =
        place(new QPushButton(QStringLiteral("9"), this), QStringLiteral("btn(1)"), 1800, 5640, 1095, 375);
    btn_[2] =
        place(new QPushButton(QStringLiteral("116"), this), QStringLiteral("btn(2)"), 3000, 5640, 1095, 375);
    btn_[0] =
        place(new QPushButton(QStringLiteral("110"), this), QStringLiteral("btn(0)"), 4200, 5640, 1095, 375);
    // Auto-default is off for all three and only btn(0) is the default, so Return outside the
    // comment runs create rather than the focused button; each lambda keeps its own index.
    for (int i = 0; i < 3; ++i) {
        btn_[i]->setAutoDefault(false);
        connect(btn_[i], &QPushButton::clicked, this, [this, i] { btn_Click(i); });
    }
    btn_[0]->setDefault(true);

    // Form_Load runs last, once every control it resizes exists.
    Form_Load();
}

void frmAbout::Form_Load() {
    host::FormHelper& forms = formHelper();
    // Prepare and finish run before localising, and sizes are fitted only after LocaliseForm,
    // since the new texts can differ in length from those set in the constructor; the fixed-size
    // picture label is left out of the refit.
    forms.FormPrepare(this);
    forms.FormFinish(this);
    LocaliseForm(this);
    for (QLabel* l : findChildren<QLabel*>())
        if (l != picIcon_)
            l->adjustSize();
    for (QCheckBox* c : {chkBold_, chk3D_, chkInfo_, chkCenter_})
        c->adjustSize();
}

int frmAbout::optionBits() const {
    return aboutOptionBits(chk3D_->isChecked(), chkInfo_->isChecked(), chkCenter_->isChecked(),
                           chkBold_->isChecked());
}

void frmAbout::ideMakeAboutfrm(host::HostInstance& Vbinst, const QString& titre, const QString& auteur,
                               const QString& description, const QObject* picIcn, int opt) {
    // The catalogue comes from the add-in's state; without an open database creation stops with
    // object not set before any form is added.
    dbengine::Database* db = state().database.get();
    if (!db)
        throw vb::VbError(vb::errObjectNotSet);
    pendrel::ideMakeAboutfrm(Vbinst, titre, auteur, description, picIcn, opt, *db, pathHelper());
}

void frmAbout::ideInsertCodeFromMDB(dbengine::Database& DB, const QString& IDApp, const QString& IDCode,
                                    host::HostFormTemplate& frm) {
    pendrel::ideInsertCodeFromMDB(DB, IDApp, IDCode, frm, pathHelper());
}

namespace {
// Runs one of the wizard's commands; a failure is shown in a message box, so it never leaves a
// window handler. True when the command succeeded.
bool reported(const std::function<void()>& command) {
    // Only VbError and std::exception are caught; the message goes into a critical box titled with
    // resource string 1, and any other exception type passes through.
    QString message;
    try {
        command();
        return true;
    } catch (const vb::VbError& e) {
        message = e.description();
    } catch (const std::exception& e) {
        message = QString::fromLocal8Bit(e.what());
    }
    vb::MsgBox(message, vb::vbOKOnly | vb::vbCritical, LoadResString(1));
    return false;
}
} // namespace

void frmAbout::btn_Click(int index) {
    // The bits are read once before the switch, so create and preview use the boxes as they were
    // at the click.
    const int opt = optionBits();
    switch (index) {
    case 1:
        hide();
        break;
    case 0:
        // The whole dialog is disabled while the form is built, so no second click or edit can
        // start during it, and is enabled again whether creation succeeded or not.
        setEnabled(false);
        // On failure the wizard stays open so the user can try again.
        if (reported([&] {
                ideMakeAboutfrm(hostInstance(), txtTitre_->text(), txtCopy_->text(), txtRem_->toPlainText(),
                                picIcon_, opt);
            }))
            hide();
        setEnabled(true);
        break;
    case 2:
        reported([&] {
            // optionBits never sets 16, so adding optPreview is the same as setting that bit.
            formHelper().PreviewAbout(txtTitre_->text(), txtCopy_->text(), txtRem_->toPlainText(),
                                      opt + optPreview, picIcon_);
        });
        break;
    // An index outside 0 to 2 does nothing.
    default:
        break;
    }
}

void frmAbout::reject() {
    // Escape goes to the cancel button, which only hides, so the typed texts survive.
    btn_Click(1);
}

void frmAbout::closeEvent(QCloseEvent* event) {
    // Closing only hides the window, so it keeps what the user typed; the add-in unloads it by
    // deleting it, which asks nobody.
    event->ignore();
    hide();
}

bool frmAbout::eventFilter(QObject* watched, QEvent* event) {
    if (watched == txtRem_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Swallowing the key also keeps Return from reaching the default button, so Return in the
        // comment neither breaks the line nor creates the form; Tab moves the focus through
        // setTabChangesFocus.
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            return true; // the comment never receives a line break from the keyboard
    }
    return QDialog::eventFilter(watched, event);
}

AboutWizardWindow::~AboutWizardWindow() {
    // The QPointer reads null once the dialog is gone, and deleting null does nothing.
    delete dialog_.data();
}

void AboutWizardWindow::Load() {
    // The dialog is made once and kept, so later activations reuse the same instance and its
    // texts.
    if (!dialog_)
        dialog_ = new frmAbout();
}

void AboutWizardWindow::Activate() {
    Load();
    // Load comes first, so Activate works whether or not Load ran before.
    vb::execModal(dialog_);
}

void installAboutWizard() {
    setWindowFactory(0, [] { return std::make_unique<AboutWizardWindow>(); });
}

} // namespace pendrel
