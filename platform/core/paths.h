#pragma once
// Where per-user data lives. Every location hangs off one root: $VBSUITE_HOME when set (tests
// always set it), else the XDG folders.
#include <QString>

namespace vb {

// $VBSUITE_HOME/config, else $XDG_CONFIG_HOME/vbsuite (~/.config/vbsuite).
QString configRoot();
// $VBSUITE_HOME/data/<tool>, else $XDG_DATA_HOME/vbsuite/<tool> (~/.local/share/vbsuite/<tool>).
QString dataFolder(const QString& tool);
// The "Windows folder" that holds VB.INI: $VBSUITE_WINDIR, else <configRoot>/windows.
QString windowsFolder();
// The folder that holds the running program (or the loaded library, see setProgramFolder).
QString programFolder();
void setProgramFolder(const QString& folder);
// Creates a folder and its parents; raises the run-time's file errors.
void makePath(const QString& folder);
// Joins a folder and a name with '/'.
QString joinPath(const QString& folder, const QString& name);

} // namespace vb
