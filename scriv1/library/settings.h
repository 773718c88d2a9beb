#pragma once
// The program's settings key in the registry: the current library and the placement keys.
#include <QString>

namespace scriv1 {

inline const QString kSettingsKey = QStringLiteral("Software\\Ottermoor\\Scrivane\\1.0");
inline const QString kPositionsKey = QStringLiteral("Software\\Ottermoor\\Scrivane\\1.0\\Window Positions");
inline const QString kLoadedKey = QStringLiteral("Software\\Ottermoor\\Scrivane\\1.0\\Windows Loaded");
inline const QString kCurrentFileValue = QStringLiteral("Current File");

// Makes sure the settings key and its two sub-keys exist; failures are not reported.
void createSettingsKeys();

// The message for a registry error number.
QString regErrorMessage(long number);
// Shows that message and ends the program.
[[noreturn]] void ShowRegErr(long number);

// The current library's full path (blanks around it removed), or the empty text. A missing
// value is created empty; a missing key or another registry error ends the program through
// ShowRegErr. A stored path of any length is read whole.
QString Code();
// Makes `path` the current library. Returns the registry's error number (ERROR_SUCCESS when it is
// recorded): the windows do not report it, the command line does.
long setCurrentLibrary(const QString& path);

} // namespace scriv1
