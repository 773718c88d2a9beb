#pragma once
// Use without windows:
//   sorrelbin [--folder DIR] --list
//   sorrelbin [--folder DIR] --read NAME
//   sorrelbin [--folder DIR] --save NAME [--description TEXT] [--replace]
// and, for the window, [--quit-after MS] (closes the window by itself, for smoke tests).
#include <QString>
#include <QStringList>
#include <cstdio>

namespace sorrelbin {

struct CommandLine {
    enum class Action { Window, List, Read, Save };
    Action action = Action::Window;
    QString folder; // empty: the program folder
    QString name;
    QString description;
    bool replace = false;
    int quitAfterMs = -1;
    QString error; // set when the arguments are not understood
};

// `args` without the program's own name.
CommandLine ParseCommandLine(const QStringList& args);
QString Usage();

// Runs --list, --read or --save; returns the exit status. Output is UTF-8; --list ends each
// name with LF, --read prints the code as read (CR LF after every line); errors go to `err`.
int RunCommand(const CommandLine& command, std::FILE* in, std::FILE* out, std::FILE* err);

} // namespace sorrelbin
