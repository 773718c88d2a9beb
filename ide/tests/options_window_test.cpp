// Tools > Options on the host's windows (offscreen): the dialog refuses a wrong field and keeps it;
// OK saves the options and gives them at once to the open form and code windows; Cancel changes
// nothing; a settings file that cannot be written is said, and the windows still take the options.
#include "ide/core/options.h"
#include "ide/tests/ide_test_support.h"
#include "ide/windows/code_window.h"
#include "ide/windows/form_window.h"
#include "ide/windows/ide_actions.h"
#include "ide/windows/options_dialog.h"
#include "platform/core/settings.h"
#include "platform/testing/qt_test_app.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

using namespace ide;
using namespace ide::testing;

namespace {

template <class W>
W* child(QDialog* dialog, const char* name) {
    W* w = dialog->findChild<W*>(QString::fromLatin1(name));
    EXPECT_TRUE(w) << name;
    return w;
}

// Types `text` into the field of this name (a line or the font size's box).
void type(QDialog* dialog, const char* name, const QString& text) {
    if (auto* line = dialog->findChild<QLineEdit*>(QString::fromLatin1(name))) {
        line->setText(text);
        return;
    }
    child<QComboBox>(dialog, name)->setCurrentText(text);
}

QString textOf(QDialog* dialog, const char* name) {
    if (auto* line = dialog->findChild<QLineEdit*>(QString::fromLatin1(name)))
        return line->text();
    return child<QComboBox>(dialog, name)->currentText();
}

void click(QDialog* dialog, const char* button) {
    QTest::mouseClick(child<QPushButton>(dialog, button), Qt::LeftButton);
}

QByteArray settingsBytes() {
    QFile file(vb::settingsFile(QStringLiteral("vbide")));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
}

} // namespace

// Every field takes a whole number in its range; a wrong one is named, its tab comes to the front
// and it keeps the value typed, selected, with the focus, and the dialog stays open.
TEST_F(IdeWindowTest, TheOptionsDialogRefusesAWrongFieldAndKeepsIt) {
    const struct {
        const char* field;
        const char* text;
        const char* message; // "" when OK closes the dialog
        const char* tab;     // the page the field is on
    } cases[] = {
        {"txtGridWidth", "60", "", "tabEnvironment"},
        {"txtGridWidth", "24", "", "tabEnvironment"},
        {"txtGridHeight", "1188", "", "tabEnvironment"},
        {"txtGridWidth", "23", "Grid Width must be a whole number from 24 to 1188.", "tabEnvironment"},
        {"txtGridHeight", "1189", "Grid Height must be a whole number from 24 to 1188.", "tabEnvironment"},
        {"txtGridWidth", "abc", "Grid Width must be a whole number from 24 to 1188.", "tabEnvironment"},
        {"txtGridHeight", "", "Grid Height must be a whole number from 24 to 1188.", "tabEnvironment"},
        {"txtGridWidth", "12.5", "Grid Width must be a whole number from 24 to 1188.", "tabEnvironment"},
        {"txtTabWidth", "8", "", "tabEditor"},
        {"txtTabWidth", "0", "Tab Width must be a whole number from 1 to 32.", "tabEditor"},
        {"cboFontSize", "ten", "Size must be a whole number from 6 to 72.", "tabEditor"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + "=" + c.text);
        ports.messageBox.shown.clear();
        OptionsDialog dialog(DesignGrid{}, EditorOptions{}, main.get());
        dialog.show();
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.isActiveWindow(); }, vb::testing::kWindowManagerWaitMs));
        type(&dialog, c.field, QString::fromLatin1(c.text));
        // Start from the other page, so a wrong field must bring its own to the front.
        dialog.tabs()->setCurrentIndex(QLatin1String(c.tab) == QLatin1String("tabEditor") ? 0 : 1);
        click(&dialog, "cmdOK");
        if (!*c.message) {
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
            EXPECT_TRUE(ports.messageBox.shown.isEmpty());
            continue;
        }
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        ASSERT_EQ(ports.messageBox.shown.size(), 1);
        EXPECT_EQ(ports.messageBox.shown[0].text, QString::fromLatin1(c.message));
        EXPECT_EQ(dialog.tabs()->currentWidget()->objectName(), QString::fromLatin1(c.tab));
        EXPECT_EQ(textOf(&dialog, c.field), QString::fromLatin1(c.text));
        QWidget* focus = QApplication::focusWidget();
        ASSERT_TRUE(focus);
        EXPECT_TRUE(focus->objectName() == QLatin1String(c.field) ||
                    (focus->parent() && focus->parent()->objectName() == QLatin1String(c.field)))
            << focus->objectName().toStdString();
        if (auto* line = qobject_cast<QLineEdit*>(focus)) {
            EXPECT_EQ(line->selectedText(), line->text());
        }
    }
}

