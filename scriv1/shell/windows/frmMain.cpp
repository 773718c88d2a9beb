/*
 * Builds the main window: a title list backed by a string model, menus and a toolbar whose actions
 * call the Session's commands, and a status bar with a title panel beside a time panel and a date
 * panel refreshed each second. Choosing a row sends its index to session_->lstTitlesClick, and
 * clearing the choice sends select(-1). Data flows back only when a caller runs refreshTitles or
 * refreshStatus. load hands mainLoad a callback that restores the caption and the placement that
 * hideWindow saves under the same "frmMain" key before hiding.
 */
#include "scriv1/shell/windows/frmMain.h"

#include "platform/core/ports.h"
#include "platform/qt/suite_look.h"
#include "scriv1/shell/layout.h"
#include "scriv1/shell/report.h"
#include "scriv1/shell/windows/widgets.h"
#include "scriv1/shell/windows/windows.h"

#include <QAction>
#include <QCloseEvent>
#include <QDateTime>
#include <QFrame>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListView>
#include <QLocale>
#include <QMenuBar>
#include <QStatusBar>
#include <QStringListModel>
#include <QTimer>
#include <QToolBar>

#include <functional>

namespace scriv1 {

frmMain::frmMain(Windows* windows, Session* session) : windows_(windows), session_(session) {
    setObjectName(QStringLiteral("frmMain"));
    setWindowFlags(kSizableNoMinimise);
    setWindowTitle(kTitle);
    auto* central = new QWidget(this);
    setCentralWidget(central);
    lstTitles_ = new QListView(central);
    lstTitles_->setObjectName(QStringLiteral("lstTitles"));
    lstTitles_->setUniformItemSizes(true); // a large library lists without delay
    lstTitles_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstTitles_->setSelectionMode(QAbstractItemView::SingleSelection);
    titlesModel_ = new QStringListModel(this);
    lstTitles_->setModel(titlesModel_);
    // The chosen title is the list's selection, never its current row: Qt makes the first row
    // current whenever the list gets the focus, and a command must not act on a title nobody chose.
    connect(lstTitles_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        // With single selection at most one row is selected, so the first selected row is the
        // chosen title.
        const QModelIndexList chosen = lstTitles_->selectionModel()->selectedRows();
        if (!chosen.isEmpty())
            session_->lstTitlesClick(chosen.first().row());
        else
            session_->select(-1);
    });
    setPopupHelp(lstTitles_->viewport(), 10001);
    buildMenus();
    buildToolbar();
    buildStatusBar();
    resize(toPixelsX(5490), toPixelsY(3300));
}

// Each menu is a list of Items in display order, and an Item with a null name becomes a separator.
// Every action gets Qt::WindowShortcut, so its key works only while this window is active, and its
// run callback is connected to triggered.
void frmMain::buildMenus() {
    struct Item {
        const char* name;
        const char* caption;
        QKeySequence shortcut;
        std::function<void()> run;
    };
    auto addMenu = [this](const char* name, const QString& caption, const QList<Item>& items) {
        QMenu* menu = menuBar()->addMenu(caption);
        menu->setObjectName(QLatin1String(name));
        for (const Item& it : items) {
            if (!it.name) {
                menu->addSeparator();
                continue;
            }
            QAction* a = menu->addAction(QString::fromUtf8(it.caption));
            a->setObjectName(QLatin1String(it.name));
            a->setShortcut(it.shortcut);
            a->setShortcutContext(Qt::WindowShortcut);
            connect(a, &QAction::triggered, this, it.run);
        }
    };
    // Command lambdas copy this Session pointer rather than capturing this; the ones that need the
    // window's own methods capture this instead.
    Session* s = session_;
    addMenu("mnuFile", QStringLiteral("&File"),
            {{"mnuFile_New", "&New...", QKeySequence(Qt::CTRL | Qt::Key_N), [s] { s->NewLib(); }},
             {"mnuFile_Open", "&Open...", QKeySequence(Qt::CTRL | Qt::Key_O), [s] { s->OpenLib(); }},
             {nullptr, nullptr, {}, {}},
             {"mnuFile_Exit", "&Hide", QKeySequence(Qt::CTRL | Qt::Key_H),
              [this] { guarded(QStringLiteral("Sub mnuFile_Exit_Click"), [this] { hideWindow(); }); }}});
    addMenu("mnuCode", QStringLiteral("&Code Fragments"),
            {{"mnuCode_Add", "&Add...", QKeySequence(Qt::CTRL | Qt::Key_A), [s] { s->Store(); }},
             {"mnuCode_Retrieve", "&Retrieve", QKeySequence(Qt::CTRL | Qt::Key_R), [s] { s->Retrieve(); }},
             {"mnuCode_Edit", "&Edit", QKeySequence(Qt::CTRL | Qt::Key_E), [s] { s->Edit(); }},
             {"mnuCode_Preview", "&Preview...", QKeySequence(Qt::CTRL | Qt::Key_P), [s] { s->Preview(); }},
             {nullptr, nullptr, {}, {}},
             {"mnuCode_CopyTo", "&Copy To...", QKeySequence(Qt::CTRL | Qt::Key_C), [s] { s->Copy(false); }},
             {"mnuCode_MoveTo", "&Move To...", QKeySequence(Qt::CTRL | Qt::Key_M), [s] { s->Copy(true); }},
             {"mnuCode_Delete", "&Delete", QKeySequence(Qt::CTRL | Qt::Key_D), [s] { s->Delete(); }}});
    // Passes its own routine name; the toolbar passes "Sub Toolbar1_ButtonClick" for the same
    // command.
    addMenu("mnuView", QStringLiteral("&View"),
            {{"mnuView_ClipboardContents", "&Clipboard Contents...", QKeySequence(Qt::CTRL | Qt::Key_V),
              [s] { s->ClipboardContents(QStringLiteral("Sub mnuView_ClipboardContents_Click")); }}});
    addMenu("mnuHelp", QStringLiteral("&Help"),
            {{"mnuHelp_Topics", "&Help Topics", QKeySequence(Qt::Key_F1), [this] { helpContents(); }},
             {"mnuHelp_Search", "&Search For Help On...", {}, [this] { helpSearch(); }},
             {"mnuHelp_HelpOnHelp", "&Help On Help", {}, [this] { helpOnHelp(); }},
             {nullptr, nullptr, {}, {}},
             {"mnuHelp_About", "&About...", QKeySequence(Qt::CTRL | Qt::Key_F1), [this] { About(); }}});
}

