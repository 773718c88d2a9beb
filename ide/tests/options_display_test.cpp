// Tools > Options on a real display with a window manager: the dialog opens over the host with no
// caption cut short, and Tab (a real key, xdotool) walks each page's fields in their order and
// then the buttons. Each page is saved into $IDE_SCREENSHOT_DIR when it is set, for a look.
#include "ide/tests/display_support.h"
#include "ide/tests/ide_test_support.h"
#include "ide/windows/ide_actions.h"
#include "ide/windows/options_dialog.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTabWidget>
#include <QTest>

using namespace ide;
using ide::testing::IdeWindowTest;
using ide::testing::waitFor;
using ide::testing::xdo;

namespace {

// The focused widget's name; an editable box's line answers with the box's.
QString focusName() {
    QWidget* w = QApplication::focusWidget();
    if (!w)
        return QStringLiteral("<none>");
    if (w->objectName().isEmpty() && w->parentWidget())
        return w->parentWidget()->objectName();
    return w->objectName();
}

// The names the focus visits from the one it has, a real Tab each, until it comes back.
QStringList tabChain() {
    QStringList chain{focusName()};
    for (int i = 0; i < 16; ++i) {
        const QWidget* before = QApplication::focusWidget();
        xdo({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("Tab")});
        waitFor([&] { return QApplication::focusWidget() != before; });
        const QString now = focusName();
        if (now == chain.first())
            break;
        chain << now;
    }
    return chain;
}

void picture(QWidget* dialog, const QString& name) {
    const QString dir = qEnvironmentVariable("IDE_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    QTest::qWait(200); // the desktop paints the frame
    const QRect frame = dialog->frameGeometry().adjusted(-8, -8, 8, 8);
    QGuiApplication::primaryScreen()
        ->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height())
        .save(dir + QLatin1Char('/') + name);
}

// Captions shorter than they need: a label, check box or button narrower than its text.
QStringList cutShort(QWidget* page) {
    QStringList cut;
    for (QWidget* w : page->findChildren<QWidget*>()) {
        if (!w->isVisible() || !(qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w)))
            continue;
        if (w->width() < w->sizeHint().width() || w->height() < w->minimumSizeHint().height())
            cut << w->objectName() + u'/' + (qobject_cast<QLabel*>(w) ? qobject_cast<QLabel*>(w)->text()
                                                                        : qobject_cast<QAbstractButton*>(w)->text());
    }
    return cut;
}

} // namespace

TEST_F(IdeWindowTest, TheOptionsDialogOnARealDisplayWalksItsFieldsInOrder) {
    QStringList environment, editor, cut;
    modal.then([&](QDialog* dialog) {
        auto* options = qobject_cast<OptionsDialog*>(dialog);
        if (!options)
            return int(QDialog::Rejected);
        EXPECT_TRUE(waitFor([&] {
            if (!dialog->isActiveWindow())
                dialog->activateWindow();
            return dialog->isActiveWindow() && dialog->frameGeometry() != dialog->geometry();
        }));
        QWidget* first = options->findChild<QWidget*>(QStringLiteral("chkShowGrid"));
        first->setFocus(Qt::TabFocusReason);
        environment = tabChain();
        cut << cutShort(dialog);
        picture(dialog, QStringLiteral("options-environment.png"));

        options->tabs()->setCurrentIndex(1);
        options->findChild<QWidget*>(QStringLiteral("txtTabWidth"))->setFocus(Qt::TabFocusReason);
        editor = tabChain();
        cut << cutShort(dialog);
        picture(dialog, QStringLiteral("options-editor.png"));
        return int(QDialog::Rejected);
    });
    (*main->actions())["mnuToolsOptions"]->trigger();
    // Each page's fields top to bottom, then the buttons, then the tabs themselves.
    ASSERT_GE(environment.size(), 8) << environment.join(u' ').toStdString();
    EXPECT_EQ(environment.mid(0, 4),
              (QStringList{"chkShowGrid", "txtGridWidth", "txtGridHeight", "chkAlignToGrid"}));
    for (const char* button : {"cmdOK", "cmdCancel", "cmdHelp"})
        EXPECT_TRUE(environment.mid(4, 3).contains(QString::fromLatin1(button))) << environment.join(u' ').toStdString();
    ASSERT_GE(editor.size(), 7) << editor.join(u' ').toStdString();
    EXPECT_EQ(editor.mid(0, 7), (QStringList{"txtTabWidth", "chkAutoIndent", "cboFont", "cboFontSize"} +
                                 environment.mid(4, 3)));
    EXPECT_TRUE(cut.isEmpty()) << cut.join(u", ").toStdString();
}
