#pragma once
// The text of the Basic function DBMakeNew, which re-creates an Access database empty: its
// tables with fields and indexes, its relations and its stored queries.
#include "shared/dbengine/accessschema.h"

#include <QString>

namespace pendrel {

// The function's text for a schema already read. Lines end with CR LF except the last.
QString DBMakeNewText(const dbengine::AccessSchema& schema);

// Opens the database NomF in the engine's default workspace, builds the text, closes it.
// Raises the engine's error when the file cannot be read.
// `cancel`, when given, ends the reading once it is set (the read then raises vb::errCancel).
QString CreateFunctionDBMakeNewMDB(const QString& NomF, const std::atomic<bool>* cancel = nullptr);

// A value as the generated code quotes it: CR and LF each become a blank, a double quote is
// doubled, so the literal always compiles.
QString quotedLiteral(const QString& value);

// The Basic expression of a value: its quoted literal, where every character that the ANSI code
// page cannot hold is written as ChrW(n) joined with " & " ("RA" & ChrW(268) & "UNO"), so the
// module file keeps the value whole. A value the page holds is one literal, as before.
QString basicLiteral(const QString& value);

} // namespace pendrel
