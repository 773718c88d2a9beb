#pragma once
// Use without windows:
//   sorrelbin [--folder DIR] --list
//   sorrelbin [--folder DIR] --read NAME
//   sorrelbin [--folder DIR] --save NAME [--description TEXT] [--replace]
//   sorrelbin --help
// and, for the window, [--quit-after MS] (closes the window by itself, for smoke tests).
#include <QString>
#include <QStringList>
#include <cstdio>

namespace sorrelbin {

struct CommandLine {
    enum class Action { Window, List, Read, Save, Help };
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
QString Help();

// Runs --list, --read, --save or --help; returns the exit status: 0, 1 for an error (output that
// cannot be written included), 2 for arguments that are not understood. Output is UTF-8; --list
// ends each name with LF, --read prints the code as read (CR LF after every line); errors go to
// `err`.
int RunCommand(const CommandLine& command, std::FILE* in, std::FILE* out, std::FILE* err);

} // namespace sorrelbin
