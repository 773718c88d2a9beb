/*
 * Tests the add-in's windows against a simulated host: the about box, the about-form wizard, the
 * menu commands that open them, localisation of Qt widgets from resource strings, and the French
 * captions of message boxes and file dialogs. Each fixture test starts by clearing and
 * reinstalling the window factories, pointing the add-in folder at the build directory, running
 * Main and opening a project; teardown resets the global add-in state. ScriptedModal answers each
 * modal dialog with the callback queued by then(), whose return value becomes the dialog's result,
 * and it records titles and class names. ScriptedPorts records message boxes and help calls for
 * the checks.
 */
#include "pendrel10/aboutgen/frmabout.h"
#include "pendrel10/core/addin.h"
#include "pendrel10/core/frmaproposde.h"
#include "pendrel10/core/qt_localise.h"
#include "pendrel10/core/state.h"
#include "pendrel10/core/strings.h"
#include "pendrel10/tests/test_support.h"
#include "platform/qt/qt_ports.h"
#include "platform/testing/qt_test_app.h"
#include "platform/testing/scripted_modal.h"
#include "platform/testing/scripted_ports.h"
#include "shared/testing/simulated_host.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <memory>

using namespace pendrel;

namespace {

VBSUITE_QT_TEST_APPLICATION("pendrel10_windows_tests");

// Finds a child by object name and records a failed expectation naming it when absent. Null is
// still returned to the caller.
template <typename W> W* child(QWidget* w, const char* name) {
    W* c = w->findChild<W*>(QString::fromLatin1(name));
    EXPECT_TRUE(c) << name;
    return c;
}

// Searches the top-level widgets by object name, so it tells whether a window is loaded whatever
// its visibility.
QWidget* topLevel(const char* name) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String(name))
            return w;
    return nullptr;
}

class WindowsTest : public ::testing::Test {
protected:
    // Factories are cleared before installing, so each test sees only the core windows and the
    // wizard. The project is opened last, after Main.
    void SetUp() override {
        clearWindowFactories();
        installCoreWindows();
        installAboutWizard();
        setAddinFolder(pendrel::testing::binDir());
        Main();
        host.openProject(QStringLiteral("/tmp/Billing.vbp"));
    }
    // Assigning a default AddinState discards state().instance and anything else a test set, so
    // nothing leaks into the next test.
    void TearDown() override {
        clearWindowFactories();
        state() = AddinState();
    }
    vb::testing::ScriptedPorts ports;
    vb::testing::ScriptedModal modal;
    host::SimulatedHost host;
};

} // namespace

// state().instance is set before construction because loading the box calls the host's form
// helper. That produces exactly two calls, Prepare then Finish, both for this window.
TEST_F(WindowsTest, AboutBoxLoadsLocalisedWithItsVersion) {
    state().instance = &host;
    FrmAProposde box;
    EXPECT_EQ(box.windowTitle(), QStringLiteral("A Propos de..."));
    EXPECT_EQ(child<QLabel>(&box, "lbltxt(0)")->text(), QStringLiteral("Pendrel 1.01vf"));
    EXPECT_EQ(child<QLabel>(&box, "lbltxt(1)")->text(), LoadResString(14));
    EXPECT_EQ(child<QLabel>(&box, "lbltxt(2)")->text(), QStringLiteral("1.01.0000"));
    EXPECT_EQ(child<QLabel>(&box, "zlbl(5)")->text(), QStringLiteral("Version :"));
    EXPECT_FALSE(child<QLabel>(&box, "picIcon")->pixmap().isNull());
    auto* ok = child<QPushButton>(&box, "cmdOk");
    EXPECT_EQ(ok->text(), QStringLiteral("OK"));
    EXPECT_TRUE(ok->isDefault());
    ASSERT_EQ(host.formHelperCalls().size(), 2);
    EXPECT_EQ(host.formHelperCalls()[0].kind, host::FormHelperCall::Prepare);
    EXPECT_EQ(host.formHelperCalls()[1].kind, host::FormHelperCall::Finish);
    EXPECT_EQ(host.formHelperCalls()[0].window, &box);

    auto* thanks = child<QPushButton>(&box, "cmdThanks");
    EXPECT_EQ(thanks->text(), QStringLiteral("Merci à..."));
    // The thanks button goes through the message-box port: it joins the three contributors with
    // CRLF, adds a blank line, then the closing sentence.
    thanks->click();
    ASSERT_EQ(ports.messageBox.shown.size(), 1);
    const vb::MessageRequest& m = ports.messageBox.shown[0];
    EXPECT_EQ(m.title, QStringLiteral("Merci à..."));
    EXPECT_EQ(m.style, vb::vbOKOnly | vb::vbInformation);
    const QStringList names = contributors();
    ASSERT_EQ(names.size(), 3);
    EXPECT_EQ(m.text, names[0] + "\r\n" + names[1] + "\r\n" + names[2] + "\r\n\r\n" +
                          QStringLiteral("pour leurs contributions dans ce complément."));
}

