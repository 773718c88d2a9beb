// Every window of the suite on a real display in the suite's UI font: each label, button, check box
// and option button shows its whole caption, and the title bar offers the buttons of its design.
// The layouts are in twips for an 8-point font; a font of other metrics cuts captions, and only a
// look at the real windows shows it.
//
// With VBSUITE_SCREENSHOTS=<folder> each window is also saved there as a PNG, frame included.
#include "fern32/windows/frmAbout.h"
#include "fern32/windows/frmFern.h"
#include "pendrel10/aboutgen/frmabout.h"
#include "pendrel10/apidecl/frmapi.h"
#include "pendrel10/core/addin.h"
#include "pendrel10/core/frmaproposde.h"
#include "pendrel10/core/state.h"
#include "pendrel10/core/strings.h"
#include "pendrel10/dbrecreate/frmdbcreate.h"
#include "platform/core/paths.h"
#include "platform/qt/helpviewer.h"
#include "platform/qt/suite_look.h"
#include "platform/testing/qt_test_app.h"
#include "platform/testing/screenshot.h"
#include "platform/testing/scripted_modal.h"
#include "platform/testing/scripted_ports.h"
#include "scriv1/library/settings.h"
#include "scriv1/shell/windows/forms.h"
#include "shared/testing/simulated_host.h"
#include "sorrelbin/core/programfolder.h"
#include "sorrelbin/windows/form1.h"
#include "sorrelbin/windows/form2.h"
#include "sorrelbin/windows/form3.h"
#include "tallowick32/windows/frm_selection.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRegion>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <functional>
#include <map>
#include <memory>

namespace {

VBSUITE_QT_TEST_APPLICATION("gui_captions_tests");

QString shownCaption(QString text, bool mnemonic) {
    if (mnemonic) // "&&" shows one ampersand, "&x" marks x
        text.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove(u'&').replace(u'\x01', u'&');
    return text;
}

// The captions of `window` that its controls cannot show whole, as "name: caption (needs w×h, has
// w×h)". Controls that shorten their text on purpose (ElidingLabel) are left out.
QStringList cutCaptions(QWidget* window) {
    QStringList cut;
    // The text needs `needs` placed by `alignment` in `box`; it must fit the box and lie where
    // nothing covers it (a sibling over it, the edge of its parent).
    auto report = [&cut](const QWidget* w, const QString& text, QSize needs, const QRect& box,
                         int alignment) {
        const QRect at = QStyle::alignedRect(Qt::LeftToRight, Qt::Alignment(alignment), needs, box);
        const bool fits = needs.width() <= box.width() && needs.height() <= box.height();
        const bool seen = QRegion(at.intersected(box)).subtracted(w->visibleRegion()).isEmpty();
        if (!fits || !seen)
            cut << QStringLiteral("%1: \"%2\" (needs %3x%4, has %5x%6%7)")
                       .arg(w->objectName(), text)
                       .arg(needs.width())
                       .arg(needs.height())
                       .arg(box.width())
                       .arg(box.height())
                       .arg(seen ? QString() : QStringLiteral(", partly covered"));
    };
    for (QLabel* l : window->findChildren<QLabel*>()) {
        if (!l->isVisibleTo(window) || l->text().isEmpty() || qobject_cast<vb::ElidingLabel*>(l))
            continue;
        const bool rich = l->textFormat() == Qt::RichText ||
                          (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(l->text()));
        const QRect box = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
        if (rich) {
            QTextDocument doc;
            doc.setDefaultFont(l->font());
            doc.setDocumentMargin(0);
            doc.setHtml(l->text());
            if (l->wordWrap())
                doc.setTextWidth(box.width());
            report(l, l->text(), doc.size().toSize(), box, int(l->alignment()));
            continue;
        }
        const QString text = shownCaption(l->text(), l->buddy() != nullptr);
        const int flags = int(l->alignment()) | (l->wordWrap() ? Qt::TextWordWrap : 0);
        const QRect needed = l->fontMetrics().boundingRect(box, flags, text);
        report(l, text, needed.size(), box, int(l->alignment()));
    }
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
        if (!b->isVisibleTo(window) || b->text().isEmpty())
            continue;
        QStyleOptionButton option;
        option.initFrom(b);
        option.text = b->text();
        QStyle::SubElement area;
        if (qobject_cast<QCheckBox*>(b))
            area = QStyle::SE_CheckBoxContents;
        else if (qobject_cast<QRadioButton*>(b))
            area = QStyle::SE_RadioButtonContents;
        else if (qobject_cast<QPushButton*>(b))
            area = QStyle::SE_PushButtonContents;
        else
            continue; // tool buttons show pictures
        const QRect box = b->style()->subElementRect(area, &option, b);
        const QString text = shownCaption(b->text(), true);
        const QFontMetrics fm(b->font());
        QSize needs(0, 0);
        for (const QString& line : text.split(u'\n'))
            needs.setWidth(std::max(needs.width(), fm.horizontalAdvance(line)));
        needs.setHeight(fm.height() * int(text.count(u'\n') + 1));
        report(b, text, needs, box,
               qobject_cast<QPushButton*>(b) ? int(Qt::AlignCenter) : int(Qt::AlignLeft | Qt::AlignVCenter));
    }
    return cut;
}

