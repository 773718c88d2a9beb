/*
 * Builds the Qt windows: the main title list, the store, preview and clipboard dialogs, and the
 * about and disclaimer boxes. It also builds Windows, which creates, shows and unloads them and
 * owns the Session they share. Sizes are kept in twips and converted with the system port's
 * twips-per-pixel ratios. On each resize a sizable window asks its layout rule for the wanted
 * outer size, grows itself through applyWindowSize, then positions its controls with place.
 * Windows are created on first use and placed by SetFormPostion. On unload they save their
 * rectangle, then are hidden and deleted later through dropLater.
 */
#include "scriv1/shell/windows/forms.h"

#include "platform/core/ports.h"
#include "platform/qt/modal.h"
#include "scriv1/shell/layout.h"
#include "scriv1/shell/report.h"
#include "scriv1/shell/startup.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QFont>
#include <QFrame>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QStringListModel>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <cmath>

namespace scriv1 {

// ---- Twips ------------------------------------------------------------------------------------
int toPixelsX(double twips) {
    // Rounds to the nearest pixel. For example, 5490 twips at 15 twips per pixel gives 366, and
    // 100 twips gives 6.67, which rounds to 7.
    return int(std::lround(twips / vb::ports().system->twipsPerPixelX()));
}
int toPixelsY(double twips) {
    return int(std::lround(twips / vb::ports().system->twipsPerPixelY()));
}
double toTwipsX(int pixels) {
    return double(pixels) * vb::ports().system->twipsPerPixelX();
}
double toTwipsY(int pixels) {
    return double(pixels) * vb::ports().system->twipsPerPixelY();
}

// frameGeometry includes the window frame, so these getters report the outer rectangle that
// PlacedForm and the stored positions use.
double WidgetPlacement::top() const {
    return toTwipsY(w_->frameGeometry().y());
}
double WidgetPlacement::left() const {
    return toTwipsX(w_->frameGeometry().x());
}
double WidgetPlacement::width() const {
    return toTwipsX(w_->frameGeometry().width());
}
double WidgetPlacement::height() const {
    return toTwipsY(w_->frameGeometry().height());
}
void WidgetPlacement::setTop(double twips) {
    // Only the top changes; the current left of the frame is kept.
    w_->move(w_->frameGeometry().x(), toPixelsY(twips));
}
void WidgetPlacement::setLeft(double twips) {
    w_->move(toPixelsX(twips), w_->frameGeometry().y());
}
void WidgetPlacement::setWidth(double twips) {
    // The target outer width minus the frame thickness gives the client width. For example, 5490
    // twips (366 px) with a 16 px frame gives 350. A stored 0 still yields 1 pixel.
    const int frame = w_->frameGeometry().width() - w_->width();
    w_->resize(std::max(1, toPixelsX(twips) - frame), w_->height());
}
void WidgetPlacement::setHeight(double twips) {
    const int frame = w_->frameGeometry().height() - w_->height();
    w_->resize(w_->width(), std::max(1, toPixelsY(twips) - frame));
}
bool WidgetPlacement::isMaximized() const {
    return w_->isMaximized();
}

namespace {

Size outerTwips(const QWidget* w) {
    const QRect f = w->frameGeometry();
    // int() truncates, so a fraction of a twip is dropped.
    return {int(toTwipsX(f.width())), int(toTwipsY(f.height()))};
}

// Raises the window to the size its rule asks for; the guard keeps the resize from re-entering.
void applyWindowSize(QWidget* w, Size wanted, bool& adjusting) {
    const Size now = outerTwips(w);
    // The sizes are compared in pixels, so twip differences smaller than one pixel cause no
    // resize. While adjusting is set, a resize event raised by the resize below returns here
    // without resizing again.
    if (adjusting || (toPixelsX(wanted.width) == toPixelsX(now.width) &&
                      toPixelsY(wanted.height) == toPixelsY(now.height)))
        return;
    adjusting = true;
    const int frameW = w->frameGeometry().width() - w->width();
    const int frameH = w->frameGeometry().height() - w->height();
    // resize takes the client size, so the frame thickness is subtracted from the wanted outer
    // size.
    w->resize(toPixelsX(wanted.width) - frameW, toPixelsY(wanted.height) - frameH);
    adjusting = false;
}

// Places a control by twips in the window's client area (the rules compute these from the outer
// size, as the controls' own coordinates), in the coordinates of its parent.
void place(QWidget* control, const QWidget* window, int left, int top, int width = -1, int height = -1) {
    // This is the window's client origin in the parent's coordinates. A control inside a child
    // widget, such as the main window's list in the central widget, can therefore still be given
    // window-relative twips.
    const QPoint origin = control->parentWidget()->mapFrom(window, QPoint(0, 0));
    // A width or height of -1 keeps the control's current size, and a negative computed size is
    // clamped to 0.
    const QSize size(width < 0 ? control->width() : std::max(0, toPixelsX(width)),
                     height < 0 ? control->height() : std::max(0, toPixelsY(height)));
    control->setGeometry(QRect(origin + QPoint(toPixelsX(left), toPixelsY(top)), size));
}

QFont courier() {
    QFont f(QStringLiteral("Courier New"));
    f.setStyleHint(QFont::TypeWriter);
    f.setPointSizeF(9.75);
    return f;
}

QFont times(double points) {
    QFont f(QStringLiteral("Times New Roman"));
    f.setStyleHint(QFont::Serif);
    f.setPointSizeF(points);
    return f;
}

class PopupHelpFilter final : public QObject {
public:
    using QObject::QObject;
    // A right-button press is consumed even when no topic is set, and context-menu events are
    // swallowed, so no context menu appears on a control that uses this filter.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress &&
            static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
            // A control without the property yields an invalid QVariant, which reads as 0, so no
            // help is requested.
            const long topic = watched->property("popupHelpTopic").toLongLong();
            if (topic > 0)
                showPopupHelp(topic);
            return true;
        }
        if (event->type() == QEvent::ContextMenu)
            return true;
        return false;
    }
};

