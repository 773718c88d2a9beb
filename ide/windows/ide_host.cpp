/*
 * Serves the add-in host interfaces over the IDE's main window: access to the project and file
 * events, desktop-style window and menu calls, progress, code insertion and navigation, form
 * placement, an About preview, and paths. Windows are named by handles in table_, which also keeps
 * its own z-order and active window, so the calls here that raise or activate a widget update the
 * table as well. Menus receive a handle in menuObjects_ the first time they are seen. The add-in
 * menu tree is built on the first AddInMenu call. Failures are reported to the binding by throwing
 * host::HostError.
 */
#include "ide/windows/ide_host.h"

#include "shared/host/path_helper.h"

#include "ide/windows/code_window.h"
#include "ide/windows/ide_menus.h"
#include "ide/windows/main_window.h"
#include "ide/windows/project_window.h"
#include "ide/windows/properties_window.h"
#include "ide/windows/toolbox_window.h"
#include "ide/windows/form_window.h"
#include "platform/core/keys.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTextBlock>
#include <QVBoxLayout>

namespace ide {

namespace {
[[noreturn]] void fail(int number, const QString& description) {
    throw host::HostError(number, description);
}

// The room the desktop's frame takes around a window's client area.
QMargins frameMargins(const QWidget* w) {
    // Example: a frame from (100,80) to (500,400) around a client area from (108,110) to (492,392)
    // gives margins of 8, 30, 8 and 8. Both rectangles use Qt's inclusive right and bottom edges,
    // so the differences are exact.
    const QRect frame = w->frameGeometry();
    const QRect client = w->geometry();
    return {client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
            frame.bottom() - client.bottom()};
}
} // namespace

IdeHost::IdeHost(IdeMainWindow* main) : main_(main), table_(new WindowTable) {}

IdeHost::~IdeHost() = default;

// ---- HostInstance -----------------------------------------------------------------------------

host::HostSubMenu* IdeHost::AddInMenu() {
    // Built on the first call and kept afterwards, so every later call returns the same root and
    // the same entries.
    if (!menus_)
        menus_.reset(new IdeMenus(machinery_, main_->addInsMenu()));
    return menus_->root();
}

host::HostProject* IdeHost::ActiveProject() {
    // With no project open this throws instead of returning null.
    if (!main_->project())
        fail(vb::errObjectNotSet, QStringLiteral("No project is open"));
    return main_->project();
}

host::HostFileEvents* IdeHost::FileEventSource() {
    return machinery_.fileEvents();
}

void IdeHost::fileAdded(const QString& path) {
    machinery_.fileEvents()->fileAdded(path);
}

int IdeHost::fileEventConnections() const {
    return machinery_.fileEvents()->connectionCount();
}

void IdeHost::dropLeftovers(const QString& addIn) {
    machinery_.dropLeftovers(addIn);
}

// ---- Windows ----------------------------------------------------------------------------------

host::WindowHandle IdeHost::FindWindow(const QString& className, const QString& title) {
    // Searches the table's own window order and returns the first match. Handles whose widget is
    // gone are skipped.
    return table_->order().find([&](host::WindowHandle h) {
        QWidget* w = table_->widget(h);
        return w && host::windowMatches(table_->className(h), w->windowTitle(), className, title);
    });
}

host::WindowHandle IdeHost::GetWindow(host::WindowHandle window, unsigned relation) {
    QWidget* w = table_->widget(window);
    if (!w)
        return 0;
    // The owner comes from the Qt parent: it is the top-level window that holds the parent widget,
    // or 0 when there is no parent. Every other relation is answered from the table's order.
    if (relation == host::GW_OWNER) {
        QWidget* parent = w->parentWidget();
        return parent ? table_->handle(parent->window()) : 0;
    }
    return table_->order().related(window, relation);
}

QString IdeHost::GetWindowText(host::WindowHandle window, int size) {
    QWidget* w = table_->widget(window);
    // Like the desktop call, `size` counts room for a terminator. A size of 5 on "Project1" gives
    // "Proj", and a size of 0 or less gives an empty string.
    if (!w || size <= 0)
        return {};
    return w->windowTitle().left(size - 1);
}

QString IdeHost::GetClassName(host::WindowHandle window, int size) {
    if (!table_->widget(window) || size <= 0)
        return {};
    return table_->className(window).left(size - 1);
}

bool IdeHost::BringWindowToTop(host::WindowHandle window) {
    QWidget* w = table_->widget(window);
    if (!w)
        return false;
    w->raise();
    w->activateWindow();
    // The table's order and active window are updated too, because FindWindow and GetWindow read
    // the table rather than the desktop.
    table_->raise(window);
    table_->setActiveWindow(window);
    return true;
}

bool IdeHost::ShowWindow(host::WindowHandle window, int command) {
    QWidget* w = table_->widget(window);
    if (!w)
        return false;
    // The result is the visibility before the call, as with the desktop's ShowWindow. `quiet`
    // saves the attribute so the lambda can restore it.
    const bool wasVisible = w->isVisible();
    const bool quiet = w->testAttribute(Qt::WA_ShowWithoutActivating);
    // Sets the no-activation attribute only for the one show call, then puts back the value it had
    // before.
    auto withoutActivating = [&](auto show) {
        w->setAttribute(Qt::WA_ShowWithoutActivating, true);
        show();
        w->setAttribute(Qt::WA_ShowWithoutActivating, quiet);
    };
    switch (command) {
    case host::SW_HIDE:
        w->hide();
        break;
    case host::SW_SHOWNORMAL:
    case host::SW_RESTORE:
        w->showNormal();
        BringWindowToTop(window);
        break;
    case host::SW_SHOWNOACTIVATE:
        withoutActivating([w] { w->showNormal(); });
        break;
    case host::SW_SHOWMINIMIZED:
    case host::SW_MINIMIZE:
    case 7: // SW_SHOWMINNOACTIVE
        withoutActivating([w] { w->showMinimized(); });
        break;
    case host::SW_SHOWMAXIMIZED:
        w->showMaximized();
        BringWindowToTop(window);
        break;
    case host::SW_SHOW:
        w->show();
        BringWindowToTop(window);
        break;
    case 8: // SW_SHOWNA
        withoutActivating([w] { w->show(); });
        break;
    // An unknown command changes nothing, but the call still reports the earlier visibility.
    default:
        break;
    }
    return wasVisible;
}

bool IdeHost::SetWindowPos(host::WindowHandle window, host::WindowHandle insertAfter, int x, int y, int cx,
                           int cy, unsigned flags) {
    QWidget* w = table_->widget(window);
    if (!w)
        return false;
    // The binding's positions and sizes are the frame's, as the desktop's are.
    const QMargins m = frameMargins(w);
    QRect wanted = w->frameGeometry();
    if (!(flags & host::SWP_NOMOVE)) {
        w->move(x, y);
        wanted.moveTo(x, y);
    }
    if (!(flags & host::SWP_NOSIZE)) {
        // Converts the frame size asked for into the client size Qt resizes to. With a cx of 400
        // and side margins of 8 and 8, the client is 384 wide. qMax keeps a frame smaller than its
        // margins from giving a negative size.
        const QSize client(qMax(0, cx - m.left() - m.right()), qMax(0, cy - m.top() - m.bottom()));
        w->resize(client);
        // Taken from the size Qt actually gave, so a window held by its minimum or maximum size is
        // not waited for in vain.
        wanted.setSize(w->size().grownBy(m)); // within the window's own limits
    }
    // On a desktop the window manager moves the window a moment later; callers read the
    // placement right after this, as they could on the original platform, so wait (a little).
    if (w->isVisible() && QGuiApplication::platformName() != QLatin1String("offscreen")) {
        QElapsedTimer timer;
        timer.start();
        while (w->frameGeometry() != wanted && timer.elapsed() < 250)
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
    }
    if (!(flags & host::SWP_NOZORDER)) {
        // A zero insertAfter puts the window on top of both Qt's stack and the table's order.
        if (insertAfter == 0) {
            w->raise();
            table_->raise(window);
        }
    }
    if (!(flags & host::SWP_NOACTIVATE)) {
        w->activateWindow();
        table_->setActiveWindow(window);
    }
    return true;
}

bool IdeHost::GetWindowPlacement(host::WindowHandle window, host::WindowPlacement* placement) {
    QWidget* w = table_->widget(window);
    // `length` must hold 44, the structure size the caller sets; any other value fails the call.
    if (!w || !placement || placement->length != 44)
        return false;
    placement->showCmd = w->isMinimized()   ? host::SW_SHOWMINIMIZED
                         : w->isMaximized() ? host::SW_SHOWMAXIMIZED
                                            : host::SW_SHOWNORMAL;
    QRect rect;
    // A minimized or maximized window reports its restored placement. normalGeometry is
    // client-only, so the frame margins are added to it.
    if (w->isMinimized() || w->isMaximized())
        rect = w->normalGeometry().marginsAdded(frameMargins(w));
    else
        rect = w->frameGeometry();
    // The result is relative to the work area. For example, with the area's top at 30 and a
    // 400x300 frame at (100,130), the placement is 100, 100, 500, 400.
    const QRect area = WorkArea();
    placement->left = rect.left() - area.left();
    placement->top = rect.top() - area.top();
    placement->right = placement->left + rect.width();
    placement->bottom = placement->top + rect.height();
    return true;
}

QRect IdeHost::WorkArea() {
    QScreen* screen = main_->screen() ? main_->screen() : QGuiApplication::primaryScreen();
    // With no screen at all, a fixed rectangle stands in for the work area.
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 740);
}