// The title bar each window has by design: fixed windows offer no maximise (the window manager
// offers it for every window it may resize), some offer no minimise either. Windows not named
// here are ordinary windows.
struct TitleBar {
    bool fixed;    // a size the user cannot change, so no maximise
    bool minimise; // a minimise button
    bool maximise; // a maximise button
};
const std::map<QString, TitleBar> kDesignedTitleBars = {
    {"scriv1-frmMain", {false, false, true}},
    {"scriv1-frmStore", {false, false, true}},
    {"scriv1-frmPreview", {false, false, true}},
    {"scriv1-frmClipboard", {false, false, true}},
    {"scriv1-frmAbout", {true, false, false}},
    {"scriv1-frmDisclaimer", {true, false, false}},
    {"sorrelbin-Form2", {true, false, false}},
    {"sorrelbin-Form3", {true, false, false}},
    {"fern32-frmFern", {true, false, false}},
    {"fern32-frmAbout", {true, false, false}},
    {"tallowick32-frm_Selection", {false, true, false}},
    {"pendrel10-FrmAProposde", {true, false, false}},
    {"pendrel10-frmAbout", {true, false, false}},
    {"pendrel10-frmAPI", {true, false, false}},
    {"pendrel10-frmDbcreate", {true, false, false}},
};

// The buttons a window asks the window manager for, as Qt does on X11: a plain window that names
// none of the usual buttons and does not customise them gets them all.
Qt::WindowFlags titleButtons(const QWidget* window) {
    Qt::WindowFlags flags = window->windowFlags();
    const Qt::WindowFlags usual =
        Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint;
    if (window->windowType() == Qt::Window && !(flags & Qt::CustomizeWindowHint) && !(flags & usual))
        flags |= usual;
    return flags;
}

// What the window's title bar offers against its design, one fault a line.
QStringList titleBarFaults(const QWidget* window, const QString& name) {
    const auto design = kDesignedTitleBars.find(name.section(u'-', 0, 1));
    if (design == kDesignedTitleBars.end())
        return {};
    QStringList faults;
    const Qt::WindowFlags buttons = titleButtons(window);
    const bool resizable = window->minimumSize() != window->maximumSize();
    if (design->second.fixed && resizable)
        faults << QStringLiteral(
            "title bar: the user can change the size (and so maximise) of a fixed window");
    if (!design->second.maximise && (buttons & Qt::WindowMaximizeButtonHint))
        faults << QStringLiteral("title bar: a maximise button the design has not");
    if (!design->second.minimise && (buttons & Qt::WindowMinimizeButtonHint))
        faults << QStringLiteral("title bar: a minimise button the design has not");
    if (design->second.minimise && !(buttons & Qt::WindowMinimizeButtonHint))
        faults << QStringLiteral("title bar: no minimise button");
    return faults;
}

// Shows the window as the user sees it, checks it and keeps a picture of it when asked to. Returns
// the cut captions and the title bar's faults, one a line.
std::string look(QWidget* window, const QString& name) {
    window->show();
    window->raise();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window, vb::testing::kWindowManagerWaitMs)) << qPrintable(name);
    QTest::qWait(50); // the window manager's frame and the layouts settle
    vb::testing::saveWindowPicture(window, name);
    const QStringList cut = cutCaptions(window) + titleBarFaults(window, name);
    window->hide();
    return cut.join(u'\n').toStdString();
}

class Captions : public ::testing::Test {
protected:
    void SetUp() override { vb::setProgramFolder(qEnvironmentVariable("VBSUITE_BIN_DIR")); }
    vb::testing::ScriptedPorts ports;
    vb::testing::ScriptedModal modal;
    QTemporaryDir dir;
};