QPlainTextEdit* codeBox(QWidget* parent, const char* name, bool readOnly) {
    auto* box = new QPlainTextEdit(parent);
    box->setObjectName(QLatin1String(name));
    box->setFont(courier());
    box->setLineWrapMode(QPlainTextEdit::NoWrap);
    box->setReadOnly(readOnly);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    return box;
}

QLabel* label(QWidget* parent, const char* name, const QString& text, double points = 0) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setTextFormat(Qt::PlainText); // an ampersand is an ordinary character
    if (points > 0)
        l->setFont(times(points));
    return l;
}

QPushButton* button(QWidget* parent, const char* name, const QString& text) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    // Without auto-default, a QDialog does not make this button the default when it takes focus,
    // so Enter does not press it.
    b->setAutoDefault(false);
    // This is the default 1215 x 375 twip size, which place keeps because the layouts pass no
    // width for buttons.
    b->resize(toPixelsX(1215), toPixelsY(375));
    return b;
}

// This set has a maximise and a close button but no minimise button. kFixedDialog below has
// neither.
const Qt::WindowFlags kSizableNoMinimise = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                           Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                                           Qt::WindowCloseButtonHint;
const Qt::WindowFlags kFixedDialog = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                     Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;

} // namespace

void setPopupHelp(QWidget* control, long topic) {
    // One filter is created on the first call and parented to the application object. Every
    // control shares it and reads its own topic from the property.
    static PopupHelpFilter* filter = nullptr;
    if (!filter)
        filter = new PopupHelpFilter(qApp);
    control->setProperty("popupHelpTopic", qlonglong(topic));
    control->installEventFilter(filter);
}

