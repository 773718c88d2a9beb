/*
 * Unit tests that call the core pieces directly, without starting the program: the string table
 * behind LoadResString, LocaliseForm replacing numbered texts on a form, versionText formatting,
 * and RearrangeWindows placing four host windows. The two fakes implement LocalisableForm and
 * LocalisableControl with plain maps and lists. Each test sets texts on them before LocaliseForm
 * runs and reads them back afterwards. The window tests drive a simulated host and read back the
 * rectangles and window calls it recorded. Raised errors are caught through errorOf and compared
 * with kResourceNotFound.
 */
#include "pendrel10/core/localise.h"
#include "pendrel10/core/rearrange.h"
#include "pendrel10/core/strings.h"
#include "pendrel10/core/version.h"
#include "pendrel10/tests/test_support.h"
#include "shared/testing/simulated_host.h"

#include <QMap>
#include <memory>
#include <vector>

using namespace pendrel;
using pendrel::testing::errorOf;

// ---- String table -------------------------------------------------------------------------

TEST(StringTable, HoldsEveryEntryWithItsExactText) {
    // The complete list of ids, in ascending order; adding or removing an entry breaks this check,
    // and the last check relies on 2 being absent.
    const QList<int> ids = {1,   6,   8,   9,   10,  14,  30,  32,  33,  100, 101, 103, 104, 105,
                            106, 110, 112, 113, 114, 115, 116, 117, 118, 120, 122, 123, 124, 125,
                            126, 200, 201, 202, 207, 208, 209, 210, 211, 300, 301, 302, 303, 304, 305, 306,
                            307, 312, 313, 314, 315, 316, 317, 318, 319, 320, 321, 322, 323, 400};
    EXPECT_EQ(resStringIds(), ids);
    // A sample with accents, access keys and the texts' own spelling.
    EXPECT_EQ(LoadResString(115), QStringLiteral("&Fenêtre Centrée"));
    EXPECT_EQ(LoadResString(114), QStringLiteral("Fenetre 3&D"));
    EXPECT_EQ(LoadResString(314), QStringLiteral("Contantes des API 32bits"));
    EXPECT_EQ(LoadResString(209),
              QStringLiteral("Sélectionnez le fichier où vous allez insérer la fonction :"));
    EXPECT_EQ(LoadResString(10), QStringLiteral("Pendrel 1.01vf"));
    // The maker's texts: one line, and two lines parted by a line feed.
    EXPECT_FALSE(LoadResString(14).contains(u'\n'));
    EXPECT_EQ(LoadResString(122).count(u'\n'), 1);
    EXPECT_FALSE(LoadResString(122).contains(u'\r'));
    // An id that is not in the table raises kResourceNotFound instead of returning an empty text.
    EXPECT_EQ(errorOf([] { LoadResString(2); }), kResourceNotFound);
}

// ---- LocaliseForm ------------------------------------------------------------------------------

namespace {

// Holds a control's class and texts in a map, so Text returns an empty string for a property never
// set; each tab is a pair, with Caption in first and any other property in second.
class FakeControl final : public LocalisableControl {
public:
    FakeControl(QString cls, QMap<QString, QString> props, QList<QPair<QString, QString>> tabs = {})
        : cls_(std::move(cls)), props_(std::move(props)), tabs_(std::move(tabs)) {}
    QString ClassName() const override { return cls_; }
    QString Text(const QString& p) const override { return props_.value(p); }
    void SetText(const QString& p, const QString& v) override { props_[p] = v; }
    int TabCount() const override { return int(tabs_.size()); }
    QString TabText(int t, const QString& p) const override {
        // Every property other than Caption reads the pair's second member.
        return p == u"Caption" ? tabs_[t].first : tabs_[t].second;
    }
    void SetTabText(int t, const QString& p, const QString& v) override {
        (p == u"Caption" ? tabs_[t].first : tabs_[t].second) = v;
    }
    // Records the picture id that LocaliseForm chose; 0 means none was set.
    void SetPicture(int id) override { picture = id; }
    QString cls_;
    QMap<QString, QString> props_;
    QList<QPair<QString, QString>> tabs_;
    int picture = 0;
};

// The controls are owned through unique_ptr, so the pointers returned by add and listed by
// Controls stay valid as more controls are added.
class FakeForm final : public LocalisableForm {
public:
    QString Caption() const override { return caption; }
    void SetCaption(const QString& c) override { caption = c; }
    QList<LocalisableControl*> Controls() override {
        QList<LocalisableControl*> out;
        for (auto& c : controls)
            out.append(c.get());
        return out;
    }
    FakeControl* add(QString cls, QMap<QString, QString> props, QList<QPair<QString, QString>> tabs = {}) {
        controls.push_back(std::make_unique<FakeControl>(std::move(cls), std::move(props), std::move(tabs)));
        return controls.back().get();
    }
    QString caption;
    std::vector<std::unique_ptr<FakeControl>> controls;
};

} // namespace

