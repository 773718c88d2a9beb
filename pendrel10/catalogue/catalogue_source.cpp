/*
 * Turns a line-based source text into blocks and writes them into a new SQLite catalogue file.
 * parseSource decodes the text, splits it at lines that start with '@' into Block records and
 * checks each directive's arguments and each block's body. writeCatalogue first runs checkBlocks
 * to reject duplicate IDs and names. It then builds the database in a ".part" file: schema, rows,
 * a compile check of each stored query, VACUUM. Only after all of that succeeds does the ".part"
 * file get renamed over the output path. Every error is thrown as a vb::VbError, and a failed
 * build deletes the partial file.
 */
#include "pendrel10/catalogue/catalogue_source.h"

#include "platform/core/vberror.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>
#include <cerrno>
#include <cstdio>
#include <sqlite3.h>

namespace pendrel::catalogue {

namespace {

// Every parse and duplicate error is raised here as errInvalidCall, with the "file:line" location
// as its prefix.
[[noreturn]] void sourceError(const QString& where, const QString& what) {
    throw vb::VbError(vb::errInvalidCall, where + QStringLiteral(": ") + what);
}

// This label appears in messages and also prefixes the duplicate-check keys, so "function" and
// "function64" IDs are counted separately.
QString kindName(Kind k) {
    switch (k) {
    case Kind::Function:
        return QStringLiteral("function");
    case Kind::Constant:
        return QStringLiteral("constant");
    case Kind::Type:
        return QStringLiteral("type");
    case Kind::Code:
        return QStringLiteral("code");
    case Kind::Query:
        return QStringLiteral("query");
    case Kind::Function64:
        return QStringLiteral("function64");
    case Kind::Constant64:
        return QStringLiteral("constant64");
    case Kind::Type64:
        return QStringLiteral("type64");
    }
    return {};
}

// Holds two INSERT statements for one entry kind: the head takes (id, name), and the body takes
// one row per line with a 1-based seq.
struct EntryTables {
    const char* head;
    const char* body;
};

// The tables that hold one kind of entry: its names, then its pieces in order.
EntryTables entryTables(Kind k) {
    switch (k) {
    case Kind::Function:
        return {"INSERT INTO api_functions(id, name) VALUES (?1, ?2)",
                "INSERT INTO api_function_pieces(id, seq, piece) VALUES (?1, ?2, ?3)"};
    case Kind::Constant:
        return {"INSERT INTO api_constants(id, name) VALUES (?1, ?2)",
                "INSERT INTO api_constant_pieces(id, seq, piece) VALUES (?1, ?2, ?3)"};
    case Kind::Type:
        return {"INSERT INTO api_types(id, name) VALUES (?1, ?2)",
                "INSERT INTO api_type_members(id, seq, member) VALUES (?1, ?2, ?3)"};
    case Kind::Function64:
        return {"INSERT INTO api64_functions(id, name) VALUES (?1, ?2)",
                "INSERT INTO api64_function_pieces(id, seq, piece) VALUES (?1, ?2, ?3)"};
    case Kind::Constant64:
        return {"INSERT INTO api64_constants(id, name) VALUES (?1, ?2)",
                "INSERT INTO api64_constant_pieces(id, seq, piece) VALUES (?1, ?2, ?3)"};
    case Kind::Type64:
        return {"INSERT INTO api64_types(id, name) VALUES (?1, ?2)",
                "INSERT INTO api64_type_members(id, seq, member) VALUES (?1, ?2, ?3)"};
    case Kind::Code:
    case Kind::Query:
        break;
    }
    // Code and Query have no entry tables, and writeBlocks handles those kinds without calling
    // this.
    return {nullptr, nullptr};
}

// For code and queries only trailing blank lines are dropped, because inner blanks belong to the
// text. For entries every blank line is removed, so the seq numbers count only real pieces.
void finishBlock(Block& b) {
    if (b.kind == Kind::Code || b.kind == Kind::Query) {
        while (!b.lines.isEmpty() && b.lines.last().trimmed().isEmpty())
            b.lines.removeLast();
    } else {
        b.lines.removeIf([](const QString& l) { return l.trimmed().isEmpty(); });
    }
}

// The name must start with an ASCII letter or underscore, followed by letters, digits or
// underscores. "_x1" passes; "1x" and "a-b" fail.
bool isIdentifier(const QString& s) {
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(s).hasMatch();
}

} // namespace

// Only the six API kinds carry an id and a name; Code and Query blocks do not.
bool isEntry(Kind k) {
    return k != Kind::Code && k != Kind::Query;
}

QList<Block> parseSource(const QByteArray& utf8, const QString& fileName) {
    // The whole input is decoded in one call, and any invalid byte sequence sets hasError.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(utf8);
    if (decoder.hasError())
        sourceError(fileName, QStringLiteral("the file is not valid UTF-8 text"));
    // A leading byte-order mark is removed so it does not become part of the first directive.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);

    // LF, CR LF or a CR alone ends a line.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // This must run after the CRLF replacement. In the other order, each CR LF would become two
    // breaks and add a blank line.
    text.replace(u'\r', u'\n');

    QList<Block> blocks;
    // A final newline yields a trailing empty string, which finishBlock drops or the pre-directive
    // check skips.
    const QStringList lines = text.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        // Lines are numbered from 1 for messages, such as "cat.src:12".
        const QString where = fileName + u':' + QString::number(i + 1);
        // A line starting with ';' is a comment even inside a code or query body. A body line that
        // must begin with ';' is written as "\;...", and the backslash is removed below.
        if (line.startsWith(u';'))
            continue;
        // A new directive finishes the previous block's lines before the next block starts.
        if (line.startsWith(u'@')) {
            if (!blocks.isEmpty())
                finishBlock(blocks.last());
            // The directive keeps its '@', but words does not. So "@function 12 Beep" gives
            // directive "@function" and words ["function", "12", "Beep"]. Only spaces separate
            // words; tabs stay inside them.
            const QString directive = line.section(u' ', 0, 0, QString::SectionSkipEmpty);
            const QStringList words = line.mid(1).split(u' ', Qt::SkipEmptyParts);
            Block b;
            b.where = where;
            static const QHash<QString, Kind> entryKinds = {
                {QStringLiteral("@function"), Kind::Function},     {QStringLiteral("@constant"), Kind::Constant},
                {QStringLiteral("@type"), Kind::Type},             {QStringLiteral("@function64"), Kind::Function64},
                {QStringLiteral("@constant64"), Kind::Constant64}, {QStringLiteral("@type64"), Kind::Type64}};
            if (const auto kind = entryKinds.constFind(directive); kind != entryKinds.constEnd()) {
                b.kind = kind.value();
                if (words.size() != 3)
                    sourceError(where, QStringLiteral("expected \"%1 <ID> <Name>\"").arg(directive));
                bool ok = false;
                b.id = words[1].toLongLong(&ok);
                // toLongLong fails on non-digits, and the range keeps the ID within a positive
                // 32-bit integer.
                if (!ok || b.id < 1 || b.id > 2147483647)
                    sourceError(where,
                                QStringLiteral("the ID \"%1\" is not a whole number from 1 to 2147483647")
                                    .arg(words[1]));
                b.name = words[2];
                if (!isIdentifier(b.name))
                    sourceError(where, QStringLiteral("the name \"%1\" is not a Basic name").arg(b.name));
            } else if (directive == u"@code") {
                b.kind = Kind::Code;
                if (words.size() != 3)
                    sourceError(where, QStringLiteral("expected \"@code <App> <Block>\""));
                // App and block names are taken as they stand, without the identifier check.
                b.app = words[1];
                b.code = words[2];
            } else if (directive == u"@query") {
                b.kind = Kind::Query;
                if (words.size() < 2)
                    sourceError(where, QStringLiteral("expected \"@query <Name> [<Param> <Type>, ...]\""));
                b.name = words[1];
                if (!isIdentifier(b.name))
                    sourceError(where, QStringLiteral("the name \"%1\" is not a query name").arg(b.name));
                // The rest of the line is rejoined with single spaces. For example, "@query Find
                // id Long, nm Text" stores "id Long, nm Text".
                b.parameters = words.mid(2).join(u' ');
                static const QStringList types = {"text", "string", "memo",   "integer",  "short",   "byte",
                                                  "long", "double", "single", "currency", "boolean", "yesno"};
                // Each comma-separated item must be exactly a name and a type. The type is matched
                // case-insensitively against the list above.
                for (const QString& item : b.parameters.split(u',', Qt::SkipEmptyParts)) {
                    const QStringList pw = item.simplified().split(u' ');
                    if (pw.size() != 2 || !isIdentifier(pw[0]) || !types.contains(pw[1].toLower()))
                        sourceError(where,
                                    QStringLiteral("the parameter \"%1\" is not \"<Name> <Type>\" with a "
                                                   "type of Text, Long, Integer, Double or Boolean")
                                        .arg(item.trimmed()));
                }
            } else {
                sourceError(where, QStringLiteral("unknown directive \"%1\"").arg(directive));
            }
            blocks.append(b);
            continue;
        }
        // Blank lines before the first directive are allowed, but any other text there is an
        // error.
        if (blocks.isEmpty()) {
            if (line.trimmed().isEmpty())
                continue;
            sourceError(where, QStringLiteral("text before the first directive"));
        }
        // Only one leading backslash is removed, so "\\x" is stored as "\x".
        if (line.startsWith(u'\\'))
            line.remove(0, 1);
        blocks.last().lines.append(line);
    }
    // The last block has no following directive to finish it, so it is finished here.
    if (!blocks.isEmpty())
        finishBlock(blocks.last());
    // These checks run after blank lines are trimmed, so an all-blank body counts as empty. Types
    // are tested before the general entry check so they get the more specific message. Code blocks
    // may be empty.
    for (const Block& b : blocks) {
        if (b.kind == Kind::Query && b.lines.isEmpty())
            sourceError(b.where, QStringLiteral("the query \"%1\" has no SQL").arg(b.name));
        if ((b.kind == Kind::Type || b.kind == Kind::Type64) && b.lines.isEmpty())
            sourceError(b.where, QStringLiteral("the structure \"%1\" has no member").arg(b.name));
        if (isEntry(b.kind) && b.lines.isEmpty())
            sourceError(b.where, QStringLiteral("the %1 \"%2\" has no text").arg(kindName(b.kind), b.name));
    }
    return blocks;
}