TEST_F(Captions, TheUiFontHasTheMetricsTheLayoutsWereDrawnFor) {
    const QFont f = vb::suiteFont();
    EXPECT_EQ(QFontInfo(f).family(), QStringLiteral("Liberation Sans")) << "fonts-liberation is missing";
    const QFontMetrics fm(f);
    // 8 points at 96 dots per inch: a 13-pixel line, 5 to 6 pixels an average letter.
    EXPECT_GE(fm.height(), 12);
    EXPECT_LE(fm.height(), 14);
    EXPECT_GE(vb::averageLetterWidth(f), 5.0);
    EXPECT_LE(vb::averageLetterWidth(f), 6.5);
    EXPECT_EQ(QApplication::font().pixelSize(), f.pixelSize()) << "set for the whole application";
}

TEST_F(Captions, Scriv1) {
    scriv1::createSettingsKeys();
    const QString lib = dir.filePath(QStringLiteral("code.svl"));
    QFile f(lib);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Scrivane Library\r\nStart=Open a database\r\nOpens the sample database\r\nTime=1/2/96 10:24:00 "
            "AM\r\nSet Db = OpenDatabase(\"biblio.mdb\")\r\nEnd=Open a database\r\n");
    f.close();
    scriv1::setCurrentLibrary(lib);
    scriv1::Windows w;
    w.loadMain();
    scriv1::frmMain* m = w.main();
    EXPECT_EQ(look(m, QStringLiteral("scriv1-frmMain")), "");
    w.session().select(0);
    w.session().preview = {};
    EXPECT_EQ(look(w.loadStore(), QStringLiteral("scriv1-frmStore")), "");
    scriv1::frmPreview* p = w.loadPreview();
    w.session().preview.title = QStringLiteral("Open a database");
    w.session().preview.description = QStringLiteral("Opens the sample database");
    w.session().preview.date = QStringLiteral("1/2/96 10:24:00 AM");
    p->loadFields();
    EXPECT_EQ(look(p, QStringLiteral("scriv1-frmPreview")), "");
    EXPECT_EQ(look(w.loadClipboard(), QStringLiteral("scriv1-frmClipboard")), "");
    scriv1::frmAbout about;
    EXPECT_EQ(look(&about, QStringLiteral("scriv1-frmAbout")), "");
    scriv1::frmDisclaimer disclaimer;
    EXPECT_EQ(look(&disclaimer, QStringLiteral("scriv1-frmDisclaimer")), "");
}

TEST_F(Captions, Sorrelbin) {
    const QString folder = dir.filePath(QStringLiteral("Sorrelbin Snippets Folder With A Long Name"));
    QDir().mkpath(folder);
    sorrelbin::SeedProgramFolder(folder);
    sorrelbin::Snippets s;
    sorrelbin::Form1 main(s);
    main.Start(folder);
    main.setStatusPanel(1, QStringLiteral("Sorrelbin Help"));
    EXPECT_EQ(look(&main, QStringLiteral("sorrelbin-Form1")), "");
    sorrelbin::Form2 picker(s);
    picker.chooseFolder(folder);
    EXPECT_EQ(look(&picker, QStringLiteral("sorrelbin-Form2")), "");
    sorrelbin::Form3 about;
    EXPECT_EQ(look(&about, QStringLiteral("sorrelbin-Form3")), "");
    main.hide();
}

TEST_F(Captions, Fern32) {
    fern::frmFern browser;
    browser.openFile(qEnvironmentVariable("VBSUITE_SOURCE_DIR") +
                     QStringLiteral("/samples/Sample/modUtil.bas"));
    EXPECT_EQ(look(&browser, QStringLiteral("fern32-frmFern")), "");
    fern::frmAbout about;
    EXPECT_EQ(look(&about, QStringLiteral("fern32-frmAbout")), "");
}

TEST_F(Captions, Tallowick32) {
    auto* comments = new tallowick::frm_Selection();
    comments->Chargement_Param();
    EXPECT_EQ(look(comments, QStringLiteral("tallowick32-frm_Selection")), "");
    tallowick::frm_Selection::unloadAll();
}

TEST_F(Captions, Pendrel10) {
    host::SimulatedHost host;
    pendrel::clearWindowFactories();
    pendrel::installCoreWindows();
    pendrel::installAboutWizard();
    pendrel::setAddinFolder(qEnvironmentVariable("VBSUITE_BIN_DIR"));
    pendrel::Main();
    host.openProject(QStringLiteral("/tmp/Billing.vbp"));
    pendrel::state().instance = &host;
    {
        pendrel::FrmAProposde about;
        EXPECT_EQ(look(&about, QStringLiteral("pendrel10-FrmAProposde")), "");
        pendrel::frmAbout wizard;
        EXPECT_EQ(look(&wizard, QStringLiteral("pendrel10-frmAbout")), "");
    }
    pendrel::clearWindowFactories();
    pendrel::state() = pendrel::AddinState();
}

