#pragma once
// The catalogue's text sources and the writer that turns them into pendrel10.dat.
//
// A source file is UTF-8 text made of blocks; LF, CR LF or a CR alone ends a line. A block starts
// with a directive line:
//     @function <ID> <Name>    each following line is one piece of the declaration after the
//                              scope word ("Declare Function ... Lib ..."); pieces are joined as they are
//     @constant <ID> <Name>    each following line is one piece of the value after "="
//     @type <ID> <Name>        each following line is one member line of the structure
//     @function64, @constant64, @type64 <ID> <Name>
//                              the same for the 64-bit (PtrSafe) lists, kept apart from the
//                              32-bit ones: their IDs and names may repeat those
//     @code <App> <Block>      each following line is one line of a code block, kept exactly
//     @query <Name> [<Param> <Type>, ...]   the following lines are the SQL of a stored query, which
//                              names its parameters as :Param
// A line beginning with ';' is a comment. A body line that must begin with ';', '@' or '\' is
// written with one '\' before it, which is dropped. Blank lines at the end of a block are
// dropped (they separate blocks); in @function, @constant and @type blocks (and their 64-bit
// forms) every blank line is.
// IDs are whole numbers from 1 to 2147483647, unique per kind; names are unique per kind.
//
// The schema (tables and views) is plain SQL in its own file, run first.
#include <QList>
#include <QString>
#include <QStringList>

namespace pendrel::catalogue {

enum class Kind { Function, Constant, Type, Code, Query, Function64, Constant64, Type64 };

// Function, Constant and Type, in either list.
bool isEntry(Kind k);

struct Block {
    Kind kind = Kind::Function;
    qint64 id = 0;      // entries (isEntry)
    QString name;       // entries, Query
    QString app;        // Code
    QString code;       // Code: the block's number as text ("100")
    QString parameters; // Query: the declared parameters as written
    QStringList lines;
    QString where; // "file:line" of the directive, for messages
};

// Parses one source file's text; raises vb::VbError (number 5) naming the file and line on any
// fault.
QList<Block> parseSource(const QByteArray& utf8, const QString& fileName);

// Checks blocks from several files together (unique IDs and names per kind, unique code blocks
// and queries); raises vb::VbError naming both places of a duplicate.
void checkBlocks(const QList<Block>& blocks);

// Writes a new catalogue at `outPath`: the schema SQL, then every block. The file appears whole
// or not at all (written beside, then renamed over any old one).
void writeCatalogue(const QString& outPath, const QString& schemaSql, const QList<Block>& blocks);

} // namespace pendrel::catalogue
