/*
 * Returns the code-window class name, taken from the environment or a built-in default.
 */
#include "shared/host/windows.h"

#include <QtGlobal>

namespace host {

QString codeWindowClass() {
    const QString configured = qEnvironmentVariable("VBSUITE_CODE_WINDOW_CLASS");
    return configured.isEmpty() ? QStringLiteral("VbsCodeWindow") : configured;
}

} // namespace host