// OK saves the options and the open form and code windows take them at once (the grid's steps
// move the controls; the editor's tab width indents); a form window opened later takes them
// too. Cancel afterwards changes nothing, in the windows or in the file.
TEST_F(IdeWindowTest, OptionsGoToTheOpenWindowsAtOnceAndCancelChangesNothing) {
    vb::DeleteSetting(QStringLiteral("vbide"));
    openNested();
    auto* form = nestedForm();
    FormWindow* designer = main->openFormWindow(form);
    CodeWindow* code = main->openCodeWindow(main->project()->component(QStringLiteral("modA")));
    ASSERT_TRUE(designer && code);
    EXPECT_EQ(designer->grid(), DesignGrid{});

    QString shownWidth;
    modal.then([&](QDialog* dialog) {
        shownWidth = textOf(dialog, "txtGridWidth");
        child<QCheckBox>(dialog, "chkShowGrid")->setChecked(false);
        type(dialog, "txtGridWidth", QStringLiteral("60"));
        type(dialog, "txtGridHeight", QStringLiteral("240"));
        type(dialog, "txtTabWidth", QStringLiteral("2"));
        child<QCheckBox>(dialog, "chkAutoIndent")->setChecked(false);
        click(dialog, "cmdOK");
        return dialog->result();
    });
    QAction* options = (*main->actions())["mnuToolsOptions"];
    ASSERT_TRUE(options->isEnabled());
    EXPECT_FALSE(options->statusTip().isEmpty());
    options->trigger();
    EXPECT_EQ(shownWidth, QStringLiteral("120"));

    DesignGrid expected;
    expected.show = false;
    expected.width = 60;
    expected.height = 240;
    EXPECT_EQ(designer->grid(), expected);
    EXPECT_EQ(DesignGrid::load(), expected);
    EXPECT_EQ(code->editor()->options().tabWidth, 2);
    EXPECT_FALSE(code->editor()->options().autoIndent);
    EXPECT_EQ(EditorOptions::load(), code->editor()->options());

    vbproject::Control* go = form->control(QStringLiteral("cmdGo"));
    const QRect before = form->design().geometry(go);
    designer->select({go});
    QTest::keyClick(designer, Qt::Key_Right, Qt::ControlModifier);
    QTest::keyClick(designer, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(form->design().geometry(go).topLeft(), before.topLeft() + QPoint(60, 240));

    CodeEditor* editor = code->editor();
    editor->setPlainText(QStringLiteral("    x = 1\ny = 2"));
    editor->selectAll();
    editor->indentSelectedLines(true);
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("      x = 1\n  y = 2"));
    QTextCursor end = editor->textCursor();
    end.setPosition(QStringLiteral("      x = 1").size());
    editor->setTextCursor(end);
    editor->newLineKeepingIndent(); // auto indent is off: the new line starts at the margin
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("      x = 1\n\n  y = 2"));

    // Cancel: the same fields changed again, nothing follows.
    const QByteArray saved = settingsBytes();
    modal.then([&](QDialog* dialog) {
        child<QCheckBox>(dialog, "chkShowGrid")->setChecked(true);
        type(dialog, "txtGridWidth", QStringLiteral("480"));
        type(dialog, "txtTabWidth", QStringLiteral("8"));
        click(dialog, "cmdCancel");
        return dialog->result();
    });
    options->trigger();
    EXPECT_EQ(designer->grid(), expected);
    EXPECT_EQ(code->editor()->options().tabWidth, 2);
    EXPECT_EQ(settingsBytes(), saved);
    vb::DeleteSetting(QStringLiteral("vbide"));
}

// The settings file cannot be written (a folder stands in its place): the user is told, nothing is
// lost, and the open windows take the options chosen all the same.
TEST_F(IdeWindowTest, OptionsThatCannotBeSavedAreSaidAndStillApplied) {
    openNested();
    FormWindow* designer = main->openFormWindow(nestedForm());
    const QString file = vb::settingsFile(QStringLiteral("vbide"));
    QFile::remove(file);
    ASSERT_TRUE(QDir().mkpath(file));
    ports.messageBox.shown.clear();
    modal.then([&](QDialog* dialog) {
        type(dialog, "txtGridWidth", QStringLiteral("96"));
        click(dialog, "cmdOK");
        return dialog->result();
    });
    (*main->actions())["mnuToolsOptions"]->trigger();
    EXPECT_EQ(designer->grid().width, 96);
    ASSERT_EQ(ports.messageBox.shown.size(), 1);
    EXPECT_TRUE(ports.messageBox.shown[0].text.startsWith(QStringLiteral("The options could not be saved")))
        << ports.messageBox.shown[0].text.toStdString();
    EXPECT_TRUE(QFileInfo(file).isDir());
    QDir(file).removeRecursively();
}
