// The events of each control class: the classes met in the sample and the fixtures all have their
// row, each event its VB 4 parameters, each class its default event.
#include "shared/vbproject/controlevents.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

using namespace vbproject;

namespace {

// Builds a path below the folder named by the VBSUITE_SOURCE_DIR environment variable, joined with
// a forward slash, which Qt accepts as a separator on every platform.
QString source(const QString& relative) {
    return qEnvironmentVariable("VBSUITE_SOURCE_DIR") + QLatin1Char('/') + relative;
}

// Every "Begin VB.Xxx" class of the form files below a folder.
QSet<QString> formClasses(const QString& folder) {
    // MultilineOption makes ^ match at each line start, so every Begin line is found whether it is
    // nested or not; the capture keeps "VB." with the letters after it, and the trailing \s
    // requires a blank after the class name.
    static const QRegularExpression begin(QStringLiteral("^\\s*Begin\\s+(VB\\.[A-Za-z]+)\\s"),
                                          QRegularExpression::MultilineOption);
    QSet<QString> classes;
    // Recurses into subfolders and keeps only regular files matching *.frm; a file that cannot be
    // opened is skipped rather than failed.
    QDirIterator it(folder, {QStringLiteral("*.frm")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // Read as Latin-1 so every byte maps to one character and the ASCII keywords match
        // whatever the file's encoding.
        const QString text = QString::fromLatin1(file.readAll());
        // The set keeps each class once, however many files use it.
        for (auto m = begin.globalMatch(text); m.hasNext();)
            classes.insert(m.next().captured(1));
    }
    return classes;
}

} // namespace

TEST(ControlEvents, EveryClassOfTheSampleAndTheFixturesHasItsRow) {
    QSet<QString> classes;
    for (const char* folder : {"samples", "tests/data", "shared/vbproject/tests/data", "ide/tests/data",
                               "fern32/tests/data", "fuzz/vbproject/corpus"})
        classes.unite(formClasses(source(QString::fromLatin1(folder))));
    // Guards against a wrong or unset source folder: with no form found, the loop below would
    // check nothing and pass.
    ASSERT_TRUE(classes.contains(QStringLiteral("VB.CommandButton"))) << "the fixtures were not found";
    for (const QString& cls : classes) {
        const ControlClassEvents& row = controlClassEvents(cls);
        // Checked for each class found, so a new control class in any sample, fixture or corpus
        // form fails here until its row exists.
        EXPECT_TRUE(row.known) << cls.toStdString();
        // A class without events (Line, Shape) has no default event either.
        if (row.events.isEmpty())
            EXPECT_TRUE(row.defaultEvent.isEmpty()) << cls.toStdString();
        else
            EXPECT_NE(findControlEvent(row, row.defaultEvent), nullptr) << cls.toStdString();
    }
}

// The last row, in lower case, shows that the class lookup ignores letter case.
TEST(ControlEvents, EachClassHasItsDefaultEventAndEachDefaultIsOneOfItsEvents) {
    const struct {
        const char* className;
        const char* defaultEvent;
    } cases[] = {
        {"VB.Form", "Load"},
        {"VB.MDIForm", "Load"},
        {"VB.CommandButton", "Click"},
        {"VB.TextBox", "Change"},
        {"VB.Label", "Click"},
        {"VB.Frame", "DragDrop"},
        {"VB.CheckBox", "Click"},
        {"VB.OptionButton", "Click"},
        {"VB.ListBox", "Click"},
        {"VB.ComboBox", "Change"},
        {"VB.PictureBox", "Click"},
        {"VB.Image", "Click"},
        {"VB.Timer", "Timer"},
        {"VB.HScrollBar", "Change"},
        {"VB.VScrollBar", "Change"},
        {"VB.DriveListBox", "Change"},
        {"VB.DirListBox", "Change"},
        {"VB.FileListBox", "Click"},
        {"VB.Shape", ""},
        {"VB.Line", ""},
        {"VB.Data", "Validate"},
        {"VB.OLE", "Updated"},
        {"vb.commandbutton", "Click"}, // the file's case does not matter
    };
    for (const auto& c : cases) {
        const ControlClassEvents& row = controlClassEvents(QString::fromLatin1(c.className));
        EXPECT_TRUE(row.known) << c.className;
        EXPECT_EQ(row.defaultEvent, QString::fromLatin1(c.defaultEvent)) << c.className;
        // *c.defaultEvent is false only for the empty string: a class with no default must have no
        // events at all, and a class with one must list it.
        if (*c.defaultEvent)
            EXPECT_NE(findControlEvent(row, row.defaultEvent), nullptr) << c.className;
        else
            EXPECT_TRUE(row.events.isEmpty()) << c.className;
    }
}

// An empty parameters string means the event exists and takes none; a null pointer means
// findControlEvent must return nullptr. The "click" row shows that event names are matched without
// regard to case.
TEST(ControlEvents, EventsCarryTheirParameterLists) {
    const struct {
        const char* className;
        const char* event;
        const char* parameters; // null: the class has no such event
    } cases[] = {
        {"VB.TextBox", "KeyDown", "KeyCode As Integer, Shift As Integer"},
        {"VB.TextBox", "KeyPress", "KeyAscii As Integer"},
        {"VB.PictureBox", "MouseDown", "Button As Integer, Shift As Integer, X As Single, Y As Single"},
        {"VB.Form", "QueryUnload", "Cancel As Integer, UnloadMode As Integer"},
        {"VB.Form", "Unload", "Cancel As Integer"},
        {"VB.Form", "Resize", ""},
        {"VB.OLE", "Resize", "HeightNew As Single, WidthNew As Single"},
        {"VB.Timer", "Timer", ""},
        {"VB.Label", "DragOver", "Source As Control, X As Single, Y As Single, State As Integer"},
        {"VB.Data", "Validate", "Action As Integer, Save As Integer"},
        {"VB.CommandButton", "click", ""},
        {"VB.Timer", "Click", nullptr},
        {"VB.ComboBox", "MouseDown", nullptr},
        {"VB.Label", "GotFocus", nullptr},
    };
    for (const auto& c : cases) {
        const ControlEvent* e = findControlEvent(controlClassEvents(QString::fromLatin1(c.className)),
                                                 QString::fromLatin1(c.event));
        // For a null row the lookup must fail, and there is nothing more to compare.
        if (!c.parameters) {
            EXPECT_EQ(e, nullptr) << c.className << " " << c.event;
            continue;
        }
        // ASSERT rather than EXPECT, since e is dereferenced on the next line.
        ASSERT_NE(e, nullptr) << c.className << " " << c.event;
        EXPECT_EQ(e->parameters, QString::fromLatin1(c.parameters)) << c.className << " " << c.event;
    }
}

TEST(ControlEvents, AControlArrayGetsIndexFirst) {
    const ControlClassEvents& button = controlClassEvents(QStringLiteral("VB.CommandButton"));
    // With the array flag set, "Index As Integer" comes first: alone for Click, which has no
    // parameters, and followed by ", " and the event's own list for KeyDown; with the flag clear
    // the list is unchanged.
    EXPECT_EQ(eventParameters(*findControlEvent(button, QStringLiteral("Click")), true),
              QStringLiteral("Index As Integer"));
    EXPECT_EQ(eventParameters(*findControlEvent(button, QStringLiteral("KeyDown")), true),
              QStringLiteral("Index As Integer, KeyCode As Integer, Shift As Integer"));
    EXPECT_EQ(eventParameters(*findControlEvent(button, QStringLiteral("KeyDown")), false),
              QStringLiteral("KeyCode As Integer, Shift As Integer"));
}

TEST(ControlEvents, EventsAreListedByNameAndAnUnknownClassGetsTheCommonOnes) {
    const ControlClassEvents& form = controlClassEvents(QStringLiteral("VB.Form"));
    // Each name must sort strictly before the next, ignoring case, so the list is ordered and
    // holds no duplicate.
    for (qsizetype i = 1; i < form.events.size(); ++i)
        EXPECT_LT(form.events[i - 1].name.compare(form.events[i].name, Qt::CaseInsensitive), 0);
    // A class outside VB's own gets known false, Click as its default, and the nine common events
    // in exactly this order.
    const ControlClassEvents& other = controlClassEvents(QStringLiteral("MSComctlLib.ProgressBar"));
    EXPECT_FALSE(other.known);
    EXPECT_EQ(other.defaultEvent, QStringLiteral("Click"));
    QStringList names;
    for (const ControlEvent& e : other.events)
        names.append(e.name);
    EXPECT_EQ(names, (QStringList{"Click", "DblClick", "DragDrop", "DragOver", "GotFocus", "LostFocus",
                                  "MouseDown", "MouseMove", "MouseUp"}));
}