// Load creates the window and Activate shows it modally. OK destroys it, which the QPointer
// detects by becoming null.
TEST_F(WindowsTest, AboutBoxOkAndEscapeUnloadIt) {
    state().instance = &host;
    AboutBoxWindow slot;
    slot.Load();
    QPointer<FrmAProposde> first = slot.window();
    modal.then([](QDialog* d) {
        d->findChild<QPushButton*>("cmdOk")->click();
        return d->result();
    });
    slot.Activate();
    EXPECT_TRUE(first.isNull()); // unloaded by its button
    modal.then([](QDialog* d) {
        QTest::keyClick(d, Qt::Key_Escape);
        return d->result();
    });
    // Activate on an unloaded slot loads it first. Each load makes two form-helper calls (Prepare,
    // Finish), hence four for two loads.
    slot.Activate(); // loads again, then Escape closes it the same way
    EXPECT_TRUE(slot.window() == nullptr);
    EXPECT_EQ(modal.titles, (QStringList{"A Propos de...", "A Propos de..."}));
    EXPECT_EQ(host.formHelperCalls().size(), 4); // two loads
}

// With the default boxes ticked, optionBits gives 15; unticking all four gives 0.
TEST_F(WindowsTest, WizardLoadsLocalisedAndComputesItsOptions) {
    state().instance = &host;
    frmAbout w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Assistant A Propos de..."));
    EXPECT_EQ(child<QLineEdit>(&w, "txtTitre")->text(), QStringLiteral("Votre Application 1.0VF"));
    EXPECT_EQ(child<QLineEdit>(&w, "txtCopy")->text(), QStringLiteral("Prénom Nom"));
    EXPECT_EQ(child<QPlainTextEdit>(&w, "txtRem")->toPlainText(),
              QStringLiteral("Création avec PENDREL - ADDIN VB4"));
    EXPECT_EQ(child<QLabel>(&w, "zlbl(2)")->text(), QStringLiteral("Options"));
    EXPECT_EQ(child<QPushButton>(&w, "btn(0)")->text(), QStringLiteral("C&réer"));
    EXPECT_TRUE(child<QPushButton>(&w, "btn(0)")->isDefault());
    EXPECT_FALSE(child<QPushButton>(&w, "btnIcon")->isVisibleTo(&w));
    EXPECT_EQ(w.optionBits(), 15);

    // Each preview passes the host 16 more than optionBits at that moment: 15 becomes 31 and 0
    // becomes 16. The last preview also passes the title text and the picIcon label.
    child<QPushButton>(&w, "btn(2)")->click();
    for (const char* box : {"chkBold", "chk3D", "chkInfo", "chkCenter"})
        child<QCheckBox>(&w, box)->setChecked(false);
    EXPECT_EQ(w.optionBits(), 0);
    child<QPushButton>(&w, "btn(2)")->click();
    QList<int> previews;
    for (const host::FormHelperCall& c : host.formHelperCalls())
        if (c.kind == host::FormHelperCall::PreviewAbout)
            previews << c.options;
    EXPECT_EQ(previews, (QList<int>{31, 16}));
    EXPECT_EQ(host.formHelperCalls().last().title, QStringLiteral("Votre Application 1.0VF"));
    EXPECT_EQ(host.formHelperCalls().last().icon, child<QLabel>(&w, "picIcon"));

    // Enter never breaks the comment's line; other keys type as usual.
    auto* rem = child<QPlainTextEdit>(&w, "txtRem");
    // Starting from "ab" with the cursor at the end, Return and Enter are swallowed and C is
    // typed, giving "abc".
    rem->setPlainText("ab");
    rem->moveCursor(QTextCursor::End);
    QTest::keyClick(rem, Qt::Key_Return);
    QTest::keyClick(rem, Qt::Key_Enter);
    QTest::keyClick(rem, Qt::Key_C);
    EXPECT_EQ(rem->toPlainText(), QStringLiteral("abc"));
}

