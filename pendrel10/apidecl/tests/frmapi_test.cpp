// The API window offscreen, connected to a SimulatedHost over the small fixture catalogue.
#include "pendrel10/apidecl/frmapi.h"
#include "pendrel10/apidecl/tests/api_fixture.h"
#include "pendrel10/core/state.h"
#include "pendrel10/core/strings.h"
#include "platform/testing/qt_test_app.h"
#include "platform/testing/scripted_modal.h"
#include "platform/testing/scripted_ports.h"
#include "shared/testing/simulated_host.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>
#include <sqlite3.h>

using namespace pendrel;

namespace {

VBSUITE_QT_TEST_APPLICATION("pendrel10_frmapi_tests");

const QStringList kMenuLine = {"Pendrel", "&Déclarations des API 32bits..."};

template <typename W> W* child(QWidget* w, const QString& name) {
    W* c = w->findChild<W*>(name);
    EXPECT_TRUE(c) << name.toStdString();
    return c;
}

QStringList shown(QListView* view) {
    QStringList names;
    for (int row = 0; row < view->model()->rowCount(); ++row)
        names << view->model()->index(row, 0).data().toString();
    return names;
}

class FrmApiTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        pendrel::testing::makeApiFixture(dir.path());
        clearWindowFactories();
        installApiWizard();
        setAddinFolder(dir.path());
        host.openProject(QStringLiteral("/tmp/Billing.vbp"));
        host.addComponent("Module1", host::ComponentKind::Module);
        host.addComponent("Form1", host::ComponentKind::Form);
        host.addComponent("Class1", host::ComponentKind::Class);
        host.setCurrent("Form1");
    }
    void TearDown() override {
        if (connected)
            host.disconnectAddIn(addin, 1);
        clearWindowFactories();
        state() = AddinState();
    }
    // Connects the add-in (which loads the window hidden) and shows the window for a test that
    // works it directly.
    frmAPI& connect() {
        host.connectAddIn(addin);
        connected = true;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<frmAPI*>(w))
                window = f;
        EXPECT_TRUE(window);
        return *window;
    }
    frmAPI& openDirectly() {
        frmAPI& w = connect();
        EXPECT_TRUE(w.prepareOpening(host));
        w.show();
        return w;
    }
    QListView* list(const char* name) { return child<QListView>(window, name); }
    QPlainTextEdit* result() { return child<QPlainTextEdit>(window, "txtresult"); }
    QPushButton* button(int i) { return child<QPushButton>(window, QStringLiteral("btn(%1)").arg(i)); }
    // The tab of a list, chosen first as the user does (a list off its tab is disabled).
    void showListOf(const char* listName) {
        const QString name = QString::fromLatin1(listName);
        selectTab(name == u"dblstDeclares" ? 0 : name == u"dblstConstantes" ? 1 : 2);
    }
    // A pick by Enter on the row (as the user picks with the keyboard).
    void pickByEnter(const char* listName, int row) {
        showListOf(listName);
        QListView* view = list(listName);
        view->setCurrentIndex(view->model()->index(row, 0));
        QTest::keyClick(view, Qt::Key_Return);
    }
    // A pick by double click on the row.
    void pickByDoubleClick(const char* listName, int row) {
        showListOf(listName);
        QListView* view = list(listName);
        QApplication::processEvents(); // the list lays its rows out
        const QRect r = view->visualRect(view->model()->index(row, 0));
        ASSERT_TRUE(r.isValid());
        // As the user's mouse does: the first click, then the second one.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, r.center());
    }
    void selectTab(int tab) { child<QTabBar>(window, "tabgene")->setCurrentIndex(tab); }

    QTemporaryDir dir;
    vb::testing::ScriptedPorts ports;
    vb::testing::ScriptedModal modal;
    host::SimulatedHost host;
    clsMain1 addin;
    bool connected = false;
    frmAPI* window = nullptr;
};

} // namespace