// ---- frmMain ----------------------------------------------------------------------------------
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
    // refreshTitles clears the current index, which emits an invalid index. The isValid check
    // skips that, so only a real row reaches the session.
    connect(lstTitles_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid())
                    session_->lstTitlesClick(current.row());
            });
    // This is installed on the viewport because mouse presses over the list items go to the
    // viewport, not to the list view.
    setPopupHelp(lstTitles_->viewport(), 10001);
    buildMenus();
    buildToolbar();
    buildStatusBar();
    // This is a client size. The resizeEvent that follows then raises the window to its layout
    // minimum if needed.
    resize(toPixelsX(5490), toPixelsY(3300));
}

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
            // An entry with a null name becomes a separator.
            if (!it.name) {
                menu->addSeparator();
                continue;
            }
            QAction* a = menu->addAction(QString::fromUtf8(it.caption));
            a->setObjectName(QLatin1String(it.name));
            a->setShortcut(it.shortcut);
            // With a window context, the shortcut works only while this main window is active.
            a->setShortcutContext(Qt::WindowShortcut);
            connect(a, &QAction::triggered, this, it.run);
        }
    };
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
    // An entry with a null key becomes a separator. key is both the action's data and the value
    // Toolbar1_ButtonClick dispatches on.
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
        // key is captured by value, so each button keeps its own string after the loop ends.
        connect(a, &QAction::triggered, this, [this, key] { Toolbar1_ButtonClick(key); });
        // widgetForAction gives the tool button itself, so a right press on a button shows topic
        // 10002, and so does a press on the bar's empty space.
        if (QWidget* w = toolbar_->widgetForAction(a))
            setPopupHelp(w, 10002);
    }
    setPopupHelp(toolbar_, 10002);
}

void frmMain::buildStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar"));
    bar->setFixedHeight(toPixelsY(300));
    bar->setSizeGripEnabled(true);
    // Panel 0 stretches and shows the status text. Panels 1 and 2 show the time and date, each at
    // least 1000 twips wide.
    for (int i = 0; i < 3; ++i) {
        panels_[i] = new QLabel(bar);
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
    clock_->start(1000);
    // This is called once at once so the panels are not blank during the first second.
    updateClock();
}

void frmMain::updateClock() {
    const QDateTime now = QDateTime::currentDateTime();
    // The C locale keeps the AM/PM text in English, so 14:05 shows as "2:05 PM".
    panels_[1]->setText(QLocale::c().toString(now.time(), QStringLiteral("h:mm AP")));
    panels_[2]->setText(QLocale::c().toString(now.date(), QStringLiteral("M/d/yy")));
}

void frmMain::load() {
    // The title and stored rectangle are applied only when mainLoad calls this callback.
    session_->mainLoad([this] {
        setWindowTitle(kTitle);
        WidgetPlacement placement(this);
        SetFormPostion(placement, QStringLiteral("frmMain"));
    });
}

void frmMain::refreshTitles() {
    titlesModel_->setStringList(session_->titles());
    lstTitles_->selectionModel()->clearSelection();
    // The current index is reset with NoUpdate so that a later click, even on the first row, emits
    // currentChanged and reaches lstTitlesClick.
    lstTitles_->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
}

void frmMain::refreshStatus() {
    panels_[0]->setText(session_->statusText);
}

void frmMain::Toolbar1_ButtonClick(const QString& key) {
    guarded(QStringLiteral("Sub Toolbar1_ButtonClick"), [&] {
        // An unknown key matches none of the branches and does nothing.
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
    // The rectangle is stored while the window is still visible, before it is hidden.
    SaveFormPosition(placement, QStringLiteral("frmMain"));
    hide();
}

void frmMain::About() {
    windows_->About();
}
void frmMain::helpContents() {
    // mainHandle gives 0 when no native main window exists, so help then opens without an owner.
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
        // The rule takes the current outer size. After applyWindowSize, the controls are placed
        // from the rule's results.
        const MainLayout l = mainLayout(outerTwips(this));
        applyWindowSize(this, l.window, adjusting_);
        // The list's top is 450 twips below the menu bar, so a taller menu bar moves the list
        // down.
        place(lstTitles_, this, 210, 450 + int(toTwipsY(menuBar()->height())), l.list.width, l.list.height);
    });
}

void frmMain::closeEvent(QCloseEvent* event) {
    // Closed from its frame: hidden, then unloaded; the next showing loads it afresh.
    guarded(QStringLiteral("Sub (frmMain) Form_QueryUnload"), [&] { hide(); });
    event->accept();
    // unloaded saves the rectangle and schedules the window for deletion, so the next showMain
    // creates a new window.
    windows_->unloaded(this);
}