// For each label, Alt plus its access key must move focus to the label's buddy field.
TEST_F(WindowsTest, WizardLabelsMarkTheirAccessKeysAndLeadToTheirFields) {
    state().instance = &host;
    frmAbout w;
    // The form is shown and made active so that the key clicks below reach its shortcuts.
    w.show();
    QApplication::setActiveWindow(&w);
    struct Case {
        const char* label;
        const char* field;
        Qt::Key key;
    };
    for (const Case& c : {Case{"zlbl(3)", "txtTitre", Qt::Key_I}, Case{"zlbl(0)", "txtCopy", Qt::Key_A},
                          Case{"zlbl(1)", "txtRem", Qt::Key_C}}) {
        auto* label = child<QLabel>(&w, c.label);
        QWidget* field = w.findChild<QWidget*>(QString::fromLatin1(c.field));
        ASSERT_TRUE(field) << c.field;
        // The ampersand marks the key and is not shown: the label has a field to lead to.
        EXPECT_TRUE(label->text().contains(u'&')) << c.label;
        EXPECT_EQ(label->buddy(), field) << c.label;
        // Focus is parked on btn(1) each time, so only the shortcut can bring it to the field.
        child<QPushButton>(&w, "btn(1)")->setFocus();
        QTest::keyClick(&w, c.key, Qt::AltModifier);
        EXPECT_EQ(QApplication::focusWidget(), field) << c.label;
    }
    // Tab leaves the comment box instead of typing into it.
    auto* rem = child<QPlainTextEdit>(&w, "txtRem");
    const QString before = rem->toPlainText();
    rem->setFocus();
    // Tab must move focus on without inserting a tab character into the text.
    QTest::keyClick(rem, Qt::Key_Tab);
    EXPECT_EQ(rem->toPlainText(), before);
    EXPECT_NE(QApplication::focusWidget(), rem);
    w.hide();
}

// A command that fails once the host has gone (preview or create) is reported in a message box
// and never leaves the button's handler; the wizard stays usable.
TEST_F(WindowsTest, WizardReportsFailuresOfItsCommands) {
    // The wizard is built while an instance exists, then the instance is cleared so that both
    // preview and create fail at click time.
    state().instance = &host;
    frmAbout w;
    state().instance = nullptr;
    for (const char* button : {"btn(2)", "btn(0)"}) {
        SCOPED_TRACE(button);
        ports.messageBox.shown.clear();
        EXPECT_NO_THROW(child<QPushButton>(&w, button)->click());
        ASSERT_EQ(ports.messageBox.shown.size(), 1);
        EXPECT_EQ(ports.messageBox.shown[0].title, QStringLiteral("Pendrel"));
        EXPECT_EQ(ports.messageBox.shown[0].style, vb::vbOKOnly | vb::vbCritical);
        EXPECT_TRUE(w.isEnabled());
    }
    // Neither failing command may add a component to the project.
    EXPECT_TRUE(host.project()->components().isEmpty());
}

