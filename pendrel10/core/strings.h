#pragma once
// The add-in's numbered string table (French texts) and its icon resources, looked up by number
// as the library's resources are.
#include "platform/core/ports.h"

#include <QList>
#include <QString>

namespace pendrel {

// The text of string `id`; raises vb::VbError 326 when the table has no such entry.
QString LoadResString(int id);
bool hasResString(int id);
QList<int> resStringIds(); // ascending

// Icon resources: only icon 100, the add-in's own, exists.
bool hasResIcon(int id);
// Raises vb::VbError 326 when there is no icon of that number.
void checkResIcon(int id);

constexpr int kResourceNotFound = 326;

// The French captions of the message boxes' buttons, of the file dialog's labels and of the help
// viewer's buttons, which the add-in's own dialogs show (the host's keep their language).
vb::DialogTexts frenchDialogTexts();

} // namespace pendrel