// ---- frmStore ---------------------------------------------------------------------------------
frmStore::frmStore(Windows* windows, Session* session) : windows_(windows), session_(session) {
    setObjectName(QStringLiteral("frmStore"));
    setWindowFlags(kSizableNoMinimise);
    setWindowTitle(kStoreCaption);
    txtCode = codeBox(this, "txtCode", false);
    Label1 = label(this, "Label1", QStringLiteral("Title:"));
    txtTitle = new QLineEdit(this);
    txtTitle->setObjectName(QStringLiteral("txtTitle"));
    // Both fields take at most 75 characters.
    txtTitle->setMaxLength(75);
    Label2 = label(this, "Label2", QStringLiteral("Description:"));
    txtDescription = new QLineEdit(this);
    txtDescription->setObjectName(QStringLiteral("txtDescription"));
    txtDescription->setMaxLength(75);
    cmdOK = button(this, "cmdOK", QStringLiteral("OK"));
    cmdCancel = button(this, "cmdCancel", QStringLiteral("Cancel"));
    connect(cmdOK, &QPushButton::clicked, this, &frmStore::okClicked);
    connect(cmdCancel, &QPushButton::clicked, this, &frmStore::cancelClicked);
    setPopupHelp(txtCode->viewport(), 10003);
    setPopupHelp(txtTitle, 10004);
    setPopupHelp(txtDescription, 10005);
    setPopupHelp(cmdOK, 10006);
    setPopupHelp(cmdCancel, 10007);
    resize(toPixelsX(6660), toPixelsY(5220));
    // Only the left edge is set here. The vertical positions come from resizeEvent through the
    // layout rule.
    Label1->move(toPixelsX(240), 0);
    Label2->move(toPixelsX(240), 0);
}

void frmStore::loadFields() {
    setWindowTitle(session_->store.caption);
    txtCode->setPlainText(session_->store.code);
    txtTitle->setText(session_->store.title);
    txtDescription->setText(session_->store.description);
}

void frmStore::saveFields() {
    // Line ends from the edit box are converted by vb::toCrLf before the session sees the code.
    session_->store.code = vb::toCrLf(txtCode->toPlainText());
    session_->store.title = txtTitle->text();
    session_->store.description = txtDescription->text();
}

void frmStore::okClicked() {
    // The fields are copied first so the session's OK handler works on the edited values.
    saveFields();
    session_->cmdOK();
}

void frmStore::cancelClicked() {
    session_->cmdCancel();
}

void frmStore::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    guarded(QStringLiteral("(frmStore) Sub Form_Resize"), [&] {
        const StoreLayout l = storeLayout(outerTwips(this));
        applyWindowSize(this, l.window, adjusting_);
        place(txtCode, this, 240, 240, l.code.width, l.code.height);
        // The labels sit 45 twips below their boxes' tops, so their text lines up with the text in
        // the boxes.
        place(Label1, this, 240, l.titleTop + 45);
        place(txtTitle, this, 840, l.titleTop, l.titleWidth, 315);
        place(Label2, this, 240, l.descriptionTop + 45);
        place(txtDescription, this, 1500, l.descriptionTop, l.descriptionWidth, 315);
        place(cmdOK, this, l.okLeft, l.buttonsTop);
        place(cmdCancel, this, l.cancelLeft, l.buttonsTop);
    });
}

void frmStore::closeEvent(QCloseEvent* event) {
    event->ignore(); // the Cancel command unloads the window itself
    cancelClicked();
}

void frmStore::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        // The F1 topic comes from the session's store state. Escape goes to the session's cancel
        // instead of QDialog's own reject.
        winHelp(vb::HELP_CONTEXT, session_->store.helpTopic);
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        cancelClicked();
        return;
    }
    QDialog::keyPressEvent(event);
}