// Buttons appear in table order, and a null key gives a separator. Each key becomes the action's
// data and the suffix of its object name, and a click passes the key to Toolbar1_ButtonClick, so a
// new button needs a matching branch there. For example, {"Copy", "Copy To...", 6} gives
// Toolbar1_Copy with picture 6, and a click runs session_->Copy(false).
void frmMain::buildToolbar() {
    toolbar_ = new QToolBar(this);
    toolbar_->setObjectName(QStringLiteral("Toolbar1"));
    toolbar_->setMovable(false);
    toolbar_->setFloatable(false);
    toolbar_->setIconSize(QSize(16, 16));
    toolbar_->setFixedHeight(toPixelsY(420));
    addToolBar(Qt::TopToolBarArea, toolbar_);
    struct Button {
        const char* key;
        const char* tip;
        int picture;
    };
    const Button buttons[] = {
        {nullptr, nullptr, 0},          {"Hide", "Hide", 12},
        {nullptr, nullptr, 0},          {"New", "New Library...", 1},
        {"Open", "Open Library...", 2}, {nullptr, nullptr, 0},
        {"Add", "Add Code...", 3},      {"Retrieve", "Retrieve Code", 4},
        {"Edit", "Edit Code...", 5},    {"Preview", "Preview Code...", 9},
        {nullptr, nullptr, 0},          {"Copy", "Copy To...", 6},
        {"Move", "Move To...", 7},      {"Delete", "Delete Code", 8},
        {nullptr, nullptr, 0},          {"Clipboard", "Clipboard Contents...", 10},
        {nullptr, nullptr, 0},          {"Help", "Help Topics", 11},
    };
    for (const Button& b : buttons) {
        if (!b.key) {
            toolbar_->addSeparator();
            continue;
        }
        const QString key = QString::fromLatin1(b.key);
        QAction* a = toolbar_->addAction(toolbarPicture(b.picture), QString::fromLatin1(b.tip));
        a->setObjectName(QStringLiteral("Toolbar1_") + key);
        a->setToolTip(QString::fromLatin1(b.tip));
        a->setData(key);
        connect(a, &QAction::triggered, this, [this, key] { Toolbar1_ButtonClick(key); });
        // widgetForAction can return null, so popup help goes on the button only when it exists;
        // the toolbar itself gets the same help either way.
        if (QWidget* w = toolbar_->widgetForAction(a))
            setPopupHelp(w, 10002);
    }
    setPopupHelp(toolbar_, 10002);
}