// Returns the existing handle for a menu already seen, so repeated GetMenu calls give the same
// number. A new object takes nextMenu_, which only grows, so a handle is never handed out twice. A
// null menu gives 0.
host::MenuHandle IdeHost::menuHandle(QObject* menu) {
    if (!menu)
        return 0;
    for (auto it = menuObjects_.cbegin(); it != menuObjects_.cend(); ++it)
        if (it.value() == menu)
            return it.key();
    const host::MenuHandle h = nextMenu_++;
    menuObjects_.insert(h, menu);
    return h;
}

QObject* IdeHost::menuObject(host::MenuHandle handle) const {
    // An unknown handle, or one whose menu has since been deleted, gives null here, and the menu
    // calls then fail.
    return menuObjects_.value(handle).data();
}

host::MenuHandle IdeHost::GetMenu(host::WindowHandle window) {
    auto* w = qobject_cast<QMainWindow*>(table_->widget(window));
    return w ? menuHandle(w->menuBar()) : 0;
}

host::MenuHandle IdeHost::GetSubMenu(host::MenuHandle menu, int position) {
    QObject* object = menuObject(menu);
    QList<QAction*> actions;
    if (auto* bar = qobject_cast<QMenuBar*>(object))
        actions = bar->actions();
    else if (auto* m = qobject_cast<QMenu*>(object))
        actions = m->actions();
    else
        return 0;
    // `position` counts every action, separators included. A plain line that has no menu gives 0.
    if (position < 0 || position >= actions.size())
        return 0;
    QAction* action = actions[position];
    return action->menu() && !action->isSeparator() ? menuHandle(action->menu()) : 0;
}

