/*
 * Hosts the add-in object and the handlers behind the lines of its sub-menu. Window factories are
 * kept in one map per line, shared by every clsMenu. Each clsMenu::Init loads the window of its
 * line, and AfterClick acts on the line's index. clsMain1::ConnectAddIn opens the catalogue into
 * the shared state(), builds the sub-menu from the fixed line table and binds one handler to each
 * line while reporting progress. DisconnectAddIn undoes all of this and resets the state. A static
 * count of live clsMain1 objects tells whether the library may be unloaded.
 */
#include "pendrel10/core/addin.h"

#include "pendrel10/core/rearrange.h"
#include "pendrel10/core/state.h"
#include "pendrel10/core/strings.h"
#include "platform/core/ports.h"
#include "platform/core/vbconv.h"

#include <QMap>

namespace pendrel {

namespace {

QMap<int, WindowFactory>& factories() {
    // A function-local static, shared by every handler. Inserting a factory for a line that
    // already has one replaces it.
    static QMap<int, WindowFactory> map;
    return map;
}

int& liveCount() {
    static int n = 0;
    return n;
}

struct LineSpec {
    int caption; // string number; 0 for the separator line
    long topic;  // 0: none
};
// Caption 0 marks index 4 as the separator line. MakeMenuSeparator(4) in ConnectAddIn depends on
// it.
constexpr LineSpec kLines[kMenuLines] = {
    {100, 100}, {300, 200}, {200, 300}, {400, 400}, {0, 0}, {30, 1}, {6, 1},
};

} // namespace

void setWindowFactory(int line, WindowFactory factory) {
    factories().insert(line, std::move(factory));
}
void clearWindowFactories() {
    factories().clear();
}

QString menuCaption(int line) {
    // An index outside 0..kMenuLines−1 raises a subscript error.
    if (line < 0 || line >= kMenuLines)
        throw vb::VbError(vb::errSubscript);
    return kLines[line].caption == 0 ? QStringLiteral("-") : LoadResString(kLines[line].caption);
}

long menuHelpTopic(int line) {
    if (line < 0 || line >= kMenuLines)
        throw vb::VbError(vb::errSubscript);
    return kLines[line].topic;
}

// ---- clsMenu -------------------------------------------------------------------------------

clsMenu::clsMenu() = default;
clsMenu::~clsMenu() = default; // the window goes with its handler

void clsMenu::Init(int pMenu) {
    index_ = pMenu;
    ideHelper(); // the helper must exist before any window prepares itself with it
    const auto it = factories().constFind(pMenu);
    // An empty std::function counts as no factory.
    if (it != factories().constEnd() && it.value()) {
        // The window is kept only after Load returns. If Load throws, the local pointer destroys
        // the window and window_ stays empty.
        auto window = it.value()();
        window->Load();
        window_ = std::move(window);
    }
}

void clsMenu::AfterClick() {
    switch (index_) {
    case 0:
    case 1:
    case 2:
    case 6:
        if (window_)
            window_->Activate();
        break;
    case 3:
        RearrangeWindows(hostWindows(), ideHelper());
        break;
    case 5: {
        vb::HelpRequest request;
        request.owner = 0;
        request.file = helpFile();
        request.command = vb::HELP_TAB;
        request.data = 0;
        vb::ports().help->winHelp(request);
        break;
    }
    default:
        break;
    }
}

// ---- clsMain1 ------------------------------------------------------------------------------

clsMain1::clsMain1() {
    ++liveCount();
}

clsMain1::~clsMain1() {
    // Released while still connected: the host must not keep calling handlers that are gone.
    for (int i = 0; i < kMenuLines; ++i) {
        // Only lines that still have a handler are disconnected. Any error from the host is
        // swallowed so the destructor does not throw.
        if (lines_[i] && handlers_[i]) {
            try {
                lines_[i]->DisconnectEvents(connections_[i]);
            } catch (...) {
                // The host may already have dropped the line; nothing is left to call then.
            }
        }
        handlers_[i].reset();
    }
    --liveCount();
}

int clsMain1::liveObjects() {
    return liveCount();
}

void clsMain1::ShowProgress(int n) {
    // Values above 100 are capped and lower values pass through. The text reads "<caption> - n%".
    if (n > 100)
        n = 100;
    host::IdeHelper& ide = ideHelper();
    ide.ProgressText(LoadResString(1) + QStringLiteral(" - ") + QString::number(n) + u'%');
    ide.ProgressPercent(n);
}

void clsMain1::MakeMenuSeparator(int position) {
    host::HostWindows& w = hostWindows();
    const host::MenuHandle bar = w.GetMenu(ideHelper().HostMainWindowHandle());
    const host::MenuHandle addIns = w.GetSubMenu(bar, 6);
    // Takes the last item of the sub-menu at position 6 of the main menu bar. This is the add-in's
    // own sub-menu only while it was the last one added.
    const host::MenuHandle ours = w.GetSubMenu(addIns, w.GetMenuItemCount(addIns) - 1);
    w.ModifyMenu(ours, unsigned(position), host::MF_BYPOSITION | host::MF_SEPARATOR, 0, QString());
}

void clsMain1::ConnectAddIn(host::HostInstance* Vbinst) {
    // A null instance raises errObjectNotSet before any state is touched.
    if (!Vbinst)
        throw vb::VbError(vb::errObjectNotSet);
    AddinState& s = state();
    s.instance = Vbinst;
    host::IdeHelper& ide = ideHelper();
    ide.ProgressBegin();
    ShowProgress(0);

    // The catalogue is only read: it is opened read-only.
    s.workspace =
        dbengine::DBEngine::CreateWorkspace(QStringLiteral("PendrelWk"), QStringLiteral("Admin"), QString());
    s.database = s.workspace->OpenDatabase(
        pathHelper().JoinPath(addinFolder(), QStringLiteral("pendrel10.dat")), false, true);
    ShowProgress(20);
    s.lstDeclares = s.database->OpenRecordset(QStringLiteral("APIlstdeclares"));
    ShowProgress(40);
    s.lstTypes = s.database->OpenRecordset(QStringLiteral("APIlstTypes"));
    ShowProgress(60);
    s.lstConstantes = s.database->OpenRecordset(QStringLiteral("APIlstConstantes"));
    ShowProgress(80);

    // The captions are added in table order, so items->Add index i matches lines_[i] and
    // handlers_[i].
    subMenu_ = Vbinst->AddInMenu()->MenuItems()->AddSubMenu(LoadResString(1));
    host::HostMenuItems* items = subMenu_->MenuItems();
    for (int i = 0; i < kMenuLines; ++i)
        lines_[i] = items->Add(menuCaption(i));

    for (int i = 0; i < kMenuLines; ++i) {
        handlers_[i] = std::make_unique<clsMenu>();
        // The handler is connected before Init loads its window, and the help path is set for each
        // line.
        connections_[i] = lines_[i]->ConnectEvents(handlers_[i].get());
        lines_[i]->SetHelpFilePath(helpFile());
        handlers_[i]->Init(i);
        // Progress runs 80 + i·40/6, rounded half-even: 80, 87, 93, 100, 107 … 120. Values past
        // 100 are capped by ShowProgress.
        ShowProgress(int(vb::roundHalfEven(80.0 + i * 40.0 / 6.0)));
    }
    ShowProgress(100);

    for (int i = 0; i < kMenuLines; ++i)
        if (menuHelpTopic(i) != 0)
            lines_[i]->SetHelpContextNumber(menuHelpTopic(i));
    // Called once every line exists, so position 4 holds the line whose caption is "-".
    MakeMenuSeparator(4);
    ide.ProgressFinish();
    ide.ProgressRelease();
}

void clsMain1::DisconnectAddIn(int Mode) {
    (void)Mode;
    AddinState& s = state();
    host::IdeHelper& ide = ideHelper();
    ide.ProgressBegin();
    ShowProgress(20);
    for (int i = 0; i < kMenuLines; ++i) {
        if (lines_[i]) {
            lines_[i]->DisconnectEvents(connections_[i]);
            subMenu_->MenuItems()->Remove(lines_[i]);
        }
        lines_[i] = nullptr;
        handlers_[i].reset(); // unloads its window
    }
    ShowProgress(100);
    // The sub-menu is removed through s.instance, which ConnectAddIn set.
    if (subMenu_)
        s.instance->AddInMenu()->MenuItems()->Remove(subMenu_);
    subMenu_ = nullptr;

    // The three catalogue recordsets are closed first, then any others still open on the database,
    // then the database and the workspace.
    for (auto* rs : {&s.lstDeclares, &s.lstTypes, &s.lstConstantes})
        if (*rs)
            (*rs)->Close();
    if (s.database) {
        for (const auto& rs : s.database->Recordsets())
            rs->Close();
        s.database->Close();
    }
    if (s.workspace)
        s.workspace->Close();
    ide.ProgressFinish();
    ide.ProgressRelease();
    // Resetting to a fresh AddinState drops the instance and every catalogue handle.
    s = AddinState();
}

} // namespace pendrel