// Leading spaces, tabs and line breaks are skipped and digits are read up to the first non-digit
// ("12abc" gives 12); no leading digit, a minus sign included, gives 0; "007" gives 7; a number
// too large gives -1.
TEST(LocaliseForm, TextNumbers) {
    const QList<QPair<QString, int>> cases = {
        {"312", 312}, {"  123\r\n", 123}, {"\t8", 8},    {"0", 0},  {"", 0},    {"Options", 0},
        {"...", 0},   {"Version :", 0},   {"12abc", 12}, {"-5", 0}, {"007", 7}, {"99999999999", -1},
    };
    for (const auto& [text, number] : cases)
        EXPECT_EQ(textNumber(text), number) << text.toStdString();
}

TEST(LocaliseForm, ReplacesNumberedTextsByClass) {
    FakeForm form;
    // The form's own caption is localised too: 120 becomes the wizard title checked below.
    form.caption = QStringLiteral("120");
    auto* label = form.add("Label", {{"Caption", "103"}});
    auto* frame = form.add("Frame", {{"Caption", "320"}});
    auto* button = form.add("CommandButton", {{"Caption", "8"}});
    auto* menu = form.add("Menu", {{"Caption", "30"}});
    auto* check = form.add("CheckBox", {{"Caption", "112"}});
    auto* option = form.add("OptionButton", {{"Caption", "318"}});
    // For a TextBox only Text is looked up; its Caption, 9, stays as it is.
    auto* text = form.add("TextBox", {{"Text", "123\r\n"}, {"Caption", "9"}});
    // The middle tab has a non-numeric caption and an empty second text, and both stay unchanged.
    auto* tabs = form.add("TabStrip", {}, {{"301", "313"}, {"Options", ""}, {"304", "316"}});
    // An Image's number sits in its Tag and selects a picture instead of a text; an empty Tag sets
    // none.
    auto* image = form.add("Image", {{"Tag", "100"}});
    auto* blankImage = form.add("Image", {{"Tag", ""}});
    // A ListBox is left alone, so neither its Caption 8 nor its Text 9 changes, though both are
    // ids in the table.
    auto* list = form.add("ListBox", {{"Caption", "8"}, {"Text", "9"}});
    // "0" and an empty text both give the number 0, which means no number, so these labels keep
    // their text.
    auto* zero = form.add("Label", {{"Caption", "0"}});
    auto* empty = form.add("Label", {{"Caption", ""}});
    auto* plain = form.add("Label", {{"Caption", "Version :"}});

    LocaliseForm(form);
    EXPECT_EQ(form.caption, QStringLiteral("Assistant A Propos de..."));
    EXPECT_EQ(label->props_["Caption"], LoadResString(103));
    EXPECT_EQ(frame->props_["Caption"], LoadResString(320));
    EXPECT_EQ(button->props_["Caption"], QStringLiteral("OK"));
    EXPECT_EQ(menu->props_["Caption"], QStringLiteral("&Sommaire"));
    EXPECT_EQ(check->props_["Caption"], LoadResString(112));
    EXPECT_EQ(option->props_["Caption"], LoadResString(318));
    EXPECT_EQ(text->props_["Text"], LoadResString(123));     // the line break is not kept
    EXPECT_EQ(text->props_["Caption"], QStringLiteral("9")); // a text box's caption is not its text
    EXPECT_EQ(tabs->tabs_[0], qMakePair(LoadResString(301), LoadResString(313)));
    EXPECT_EQ(tabs->tabs_[1], qMakePair(QStringLiteral("Options"), QString()));
    EXPECT_EQ(tabs->tabs_[2], qMakePair(LoadResString(304), LoadResString(316)));
    EXPECT_EQ(image->picture, 100);
    EXPECT_EQ(blankImage->picture, 0);
    EXPECT_EQ(list->props_["Caption"], QStringLiteral("8"));
    EXPECT_EQ(zero->props_["Caption"], QStringLiteral("0"));
    EXPECT_EQ(empty->props_["Caption"], QString());
    EXPECT_EQ(plain->props_["Caption"], QStringLiteral("Version :"));
}

TEST(LocaliseForm, ANumberWithoutStringEndsTheLoadWithAnError) {
    for (const QString& cls : {QStringLiteral("Label"), QStringLiteral("TextBox"), QStringLiteral("Image")}) {
        FakeForm form;
        form.caption = QStringLiteral("A caption");
        // Controls are handled in order: the label before the failing one is already changed, and
        // the label after it is not, so the first missing id stops the whole pass.
        auto* before = form.add("Label", {{"Caption", "8"}});
        // Id 7 is not in the table; it is set under Caption, Text and Tag, so each class finds it
        // in the property that class reads.
        form.add(cls, {{"Caption", "7"}, {"Text", "7"}, {"Tag", "7"}});
        auto* after = form.add("Label", {{"Caption", "9"}});
        EXPECT_EQ(errorOf([&] { LocaliseForm(form); }), kResourceNotFound) << cls.toStdString();
        EXPECT_EQ(before->props_["Caption"], QStringLiteral("OK"));
        EXPECT_EQ(after->props_["Caption"], QStringLiteral("9"));
    }
    // A missing id in the form's own caption fails in the same way.
    FakeForm form;
    form.caption = QStringLiteral("2");
    EXPECT_EQ(errorOf([&] { LocaliseForm(form); }), kResourceNotFound);
}

