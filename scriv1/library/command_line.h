#pragma once
// Command-line use of the fragment library (no windows):
//   --library PATH  with one of  --new | --list | --retrieve TITLE | --preview TITLE |
//   --store TITLE [--description TEXT] | --delete TITLE | --copy TITLE --to PATH2 [--move] | --help
// Output is UTF-8. The messages that the windows would show go to standard error as they stand;
// a failure is said as "scriv1: file: cause", never as the window's error report. Exit status 1
// for either, 2 for wrong arguments (with the usage), 0 otherwise.
#include <QStringList>

#include <cstdio>

namespace scriv1 {

// True when the arguments (without the program name) ask for command-line use.
bool isCommandLine(const QStringList& args);
// Runs one command; returns the exit status. `in` feeds --store's code.
int runCommandLine(const QStringList& args, std::FILE* out = stdout, std::FILE* err = stderr,
                   std::FILE* in = stdin);

} // namespace scriv1