// Connecting loads both windows, with the wizard hidden, before any menu click.
TEST_F(WindowsTest, ConnectedWizardCreatesTheFormAndKeepsItsFields) {
    clsMain1 addin;
    host.connectAddIn(addin);
    auto* wizard = qobject_cast<frmAbout*>(topLevel("frmAbout"));
    ASSERT_TRUE(wizard);
    EXPECT_FALSE(wizard->isVisible()); // loaded hidden at connection
    EXPECT_TRUE(topLevel("FrmAProposde"));

    // This callback runs while the wizard is modal: it edits the title, unticks chkInfo and clicks
    // create.
    modal.then([](QDialog* d) {
        d->findChild<QLineEdit*>("txtTitre")->setText("Facturation 2.0");
        d->findChild<QCheckBox*>("chkInfo")->setChecked(false);
        d->findChild<QPushButton*>("btn(0)")->click();
        EXPECT_FALSE(d->isVisible()); // hidden by the create button
        EXPECT_TRUE(d->isEnabled());
        return 0;
    });
    // The menu click opens the wizard, and create adds FrmAproposA to the project. The form's
    // first label carries the typed title and its Appearance is 1.
    ASSERT_TRUE(host.click({"Pendrel", "&Assistant A Propos de..."}));
    auto* form = host.form("FrmAproposA");
    ASSERT_TRUE(form);
    EXPECT_EQ(form->control("lbltxt", 0)->Property("Caption").toString(), QStringLiteral("Facturation 2.0"));
    EXPECT_FALSE(form->control("lbltxt", 3)); // without system information
    EXPECT_EQ(form->Property("Appearance").toInt(), 1);

    // Reopened, the wizard shows what was typed; the close box only hides it.
    modal.then([](QDialog* d) {
        // The same wizard object is reused, so the typed title and the unticked box survive
        // between openings.
        EXPECT_EQ(d->findChild<QLineEdit*>("txtTitre")->text(), QStringLiteral("Facturation 2.0"));
        EXPECT_FALSE(d->findChild<QCheckBox*>("chkInfo")->isChecked());
        d->close();
        EXPECT_FALSE(d->isVisible());
        return 0;
    });
    host.click({"Pendrel", "&Assistant A Propos de..."});
    // Closing the wizard must not destroy it; the same top-level object is still found.
    EXPECT_EQ(topLevel("frmAbout"), wizard);

    // A failed creation is reported and leaves the wizard usable.
    host.closeProject();
    // With the project closed, create fails. One message box titled Pendrel reports it, and the
    // wizard stays shown and enabled.
    modal.then([](QDialog* d) {
        d->findChild<QPushButton*>("btn(0)")->click();
        EXPECT_TRUE(d->isEnabled());
        EXPECT_TRUE(d->isVisible());
        return 0;
    });
    host.click({"Pendrel", "&Assistant A Propos de..."});
    ASSERT_EQ(ports.messageBox.shown.size(), 1);
    EXPECT_EQ(ports.messageBox.shown[0].title, QStringLiteral("Pendrel"));

    // Disconnection unloads the windows; connecting again loads them afresh.
    host.disconnectAddIn(addin, 1);
    // Disconnection destroys both windows. The next connection creates a wizard holding the
    // default title again.
    EXPECT_FALSE(topLevel("frmAbout"));
    EXPECT_FALSE(topLevel("FrmAProposde"));
    host.connectAddIn(addin);
    auto* again = qobject_cast<frmAbout*>(topLevel("frmAbout"));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->findChild<QLineEdit*>("txtTitre")->text(), QStringLiteral("Votre Application 1.0VF"));
    host.disconnectAddIn(addin, 1);
}

// modal.classNames shows the about box runs as pendrel::FrmAProposde. OK unloads it, and a second
// menu click shows a fresh one, for two shows in all.
TEST_F(WindowsTest, AboutBoxFromTheMenu) {
    clsMain1 addin;
    host.connectAddIn(addin);
    modal.then([](QDialog* d) {
        d->findChild<QPushButton*>("cmdOk")->click();
        return 1;
    });
    ASSERT_TRUE(host.click({"Pendrel", "A Propos de &Pendrel..."}));
    EXPECT_EQ(modal.classNames, QStringList{"pendrel::FrmAProposde"});
    EXPECT_FALSE(topLevel("FrmAProposde")); // unloaded by OK
    host.click({"Pendrel", "A Propos de &Pendrel..."});
    EXPECT_EQ(modal.shown.size(), 2);
    host.disconnectAddIn(addin, 1);
}

// LocaliseForm replaces numeric captions with LoadResString text, chosen by each widget's class.
// That covers a group box's title, a radio button's text, and tab texts and tooltips on both
// QTabBar and QTabWidget, which are both named TabStrip. The list item, the label whose vbClass
// property says PictureBox, and the label without an object name keep their texts.
TEST(QtLocalise, WidgetsAreTreatedByTheirClass) {
    QWidget form;
    form.setWindowTitle("312");
    auto named = [](QWidget* w, const char* name) {
        w->setObjectName(QString::fromLatin1(name));
        return w;
    };
    auto* frame = static_cast<QGroupBox*>(named(new QGroupBox("320", &form), "Frame1"));
    auto* option = static_cast<QRadioButton*>(named(new QRadioButton("318", frame), "optPublic"));
    auto* tabs = static_cast<QTabBar*>(named(new QTabBar(&form), "tabAPI"));
    tabs->addTab("301");
    tabs->setTabToolTip(0, "313");
    tabs->addTab("307");
    tabs->setTabToolTip(1, "317");
    auto* pages = static_cast<QTabWidget*>(named(new QTabWidget(&form), "tabPages"));
    pages->addTab(new QWidget, "302");
    pages->setTabToolTip(0, "314");
    // The trailing CRLF does not stop "123" from being looked up as resource 123.
    auto* text = static_cast<QLineEdit*>(named(new QLineEdit("123\r\n", &form), "txtRem"));
    auto* list = static_cast<QListWidget*>(named(new QListWidget(&form), "lstModules"));
    list->addItem("8");
    auto* picture = static_cast<QLabel*>(named(new QLabel("8", &form), "picBox"));
    picture->setProperty("vbClass", "PictureBox");
    auto* unnamed = new QLabel("9", &form); // not a control of the form

    EXPECT_EQ(vbClassName(frame), QStringLiteral("Frame"));
    EXPECT_EQ(vbClassName(option), QStringLiteral("OptionButton"));
    EXPECT_EQ(vbClassName(tabs), QStringLiteral("TabStrip"));
    EXPECT_EQ(vbClassName(picture), QStringLiteral("PictureBox"));
    LocaliseForm(&form);
    EXPECT_EQ(form.windowTitle(), LoadResString(312));
    EXPECT_EQ(frame->title(), QStringLiteral("Modules"));
    EXPECT_EQ(option->text(), QStringLiteral("Déclaration PUBLIC"));
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("Fonctions"));
    EXPECT_EQ(tabs->tabToolTip(0), QStringLiteral("Fonctions des API 32bits"));
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("Options"));
    EXPECT_EQ(tabs->tabToolTip(1), QStringLiteral("Options pour les API Windows"));
    EXPECT_EQ(vbClassName(pages), QStringLiteral("TabStrip"));
    EXPECT_EQ(pages->tabText(0), QStringLiteral("Constantes"));
    EXPECT_EQ(pages->tabToolTip(0), QStringLiteral("Contantes des API 32bits"));
    EXPECT_EQ(text->text(), LoadResString(123));
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("8"));
    EXPECT_EQ(picture->text(), QStringLiteral("8"));
    EXPECT_EQ(unnamed->text(), QStringLiteral("9"));
}