// ---- Version text ------------------------------------------------------------------------------

TEST(VersionText, MinorTwoDigitsRevisionFour) {
    // The minor number is padded to two digits and the revision to four, and wider values are
    // printed in full; the default arguments give 1.01.0000.
    EXPECT_EQ(versionText(2, 5, 12), QStringLiteral("2.05.0012"));
    EXPECT_EQ(versionText(1, 1, 0), QStringLiteral("1.01.0000"));
    EXPECT_EQ(versionText(10, 123, 45678), QStringLiteral("10.123.45678"));
    EXPECT_EQ(versionText(), QStringLiteral("1.01.0000"));
}

// ---- Window re-arrangement -------------------------------------------------------------------

namespace {
// The four windows' rectangles, read back after a rearrangement.
struct Layout {
    QRect main, left, upper, lower;
};
Layout layoutOf(host::SimulatedHost& h) {
    return {h.windowRect(h.HostMainWindowHandle()), h.windowRect(h.LeftToolWindowHandle()),
            h.windowRect(h.UpperRightWindowHandle()), h.windowRect(h.LowerRightWindowHandle())};
}
} // namespace

TEST(RearrangeWindows, TheWorkedExample) {
    host::SimulatedHost h; // work area 1024 x 740 at (0, 0), main window ending at 110
    // The left tool window starts out of place, at its own size of 60 by 380, which it keeps.
    h.setWindowRect(h.LeftToolWindowHandle(), QRect(300, 500, 60, 380));
    h.setWindowState(h.UpperRightWindowHandle(), true, true); // minimised: restored by the move
    // The one simulated host is passed as both arguments.
    RearrangeWindows(h, h);
    const Layout l = layoutOf(h);
    EXPECT_EQ(l.main, QRect(0, 0, 1024, 110));
    EXPECT_EQ(l.left, QRect(0, 111, 60, 380)); // moved, never resized
    // Upper right: x = 1024 x 0.75 = 768, width 256, height 740 x 0.3 = 222, top at 111, one pixel
    // below the main window's bottom at 110.
    EXPECT_EQ(l.upper, QRect(768, 111, 256, 222));
    // Lower right: top 111 + 222 + 1 = 334, height 740 - 334 = 406, so it fills to the end of the
    // work area.
    EXPECT_EQ(l.lower, QRect(768, 334, 256, 406));
    EXPECT_FALSE(h.window(h.UpperRightWindowHandle())->minimized);
    // Every recorded call is checked: each show avoids activation, and each position change passes
    // 0 for insertAfter, avoids activation, and keeps the size only for the left tool window.
    for (const host::WindowCall& c : h.windowCalls()) {
        if (c.kind == host::WindowCall::Show) {
            EXPECT_EQ(c.command, host::SW_SHOWNOACTIVATE);
        }
        if (c.kind == host::WindowCall::SetPos) {
            EXPECT_EQ(c.insertAfter, 0u);
            EXPECT_TRUE(c.flags & host::SWP_NOACTIVATE);
            EXPECT_EQ(bool(c.flags & host::SWP_NOSIZE), c.window == h.LeftToolWindowHandle());
        }
    }
}

TEST(RearrangeWindows, WorkAreaOffsetAndRounding) {
    host::SimulatedHost h;
    // Task bar at the top: the work area starts at y = 30; 1022 x 735 gives halves to round.
    h.setWorkArea(QRect(0, 30, 1022, 735));
    h.setWindowRect(h.HostMainWindowHandle(), QRect(200, 40, 500, 50)); // normal bottom 60 in work area
    RearrangeWindows(h, h);
    const Layout l = layoutOf(h);
    EXPECT_EQ(l.main, QRect(0, 30, 1022, 60)); // keeps its bottom edge; never moved down
    // In screen coordinates the left window's top is one pixel below the main window: 30 + 60 + 1
    // = 91.
    EXPECT_EQ(l.left.topLeft(), QPoint(0, 30 + 60 + 1));
    // 1022 x 0.75 = 766.5 -> 766 (even); 1022 x 0.25 = 255.5 -> 256; 735 x 0.3 = 220.5 -> 220.
    EXPECT_EQ(l.upper, QRect(766, 91, 256, 220));
    // The upper window ends at 91 + 220 - 30 = 281 in work-area coordinates.
    EXPECT_EQ(l.lower, QRect(766, 30 + 281 + 1, 256, 735 - 281 - 1));
    // The lower window's top is 30 + 281 + 1 = 312 and its height is 735 - 282 = 453, so its last
    // row is 764 and the next row, 765, is the work area's end.
    EXPECT_EQ(l.lower.bottom() + 1, 30 + 735);
}
