#pragma once
// vbide PROJECT.vbp --goto COMPONENT[:LINE]: the component's code window, on top and focused, its
// caret at the start of LINE (1-based, counted as the code window shows the code, after a form's
// designer block and attributes; 0: the first line; past the end: the last line).
#include <QString>

namespace ide {

class CodeWindow;
class IdeMainWindow;

// Null when the open project has no such component (names compare without regard to case): the
// main window's status bar and standard error then say so.
CodeWindow* goToCode(IdeMainWindow& main, const QString& component, int line);

} // namespace ide