// Each block claims keys in one shared hash, and a second claim fails with the location of the
// first. Names are lower-cased, so "Beep" and "beep" collide. Code blocks are keyed by their
// exact, case-sensitive app and block.
void checkBlocks(const QList<Block>& blocks) {
    QHash<QString, QString> seen; // key -> where
    auto claim = [&](const QString& key, const QString& what, const QString& where) {
        const auto it = seen.constFind(key);
        if (it != seen.constEnd())
            sourceError(where, QStringLiteral("%1 is already given at %2").arg(what, it.value()));
        seen.insert(key, where);
    };
    for (const Block& b : blocks) {
        const QString k = kindName(b.kind);
        switch (b.kind) {
        case Kind::Function:
        case Kind::Constant:
        case Kind::Type:
        case Kind::Function64:
        case Kind::Constant64:
        case Kind::Type64:
            claim(k + QStringLiteral(" id ") + QString::number(b.id),
                  QStringLiteral("the %1 ID %2").arg(k).arg(b.id), b.where);
            claim(k + QStringLiteral(" name ") + b.name.toLower(),
                  QStringLiteral("the %1 \"%2\"").arg(k, b.name), b.where);
            break;
        case Kind::Code:
            claim(k + u' ' + b.app + u' ' + b.code, QStringLiteral("the code block %1 %2").arg(b.app, b.code),
                  b.where);
            break;
        case Kind::Query:
            claim(k + u' ' + b.name.toLower(), QStringLiteral("the query \"%1\"").arg(b.name), b.where);
            break;
        }
    }
}