TEST_F(FrmApiTest, LoadsLocalisedWithItsTabsListsAndOptions) {
    frmAPI& w = connect();
    EXPECT_FALSE(w.isVisible()); // loaded hidden at connection
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Déclaration des API 32bits..."));
    auto* tabs = child<QTabBar>(&w, "tabgene");
    ASSERT_EQ(tabs->count(), 5);
    const int tips[] = {313, 314, 315, 317, 316};
    const int captions[] = {301, 302, 303, 307, 304};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(tabs->tabText(i), LoadResString(captions[i]));
        EXPECT_EQ(tabs->tabToolTip(i), LoadResString(tips[i]));
        EXPECT_EQ(child<QWidget>(&w, QStringLiteral("cadTab(%1)").arg(i))->isEnabled(), i == 0);
    }
    EXPECT_EQ(shown(list("dblstDeclares")), (QStringList{"GetTickCount", "GetWindow", "GetWindowText"}));
    EXPECT_EQ(shown(list("dblstConstantes")), (QStringList{"MAX_PATH", "WM_CLOSE", "WM_SETTEXT"}));
    EXPECT_EQ(shown(list("dblstStructures")), (QStringList{"NOMEMBERS", "POINTAPI"}));
    EXPECT_EQ(list("dblstDeclares")->model()->index(2, 0).data(Qt::UserRole).toLongLong(), 2);
    EXPECT_EQ(child<QLabel>(&w, "lblFiltre(1)")->text(), QStringLiteral("&Filtrer :"));
    EXPECT_EQ(child<QGroupBox>(&w, "zfrm(0)")->title(), QStringLiteral("Options"));
    EXPECT_EQ(child<QGroupBox>(&w, "zfrm(1)")->title(), QStringLiteral("Modules"));
    EXPECT_FALSE(child<QRadioButton>(&w, "optAPI(0)")->isChecked());
    EXPECT_TRUE(child<QRadioButton>(&w, "optAPI(1)")->isChecked());
    EXPECT_EQ(child<QRadioButton>(&w, "optAPI(1)")->text(), QStringLiteral("Déclaration PRIVATE"));
    EXPECT_FALSE(child<QCheckBox>(&w, "chkVBA7")->isChecked());
    EXPECT_EQ(child<QCheckBox>(&w, "chkVBA7")->text(), QStringLiteral("Déclaration VBA7 64 bits (PtrSafe)"));
    EXPECT_EQ(button(0)->text(), QStringLiteral("Annuler"));
    EXPECT_FALSE(button(1)->isEnabled());
    EXPECT_FALSE(button(2)->isEnabled());
    EXPECT_TRUE(button(2)->isDefault());
    ASSERT_GE(host.formHelperCalls().size(), 2);

    // A tab brings its panel into the first one's place and disables every other.
    selectTab(3);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(child<QWidget>(&w, QStringLiteral("cadTab(%1)").arg(i))->isEnabled(), i == 3) << i;
    EXPECT_EQ(child<QWidget>(&w, "cadTab(3)")->pos(), child<QWidget>(&w, "cadTab(0)")->pos());
}

TEST_F(FrmApiTest, OpeningListsTheComponentsAndSelectsTheOneWorkedOn) {
    connect();
    struct Case {
        const char* current;
        const char* selected;
    };
    for (const Case& c : {Case{"Form1", "Form1"}, Case{"Class1", "Class1"}, Case{"Module1", "Module1"}}) {
        SCOPED_TRACE(c.current);
        host.setCurrent(QString::fromLatin1(c.current));
        modal.then([&](QDialog* d) {
            auto* compo = d->findChild<QListWidget*>("lstCompo");
            QStringList names;
            for (int i = 0; i < compo->count(); ++i)
                names << compo->item(i)->text();
            EXPECT_EQ(names, (QStringList{"Module1", "Form1", "Class1"}));
            EXPECT_EQ(compo->currentItem()->text(), QString::fromLatin1(c.selected));
            return 0;
        });
        ASSERT_TRUE(host.click(kMenuLine));
    }
    EXPECT_EQ(modal.titles.size(), 3);

    // No component worked on: message 321, and the window does not open.
    host.setCurrent(QStringList());
    host.click(kMenuLine);
    EXPECT_EQ(modal.titles.size(), 3);
    ASSERT_EQ(ports.messageBox.shown.size(), 1);
    EXPECT_EQ(ports.messageBox.shown[0].text, LoadResString(321));
    EXPECT_EQ(ports.messageBox.shown[0].title, QStringLiteral("Pendrel"));
    EXPECT_EQ(ports.messageBox.shown[0].style, vb::vbOKOnly | vb::vbExclamation);
}