// The API and database wizards' windows, loaded as the add-in loads them at connection.
TEST_F(Captions, Pendrel10Wizards) {
    host::SimulatedHost host;
    host.openProject(QStringLiteral("/tmp/Billing.vbp"));
    host.addComponent("Module1", host::ComponentKind::Module);
    host.setCurrent("Module1");
    pendrel::clearWindowFactories();
    pendrel::installApiWizard();
    pendrel::installDbWizard();
    pendrel::setAddinFolder(qEnvironmentVariable("VBSUITE_BIN_DIR"));
    {
        pendrel::clsMain1 addin;
        host.connectAddIn(addin);
        int seen = 0;
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (auto* api = qobject_cast<pendrel::frmAPI*>(top)) {
                ASSERT_TRUE(api->prepareOpening(host));
                // One tab at a time: the other tabs' panels lie behind the chosen one, unseen.
                auto* tabs = api->findChild<QTabBar*>(QStringLiteral("tabgene"));
                ASSERT_NE(tabs, nullptr);
                for (int i = 0; i < tabs->count(); ++i) {
                    tabs->setCurrentIndex(i);
                    QStringList shown;
                    for (const QString& line :
                         QString::fromStdString(look(api, QStringLiteral("pendrel10-frmAPI-%1").arg(i)))
                             .split(u'\n', Qt::SkipEmptyParts)) {
                        const auto* w = api->findChild<QWidget*>(line.section(u':', 0, 0));
                        const auto* front = api->findChild<QWidget*>(QStringLiteral("cadTab(%1)").arg(i));
                        bool inPanel = false, inFront = false;
                        for (const QWidget* p = w; p && p != api; p = p->parentWidget()) {
                            inPanel = inPanel || p->objectName().startsWith(QLatin1String("cadTab("));
                            inFront = inFront || p == front;
                        }
                        if (!inPanel || inFront)
                            shown << line;
                    }
                    EXPECT_EQ(shown.join(u'\n').toStdString(), "") << "tab " << i;
                }
                ++seen;
            } else if (auto* db = qobject_cast<pendrel::frmDbcreate*>(top)) {
                EXPECT_EQ(look(db, QStringLiteral("pendrel10-frmDbcreate")), "");
                ++seen;
            }
        }
        EXPECT_EQ(seen, 2);
        host.disconnectAddIn(addin, host::vbext_dm_UserShutdown);
    }
    pendrel::clearWindowFactories();
    pendrel::state() = pendrel::AddinState();
}

// The viewer over the suite's help files, in the language of the module that opens it: the host's
// contents, scriv1's, and pendrel10's in French on its search tab (the longest texts).
TEST_F(Captions, HelpViewer) {
    const QString bin = qEnvironmentVariable("VBSUITE_BIN_DIR");
    struct Case {
        const char* file;
        const char* name;
        QMap<int, QString> labels;
        int tab; // -1: the side pane hidden
    };
    const Case cases[] = {
        {"SCRIV1.HLP", "platform-HelpViewer", {}, -1},
        {"vbide.hlp", "platform-HelpViewer-vbide", {}, vb::HelpViewer::ContentsTab},
        {"pendrel10.hlp", "platform-HelpViewer-pendrel10", pendrel::frenchDialogTexts().helpLabels,
         vb::HelpViewer::SearchTab},
    };
    for (const Case& c : cases) {
        vb::HelpViewer viewer(vb::HelpFile::load(bin + u'/' + QString::fromLatin1(c.file)));
        viewer.setLabels(c.labels);
        if (c.tab >= 0)
            viewer.showTab(c.tab);
        viewer.showContents();
        EXPECT_EQ(look(&viewer, QString::fromLatin1(c.name)), "") << c.file;
        // The toolbar's buttons and the tabs show their whole texts too.
        for (QAction* a : {viewer.contentsAction(), viewer.searchAction(), viewer.backAction()}) {
            QWidget* button = viewer.findChild<QToolBar*>(QStringLiteral("helpToolBar"))->widgetForAction(a);
            ASSERT_TRUE(button);
            EXPECT_GE(button->width(), button->sizeHint().width()) << c.file << " " << qPrintable(a->text());
        }
        QTabBar* bar = viewer.tabs()->tabBar();
        for (int i = 0; c.tab >= 0 && i < bar->count(); ++i)
            EXPECT_GE(bar->tabRect(i).width(), bar->fontMetrics().horizontalAdvance(bar->tabText(i)))
                << c.file << " " << qPrintable(bar->tabText(i));
    }
}

} // namespace