// ---- frmPreview -------------------------------------------------------------------------------
frmPreview::frmPreview(Windows* windows, Session* session) : windows_(windows), session_(session) {
    setObjectName(QStringLiteral("frmPreview"));
    setWindowFlags(kSizableNoMinimise);
    setWindowTitle(QStringLiteral("Preview Code"));
    txtCode = codeBox(this, "txtCode", true);
    labels[0] = label(this, "Label1", QStringLiteral("Title:"), 12);
    labels[1] = label(this, "Label2", QStringLiteral("Description:"), 12);
    labels[2] = label(this, "Label3", QStringLiteral("Date Saved:"), 12);
    lblTitle = label(this, "lblTitle", {}, 12);
    lblDescription = label(this, "lblDescription", {}, 12);
    lblDate = label(this, "lblDate", {}, 12);
    cmdOK = button(this, "cmdOK", QStringLiteral("OK"));
    connect(cmdOK, &QPushButton::clicked, this, [this] {
        // OK ends the modal run as accepted and brings the main window forward. The preview stays
        // loaded for the next showPreview.
        done(QDialog::Accepted);
        windows_->showMain();
    });
    setPopupHelp(lblTitle, 10004);
    setPopupHelp(lblDescription, 10005);
    resize(toPixelsX(6675), toPixelsY(5760));
}

void frmPreview::loadFields() {
    txtCode->setPlainText(session_->preview.code);
    lblTitle->setText(session_->preview.title);
    lblDescription->setText(session_->preview.description);
    lblDate->setText(session_->preview.date);
}

void frmPreview::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    guarded(QStringLiteral("(frmPreview) Form_Resize"), [&] {
        const PreviewLayout l = previewLayout(outerTwips(this));
        applyWindowSize(this, l.window, adjusting_);
        place(txtCode, this, 120, 120, l.code.width, l.code.height);
        const int rows[] = {l.titleTop, l.descriptionTop, l.dateTop};
        QLabel* values[] = {lblTitle, lblDescription, lblDate};
        for (int i = 0; i < 3; ++i) {
            place(labels[i], this, 120, rows[i], 1800, 300);
            // The value column runs from 1980 twips to 240 twips short of the window's right edge.
            // For example, a 6675 twip window gives 4455, clamped to 0 for narrow windows.
            place(values[i], this, 1980, rows[i], std::max(0, l.window.width - 1980 - 240), 300);
        }
        place(cmdOK, this, l.okLeft, l.okTop);
    });
}

void frmPreview::closeEvent(QCloseEvent* event) {
    guarded(QStringLiteral("Sub (frmPreview) Form_QueryUnload"), [&] { hide(); });
    event->accept();
    windows_->unloaded(this);
}

void frmPreview::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        winHelp(vb::HELP_CONTEXT, 120);
        return;
    }
    QDialog::keyPressEvent(event);
}

// ---- frmClipboard -----------------------------------------------------------------------------
frmClipboard::frmClipboard(Windows* windows, Session* session) : windows_(windows), session_(session) {
    setObjectName(QStringLiteral("frmClipboard"));
    setWindowFlags(kSizableNoMinimise);
    setWindowTitle(QStringLiteral("Clipboard Contents"));
    txtClipboard = codeBox(this, "txtClipboard", true);
    cmdOK = button(this, "cmdOK", QStringLiteral("OK"));
    // OK only ends the modal run. The window stays loaded and is reused by the next showClipboard.
    connect(cmdOK, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
    setPopupHelp(txtClipboard->viewport(), 10008);
    resize(toPixelsX(5370), toPixelsY(4440));
}

void frmClipboard::loadFields() {
    txtClipboard->setPlainText(session_->clipboard.text);
}

void frmClipboard::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    guarded(QStringLiteral("(frmClipboard) Form_Resize"), [&] {
        const ClipboardLayout l = clipboardLayout(outerTwips(this));
        applyWindowSize(this, l.window, adjusting_);
        place(txtClipboard, this, 120, 120, l.text.width, l.text.height);
        place(cmdOK, this, l.okLeft, l.okTop);
    });
}

void frmClipboard::closeEvent(QCloseEvent* event) {
    guarded(QStringLiteral("Sub (frmClipboard) Form_QueryUnload"), [&] { hide(); });
    event->accept();
    windows_->unloaded(this);
}

