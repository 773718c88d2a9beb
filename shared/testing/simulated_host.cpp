#include "shared/testing/simulated_host.h"

#include "platform/core/codec.h"
#include "platform/core/textfile.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>

namespace host {

namespace {

// Every simulated failure is a HostError, so callers see a VB number and description as they would
// from the real host.
[[noreturn]] void fail(int number, const QString& description) {
    throw HostError(number, description);
}

// Raised when a component named by a test is missing from the open project.
[[noreturn]] void failNotFound(const QString& what) {
    fail(vb::errSubscript, QStringLiteral("Subscript out of range: %1").arg(what));
}

// The positions here are the ones GetSubMenu answers on the menu bar: 0 is "&File", and so on to 7
// for "&Help".
const char* const kTopMenus[] = {"&File", "&Edit", "&View", "&Insert", "&Run", "&Tools", "&Add-Ins", "&Help"};
// Index of "&Add-Ins" in kTopMenus; every caption path in findSubMenu and findLine starts under
// that menu.
constexpr int kAddInsPosition = 6;

// Appended to the project's title name by defaultMainTitle.
const QString kHostTitleTail = QStringLiteral(" - Microsoft Visual Basic [design]");

} // namespace

// Gives each sub-menu a menu handle as it is made, as the platform's menus have.
class SimulatedHost::Mirror final : public MenuMirror {
public:
    // Holds the host without owning it; the host owns the mirror.
    explicit Mirror(SimulatedHost* host) : host_(host) {}
    // Only sub-menus get a handle; plain lines have none, so GetSubMenu answers 0 for them.
    void entryAdded(HostMenuEntry* entry) override {
        if (auto* menu = dynamic_cast<SimulatedSubMenu*>(entry))
            host_->addMenuHandle(menu);
    }
    // Handles are kept after removal; menuOf hides them by checking isRemoved.
    void entryRemoved(HostMenuEntry*) override {}

private:
    SimulatedHost* host_;
};

// The test host's own components: forms are SimulatedFormTemplates with SimulatedControlTemplates,
// and every binding member first meets the scripted failures.
class SimulatedHost::Hooks final : public vbproject::ProjectHooks, public vbproject::ProjectListener {
public:
    // Holds the host without owning it; the host owns the hooks.
    explicit Hooks(SimulatedHost* host) : host_(host) {}
    void memberCalled(const char* member) override { host_->checkFailure(member); }
    // The base class decides the kind. A designer it makes is dropped and replaced by a
    // SimulatedFormTemplate of the same kind; everything else is kept as made.
    std::unique_ptr<vbproject::Component> createComponent(vbproject::Project* project, const QString& kind) override {
        std::unique_ptr<vbproject::Component> made = ProjectHooks::createComponent(project, kind);
        if (!dynamic_cast<vbproject::Designer*>(made.get()))
            return made;
        return std::unique_ptr<vbproject::Component>(new SimulatedFormTemplate(project, kind));
    }
    // Every control is a SimulatedControlTemplate, which lets SimulatedFormTemplate::controls and
    // control use static_cast.
    std::unique_ptr<vbproject::Control> createControl(vbproject::Designer* designer, const QString& className) override {
        return std::unique_ptr<vbproject::Control>(new SimulatedControlTemplate(designer, className));
    }
    // Keeps the code-window map keyed by the new name.
    void componentRenamed(vbproject::Component& component, const QString& oldName) override {
        host_->componentRenamed(&component, oldName);
    }

private:
    SimulatedHost* host_;
};

// ---- The host ------------------------------------------------------------------------------------

SimulatedHost::SimulatedHost()
    : mirror_(new Mirror(this)), hooks_(new Hooks(this)), codeWindowClass_(codeWindowClass()) {
    // Attached first, so sub-menus added through the machinery from now on get handles.
    machinery_.setMirror(mirror_.get());
    // Members the machinery calls meet the same scripted failures as the host's own.
    machinery_.setMemberHook([this](const char* member) { checkFailure(member); });
    // The menu bar takes its handle before any sub-menu, so it never shares a handle with one.
    menuBar_ = newMenuHandle();
    // topMenus_ keeps the captions' order, which GetSubMenu and GetMenuItemCount use for the menu
    // bar.
    for (const char* caption : kTopMenus) {
        SimulatedSubMenu* menu = machinery_.addMenu(QString::fromLatin1(caption));
        addMenuHandle(menu);
        topMenus_.append(menu);
    }
    addInMenu_ = topMenus_[kAddInsPosition];

    // Each window is put at the bottom as it is added, so the z-order from the top is main,
    // toolbox, project, properties; the main window has no owner and the other three are owned by
    // it.
    mainWindow_ = addWindow(QString::fromLatin1(kMainWindowClass), QString(), 0, QRect(0, 0, 1024, 110), false);
    leftWindow_ = addWindow(QString::fromLatin1(kToolboxClass), QStringLiteral("General"), mainWindow_,
                            QRect(0, 111, 60, 380), false);
    upperRightWindow_ = addWindow(QString::fromLatin1(kProjectClass), QStringLiteral("Project"), mainWindow_,
                                  QRect(768, 111, 256, 222), false);
    lowerRightWindow_ = addWindow(QString::fromLatin1(kPropertiesClass), QStringLiteral("Properties"),
                                  mainWindow_, QRect(768, 334, 256, 406), false);
    // GetMenu on the main window leads to the menu bar and, through it, to every handle.
    win(mainWindow_)->menu = menuBar_;
    win(mainWindow_)->title = defaultMainTitle();
    activeWindow_ = mainWindow_;
}

// Detaches the mirror, which is destroyed with the host, so the machinery keeps no pointer to it.
SimulatedHost::~SimulatedHost() {
    machinery_.setMirror(nullptr);
}

// Both maps are filled together, so a handle resolves to its menu and a menu to its handle.
void SimulatedHost::addMenuHandle(SimulatedSubMenu* menu) {
    const MenuHandle handle = newMenuHandle();
    menusByHandle_.insert(handle, menu);
    menuHandles_.insert(menu, handle);
}

// A removed menu's handle still exists but answers null, as a destroyed menu's handle would.
SimulatedSubMenu* SimulatedHost::menuOf(MenuHandle handle) const {
    SimulatedSubMenu* menu = menusByHandle_.value(handle);
    return menu && !menu->isRemoved() ? menu : nullptr;
}

HostSubMenu* SimulatedHost::AddInMenu() {
    checkFailure("AddInMenu");
    return addInMenu_;
}

// Fails with errObjectNotSet while no project is open, after any scripted failure.
HostProject* SimulatedHost::ActiveProject() {
    checkFailure("ActiveProject");
    if (!project_)
        fail(vb::errObjectNotSet, QStringLiteral("No project is open"));
    return project_;
}

HostFileEvents* SimulatedHost::FileEventSource() {
    checkFailure("FileEventSource");
    return machinery_.fileEvents();
}

// -- windows

SimulatedWindow* SimulatedHost::win(WindowHandle handle) {
    for (SimulatedWindow& w : windows_)
        if (w.handle == handle)
            return &w;
    return nullptr;
}

const SimulatedWindow* SimulatedHost::win(WindowHandle handle) const {
    for (const SimulatedWindow& w : windows_)
        if (w.handle == handle)
            return &w;
    return nullptr;
}

void SimulatedHost::raise(WindowHandle handle) {
    zOrder_.putOnTop(handle);
}

// Searches in z-order, so the topmost matching window is the one returned.
WindowHandle SimulatedHost::FindWindow(const QString& className, const QString& title) {
    return zOrder_.find([&](WindowHandle handle) {
        const SimulatedWindow* w = win(handle);
        return w && windowMatches(w->className, w->title, className, title);
    });
}

// GW_OWNER answers 0 once the owner has been removed; every other relation comes from the z-order.
WindowHandle SimulatedHost::GetWindow(WindowHandle window, unsigned relation) {
    const SimulatedWindow* w = win(window);
    if (!w)
        return 0;
    if (relation == GW_OWNER)
        return win(w->owner) ? w->owner : 0;
    return zOrder_.related(window, relation);
}

// size counts a terminating null as in the platform's buffer. With size 5 at most 4 characters
// come back; size 0 or less gives an empty string.
QString SimulatedHost::GetWindowText(WindowHandle window, int size) {
    const SimulatedWindow* w = win(window);
    if (!w || size <= 0)
        return {};
    return w->title.left(size - 1);
}

QString SimulatedHost::GetClassName(WindowHandle window, int size) {
    const SimulatedWindow* w = win(window);
    if (!w || size <= 0)
        return {};
    return w->className.left(size - 1);
}

bool SimulatedHost::BringWindowToTop(WindowHandle window) {
    if (!win(window))
        return false;
    raise(window);
    activeWindow_ = window;
    windowCalls_.append({WindowCall::BringToTop, window});
    return true;
}

// Returns whether the window was visible before the call. Only some commands make the window
// active, and an unknown command changes nothing. Every call is recorded, even one with an unknown
// command.
bool SimulatedHost::ShowWindow(WindowHandle window, int command) {
    SimulatedWindow* w = win(window);
    if (!w)
        return false;
    const bool wasVisible = w->visible;
    switch (command) {
    case SW_HIDE:
        w->visible = false;
        break;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
        w->visible = true;
        w->minimized = w->maximized = false;
        activeWindow_ = window;
        break;
    case SW_SHOWNOACTIVATE:
        w->visible = true;
        w->minimized = w->maximized = false;
        break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case 7: // SW_SHOWMINNOACTIVE
        w->visible = true;
        w->minimized = true;
        w->maximized = false;
        break;
    case SW_SHOWMAXIMIZED:
        w->visible = true;
        w->maximized = true;
        w->minimized = false;
        activeWindow_ = window;
        break;
    case SW_SHOW:
        w->visible = true;
        activeWindow_ = window;
        break;
    case 8: // SW_SHOWNA
        w->visible = true;
        break;
    default:
        break;
    }
    WindowCall call{WindowCall::Show, window};
    call.command = command;
    windowCalls_.append(call);
    return wasVisible;
}

// Negative sizes are clamped to 0. insertAfter 0 raises the window and 1 sends it to the bottom;
// any other existing window has it placed after that window, and an unknown handle leaves the
// order alone.
bool SimulatedHost::SetWindowPos(WindowHandle window, WindowHandle insertAfter, int x, int y, int cx, int cy,
                                 unsigned flags) {
    SimulatedWindow* w = win(window);
    if (!w)
        return false;
    if (!(flags & SWP_NOMOVE))
        w->rect.moveTo(x, y);
    if (!(flags & SWP_NOSIZE))
        w->rect.setSize(QSize(qMax(0, cx), qMax(0, cy)));
    if (!(flags & SWP_NOZORDER)) {
        if (insertAfter == 0) // HWND_TOP
            raise(window);
        else if (insertAfter == 1) // HWND_BOTTOM
            zOrder_.putAtBottom(window);
        else if (win(insertAfter))
            zOrder_.putAfter(window, insertAfter);
    }
    if (!(flags & SWP_NOACTIVATE))
        activeWindow_ = window;
    WindowCall call{WindowCall::SetPos, window};
    call.insertAfter = insertAfter;
    call.x = x;
    call.y = y;
    call.cx = cx;
    call.cy = cy;
    call.flags = flags;
    windowCalls_.append(call);
    return true;
}

// Answers only when length is 44, the size the caller must set. Coordinates are relative to the
// work area: with the work area at (0,30) and a 200x100 window at (100,130), left=100, top=100,
// right=300, bottom=200.
bool SimulatedHost::GetWindowPlacement(WindowHandle window, WindowPlacement* placement) {
    const SimulatedWindow* w = win(window);
    if (!w || !placement || placement->length != 44)
        return false;
    placement->showCmd = w->minimized ? SW_SHOWMINIMIZED : w->maximized ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
    placement->left = w->rect.x() - workArea_.x();
    placement->top = w->rect.y() - workArea_.y();
    placement->right = placement->left + w->rect.width();
    placement->bottom = placement->top + w->rect.height();
    return true;
}

QRect SimulatedHost::WorkArea() {
    return workArea_;
}

MenuHandle SimulatedHost::GetMenu(WindowHandle window) {
    const SimulatedWindow* w = win(window);
    return w ? w->menu : 0;
}

// The menu bar answers from topMenus_, so GetSubMenu(menuBar_, 6) gives the Add-Ins menu's handle.
// Other menus answer from their entries, and a plain line, a separator or a position out of range
// gives 0.
MenuHandle SimulatedHost::GetSubMenu(MenuHandle menu, int position) {
    if (menu == 0)
        return 0;
    if (menu == menuBar_)
        return position >= 0 && position < topMenus_.size() ? menuHandles_.value(topMenus_[position]) : 0;
    SimulatedSubMenu* sub = menuOf(menu);
    if (!sub)
        return 0;
    const QList<HostMenuEntry*>& entries = sub->items()->entries();
    if (position < 0 || position >= entries.size())
        return 0;
    auto* child = dynamic_cast<SimulatedSubMenu*>(entries[position]);
    return child && !child->isSeparator() ? menuHandles_.value(child) : 0;
}

// -1 stands for a handle that is 0, unknown or removed; the menu bar counts its top menus.
int SimulatedHost::GetMenuItemCount(MenuHandle menu) {
    if (menu == 0)
        return -1;
    if (menu == menuBar_)
        return int(topMenus_.size());
    SimulatedSubMenu* sub = menuOf(menu);
    if (!sub)
        return -1;
    return int(sub->items()->entries().size());
}

// Acts only by position and never on the menu bar; newId is ignored. MF_SEPARATOR turns the entry
// into a separator, and otherwise the entry takes the new text as its caption.
bool SimulatedHost::ModifyMenu(MenuHandle menu, unsigned position, unsigned flags, quint64 newId,
                               const QString& text) {
    (void)newId;
    if (!(flags & MF_BYPOSITION) || menu == 0 || menu == menuBar_)
        return false;
    SimulatedSubMenu* sub = menuOf(menu);
    if (!sub)
        return false;
    const QList<HostMenuEntry*>& entries = sub->items()->entries();
    if (position >= unsigned(entries.size()))
        return false;
    HostMenuEntry* entry = entries[qsizetype(position)];
    const bool separator = flags & MF_SEPARATOR;
    if (auto* line = dynamic_cast<SimulatedMenuLine*>(entry)) {
        if (separator)
            line->setSeparator();
        else
            line->setCaption(text);
    } else if (auto* child = dynamic_cast<SimulatedSubMenu*>(entry)) {
        if (separator)
            child->setSeparator();
        else
            child->setCaption(text);
    }
    return true;
}

// Nothing is typed: the keys are recorded along with the window that was active when they were
// sent.
void SimulatedHost::SendKeys(const QString& keys, bool wait) {
    keystrokes_.append({keys, wait, activeWindow_});
}

QString SimulatedHost::CodeWindowClass() const {
    return codeWindowClass_;
}

// -- IdeHelper

void SimulatedHost::ProgressBegin() {
    // progressOpen_ is true from Begin to Finish; Release is logged but leaves it as it is.
    progressLog_.append({ProgressEvent::Begin, {}, 0});
    progressOpen_ = true;
}

void SimulatedHost::ProgressText(const QString& text) {
    progressLog_.append({ProgressEvent::Text, text, 0});
}

void SimulatedHost::ProgressPercent(int percent) {
    progressLog_.append({ProgressEvent::Percent, {}, percent});
}

void SimulatedHost::ProgressFinish() {
    progressLog_.append({ProgressEvent::Finish, {}, 0});
    progressOpen_ = false;
}

void SimulatedHost::ProgressRelease() {
    progressLog_.append({ProgressEvent::Release, {}, 0});
}

void SimulatedHost::InsertCode(const QString& code, HostComponent* component) {
    checkFailure("InsertCode");
    vbproject::insertCode(project_, component, code);
}

// Opens or raises the component's code window and records the procedure's line as its caret, keyed
// by the lower-cased name.
void SimulatedHost::ShowCode(const QString& component, const QString& procedureHeader) {
    checkFailure("ShowCode");
    const vbproject::CodeLocation where = vbproject::locateCode(project_, component, procedureHeader);
    openCodeWindow(where.component->name());
    caretLines_.insert(where.component->name().toLower(), where.line);
}

// -- FormHelper

void SimulatedHost::FormPrepare(QWidget* window) {
    // The form helpers only record their calls for tests to inspect.
    FormHelperCall call{FormHelperCall::Prepare};
    call.window = window;
    formHelperCalls_.append(call);
}

void SimulatedHost::FormFinish(QWidget* window) {
    FormHelperCall call{FormHelperCall::Finish};
    call.window = window;
    formHelperCalls_.append(call);
}

void SimulatedHost::PreviewAbout(const QString& title, const QString& copyright, const QString& comment,
                                 int options, QWidget* icon) {
    FormHelperCall call{FormHelperCall::PreviewAbout};
    call.title = title;
    call.copyright = copyright;
    call.comment = comment;
    call.options = options;
    call.icon = icon;
    formHelperCalls_.append(call);
}

// -- PathHelper

QString SimulatedHost::JoinPath(const QString& folder, const QString& fileName) {
    checkFailure("JoinPath");
    return host::joinPath(folder, fileName);
}

QString SimulatedHost::TempFilePath() {
    checkFailure("TempFilePath");
    // Each path handed out is also kept in tempFilePaths_.
    const QString path = tempFiles_.next();
    tempFilePaths_.append(path);
    return path;
}

// -- menus, inspection

SimulatedSubMenu* SimulatedHost::findSubMenu(const QStringList& captionPath) {
    return machinery_.findSubMenu(addInMenu_, captionPath);
}

SimulatedMenuLine* SimulatedHost::findLine(const QStringList& captionPath) {
    return machinery_.findLine(addInMenu_, captionPath);
}

bool SimulatedHost::click(HostMenuLine* line) {
    return machinery_.click(line);
}

bool SimulatedHost::click(const QStringList& captionPath) {
    return click(findLine(captionPath));
}

QString SimulatedHost::menuDump() const {
    return HostMachinery::dump(addInMenu_);
}

// -- file events

void SimulatedHost::addFile(const QString& fileName) {
    machinery_.fileEvents()->fileAdded(fileName);
}

int SimulatedHost::fileEventConnectionCount() const {
    return machinery_.fileEvents()->connectionCount();
}

// -- projects

std::vector<SimulatedControlRef> SimulatedFormTemplate::controls() const {
    // The static_cast holds because Hooks::createControl makes every control a
    // SimulatedControlTemplate.
    std::vector<SimulatedControlRef> list;
    for (vbproject::Control* c : Designer::controls())
        list.push_back({static_cast<SimulatedControlTemplate*>(c)});
    return list;
}

SimulatedControlTemplate* SimulatedFormTemplate::control(const QString& name, int index) const {
    return static_cast<SimulatedControlTemplate*>(Designer::control(name, index));
}

namespace {
// The name the main window's title shows: the project's Name=, else its file's name up to the
// first dot, else "Project1".
QString titleName(const SimulatedProject& project) {
    // Any line starting with "Name=" (in any case) makes the project's own name the title name.
    // Otherwise "C:\\work\\My.Proj.vbp" gives "My", while a file name that starts with a dot is
    // kept whole.
    for (const QString& line : project.projectLines())
        if (line.startsWith(QLatin1String("Name="), Qt::CaseInsensitive))
            return project.name();
    const QString file = project.filePath();
    if (file.isEmpty())
        return QStringLiteral("Project1");
    const QString base = file.section(QLatin1Char('/'), -1).section(QLatin1Char('\\'), -1);
    const qsizetype dot = base.indexOf(QLatin1Char('.'));
    return dot > 0 ? base.left(dot) : base;
}
} // namespace

QString SimulatedHost::defaultMainTitle() const {
    return project_ ? titleName(*project_) + kHostTitleTail : QStringLiteral("Microsoft Visual Basic [design]");
}

SimulatedProject* SimulatedHost::openProject(const QString& fileName) {
    // The current project is closed first; projects_ keeps every project, closed ones included, so
    // pointers already handed out stay valid.
    closeProject();
    auto* project = new SimulatedProject(hooks_.get());
    project->addListener(hooks_.get());
    project->setFilePath(fileName);
    projects_.emplace_back(project);
    project_ = project;
    win(mainWindow_)->title = defaultMainTitle();
    return project;
}

SimulatedProject* SimulatedHost::loadProject(const QString& path) {
    auto project = std::make_unique<SimulatedProject>(hooks_.get());
    project->addListener(hooks_.get());
    // The load runs before the open project is closed, so a load that throws leaves the current
    // project open and frees the new one.
    project->load(path);
    closeProject();
    project_ = project.get();
    projects_.push_back(std::move(project));
    win(mainWindow_)->title = defaultMainTitle();
    return project_;
}

void SimulatedHost::closeProject() {
    if (!project_)
        return;
    // Code windows are closed while the components still answer to their names.
    for (vbproject::Component* component : project_->components())
        closeCodeWindow(component->name());
    project_->close();
    project_ = nullptr;
    win(mainWindow_)->title = defaultMainTitle();
}

SimulatedComponent* SimulatedHost::addComponent(const QString& name, ComponentKind kind) {
    // Any kind other than Form or Module is made as a Class.
    return addComponent(name, kind == ComponentKind::Form     ? QStringLiteral("Form")
                              : kind == ComponentKind::Module ? QStringLiteral("Module")
                                                              : QStringLiteral("Class"));
}

SimulatedComponent* SimulatedHost::addComponent(const QString& name, const QString& kind) {
    if (!project_)
        fail(vb::errObjectNotSet, QStringLiteral("No project is open"));
    return project_->addComponent(kind, name);
}

void SimulatedHost::setCurrent(const QString& componentName) {
    // An empty name clears the selection rather than looking for a component with no name.
    setCurrent(componentName.isEmpty() ? QStringList() : QStringList{componentName});
}

void SimulatedHost::setCurrent(const QStringList& componentNames) {
    if (!project_)
        fail(vb::errObjectNotSet, QStringLiteral("No project is open"));
    QList<vbproject::Component*> current;
    // Every name is resolved before anything changes, so one missing name fails and leaves the
    // selection as it was.
    for (const QString& name : componentNames) {
        vbproject::Component* c = project_->component(name);
        if (!c)
            failNotFound(QStringLiteral("component \"%1\"").arg(name));
        current.append(c);
    }
    project_->setCurrent(current);
}

SimulatedComponent* SimulatedHost::component(const QString& name) {
    return project_ ? project_->component(name) : nullptr;
}

SimulatedFormTemplate* SimulatedHost::form(const QString& name) {
    return dynamic_cast<SimulatedFormTemplate*>(component(name));
}

QString SimulatedHost::insertedCode(const QString& componentName) {
    const SimulatedComponent* c = component(componentName);
    // The component's insertions joined in order; empty when there is no such component.
    QString text;
    if (c)
        for (const CodeInsertion& insertion : c->insertions())
            text += insertion.text;
    return text;
}

void SimulatedHost::componentRenamed(SimulatedComponent* component, const QString& oldName) {
    // take removes the old key; when the component had no code window, nothing is put back.
    const WindowHandle handle = codeWindows_.take(oldName.toLower());
    if (SimulatedWindow* w = win(handle)) {
        w->title = component->name();
        codeWindows_.insert(component->name().toLower(), handle);
    }
}

// -- windows, set-up

WindowHandle SimulatedHost::addWindow(const QString& className, const QString& title, WindowHandle owner,
                                      const QRect& rect, bool atTop) {
    SimulatedWindow w;
    // Handles come from a counter and are never reused, even after removeWindow.
    w.handle = nextWindow_++;
    w.className = className;
    w.title = title;
    w.owner = owner;
    w.rect = rect;
    windows_.append(w);
    if (atTop)
        zOrder_.putOnTop(w.handle);
    else
        zOrder_.putAtBottom(w.handle);
    return w.handle;
}

void SimulatedHost::removeWindow(WindowHandle window) {
    for (qsizetype i = 0; i < windows_.size(); ++i) {
        if (windows_[i].handle == window) {
            windows_.removeAt(i);
            break;
        }
    }
    zOrder_.remove(window);
    // A removed code window also leaves the name map, so codeWindow answers 0 for it.
    for (auto it = codeWindows_.begin(); it != codeWindows_.end();) {
        if (it.value() == window)
            it = codeWindows_.erase(it);
        else
            ++it;
    }
    // Activation falls back to the main window, then to the topmost remaining window, then to 0.
    if (activeWindow_ == window)
        activeWindow_ = win(mainWindow_) ? mainWindow_ : zOrder_.list().value(0, 0);
}

WindowHandle SimulatedHost::openCodeWindow(const QString& componentName) {
    SimulatedComponent* c = component(componentName);
    if (!c)
        failNotFound(QStringLiteral("component \"%1\"").arg(componentName));
    // An open code window is reused and raised instead of being opened a second time.
    WindowHandle handle = codeWindows_.value(c->name().toLower());
    if (!handle) {
        // New windows cascade 24 pixels per open code window and wrap after 8; with 3 open the
        // offset is 72, so the new window is placed at (152, 212).
        const int offset = int(codeWindows_.size() % 8) * 24;
        handle =
            addWindow(codeWindowClass_, c->name(), mainWindow_, QRect(80 + offset, 140 + offset, 600, 400));
        codeWindows_.insert(c->name().toLower(), handle);
    }
    raise(handle);
    activeWindow_ = handle;
    return handle;
}

void SimulatedHost::closeCodeWindow(const QString& componentName) {
    const WindowHandle handle = codeWindows_.value(componentName.toLower());
    if (handle)
        removeWindow(handle);
}

WindowHandle SimulatedHost::codeWindow(const QString& componentName) const {
    return codeWindows_.value(componentName.toLower());
}

void SimulatedHost::setWindowTitle(WindowHandle window, const QString& title) {
    if (SimulatedWindow* w = win(window))
        w->title = title;
}

void SimulatedHost::setWindowOwner(WindowHandle window, WindowHandle owner) {
    if (SimulatedWindow* w = win(window))
        w->owner = owner;
}

void SimulatedHost::setWindowState(WindowHandle window, bool visible, bool minimized, bool maximized) {
    if (SimulatedWindow* w = win(window)) {
        w->visible = visible;
        w->minimized = minimized;
        w->maximized = maximized && !minimized;
    }
}

void SimulatedHost::setWindowRect(WindowHandle window, const QRect& screenRect) {
    if (SimulatedWindow* w = win(window))
        w->rect = screenRect;
}

// Unknown handles and repeats are dropped. Windows not listed keep their relative order below the
// listed ones: with the order A, B, C, setZOrder({C}) gives C, A, B.
void SimulatedHost::setZOrder(const QList<WindowHandle>& topFirst) {
    QList<WindowHandle> order;
    for (WindowHandle handle : topFirst)
        if (win(handle) && !order.contains(handle))
            order.append(handle);
    for (WindowHandle handle : zOrder_.list())
        if (!order.contains(handle))
            order.append(handle);
    zOrder_.setList(order);
}

const SimulatedWindow* SimulatedHost::window(WindowHandle handle) const {
    return win(handle);
}

QRect SimulatedHost::windowRect(WindowHandle handle) const {
    const SimulatedWindow* w = win(handle);
    return w ? w->rect : QRect();
}

void SimulatedHost::setWorkArea(const QRect& area) {
    workArea_ = area;
}

void SimulatedHost::setActiveWindow(WindowHandle window) {
    activeWindow_ = window;
}

// Existing code windows take the new class too, so FindWindow still finds them.
void SimulatedHost::setCodeWindowClass(const QString& className) {
    for (WindowHandle handle : codeWindows_)
        if (SimulatedWindow* w = win(handle))
            w->className = className;
    codeWindowClass_ = className;
}

QStringList SimulatedHost::progressTexts() const {
    QStringList texts;
    for (const ProgressEvent& event : progressLog_)
        if (event.kind == ProgressEvent::Text)
            texts.append(event.text);
    return texts;
}

// count 0 removes the scripted failure and a positive count fails that many calls. Any other count
// fails every call until clearFailures.
void SimulatedHost::failMember(const QString& member, int number, int count) {
    if (count == 0)
        failures_.remove(member);
    else
        failures_.insert(member, {number, count});
}

void SimulatedHost::clearFailures() {
    failures_.clear();
}

void SimulatedHost::checkFailure(const char* member) {
    if (failures_.isEmpty())
        return;
    auto it = failures_.find(QString::fromLatin1(member));
    if (it == failures_.end())
        return;
    const int number = it->first;
    // For example, after failMember("JoinPath", 5, 2) the first two calls throw number 5 and the
    // third succeeds.
    if (it->second > 0 && --it->second == 0)
        failures_.erase(it);
    fail(number, QStringLiteral("%1 failed (simulated)").arg(QString::fromLatin1(member)));
}

// Scripted failures, temporary file paths and caret lines are kept.
void SimulatedHost::clearRecords() {
    progressLog_.clear();
    keystrokes_.clear();
    formHelperCalls_.clear();
    windowCalls_.clear();
}

} // namespace host