namespace {

// Owns one SQLite connection and a cache of prepared statements, and reports every failure as
// errDeviceIO with the file path. If close() was never reached, for example during an exception,
// the destructor finalizes the statements and closes the connection.
class Writer {
public:
    explicit Writer(const QString& path) : path_(path) {
        const QByteArray p = path.toUtf8();
        const int rc =
            sqlite3_open_v2(p.constData(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        // SQLite may return a handle even when opening fails, and the destructor closes that
        // handle.
        if (rc != SQLITE_OK)
            fail(QStringLiteral("cannot create the file"));
    }
    ~Writer() {
        finalizeAll();
        if (db_)
            sqlite3_close(db_);
    }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // The SQL may hold several statements. SQLite's message is copied and freed before the throw.
    void exec(const QString& sql, const QString& what) {
        char* err = nullptr;
        const QByteArray text = sql.toUtf8();
        if (sqlite3_exec(db_, text.constData(), nullptr, nullptr, &err) != SQLITE_OK) {
            const QString message = QString::fromUtf8(err ? err : "unknown error");
            sqlite3_free(err);
            fail(what + QStringLiteral(": ") + message);
        }
    }

    // Runs one statement with its values bound in order (texts and whole numbers). Statements are
    // prepared once and kept: the catalogue has tens of thousands of rows.
    void insert(const char* sql, const QVariantList& values, const QString& where) {
        // The cache is keyed by the pointer to the SQL text, not by its contents, so each literal
        // address gets its own statement. The reference lets a newly prepared statement be stored
        // straight into the hash.
        sqlite3_stmt*& st = prepared_[sql];
        if (!st && sqlite3_prepare_v2(db_, sql, -1, &st, nullptr) != SQLITE_OK)
            fail(where + QStringLiteral(": ") + QString::fromUtf8(sqlite3_errmsg(db_)));
        for (int i = 0; i < values.size(); ++i) {
            const QVariant& v = values[i];
            // Strings are bound as text with SQLITE_TRANSIENT, because the UTF-8 buffer is
            // destroyed at the end of this iteration. Every other value, such as an ID or a seq,
            // is bound as a 64-bit integer.
            if (v.typeId() == QMetaType::QString) {
                const QByteArray b = v.toString().toUtf8();
                sqlite3_bind_text(st, i + 1, b.constData(), int(b.size()), SQLITE_TRANSIENT);
            } else {
                sqlite3_bind_int64(st, i + 1, v.toLongLong());
            }
        }
        const int rc = sqlite3_step(st);
        // The statement is reset and its bindings cleared before the result is checked, so a
        // cached statement stays reusable after a failure.
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
        if (rc != SQLITE_DONE)
            fail(where + QStringLiteral(": ") + QString::fromUtf8(sqlite3_errmsg(db_)));
    }

    // A stored query must compile against the finished schema and name only declared parameters.
    void checkQuery(const Block& b) {
        sqlite3_stmt* st = nullptr;
        const QByteArray sql = b.lines.join(u'\n').toUtf8();
        // Preparing against the finished schema catches unknown tables and columns. Only the first
        // statement in the text is compiled.
        if (sqlite3_prepare_v2(db_, sql.constData(), int(sql.size()), &st, nullptr) != SQLITE_OK)
            fail(b.where + QStringLiteral(": ") + QString::fromUtf8(sqlite3_errmsg(db_)));
        if (!st) // only blanks and comments: nothing the engine could run
            fail(b.where + QStringLiteral(": the query \"%1\" holds no SQL statement").arg(b.name));
        QStringList declared;
        for (const QString& item : b.parameters.split(u',', Qt::SkipEmptyParts))
            declared << item.simplified().section(u' ', 0, 0).toLower();
        QString bad;
        // Parameter names include their prefix character, which name + 1 skips. Nameless "?"
        // parameters always count as undeclared. If several are wrong, only the last is reported.
        for (int i = 1; i <= sqlite3_bind_parameter_count(st); ++i) {
            const char* name = sqlite3_bind_parameter_name(st, i);
            if (!name || !declared.contains(QString::fromUtf8(name + 1).toLower()))
                bad = name ? QString::fromUtf8(name) : QStringLiteral("?");
        }
        sqlite3_finalize(st);
        if (!bad.isEmpty())
            fail(b.where + QStringLiteral(": the parameter %1 is not declared").arg(bad));
    }

    // All cached statements must be finalized before closing, or the close fails. On failure db_
    // stays set, so the destructor tries again.
    void close() {
        finalizeAll();
        if (sqlite3_close(db_) != SQLITE_OK)
            fail(QStringLiteral("cannot finish the file"));
        db_ = nullptr;
    }

private:
    [[noreturn]] void fail(const QString& what) const {
        throw vb::VbError(vb::errDeviceIO, path_ + QStringLiteral(": ") + what);
    }
    void finalizeAll() {
        for (sqlite3_stmt* st : std::as_const(prepared_))
            sqlite3_finalize(st);
        prepared_.clear();
    }
    QString path_;
    sqlite3* db_ = nullptr;
    QHash<const char*, sqlite3_stmt*> prepared_;
};

// Rows are written in block order, and each body's seq runs from 1 to its line count.
void writeBlocks(Writer& w, const QList<Block>& blocks) {
    for (const Block& b : blocks) {
        switch (b.kind) {
        case Kind::Function:
        case Kind::Constant:
        case Kind::Type:
        case Kind::Function64:
        case Kind::Constant64:
        case Kind::Type64: {
            const EntryTables t = entryTables(b.kind);
            // The ID is a qint64 and the name a QString, so insert binds them as an integer and as
            // text.
            w.insert(t.head, {b.id, b.name}, b.where);
            for (qsizetype i = 0; i < b.lines.size(); ++i)
                w.insert(t.body, {b.id, qint64(i + 1), b.lines[i]}, b.where);
            break;
        }
        case Kind::Code:
            // An empty block still names itself, so the catalogue lists it; it gives no rows.
            w.insert("INSERT INTO gen_code_blocks(app, block) VALUES (?1, ?2)", {b.app, b.code}, b.where);
            for (qsizetype i = 0; i < b.lines.size(); ++i)
                w.insert("INSERT INTO gen_code(app, block, seq, line) VALUES (?1, ?2, ?3, ?4)",
                         {b.app, b.code, qint64(i + 1), b.lines[i]}, b.where);
            break;
        case Kind::Query:
            // A query is stored as one row, with its lines joined by newlines into the sql column.
            w.insert("INSERT INTO stored_queries(name, parameters, sql) VALUES (?1, ?2, ?3)",
                     {b.name, b.parameters, b.lines.join(u'\n')}, b.where);
            break;
        }
    }
}

} // namespace

void writeCatalogue(const QString& outPath, const QString& schemaSql, const QList<Block>& blocks) {
    // Duplicates are rejected before any file is touched.
    checkBlocks(blocks);
    const QString part = outPath + QStringLiteral(".part");
    // A leftover ".part" file from an earlier failed run is removed so the database starts empty.
    QFile::remove(part);
    try {
        Writer w(part);
        // With no rollback journal and no syncs, an interrupted build leaves only the ".part"
        // file, which the next run deletes.
        w.exec(QStringLiteral("PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; BEGIN"),
               QStringLiteral("start"));
        w.exec(schemaSql, QStringLiteral("schema"));
        writeBlocks(w, blocks);
        w.exec(QStringLiteral("COMMIT"), QStringLiteral("commit"));
        // This runs after the commit, so each query is compiled against the complete schema and
        // data.
        for (const Block& b : blocks)
            if (b.kind == Kind::Query)
                w.checkQuery(b);
        // VACUUM cannot run inside a transaction, which is why it comes after COMMIT.
        w.exec(QStringLiteral("VACUUM"), QStringLiteral("compact"));
        w.close();
    } catch (...) {
        QFile::remove(part);
        throw;
    }
    // The output path changes only after the build has fully succeeded. errno is read at once,
    // before QFile::remove can overwrite it.
    if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(outPath).constData()) != 0) {
        const int e = errno;
        QFile::remove(part);
        vb::raiseFileError(e, outPath);
    }
}

} // namespace pendrel::catalogue