int IdeHost::GetMenuItemCount(host::MenuHandle menu) {
    QObject* object = menuObject(menu);
    if (auto* bar = qobject_cast<QMenuBar*>(object))
        return int(bar->actions().size());
    if (auto* m = qobject_cast<QMenu*>(object))
        return int(m->actions().size());
    // -1 for a handle that is neither a menu bar nor a menu.
    return -1;
}

bool IdeHost::ModifyMenu(host::MenuHandle menu, unsigned position, unsigned flags, quint64 newId,
                         const QString& text) {
    (void)newId;
    auto* m = qobject_cast<QMenu*>(menuObject(menu));
    // Only by-position changes to a menu (not the menu bar) are served; newId is not used.
    if (!(flags & host::MF_BYPOSITION) || !m)
        return false;
    const QList<QAction*> actions = m->actions();
    if (position >= unsigned(actions.size()))
        return false;
    QAction* action = actions[qsizetype(position)];
    // An add-in's entry changes in the binding's tree too, which the add-in reads back.
    host::HostMenuEntry* entry = menus_ ? menus_->entryFor(action) : nullptr;
    auto* line = dynamic_cast<host::MenuLine*>(entry);
    auto* sub = dynamic_cast<host::SubMenu*>(entry);
    if (flags & host::MF_SEPARATOR) {
        action->setText(QString());
        action->setSeparator(true); // a separator cannot be chosen
        if (line)
            line->setSeparator();
        if (sub)
            sub->setSeparator();
    } else {
        action->setText(text);
        if (line)
            line->setCaption(text);
        if (sub)
            sub->setCaption(text);
    }
    return true;
}

