// The host machinery as both hosts use it: a mirror told of the tree's changes, connections
// charged to the add-in that made them, handlers run through the host's runner, scripted
// failures, and the Z order's relations.
#include "shared/host/machinery.h"

#include <gtest/gtest.h>

namespace {

using namespace host;

// Logs "<name> click" or "<name> file <path>" into a shared list, so a test sees which handlers
// ran and in what order.
struct Clicks final : EventHandler {
    QStringList* log;
    QString name;
    Clicks(QStringList* l, QString n) : log(l), name(std::move(n)) {}
    void AfterClick() override { log->append(name + QStringLiteral(" click")); }
    void AfterAddFile(const QString& file) override { log->append(name + QStringLiteral(" file ") + file); }
};

// Records what a host would show, as vbide's QActions do.
struct RecordingMirror final : MenuMirror {
    QStringList log;
    void entryAdded(HostMenuEntry* entry) override { log.append(QStringLiteral("+") + entry->Caption()); }
    void entryRemoved(HostMenuEntry* entry) override { log.append(QStringLiteral("-") + entry->Caption()); }
};

// Each entry made is told to the mirror in order; removing a submenu is told once, for the submenu
// alone, and leaves its lines removed but readable.
TEST(HostMachinery, AMirrorSeesEveryEntryAddedAndEachRemoval) {
    HostMachinery machinery;
    RecordingMirror mirror;
    machinery.setMirror(&mirror);
    SubMenu* addIns = machinery.addMenu(QStringLiteral("&Add-Ins"));
    HostSubMenu* tool = addIns->MenuItems()->AddSubMenu(QStringLiteral("Tool"));
    tool->MenuItems()->Add(QStringLiteral("&First"));
    HostMenuLine* last = tool->MenuItems()->Add(QStringLiteral("&Last"));
    addIns->MenuItems()->Add(QStringLiteral("Alone"));
    EXPECT_EQ(HostMachinery::dump(addIns), QStringLiteral("Tool >\n  &First\n  &Last\nAlone\n"));

    addIns->MenuItems()->Remove(tool); // its lines go with it, told once
    EXPECT_EQ(mirror.log, (QStringList{"+Tool", "+&First", "+&Last", "+Alone", "-Tool"}));
    EXPECT_EQ(HostMachinery::dump(addIns), QStringLiteral("Alone\n"));
    EXPECT_TRUE(static_cast<MenuLine*>(last)->isRemoved());
    // Once removed, a line rejects setters and its submenu rejects additions with HostError.
    EXPECT_THROW(last->SetHelpContextNumber(1), HostError);
    EXPECT_THROW(tool->MenuItems()->Add(QStringLiteral("late")), HostError);
    EXPECT_EQ(last->Caption(), QStringLiteral("&Last")); // a stale pointer still answers
}

TEST(HostMachinery, WhatAnAddInLeftBehindIsDroppedWithItAndOnlyItsOwn) {
    HostMachinery machinery;
    QString running;
    // Whatever add-in this lambda names when something is made is charged with it; empty means
    // none.
    machinery.setActiveAddInSource([&] { return running; });
    QStringList log;
    QStringList runs;
    // The runner records the add-in each handler call is charged to before making the call, so
    // runs shows ownership per call.
    machinery.setRunner([&](const QString& addIn, const std::function<void()>& call) {
        runs.append(addIn);
        call();
    });
    SubMenu* addIns = machinery.addMenu(QStringLiteral("&Add-Ins"));
    Clicks a(&log, QStringLiteral("a")), b(&log, QStringLiteral("b"));

    running = QStringLiteral("One.Connect");
    HostMenuLine* shared = addIns->MenuItems()->Add(QStringLiteral("Shared"));
    shared->ConnectEvents(&a);
    machinery.fileEvents()->ConnectEvents(&a);
    addIns->MenuItems()->AddSubMenu(QStringLiteral("One's"))->MenuItems()->Add(QStringLiteral("x"));
    running = QStringLiteral("Two.Connect");
    shared->ConnectEvents(&b);
    machinery.fileEvents()->ConnectEvents(&b);
    // Cleared so nothing is running when the events fire; the runner still learns each handler's
    // owner from its connection.
    running.clear();

    EXPECT_TRUE(machinery.click(shared));
    machinery.fileEvents()->fileAdded(QStringLiteral("a.bas"));
    EXPECT_EQ(log, (QStringList{"a click", "b click", "a file a.bas", "b file a.bas"}));
    // Each handler runs under the add-in that connected it, not under whatever runs now: a's calls
    // under One, b's under Two, for the click and the file event alike.
    EXPECT_EQ(runs, (QStringList{"One.Connect", "Two.Connect", "One.Connect", "Two.Connect"}));

    machinery.dropLeftovers(QStringLiteral("one.connect")); // names compare without regard to case
    EXPECT_EQ(HostMachinery::dump(addIns), QString()); // "Shared" was One's, so it goes too
    // The line is gone, yet Two's connection on it stays; only One's handler was dropped.
    EXPECT_EQ(static_cast<MenuLine*>(shared)->handlers(), QList<EventHandler*>{&b});
    EXPECT_EQ(machinery.fileEvents()->connectionCount(), 1);
    // Clicking a removed line returns false and runs no handler.
    EXPECT_FALSE(machinery.click(shared)); // removed
}

// A handler may disconnect another during the same click: the second is skipped, its id is then
// unknown, and connecting null is refused.
TEST(HostMachinery, AHandlerThatDisconnectsAnotherStopsItsCall) {
    HostMachinery machinery;
    SubMenu* menu = machinery.addMenu(QStringLiteral("&Add-Ins"));
    HostMenuLine* line = menu->MenuItems()->Add(QStringLiteral("Line"));
    QStringList log;
    Clicks second(&log, QStringLiteral("second"));
    long secondId = 0;
    struct Disconnecting final : EventHandler {
        HostMenuLine* line;
        long* id;
        void AfterClick() override { line->DisconnectEvents(*id); }
    } first;
    first.line = line;
    first.id = &secondId;
    line->ConnectEvents(&first);
    secondId = line->ConnectEvents(&second);
    EXPECT_TRUE(machinery.click(line));
    EXPECT_TRUE(log.isEmpty());
    EXPECT_THROW(line->DisconnectEvents(secondId), HostError);
    EXPECT_THROW(line->ConnectEvents(nullptr), HostError);
}

// The hook sees each member before it runs, and a throw from it stops the member: Remove fails
// with the count still 1, and the hook also sees the Count call.
TEST(HostMachinery, TheMemberHookMeetsEveryMemberFirst) {
    HostMachinery machinery;
    QStringList members;
    machinery.setMemberHook([&](const char* member) {
        members.append(QString::fromLatin1(member));
        if (qstrcmp(member, "Remove") == 0)
            throw HostError(440, QStringLiteral("Remove failed"));
    });
    SubMenu* menu = machinery.addMenu(QStringLiteral("&Add-Ins"));
    HostMenuItems* items = menu->MenuItems();
    HostMenuLine* line = items->Add(QStringLiteral("Line"));
    EXPECT_THROW(items->Remove(line), HostError);
    EXPECT_EQ(items->Count(), 1); // the failed Remove changed nothing
    EXPECT_EQ(members, (QStringList{"MenuItems", "Add", "Remove", "Count"}));
}

// FIRST and LAST give the top and bottom whatever window is asked; NEXT walks down and PREV up,
// and past an end, for a window not listed, and for GW_OWNER the answer is 0.
TEST(ZOrder, RelationsWalkTheOrderTopFirst) {
    ZOrder order;
    for (WindowHandle w : {3, 2, 1})
        order.putOnTop(w); // 1 2 3
    order.putAtBottom(1);  // 2 3 1
    order.putAfter(2, 3);  // 3 2 1
    order.putAfter(3, 99); // not listed: nothing
    EXPECT_EQ(order.list(), (QList<WindowHandle>{3, 2, 1}));
    const struct {
        WindowHandle window;
        unsigned relation;
        WindowHandle expected;
    } cases[] = {
        {2, GW_HWNDFIRST, 3}, {2, GW_HWNDLAST, 1}, {3, GW_HWNDNEXT, 2}, {1, GW_HWNDNEXT, 0},
        {2, GW_HWNDPREV, 3},  {3, GW_HWNDPREV, 0}, {99, GW_HWNDNEXT, 0}, {2, GW_OWNER, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(order.related(c.window, c.relation), c.expected) << c.window << " " << c.relation;
    // Walking top first over 3 2 1, window 3 fails w < 3, so the first match is window 2.
    EXPECT_EQ(order.find([](WindowHandle w) { return w < 3; }), 2u);
}

// Class and title compare without case, an empty class or title asked for matches any, and a
// non-empty one that differs fails the match.
TEST(ZOrder, FindWindowComparesWithoutRegardToCaseAndEmptyMatchesAny) {
    EXPECT_TRUE(windowMatches(QStringLiteral("VbsCodeWindow"), QStringLiteral("Module1"),
                              QStringLiteral("vbscodewindow"), QString()));
    EXPECT_TRUE(windowMatches(QStringLiteral("X"), QStringLiteral("Module1"), QString(), QStringLiteral("MODULE1")));
    EXPECT_FALSE(windowMatches(QStringLiteral("X"), QStringLiteral("Module1"), QStringLiteral("Y"), QString()));
}

} // namespace
