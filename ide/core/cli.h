#pragma once
// vbide's command line: which of its forms was asked for. Knows nothing of what each one does.
#include <QString>
#include <QStringList>

namespace ide {

struct CommandLine {
    enum Action { Windows, Describe, Resave, Help, UsageError };
    Action action = Windows;
    QString project;   // Windows: "" for a new project
    QString gotoComponent; // Windows: --goto COMPONENT[:LINE], "" when not given
    int gotoLine = 0;      // its LINE (1-based), 0 when left out
    QString folder;    // Resave
    QString error;     // UsageError
};

CommandLine parseCommandLine(const QStringList& arguments); // without the program's name
extern const char* const kUsage;
// "vbide: MESSAGE" and the hint to --help on standard error; returns the exit status 2. The program
// and its windows library both answer a command line they do not understand with it.
int usageError(const QString& message);

} // namespace ide
