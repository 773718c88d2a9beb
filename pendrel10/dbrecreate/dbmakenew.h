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
QString CreateFunctionDBMakeNewMDB(const QString& NomF);

// A value as the generated code quotes it: CR and LF each become a blank, a double quote is
// doubled, so the literal always compiles.
QString quotedLiteral(const QString& value);

} // namespace pendrel