// Panel 0 elides long text and takes stretch 1, so it fills whatever width the two clock panels
// with fixed minimums leave. statusPanel(n) reads panels_[n-1].
void frmMain::buildStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar"));
    bar->setFixedHeight(toPixelsY(300));
    bar->setSizeGripEnabled(true);
    for (int i = 0; i < 3; ++i) {
        // A long title is shortened with "…" in its panel rather than cut.
        panels_[i] = i == 0 ? new vb::ElidingLabel(bar, Qt::ElideRight) : new QLabel(bar);
        panels_[i]->setAlignment(Qt::AlignCenter);
        panels_[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panels_[i]->setObjectName(i == 0 ? QStringLiteral("Status") : QStringLiteral("Panel%1").arg(i + 1));
        if (i > 0)
            panels_[i]->setMinimumWidth(toPixelsX(1000));
        bar->addPermanentWidget(panels_[i], i == 0 ? 1 : 0);
    }
    panels_[0]->setText(kTitle);
    clock_ = new QTimer(this);
    connect(clock_, &QTimer::timeout, this, &frmMain::updateClock);
    // Ticks every second; the direct call below fills the panels at once instead of after the
    // first tick.
    clock_->start(1000);
    updateClock();
}

void frmMain::updateClock() {
    const QDateTime now = QDateTime::currentDateTime();
    // QLocale::c() keeps the format the same whatever the user's locale: 14:05 shows as "2:05 PM",
    // and the date shows as month/day/two-digit year without leading zeros.
    panels_[1]->setText(QLocale::c().toString(now.time(), QStringLiteral("h:mm AP")));
    panels_[2]->setText(QLocale::c().toString(now.date(), QStringLiteral("M/d/yy")));
}

void frmMain::load() {
    // mainLoad decides when to call this callback, which resets the caption and restores the
    // placement saved under "frmMain".
    session_->mainLoad([this] {
        setWindowTitle(kTitle);
        WidgetPlacement placement(this);
        SetFormPostion(placement, QStringLiteral("frmMain"));
    });
}

void frmMain::refreshTitles() {
    // Replacing the list and then clearing both the selection and the current index leaves no row
    // chosen or current, so no command acts on a title until the user picks one again.
    titlesModel_->setStringList(session_->titles());
    lstTitles_->selectionModel()->clearSelection();
    lstTitles_->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
}

void frmMain::refreshStatus() {
    panels_[0]->setText(session_->statusText);
}

void frmMain::Toolbar1_ButtonClick(const QString& key) {
    // Keys not in the chain fall through and do nothing. Copy and Move share session_->Copy and
    // are told apart by its flag.
    guarded(QStringLiteral("Sub Toolbar1_ButtonClick"), [&] {
        if (key == QLatin1String("Hide"))
            hideWindow();
        else if (key == QLatin1String("New"))
            session_->NewLib();
        else if (key == QLatin1String("Open"))
            session_->OpenLib();
        else if (key == QLatin1String("Add"))
            session_->Store();
        else if (key == QLatin1String("Retrieve"))
            session_->Retrieve();
        else if (key == QLatin1String("Edit"))
            session_->Edit();
        else if (key == QLatin1String("Delete"))
            session_->Delete();
        else if (key == QLatin1String("Copy"))
            session_->Copy(false);
        else if (key == QLatin1String("Move"))
            session_->Copy(true);
        else if (key == QLatin1String("Preview"))
            session_->Preview();
        else if (key == QLatin1String("Clipboard"))
            session_->ClipboardContents(QStringLiteral("Sub Toolbar1_ButtonClick"));
        else if (key == QLatin1String("Help"))
            helpContents();
    });
}

void frmMain::hideWindow() {
    WidgetPlacement placement(this);
    // The position is saved before hiding, under the key that load restores from.
    SaveFormPosition(placement, QStringLiteral("frmMain"));
    hide();
}

void frmMain::About() {
    windows_->About();
}
void frmMain::helpContents() {
    // All three help commands pass 0 and the main handle from windows_; they differ only in the
    // command constant.
    winHelp(vb::HELP_CONTENTS, 0, windows_->mainHandle());
}
void frmMain::helpSearch() {
    winHelp(vb::HELP_PARTIALKEY, 0, windows_->mainHandle());
}
void frmMain::helpOnHelp() {
    winHelp(vb::HELP_HELPONHELP, 0, windows_->mainHandle());
}

void frmMain::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    guarded(QStringLiteral("(frmMain) Sub Form_Resize"), [&] {
        const MainLayout l = mainLayout(outerTwips(this));
        applyWindowSize(this, l.window, adjusting_);
        // The list starts 450 below the top plus the menu bar's height converted with toTwipsY, so
        // it stays under the menu bar whatever its height; its size comes from mainLayout.
        place(lstTitles_, this, 210, 450 + int(toTwipsY(menuBar()->height())), l.list.width, l.list.height);
    });
}

void frmMain::closeEvent(QCloseEvent* event) {
    // Closed from its frame: hidden, then unloaded; the next showing loads it afresh.
    guarded(QStringLiteral("Sub (frmMain) Form_QueryUnload"), [&] { hide(); });
    event->accept();
    // Windows is told only after the hide, once the close is accepted.
    windows_->unloaded(this);
}

} // namespace scriv1