void IdeHost::SendKeys(const QString& keys, bool wait) {
    (void)wait; // delivered before returning either way
    const QList<vb::KeyStroke> strokes = vb::parseKeys(keys); // bad notation raises 5, nothing sent
    for (const vb::KeyStroke& s : strokes) {
        // Looked up for every key: a key may move the focus or close the window.
        QWidget* window = table_->widget(table_->activeWindow());
        if (!window)
            return;
        QWidget* target = window->focusWidget();
        // With no focused child, the key goes to the window's focus proxy, or to the window
        // itself.
        if (!target)
            target = window->focusProxy() ? window->focusProxy() : window;
        // Press and release are sent synchronously, so each key is handled before the next one is
        // looked up.
        QKeyEvent press(QEvent::KeyPress, s.key, s.modifiers, s.text);
        QCoreApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, s.key, s.modifiers, s.text);
        QCoreApplication::sendEvent(target, &release);
    }
}

QString IdeHost::CodeWindowClass() const {
    return host::codeWindowClass();
}

// ---- IdeHelper --------------------------------------------------------------------------------

void IdeHost::ProgressBegin() {
    main_->progressBegin();
}
void IdeHost::ProgressText(const QString& text) {
    main_->progressText(text);
}
void IdeHost::ProgressPercent(int percent) {
    main_->progressPercent(percent);
}
void IdeHost::ProgressFinish() {
    main_->progressFinish();
}
void IdeHost::ProgressRelease() {}

void IdeHost::InsertCode(const QString& code, host::HostComponent* component) {
    vbproject::insertCode(main_->project(), component, code);
}

void IdeHost::ShowCode(const QString& component, const QString& procedureHeader) {
    // Found in the model's code, which holds the window's unsaved edits and no designer block.
    const vbproject::CodeLocation where = vbproject::locateCode(main_->project(), component, procedureHeader);
    CodeWindow* window = main_->openCodeWindow(where.component);
    // When the located line has no block, the caret stays where it was, but the window is still
    // activated.
    const QTextBlock block = window->editor()->document()->findBlockByNumber(where.line);
    if (block.isValid()) {
        window->editor()->setTextCursor(QTextCursor(block));
        window->editor()->centerCursor();
    }
    window->activateWindow();
}

host::WindowHandle IdeHost::HostMainWindowHandle() {
    return table_->handle(main_);
}
host::WindowHandle IdeHost::LeftToolWindowHandle() {
    return table_->handle(main_->toolbox());
}
host::WindowHandle IdeHost::UpperRightWindowHandle() {
    return table_->handle(main_->projectWindow());
}
host::WindowHandle IdeHost::LowerRightWindowHandle() {
    return table_->handle(main_->propertiesWindow());
}

// ---- FormHelper -------------------------------------------------------------------------------

void IdeHost::FormPrepare(QWidget* window) {
    (void)window; // the add-in's window keeps its own look; it is placed when it is finished
}

void IdeHost::FormFinish(QWidget* window) {
    // Over the middle of the host's screen, as the add-in's windows were shown there.
    if (!window || window->testAttribute(Qt::WA_Moved))
        return;
    window->move(host::finishedFormPosition(WorkArea(), window->size()));
}

void IdeHost::PreviewAbout(const QString& title, const QString& copyright, const QString& comment, int options,
                           QWidget* icon) {
    (void)icon;
    // Only one preview is open at a time. Because the dialog deletes itself on close, preview_ is
    // null by then, and deleting null does nothing.
    delete preview_.data();
    auto* dialog = new QDialog(main_);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(QStringLiteral("AboutPreview"));
    dialog->setWindowTitle(QStringLiteral("About ") + title);
    auto* layout = new QVBoxLayout(dialog);
    auto* heading = new QLabel(title, dialog);
    QFont font = heading->font();
    // Bit 1 of `options` makes the heading bold. The heading is always drawn one and a half times
    // the label's usual size.
    font.setBold(options & 1);
    font.setPointSizeF(font.pointSizeF() * 1.5);
    heading->setFont(font);
    layout->addWidget(heading);
    layout->addWidget(new QLabel(copyright, dialog));
    auto* text = new QLabel(comment, dialog);
    text->setWordWrap(true);
    layout->addWidget(text);
    auto* ok = new QPushButton(QStringLiteral("OK"), dialog);
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::close);
    layout->addWidget(ok, 0, Qt::AlignRight);
    preview_ = dialog;
    dialog->show();
}

// ---- PathHelper -------------------------------------------------------------------------------

QString IdeHost::JoinPath(const QString& folder, const QString& fileName) {
    return host::joinPath(folder, fileName);
}

QString IdeHost::TempFilePath() {
    // Each call returns the next path from tempFiles_.
    return tempFiles_.next();
}

} // namespace ide