namespace {

// A project as another host may present it: components given by name (an empty name included),
// and a component worked on that need not be among them.
struct NamedComponent final : host::HostComponent {
    explicit NamedComponent(QString n) : name(std::move(n)) {}
    QString Name() const override { return name; }
    QString name;
};
struct FixedList final : host::HostComponentList {
    long Count() const override { return long(items.size()); }
    host::HostComponent* Item(long index) override { return items.at(index); }
    host::HostComponent* Item(const QString& name) override {
        for (host::HostComponent* c : items)
            if (c->Name().compare(name, Qt::CaseInsensitive) == 0)
                return c;
        throw host::HostError(9, "Subscript out of range");
    }
    QList<host::HostComponent*> items;
};
struct FixedProject final : host::HostProject {
    host::HostFormTemplate* AddFormTemplate() override { return nullptr; }
    host::HostComponentList* CurrentComponents() override { return &current; }
    host::HostComponentList* AllComponents() override { return &all; }
    QString ProjectFileName() const override { return {}; }
    FixedList current, all;
};
// Serves the fixed project; everything else is the simulated host's.
struct FixedProjectHost final : host::HostInstance {
    explicit FixedProjectHost(host::SimulatedHost& h) : sim(h) {}
    host::HostSubMenu* AddInMenu() override { return sim.AddInMenu(); }
    host::HostProject* ActiveProject() override { return &project; }
    host::HostFileEvents* FileEventSource() override { return sim.FileEventSource(); }
    host::HostWindows* Windows() override { return sim.Windows(); }
    host::IdeHelper* Ide() override { return sim.Ide(); }
    host::FormHelper* Forms() override { return sim.Forms(); }
    host::PathHelper* Paths() override { return sim.Paths(); }
    host::SimulatedHost& sim;
    FixedProject project;
};

} // namespace

TEST_F(FrmApiTest, OpeningFallsBackToTheFirstNamedComponent) {
    frmAPI& w = connect();
    NamedComponent module("Module1"), unnamed(""), form("Form1"), ghost("Ghost"), formLower("form1");
    FixedProjectHost other(host);
    other.project.all.items = {&module, &unnamed, &form};
    struct Case {
        host::HostComponent* worked;
        const char* selected;
    };
    // Not among the named components, or differing in letter case: the first line.
    for (const Case& c : {Case{&ghost, "Module1"}, Case{&formLower, "Module1"}, Case{&form, "Form1"}}) {
        SCOPED_TRACE(c.worked->Name().toStdString());
        other.project.current.items = {c.worked};
        ASSERT_TRUE(w.prepareOpening(other));
        auto* compo = child<QListWidget>(&w, "lstCompo");
        ASSERT_EQ(compo->count(), 2); // the component without a name is left out
        EXPECT_EQ(compo->item(0)->text(), QStringLiteral("Module1"));
        EXPECT_EQ(compo->item(1)->text(), QStringLiteral("Form1"));
        EXPECT_EQ(compo->currentItem()->text(), QString::fromLatin1(c.selected));
        EXPECT_EQ(compo->selectedItems().size(), 1);
    }
}

TEST_F(FrmApiTest, PicksAppendEachTextOnceWithTheScopeChosenAtThatMoment) {
    openDirectly();
    pickByDoubleClick("dblstConstantes", 1);
    pickByEnter("dblstConstantes", 1); // the same entry again: kept once
    EXPECT_EQ(window->resultText(), QStringLiteral("Private const WM_CLOSE=&H10\r\n"));
    EXPECT_TRUE(button(1)->isEnabled());
    EXPECT_TRUE(button(2)->isEnabled());
    EXPECT_TRUE(window->isVisible()); // Enter on a list never reaches the insert button
    EXPECT_EQ(host.insertedCode("Form1"), QString());

    // The option changes what is picked afterwards; the text already there keeps its scope.
    selectTab(3);
    child<QRadioButton>(window, "optAPI(0)")->setChecked(true);
    selectTab(2);
    pickByEnter("dblstStructures", 1);
    selectTab(1);
    pickByEnter("dblstConstantes", 1);
    EXPECT_EQ(window->resultText(),
              QStringLiteral("Private const WM_CLOSE=&H10\r\n"
                             "Public Type POINTAPI\r\n    x As Long\r\n    y As Long\r\n End Type\r\n"
                             "Public const WM_CLOSE=&H10\r\n"));
    // The hourglass covers each pick and is taken away after it.
    EXPECT_EQ(ports.system.pointerHistory, (QList<int>{11, 0, 11, 0, 11, 0, 11, 0}));
}

