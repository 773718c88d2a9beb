#pragma once
// The command-line forms: the list box's entries and the pane's text, without windows.
#include "fern32/core/parser.h"
#include "fern32/core/scan.h"

#include <QByteArray>
#include <QString>

namespace fern {

struct CliOutput {
    QByteArray out; // UTF-8 for standard output
    QByteArray err; // UTF-8 for standard error
    int exitCode = 0;
};

// The entries in list-box order, LF after each. A file that cannot be read gives its error's
// description (and nothing on standard output) and exit status 1.
CliOutput listEntries(const QString& path, const ParserOptions& options = {});
// The same, with the entries handed to `write` in pieces once the file has been read (`out` stays
// empty); what `write` raises goes through.
CliOutput listEntries(const QString& path, const ParserOptions& options, const ListSink& write);

// The pane's text after selecting `entry` ("Declarations" in any case for the declarations).
// When the open or the view stops on an error, the pane's text so far, the description and
// exit status 1.
CliOutput showEntry(const QString& path, const QString& entry, const ParserOptions& options = {});

} // namespace fern
