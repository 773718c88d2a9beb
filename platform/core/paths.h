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

// The suite's own files, each kind found relative to the program's folder (or the loaded
// library's). Installed, the programs are in PREFIX/bin, their libraries and helper programs in
// PREFIX/lib/vbsuite and read-only data in PREFIX/share/vbsuite, so the tree works from any prefix
// and after a move; in the build tree everything lies together in build/bin.
// A program of the suite (vbide, scriv1, fern32 ...).
QString suiteProgram(const QString& name);
// A library that a program loads: its windows library, pendrel10.so.
QString suiteLibrary(const QString& name);
// A program that only the suite starts (vbsuite-access-reader).
QString suiteHelperProgram(const QString& name);
// A read-only data file (pendrel10.dat).
QString suiteDataFile(const QString& name);
// A help file (SCRIV1.HLP, pendrel10.hlp).
QString suiteHelpFile(const QString& name);
// The folder of the sample project.
QString suiteSampleFolder();
// The installation's prefix, found from `folder` (a program's or a library's folder); empty when
// `folder` is not in an installed tree (the build tree).
QString installPrefix(const QString& folder);

// Creates a folder and its parents; raises the run-time's file errors.
void makePath(const QString& folder);
// Joins a folder and a name with '/'.
QString joinPath(const QString& folder, const QString& name);

} // namespace vb
