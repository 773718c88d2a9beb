// Each line is built in one allocation rather than through a temporary for every "+".
#define QT_USE_QSTRINGBUILDER
#include "pendrel10/dbrecreate/dbmakenew.h"

#include "platform/core/codec.h"

#include <QSet>

#include <algorithm>

namespace pendrel {

namespace {

const QString TAB = QStringLiteral("\t");
// Ends every emitted line; DBMakeNewText adds none after the final End Function.
const QString CRLF = QStringLiteral("\r\n");
const QString Q = QStringLiteral("\"");

// Basic's True is -1, so a set flag is written as -1 and a clear one as 0.
QString b(bool value) {
    return value ? QStringLiteral("-1") : QStringLiteral("0");
}

QString n(long value) {
    return QString::number(value);
}

// The literal of a value.
QString q(const QString& value) {
    return basicLiteral(value);
}

// Only a Long with the auto-increment bit counts: the same bit on a Double still gets Required,
// default and validation written.
bool isCounter(const dbengine::TableField& f) {
    return f.Type == dbengine::dbLong && (f.Attributes & dbengine::dbAutoIncrField) != 0;
}

// Writes createField with name, type number and size, then one colon-joined line of properties,
// then the append and a blank line; which properties appear depends on the field's type and
// counter bit.
void appendField(QString& s, const dbengine::TableField& f) {
    s += TAB + QStringLiteral("set Fd=TD.createField(") + q(f.Name) + QStringLiteral(",") + n(f.Type) +
         QStringLiteral(",") + n(f.Size) + QStringLiteral(")") + CRLF;
    s += TAB + QStringLiteral("Fd.attributes = ") + n(f.Attributes);
    // Fields of any other type get no AllowZeroLength at all, whatever their flag holds.
    if (f.Type == dbengine::dbText || f.Type == dbengine::dbMemo)
        s += QStringLiteral(" : ") + QStringLiteral("Fd.AllowZeroLength=") + b(f.AllowZeroLength);
    // A counter gets nothing after its attributes: no Required, default or validation.
    if (!isCounter(f)) {
        s += QStringLiteral(" : ") + QStringLiteral("Fd.Required = ") + b(f.Required);
        // Long binary keeps Required but gets no default or validation text.
        if (f.Type != dbengine::dbLongBinary)
            s += QStringLiteral(" : ") + QStringLiteral("Fd.DefaultValue = ") + q(f.DefaultValue) +
                 QStringLiteral(" : ") + QStringLiteral("Fd.ValidationText = ") + q(f.ValidationText) +
                 QStringLiteral(" : ") + QStringLiteral("Fd.ValidationRule = ") + q(f.ValidationRule);
    }
    s += CRLF;
    s += TAB + QStringLiteral("Td.fields.Append Fd") + CRLF + CRLF;
}

// Writes createIndex and a flags line, then a create, attributes and append for each index field,
// then appends the index; an index with no fields gives only the first two lines and the append.
void appendIndex(QString& s, const dbengine::Index& ix) {
    s += TAB + QStringLiteral("set Ix=TD.createIndex(") + q(ix.Name) + QStringLiteral(")") + CRLF;
    // Clustered is always written as 0: the engine ignores it for Access files.
    s += TAB + QStringLiteral("Ix.Clustered = ") + QStringLiteral("0") + QStringLiteral(" : ") +
         QStringLiteral("Ix.IgnoreNulls = ") + b(ix.IgnoreNulls) + QStringLiteral(" : ") +
         QStringLiteral("Ix.Primary = ") + b(ix.Primary) + QStringLiteral(" : ") +
         QStringLiteral("Ix.Required = ") + b(ix.Required) + QStringLiteral(" : ") +
         QStringLiteral("Ix.Unique = ") + b(ix.Unique) + CRLF;
    for (const dbengine::IndexField& f : ix.Fields) {
        s += TAB + QStringLiteral("Set Fd = Ix.createField(") + q(f.Name) + QStringLiteral(")") + CRLF;
        s += TAB + QStringLiteral("FD.attributes =") + n(f.Attributes) + CRLF;
        s += TAB + QStringLiteral("Ix.Fields.append FD") + CRLF;
    }
    s += TAB + QStringLiteral("Td.indexes.Append Ix") + CRLF;
}

} // namespace

// Adds no surrounding quotes, which basicLiteral does; a CR LF pair becomes two blanks, so a, CR,
// LF, b gives "a  b".
QString quotedLiteral(const QString& value) {
    QString t = value;
    t.replace(u'\r', u' ');
    t.replace(u'\n', u' ');
    t.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return t;
}

QString basicLiteral(const QString& value) {
    const QString text = quotedLiteral(value);
    // Most values fit the code page whole: they are written as they are, in one literal. Every
    // ANSI code page holds ASCII as it is.
    const auto ascii = [](QChar c) { return c.unicode() < 0x80; };
    // Pure ASCII, including the empty string, is one literal; the empty value gives two quotes.
    if (std::all_of(text.begin(), text.end(), ascii))
        return Q + text + Q;
    const vb::AnsiCodec& page = vb::AnsiCodec::system();
    const QByteArray ansi = page.encode(text);
    // The encoded text can only gain "?" where a character is unmappable, so equal counts of "?"
    // mean the page holds the whole value.
    if (ansi.count('?') == text.count(u'?'))
        return Q + text + Q;
    // A character the page cannot hold would turn into "?" in the module: each such UTF-16 unit
    // is written as ChrW of its number instead, so the Basic string holds exactly the value.
    QStringList parts;
    // Collects consecutive held characters so they stay in one quoted literal between ChrW calls.
    QString run;
    for (const QChar c : text) {
        // Each UTF-16 unit is encoded alone, and a real "?" counts as held since its encoding
        // looks like a replacement; an emoji's two surrogate units thus give two ChrW calls.
        const bool held = c == u'?' || page.encode(QStringView(&c, 1)) != "?";
        if (held) {
            run += c;
            continue;
        }
        if (!run.isEmpty())
            parts << Q + run + Q;
        run.clear();
        parts << QStringLiteral("ChrW(%1)").arg(c.unicode());
    }
    if (!run.isEmpty())
        parts << Q + run + Q;
    // A run is flushed only when non-empty, so a value with no held character, such as a Cyrillic
    // word, gives ChrW calls joined by " & " with no empty literal between them.
    return parts.join(QStringLiteral(" & "));
}

// Emits the header, one block per kept table, the relations between kept tables, the stored
// queries, then the trailer; tables come first, so every re-created table a relation names already
// exists when the relation is appended.
QString DBMakeNewText(const dbengine::AccessSchema& schema) {
    QString s;
    s += QStringLiteral("public function DBMakeNew(NomF as string) as Long") + CRLF;
    s += TAB +
         QStringLiteral("Dim Db As Database, Td As TableDef, Fd As Field, Ix As Index, Rl As Relation") +
         CRLF + CRLF;
    // Kill's error, such as when the file does not exist yet, is ignored; every later error jumps
    // to DBMakeNewErr.
    s += TAB + QStringLiteral("On error Resume Next") + CRLF;
    s += TAB + QStringLiteral("Kill Nomf") + CRLF;
    s += TAB + QStringLiteral("On error goto DBMakeNewErr") + CRLF;
    s += TAB +
         QStringLiteral("Set Db = DBEngine.Workspaces(0).CreateDatabase(NomF,dbLangGeneral, dbEncrypt)") +
         CRLF + CRLF;

    for (const dbengine::TableDef& td : schema.TableDefs) {
        // Any non-zero attribute, not only one particular flag, skips the whole table with its
        // fields and indexes.
        if (td.Attributes != 0)
            continue; // system, hidden and linked tables are not re-created
        s += TAB + QStringLiteral("set td=DB.createtabledef(") + q(td.Name) + QStringLiteral(")") + CRLF;
        s += TAB + QStringLiteral("Td.ValidationText = ") + q(td.ValidationText) + CRLF;
        s += TAB + QStringLiteral("Td.ValidationRule = ") + q(td.ValidationRule) + CRLF;
        for (const dbengine::TableField& f : td.Fields)
            appendField(s, f);
        for (const dbengine::Index& ix : td.Indexes)
            if (!ix.Foreign) // the relation creates it
                appendIndex(s, ix);
        s += TAB + QStringLiteral("DB.tabledefs.append Td") + CRLF + CRLF;
    }

    // A relation between tables that are not re-created (the system tables of newer files have
    // some) would make the generated function fail at its CreateRelation: it is left out too.
    QSet<QString> skipped;
    // Names are case-folded, so a relation naming msysnavpanegroups still matches
    // MSysNavPaneGroups; a relation naming a table absent from the schema is not skipped.
    for (const dbengine::TableDef& td : schema.TableDefs)
        if (td.Attributes != 0)
            skipped.insert(td.Name.toCaseFolded());
    for (const dbengine::Relation& rl : schema.Relations) {
        if (skipped.contains(rl.Table.toCaseFolded()) || skipped.contains(rl.ForeignTable.toCaseFolded()))
            continue;
        s += TAB + QStringLiteral("Set rl=DB.CreateRelation(") + q(rl.Name) + QStringLiteral(",") +
             q(rl.Table) + QStringLiteral(",") + q(rl.ForeignTable) + QStringLiteral(",") + n(rl.Attributes) +
             QStringLiteral(")") + CRLF;
        for (const dbengine::RelationField& f : rl.Fields) {
            s += TAB + QStringLiteral("Set Fd = Rl.createField(") + q(f.Name) + QStringLiteral(")") + CRLF;
            s += TAB + QStringLiteral("Fd.foreignName = ") + q(f.ForeignName) + CRLF;
            s += TAB + QStringLiteral("Rl.Fields.append FD") + CRLF;
        }
        s += TAB + QStringLiteral("DB.Relations.append Rl") + CRLF + CRLF;
    }

    // Each query takes one line, since quoting turns the line breaks of its SQL into blanks.
    for (const dbengine::QueryDefText& qd : schema.QueryDefs)
        s += TAB + QStringLiteral("DB.CreateQuerydef ") + q(qd.Name) + QStringLiteral(",") + q(qd.SQL) + CRLF;

    s += TAB + QStringLiteral("DB.close") + CRLF;
    // Success returns 0 and the error label returns Err.Number, so the generated function reports
    // a failure as its result.
    s += TAB + QStringLiteral("DBMakeNew=0") + CRLF;
    s += TAB + QStringLiteral("exit function") + CRLF;
    s += QStringLiteral("DBMakeNewErr:") + CRLF;
    s += TAB + QStringLiteral("DBMakeNew=Err.Number") + CRLF;
    s += TAB + QStringLiteral("exit function") + CRLF;
    s += QStringLiteral("End Function");
    return s;
}

// The limits carry only the cancel flag; the schema is turned into text in full before Close.
QString CreateFunctionDBMakeNewMDB(const QString& NomF, const std::atomic<bool>* cancel) {
    dbengine::ReaderLimits limits;
    limits.cancel = cancel;
    const std::shared_ptr<dbengine::AccessDatabase> db = dbengine::OpenAccessDatabase(NomF, limits);
    const QString text = DBMakeNewText(db->schema());
    db->Close();
    return text;
}

} // namespace pendrel