// ---- frmAbout and frmDisclaimer ---------------------------------------------------------------
frmAbout::frmAbout(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmAbout"));
    setWindowFlags(kFixedDialog);
    setWindowTitle(QStringLiteral("About"));
    setFixedSize(toPixelsX(5160) - 2, toPixelsY(3585) - 26);
    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("imgIcon"));
    // The about picture is the same image as the toolbar's Add button, drawn at 32 x 32 pixels.
    picture->setPixmap(toolbarPicture(3).pixmap(32, 32));
    picture->setGeometry(toPixelsX(240), toPixelsY(240), 32, 32);
    QLabel* name = label(this, "lblProduct", kProduct, 21.75);
    name->setGeometry(toPixelsX(1200), toPixelsY(120), toPixelsX(3600), toPixelsY(600));
    QLabel* version = label(this, "lblVersion", QStringLiteral("1.0"), 14.25);
    version->setGeometry(toPixelsX(1200), toPixelsY(780), toPixelsX(3600), toPixelsY(400));
    QLabel* line = label(this, "lblDescription", QStringLiteral("32-bit Add-in for Visual Basic 4.0"), 14.25);
    line->setAlignment(Qt::AlignCenter);
    line->setGeometry(toPixelsX(60), toPixelsY(1500), toPixelsX(5040) - 4, toPixelsY(400));
    for (int i = 0; i < 2; ++i) {
        auto* rule = new QFrame(this);
        rule->setObjectName(QStringLiteral("Line%1").arg(i + 1));
        rule->setFrameShape(QFrame::HLine);
        rule->setFrameShadow(QFrame::Sunken);
        rule->setGeometry(toPixelsX(120), toPixelsY(i == 0 ? 1320 : 2040), toPixelsX(4800), 4);
    }
    cmdDisclaimer = button(this, "cmdDisclaimer", QStringLiteral("Disclaimer"));
    cmdDisclaimer->setGeometry(toPixelsX(1800), toPixelsY(2400), toPixelsX(1455), toPixelsY(375));
    // The disclaimer opens as a modal child of this about box.
    connect(cmdDisclaimer, &QPushButton::clicked, this, [this] { showDisclaimer(this); });
}

frmDisclaimer::frmDisclaimer(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmDisclaimer"));
    setWindowFlags(kFixedDialog);
    setWindowTitle(QStringLiteral("Disclaimer"));
    setFixedSize(toPixelsX(6000), toPixelsY(4200));
    Label1 = label(this, "Label1", disclaimerHeading(), 14.25);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setGeometry(toPixelsX(120), toPixelsY(120), toPixelsX(5640), toPixelsY(450));
    Text1 = new QPlainTextEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setReadOnly(true);
    Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text1->setPlainText(disclaimerText());
    Text1->setGeometry(toPixelsX(120), toPixelsY(690), toPixelsX(5640), toPixelsY(3240));
}

void showDisclaimer(QWidget* parent) {
    // The disclaimer is built on the stack, centred each time and never stored, and it is
    // destroyed when execModal returns.
    frmDisclaimer d(parent);
    WidgetPlacement placement(&d);
    CenterForm(placement);
    vb::execModal(&d);
}

// ---- Windows ----------------------------------------------------------------------------------
Windows::Windows() {
    // Windows registers itself with the session it owns, so the session can reach these windows.
    session_.setUi(this);
}

Windows::~Windows() {
    // One at a time: deleting a window may delete another it owns (the about window).
    delete about_.data();
    delete main_.data();
    delete clipboard_.data();
    delete preview_.data();
    delete store_.data();
    // QPointer becomes null once deleteLater has run, so windows already deleted are skipped as
    // null deletes.
    for (const QPointer<QWidget>& w : dying_)
        delete w.data();
}

void Windows::dropLater(QWidget* window) {
    // The window is hidden at once and freed on a later event-loop pass. dying_ keeps a weak
    // pointer so the destructor can free windows that are still pending.
    window->hide();
    window->deleteLater();
    dying_.append(QPointer<QWidget>(window));
}

void Windows::loadMain() {
    // Loading is idempotent: an existing main window is kept as it is.
    if (main_)
        return;
    main_ = new frmMain(this, &session_);
    main_->load();
}

void Windows::showMain() {
    loadMain();
    if (!main_)
        return;
    main_->show();
    main_->raise();
    main_->activateWindow();
}

