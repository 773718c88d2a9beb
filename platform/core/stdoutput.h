#pragma once
// What the command-line forms of the tools share: output that cannot be lost silently, and the
// check that a file named on the command line is text that can be read. A script must never take
// a full disk or a FIFO for a success, so each of these either succeeds or raises a VbError whose
// description the tool prints as "tool: subject: description" with exit status 1.
#include <QByteArrayView>
#include <QString>
#include <cstdio>

namespace vb {

// Writes `bytes` to `stream` and flushes it at once. Raises the run-time's file error for the
// cause (61 for a full disk or /dev/full, 57 for an input/output error) when a byte is lost.
void writeOutput(std::FILE* stream, QByteArrayView bytes);

// Checks, without waiting on anything, that `path` is a text file that a command can read:
// raises the run-time's file errors when it cannot be opened (53, 76, 70 ...), 75 as
// requireRegularFile (userfile.h) does for a folder, FIFO or device, and 75 "Not a text file
// (`expected` is expected)" when its first 8,000 bytes hold a NUL byte, as images and other
// binary files do and text in the ANSI code page never does.
void requireTextFile(const QString& path, const QString& expected);

} // namespace vb
