#pragma once
// The folder that holds the snippets: a per-user data folder, created on first start and seeded
// with the program's own texts.
#include <QString>

namespace sorrelbin {

// The folder (without a closing separator), created and seeded when missing. Texts already there
// are never replaced. Raises the run-time's file errors.
QString PrepareProgramFolder();
// Writes help.txt and readme.txt into `folder` where they are missing.
void SeedProgramFolder(const QString& folder);

// The program's own texts, in snippet format.
QByteArray HelpText();
QByteArray ReadmeText();

} // namespace sorrelbin