// The add-in's own dialogs speak French, the host's keep their captions: every request built in
// the add-in after its start-up carries the French texts, and the desktop's dialogs show them.
TEST_F(WindowsTest, TheAddinsMessageBoxesAndFileDialogsSpeakFrench) {
    // The dialogs are built after SetUp ran Main, so they carry the add-in's French labels and
    // button captions.
    vb::FileDialogRequest open;
    open.initDir = pendrel::testing::binDir();
    vb::VbFileDialog dialog(open);
    const struct {
        QFileDialog::DialogLabel label;
        const char* text;
    } labels[] = {
        {QFileDialog::LookIn, "Regarder dans :"},
        {QFileDialog::FileName, "Nom de fichier :"},
        {QFileDialog::FileType, "Type de fichier :"},
        {QFileDialog::Accept, "&Ouvrir"},
        {QFileDialog::Reject, "Annuler"},
    };
    for (const auto& l : labels)
        EXPECT_EQ(dialog.labelText(l.label), QString::fromUtf8(l.text)) << l.text;
    QStringList buttons;
    // Captions are sorted before comparing, so the order of the buttons does not matter.
    for (QPushButton* b : dialog.findChild<QDialogButtonBox*>()->findChildren<QPushButton*>())
        buttons << b->text();
    buttons.sort();
    EXPECT_EQ(buttons, (QStringList{"&Ouvrir", "Annuler"}));

    const struct {
        int style;
        QStringList captions;
    } boxes[] = {
        {vb::vbOKOnly, {"OK"}},
        {vb::vbYesNoCancel, {"&Oui", "&Non", "Annuler"}},
        {vb::vbAbortRetryIgnore, {"&Abandonner", "&Réessayer", "&Ignorer"}},
    };
    // Each message-box style is checked for its full set of captions, compared after sorting.
    for (const auto& b : boxes) {
        std::unique_ptr<QMessageBox> box(
            vb::buildMessageBox(vb::MessageRequest{QStringLiteral("?"), b.style, {}}));
        QStringList captions;
        for (QAbstractButton* button : box->buttons())
            captions << button->text();
        captions.sort();
        QStringList expected = b.captions;
        expected.sort();
        EXPECT_EQ(captions, expected) << b.style;
    }

    // A module that sets no texts (the host) keeps the platform's own.
    vb::setDialogTexts({});
    // After setDialogTexts({}), boxes fall back to the platform's English captions, and new
    // file-dialog requests carry no labels.
    std::unique_ptr<QMessageBox> english(
        vb::buildMessageBox(vb::MessageRequest{QStringLiteral("?"), vb::vbYesNo, {}}));
    QStringList captions;
    for (QAbstractButton* button : english->buttons())
        captions << button->text();
    captions.sort();
    EXPECT_EQ(captions, (QStringList{"&No", "&Yes"}));
    EXPECT_TRUE(vb::FileDialogRequest().labels.isEmpty());
    // Main runs again, setting the add-in's dialog texts back after they were cleared above.
    Main();
}