TEST_F(FrmApiTest, TextAlreadyInTheResultIsNotAppendedAgain) {
    openDirectly();
    // Typed by the user: a longer line that ends with the composed text.
    result()->setPlainText("' was: Private const MAX_PATH=260\nDim x");
    pickByEnter("dblstConstantes", 0);
    EXPECT_EQ(window->resultText(), QStringLiteral("' was: Private const MAX_PATH=260\r\nDim x"));
    result()->appendPlainText(""); // a line of its own for what comes next
    pickByEnter("dblstDeclares", 0);
    EXPECT_TRUE(window->resultText().endsWith(
        QStringLiteral("Dim x\r\nPrivate Declare Function GetTickCount Lib \"kernel32\" () As Long\r\n")));
}

TEST_F(FrmApiTest, AStructureWithoutMembersIsReportedAndAppendsNothing) {
    openDirectly();
    pickByEnter("dblstStructures", 1);
    const QString before = window->resultText();
    pickByEnter("dblstStructures", 0); // NOMEMBERS
    EXPECT_EQ(window->resultText(), before);
    ASSERT_EQ(ports.messageBox.shown.size(), 1);
    EXPECT_EQ(ports.messageBox.shown[0].title, QStringLiteral("Pendrel"));
    EXPECT_EQ(ports.messageBox.shown[0].style, vb::vbOKOnly | vb::vbCritical);
    EXPECT_EQ(ports.system.mousePointer(), vb::vbDefault);
    EXPECT_TRUE(window->isEnabled());
}

TEST_F(FrmApiTest, AFilteredListPicksTheRowAsListed) {
    openDirectly();
    auto* filter = child<QLineEdit>(window, "txtFiltre(0)");
    QTest::keyClicks(filter, "WIN");
    EXPECT_EQ(shown(list("dblstDeclares")), (QStringList{"GetWindow", "GetWindowText"}));
    QTest::keyClicks(filter, "DOWT");
    EXPECT_EQ(shown(list("dblstDeclares")), (QStringList{"GetWindowText"}));
    QTest::keyClick(filter, Qt::Key_Backspace);
    QTest::keyClick(filter, Qt::Key_Backspace);
    EXPECT_EQ(shown(list("dblstDeclares")), (QStringList{"GetWindow", "GetWindowText"}));
    pickByDoubleClick("dblstDeclares", 1);
    EXPECT_EQ(window->resultText(),
              QStringLiteral(
                  "Private Declare Function GetWindowText Lib \"user32\" Alias \"GetWindowTextA\" (ByVal "
                  "hwnd As Long, ByVal lpString As String, ByVal cch As Long) As Long\r\n"));
    // Enter in the filter box picks the selected row (the same one: kept once); it never inserts.
    QTest::keyClick(filter, Qt::Key_Return);
    EXPECT_EQ(window->resultText().count(QStringLiteral("GetWindowText")), 2); // its name and alias
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(host.insertedCode("Form1"), QString());
}

// The user narrows, chooses and picks without leaving the filter box: the keys that walk a list
// walk it from there, and Enter picks the selected row (or the only one) as a double click does.
TEST_F(FrmApiTest, TheFilterBoxWalksItsListAndEnterPicks) {
    openDirectly();
    QApplication::setActiveWindow(window);
    selectTab(1);
    auto* filter = child<QLineEdit>(window, "txtFiltre(1)");
    QListView* view = list("dblstConstantes");
    const QStringList rows = shown(view);
    ASSERT_GE(rows.size(), 3);
    const auto current = [&] {
        return view->currentIndex().isValid() ? rows[view->currentIndex().row()] : QString();
    };
    const struct {
        Qt::Key key;
        QString row; // selected after the key
    } walk[] = {
        {Qt::Key_Down, rows[0]}, // nothing selected yet: the first row
        {Qt::Key_Down, rows[1]},   {Qt::Key_Up, rows[0]},   {Qt::Key_PageDown, rows.last()},
        {Qt::Key_PageUp, rows[0]}, {Qt::Key_Down, rows[1]},
    };
    for (const auto& step : walk) {
        QTest::keyClick(filter, step.key);
        EXPECT_EQ(current(), step.row) << QTest::toString(step.key);
        EXPECT_TRUE(view->selectionModel()->isSelected(view->currentIndex()));
        EXPECT_EQ(QApplication::focusWidget(), filter);
    }
    QTest::keyClick(filter, Qt::Key_Return);
    EXPECT_EQ(window->resultText(), QStringLiteral("Private const WM_CLOSE=&H10\r\n"));
    EXPECT_EQ(QApplication::focusWidget(), filter);

    // Narrowed to one row, Enter picks it, even with nothing selected.
    QTest::keyClicks(filter, "wm_s");
    ASSERT_EQ(shown(view), QStringList{"WM_SETTEXT"});
    view->setCurrentIndex({});
    QTest::keyClick(filter, Qt::Key_Enter);
    EXPECT_EQ(window->resultText(),
              QStringLiteral("Private const WM_CLOSE=&H10\r\nPrivate const WM_SETTEXT=&HC\r\n"));
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(host.insertedCode("Form1"), QString());

    // Enter with several rows and none selected picks nothing.
    filter->clear();
    view->setCurrentIndex({});
    const QString before = window->resultText();
    QTest::keyClick(filter, Qt::Key_Return);
    EXPECT_EQ(window->resultText(), before);
}