void Windows::unloadMain() {
    if (!main_)
        return;
    // The rectangle is stored before the window is dropped, while its geometry is still available.
    WidgetPlacement placement(main_);
    SaveFormPosition(placement, QStringLiteral("frmMain"));
    dropLater(main_);
    main_ = nullptr;
}

void Windows::unloadAbout() {
    if (about_) {
        dropLater(about_);
        about_ = nullptr;
    }
}

void Windows::unloadClipboard() {
    if (!clipboard_)
        return;
    WidgetPlacement placement(clipboard_);
    SaveFormPosition(placement, QStringLiteral("frmClipboard"));
    // done ends a modal run that may still be in progress on this dialog before it is scheduled
    // for deletion.
    clipboard_->done(QDialog::Rejected);
    dropLater(clipboard_);
    clipboard_ = nullptr;
}

void Windows::unloadPreview() {
    if (!preview_)
        return;
    WidgetPlacement placement(preview_);
    SaveFormPosition(placement, QStringLiteral("frmPreview"));
    preview_->done(QDialog::Rejected);
    dropLater(preview_);
    preview_ = nullptr;
}

void Windows::unloadStore() {
    if (!store_)
        return;
    WidgetPlacement placement(store_);
    SaveFormPosition(placement, QStringLiteral("frmStore"));
    store_->done(QDialog::Rejected);
    dropLater(store_);
    store_ = nullptr;
}

void Windows::unloaded(QWidget* window) {
    // frmStore is not handled here, because its close event is ignored and goes through the cancel
    // command.
    if (window == main_)
        unloadMain();
    else if (window == preview_)
        unloadPreview();
    else if (window == clipboard_)
        unloadClipboard();
}

vb::WindowHandle Windows::mainHandle() const {
    // winId would create a native window if none exists yet. The created-attribute check makes an
    // uncreated main window report 0 instead.
    return main_ && main_->testAttribute(Qt::WA_WState_Created) ? vb::WindowHandle(main_->winId()) : 0;
}

void Windows::titlesChanged() {
    if (main_)
        main_->refreshTitles();
}

void Windows::statusChanged() {
    if (main_)
        main_->refreshStatus();
}

frmStore* Windows::loadStore() {
    if (!store_) {
        store_ = new frmStore(this, &session_);
        // The stored rectangle is applied only when the window is created. Later showings keep
        // whatever size and position the window had.
        guarded(QStringLiteral("Sub (frmStore) Form_Load"), [&] {
            WidgetPlacement placement(store_);
            SetFormPostion(placement, QStringLiteral("frmStore"));
        });
    }
    return store_;
}

frmPreview* Windows::loadPreview() {
    if (!preview_) {
        preview_ = new frmPreview(this, &session_);
        guarded(QStringLiteral("Sub (frmPreview) Form_Load"), [&] {
            WidgetPlacement placement(preview_);
            SetFormPostion(placement, QStringLiteral("frmPreview"));
        });
    }
    return preview_;
}

frmClipboard* Windows::loadClipboard() {
    if (!clipboard_) {
        clipboard_ = new frmClipboard(this, &session_);
        guarded(QStringLiteral("Sub (frmClipboard) Form_Load"), [&] {
            WidgetPlacement placement(clipboard_);
            SetFormPostion(placement, QStringLiteral("frmClipboard"));
        });
    }
    return clipboard_;
}

void Windows::showStore() {
    frmStore* s = loadStore();
    s->loadFields();
    // The fields are reloaded from the session on every showing, so the dialog reflects the
    // current session state even when it is reused.
    vb::execModal(s);
}

void Windows::hideStore() {
    // This ends the modal run as accepted without unloading, so the rectangle is not saved here.
    if (store_)
        store_->done(QDialog::Accepted);
}

void Windows::showPreview() {
    frmPreview* p = loadPreview();
    p->loadFields();
    vb::execModal(p);
}

void Windows::showClipboard() {
    frmClipboard* c = loadClipboard();
    c->loadFields();
    vb::execModal(c);
}

void Windows::About() {
    if (!about_)
        about_ = new frmAbout(main_);
    WidgetPlacement placement(about_);
    CenterForm(placement);
    vb::execModal(about_);
}

} // namespace scriv1
