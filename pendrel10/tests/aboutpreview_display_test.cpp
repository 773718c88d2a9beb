// The About wizard's preview on a real display (Xvfb with a window manager): the form that the
// generator adds, at its size, placed as its options say, with its caption whole. With
// VBSUITE_SCREENSHOTS=<folder> a picture of each preview is saved there, frame included.
#include "pendrel10/aboutgen/aboutgen.h"
#include "pendrel10/aboutgen/aboutpreview.h"
#include "pendrel10/aboutgen/frmabout.h"
#include "pendrel10/core/addin.h"
#include "pendrel10/core/state.h"
#include "pendrel10/tests/test_support.h"
#include "platform/testing/qt_test_app.h"
#include "platform/testing/screenshot.h"
#include "platform/testing/scripted_ports.h"
#include "shared/testing/simulated_host.h"
#include "shared/vbproject/project.h"
#include "shared/vbproject/windows/form_canvas.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <cmath>

using namespace pendrel;

namespace {

VBSUITE_QT_TEST_APPLICATION("pendrel10_aboutpreview_display_tests");

int px(int twips) {
    return int(std::lround(twips / 15.0));
}

AboutPreview* shownPreview() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<AboutPreview*>(w); p && p->isVisible())
            return p;
    return nullptr;
}

} // namespace

TEST(AboutPreviewOnADisplay, ShowsTheGeneratedFormAtItsSizeAndPlace) {
    vb::testing::ScriptedPorts ports;
    host::SimulatedHost host;
    host.openProject(QStringLiteral("/tmp/Billing.vbp"));
    state().instance = &host;
    setAddinFolder(pendrel::testing::binDir());
    installAboutPreview();
    frmAbout wizard;
    wizard.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&wizard, vb::testing::kWindowManagerWaitMs));

    const struct {
        const char* name;
        bool systemInfo, centred;
    } cases[] = {
        {"pendrel10-AboutPreview-info-centred", true, true},
        {"pendrel10-AboutPreview-plain", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        wizard.findChild<QCheckBox*>("chkInfo")->setChecked(c.systemInfo);
        wizard.findChild<QCheckBox*>("chkCenter")->setChecked(c.centred);
        wizard.findChild<QPushButton*>("btn(2)")->click();
        AboutPreview* preview = shownPreview();
        ASSERT_TRUE(preview);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(preview, vb::testing::kWindowManagerWaitMs));

        // The form the generator lays out in the user's project, beside it.
        auto* generated = dynamic_cast<vbproject::Designer*>(host.ActiveProject()->AddFormTemplate());
        ASSERT_TRUE(generated);
        layAboutForm(*generated, wizard.findChild<QLineEdit*>("txtTitre")->text(),
                     wizard.findChild<QLineEdit*>("txtCopy")->text(),
                     wizard.findChild<QPlainTextEdit*>("txtRem")->toPlainText(), wizard.optionBits());
        EXPECT_EQ(preview->size(), QSize(px(generated->scaleWidth()), px(generated->scaleHeight())));
        EXPECT_EQ(preview->canvas()->geometry(), preview->rect());
        EXPECT_EQ(preview->windowTitle(), QStringLiteral("A Propos de..."));
        EXPECT_EQ(preview->form()->controls().size(), generated->controls().size());
        EXPECT_FALSE(preview->windowFlags() & Qt::WindowMaximizeButtonHint);
        EXPECT_FALSE(preview->windowFlags() & Qt::WindowMinimizeButtonHint);

        // Placed as the form opens: centred by its code, else at its Left and Top; whole on the
        // screen, its title bar included.
        const QRect area = preview->screen()->availableGeometry();
        EXPECT_TRUE(QTest::qWaitFor([&] { return area.contains(preview->frameGeometry()); }, vb::testing::kWindowManagerWaitMs));
        if (c.centred) {
            EXPECT_LE(std::abs(preview->geometry().center().x() - area.center().x()), 8);
            EXPECT_LE(std::abs(preview->geometry().center().y() - area.center().y()), 20);
        } else {
            EXPECT_LE(std::abs(preview->frameGeometry().left() - (area.left() + px(1000))), 8);
            EXPECT_LE(std::abs(preview->frameGeometry().top() - (area.top() + px(1000))), 30);
        }
        // The caption is whole: the title bar is wider than the text.
        EXPECT_GT(preview->width(), preview->fontMetrics().horizontalAdvance(preview->windowTitle()) + 40);
        vb::testing::saveWindowPicture(preview, QString::fromLatin1(c.name));

        // Its OK button closes it, as the running form's does.
        vbproject::Control* ok = nullptr;
        for (vbproject::Control* control : preview->form()->controls())
            if (control->name() == QLatin1String("cmdOk"))
                ok = control;
        ASSERT_TRUE(ok);
        QPointer<AboutPreview> guard(preview);
        QTest::mouseClick(preview->canvas(), Qt::LeftButton, {}, preview->canvas()->controlRect(ok).center());
        EXPECT_TRUE(QTest::qWaitFor([&] { return guard.isNull(); }, vb::testing::kWindowManagerWaitMs));
    }
    setAboutPreviewer(nullptr);
    state() = AddinState();
}