// Tab runs filter, its list, the scope, the result, the buttons; the panels not shown are passed.
TEST_F(FrmApiTest, TabRunsFromTheFilterToItsListThenToTheButtons) {
    openDirectly();
    QApplication::setActiveWindow(window);
    const struct {
        int tab;
        QStringList order; // from the panel's first field, Tab after Tab
    } cases[] = {
        {0, {"txtFiltre(0)", "dblstDeclares", "btn(0)", "btn(1)", "btn(2)", "tabgene", "txtFiltre(0)"}},
        {2, {"txtFiltre(2)", "dblstStructures", "btn(0)", "btn(1)", "btn(2)", "tabgene", "txtFiltre(2)"}},
        {3, {"optAPI(1)", "chkVBA7", "lstCompo", "btn(0)", "btn(1)", "btn(2)", "tabgene", "optAPI(1)"}},
        {4, {"txtresult", "btn(0)", "btn(1)", "btn(2)", "tabgene", "txtresult"}},
    };
    result()->setPlainText("Dim x"); // the clear and insert buttons take part
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tab);
        selectTab(c.tab);
        QStringList seen{QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString()};
        for (qsizetype i = 1; i < c.order.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            seen << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString());
        }
        EXPECT_EQ(seen, c.order);
    }
}

// After a pick the result's tab shows the end of the text, where the new entry is.
TEST_F(FrmApiTest, TheResultShowsItsEndAfterAPick) {
    openDirectly();
    QStringList lines;
    for (int i = 0; i < 200; ++i)
        lines << QStringLiteral("' line %1").arg(i);
    result()->setPlainText(lines.join(u'\n') + u'\n');
    result()->moveCursor(QTextCursor::Start);
    pickByEnter("dblstConstantes", 1);
    selectTab(4);
    QApplication::processEvents();
    QScrollBar* bar = result()->verticalScrollBar();
    EXPECT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum());
}

TEST_F(FrmApiTest, InsertPutsTheTextIntoTheChosenComponentAndEmptiesIt) {
    connect();
    modal.then([&](QDialog* d) {
        pickByEnter("dblstDeclares", 0);
        d->findChild<QListWidget*>("lstCompo")->setCurrentRow(2);
        button(2)->click();
        EXPECT_FALSE(d->isVisible());
        EXPECT_TRUE(d->isEnabled());
        return 0;
    });
    host.click(kMenuLine);
    EXPECT_EQ(host.insertedCode("Class1"),
              QStringLiteral("Private Declare Function GetTickCount Lib \"kernel32\" () As Long\r\n"));
    EXPECT_EQ(host.insertedCode("Form1"), QString());
    EXPECT_EQ(window->resultText(), QString());
    EXPECT_FALSE(button(1)->isEnabled());
    EXPECT_FALSE(button(2)->isEnabled());

    // Typing into the result enables both buttons; clearing disables them again.
    result()->setPlainText("Dim x");
    EXPECT_TRUE(button(1)->isEnabled());
    EXPECT_TRUE(button(2)->isEnabled());
    button(1)->click();
    EXPECT_EQ(window->resultText(), QString());
    EXPECT_FALSE(button(1)->isEnabled());
    EXPECT_FALSE(button(2)->isEnabled());
}

TEST_F(FrmApiTest, AFailedInsertionIsReportedAndKeepsTheText) {
    openDirectly();
    pickByEnter("dblstConstantes", 0);
    host.failMember("InsertCode", 440);
    button(2)->click();
    ASSERT_EQ(ports.messageBox.shown.size(), 1);
    EXPECT_EQ(ports.messageBox.shown[0].title, QStringLiteral("Pendrel"));
    EXPECT_TRUE(window->isEnabled());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->resultText(), QStringLiteral("Private const MAX_PATH=260\r\n"));
    button(2)->click(); // the failure is over: the text goes in
    EXPECT_EQ(host.insertedCode("Form1"), QStringLiteral("Private const MAX_PATH=260\r\n"));
}

