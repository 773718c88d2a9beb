/*
 * Finds the named component in the open project, opens its code window, puts the caret at the
 * start of the requested line, and brings that window forward with the keyboard focus in its
 * editor.
 */
#include "ide/windows/go_to_code.h"

#include "ide/windows/code_window.h"
#include "ide/windows/main_window.h"

#include <QFileInfo>
#include <QStatusBar>
#include <QTextBlock>
#include <cstdio>

namespace ide {

CodeWindow* goToCode(IdeMainWindow& main, const QString& component, int line) {
    vbproject::Project* project = main.project();
    vbproject::Component* c = project ? project->component(component) : nullptr;
    if (!c) {
        const QString projectName =
            project && !project->filePath().isEmpty() ? QFileInfo(project->filePath()).fileName() : QStringLiteral("The project");
        const QString text = QStringLiteral("%1 has no component named %2").arg(projectName, component);
        main.statusBar()->showMessage(text);
        std::fprintf(stderr, "vbide: %s\n", text.toUtf8().constData());
        std::fflush(stderr);
        return nullptr;
    }
    CodeWindow* w = main.openCodeWindow(c);
    QTextDocument* document = w->editor()->document();
    const int block = qBound(0, line - 1, document->blockCount() - 1);
    w->editor()->setTextCursor(QTextCursor(document->findBlockByNumber(block)));
    w->editor()->centerCursor();
    w->raise();
    w->activateWindow();
    w->editor()->setFocus();
    return w;
}

} // namespace ide