TEST_F(FrmApiTest, CancelAndTheCloseBoxOnlyHideKeepingTextAndOptions) {
    openDirectly();
    pickByEnter("dblstConstantes", 2);
    child<QRadioButton>(window, "optAPI(0)")->setChecked(true);
    button(0)->click();
    EXPECT_FALSE(window->isVisible());
    window->show();
    window->close();
    EXPECT_FALSE(window->isVisible());
    modal.then([&](QDialog*) {
        EXPECT_EQ(window->resultText(), QStringLiteral("Private const WM_SETTEXT=&HC\r\n"));
        EXPECT_TRUE(child<QRadioButton>(window, "optAPI(0)")->isChecked());
        QTest::keyClick(list("dblstConstantes"), Qt::Key_Escape); // Escape cancels
        return 0;
    });
    host.click(kMenuLine);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->resultText(), QStringLiteral("Private const WM_SETTEXT=&HC\r\n"));
}

TEST_F(FrmApiTest, TheVba7OptionShowsAndPicksThe64BitLists) {
    openDirectly();
    auto* filter = child<QLineEdit>(window, "txtFiltre(0)");
    QTest::keyClicks(filter, "tick");
    list("dblstDeclares")->setCurrentIndex(list("dblstDeclares")->model()->index(0, 0));
    pickByEnter("dblstDeclares", 0);

    auto* vba7 = child<QCheckBox>(window, "chkVBA7");
    vba7->setChecked(true);
    EXPECT_TRUE(window->vba7());
    // The filter text stays and applies to the 64-bit list; the row stood on stays current.
    EXPECT_EQ(filter->text(), QStringLiteral("tick"));
    EXPECT_EQ(shown(list("dblstDeclares")), (QStringList{"GetTickCount", "GetTickCount64"}));
    EXPECT_EQ(list("dblstDeclares")->currentIndex().data().toString(), QStringLiteral("GetTickCount"));
    EXPECT_EQ(shown(list("dblstStructures")), (QStringList{"MSG", "POINTAPI"}));
    EXPECT_EQ(list("dblstDeclares")->model()->index(1, 0).data(Qt::UserRole).toLongLong(), 13);
    pickByEnter("dblstDeclares", 1);
    pickByEnter("dblstStructures", 0);

    vba7->setChecked(false);
    EXPECT_EQ(shown(list("dblstDeclares")), (QStringList{"GetTickCount"}));
    EXPECT_EQ(shown(list("dblstStructures")), (QStringList{"NOMEMBERS", "POINTAPI"}));
    pickByEnter("dblstDeclares", 0); // the 32-bit text again: already there
    // The result keeps every text as it was composed.
    EXPECT_EQ(
        window->resultText(),
        QStringLiteral(
            "Private Declare Function GetTickCount Lib \"kernel32\" () As Long\r\n"
            "Private Declare PtrSafe Function GetTickCount64 Lib \"kernel32\" () As LongLong\r\n"
            "Private Type MSG\r\n    hwnd As LongPtr\r\n    message As Long\r\n    wParam As LongPtr\r\n"
            "    lParam As LongPtr\r\n End Type\r\n"));
    EXPECT_TRUE(ports.messageBox.shown.isEmpty());
}

TEST_F(FrmApiTest, TheVba7OptionStaysOffForACatalogueWithoutThe64BitLists) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(dir.filePath("pendrel10.dat").toUtf8().constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "DROP VIEW APIlstConstantes64", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    openDirectly();
    auto* vba7 = child<QCheckBox>(window, "chkVBA7");
    vba7->setChecked(true);
    EXPECT_FALSE(vba7->isChecked());
    EXPECT_FALSE(window->vba7());
    ASSERT_EQ(ports.messageBox.shown.size(), 1);
    EXPECT_TRUE(ports.messageBox.shown[0].text.contains("APIlstConstantes64"));
    EXPECT_EQ(shown(list("dblstDeclares")), (QStringList{"GetTickCount", "GetWindow", "GetWindowText"}));
    pickByEnter("dblstDeclares", 0);
    EXPECT_EQ(window->resultText(),
              QStringLiteral("Private Declare Function GetTickCount Lib \"kernel32\" () As Long\r\n"));
}
