/*
 * Keeps registry keys and values for the four predefined roots, each root as one REGEDIT4 text
 * file parsed into a tree of Key and Value nodes. One process-wide Registry holds a cached Root
 * per root and the open handles, all behind one mutex. Every call takes that mutex and goes
 * through resolve(), which refreshes the root from its file through rootState() and walks to the
 * key. Each change also holds the root's file lock before resolve() and writes the whole tree back
 * through persist(). Handles store a root and a list of names rather than a Key pointer, so a
 * reloaded or deleted tree is looked up again on every call.
 */
#include "platform/core/registry.h"

#include "platform/core/codec.h"
#include "platform/core/paths.h"
#include "platform/core/textfile.h"
#include "platform/core/userfile.h"
#include "platform/core/vberror.h"

#include <QFileInfo>
#include <QHash>
#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace vb {

namespace {

// The platform's own limits: a key name of 255 characters, 512 levels of keys.
constexpr qsizetype kMaxKeyName = 255;
// parseText counts the root name among a key line's parts, so at most 511 key levels fit below a
// root; RegCreateKeyEx sets the same ceiling with its >= test.
constexpr qsizetype kMaxDepth = 512;

// One named value. Names match without regard to case, and any type number other than a string, a
// 4-byte dword or REG_BINARY is kept and written back as hex(type).
struct Value {
    QString name;       // "" is the key's default value
    unsigned long type = REG_SZ;
    QByteArray data; // strings: UTF-8 without the terminating NUL (see storedText)
};

// Strings are kept and written whole, in UTF-8, as the platform's registry keeps any text; only the
// byte functions (RegQueryValueEx, RegSetValueEx) speak the ANSI code page, as their "A" forms do.
// A file or a value written before in the code page is taken as such when it is not valid UTF-8:
// text in a single-byte page beyond plain ASCII is almost never valid UTF-8, so no marker is needed
// and a file edited by hand in either form still reads.
QByteArray storedText(const QString& text) {
    return text.toUtf8();
}
QString textOf(const QByteArray& stored) {
    return QString::fromUtf8(stored);
}
// Bytes from a hex(1) or hex(2) list did not go through the whole-file decoding, so each value is
// decoded on its own and re-encoded to UTF-8; memory then holds only UTF-8.
QByteArray storedFromFile(const QByteArray& bytes) {
    return storedText(fromUtf8OrAnsi(bytes));
}

// Keys with many children or values are looked up through an index, built once they pass a few
// entries: a root with tens of thousands of keys under one parent still parses in linear time.
constexpr size_t kIndexFrom = 16;

// The case-folded name is the index key, so names that differ only in case share one slot.
QString folded(QStringView name) { return name.toString().toCaseFolded(); }

// One key of the tree. Children sit behind unique_ptr, so a Key* stays valid while its vector
// grows; values are held by value, so a Value* from value() is invalidated by addValue or
// removeValue.
struct Key {
    QString name;
    std::vector<Value> values;
    std::vector<std::unique_ptr<Key>> children;

    // Up to 16 children are searched in a line; past that a hash index is built on first lookup
    // and kept from then on.
    Key* child(QStringView n) const {
        if (children.size() <= kIndexFrom) {
            for (const auto& c : children)
                if (c->name.compare(n, Qt::CaseInsensitive) == 0)
                    return c.get();
            return nullptr;
        }
        // A size mismatch means the index was cleared or never built. For example, the 17th child
        // is added while the index is empty, so the next lookup finds 0 != 17 and indexes all 17.
        if (size_t(childIndex_.size()) != children.size()) {
            childIndex_.clear();
            for (const auto& c : children)
                childIndex_.insert(folded(c->name), c.get());
        }
        return childIndex_.value(folded(n));
    }
    Key* addChild(const QString& n) {
        children.push_back(std::make_unique<Key>());
        Key* k = children.back().get();
        k->name = n;
        // Only an index that is already built is kept current; an empty one is rebuilt whole on
        // the next lookup past the threshold.
        if (!childIndex_.isEmpty())
            childIndex_.insert(folded(n), k);
        return k;
    }
    // The caller passes a child it found through child(); clearing the index drops the entry that
    // would point at the freed node.
    void removeChild(const Key* k) {
        children.erase(std::find_if(children.begin(), children.end(), [&](const auto& c) { return c.get() == k; }));
        childIndex_.clear();
    }
    // Same scheme as child(), except that the index maps folded names to positions in values.
    Value* value(QStringView n) {
        if (values.size() <= kIndexFrom) {
            for (Value& v : values)
                if (v.name.compare(n, Qt::CaseInsensitive) == 0)
                    return &v;
            return nullptr;
        }
        if (size_t(valueIndex_.size()) != values.size()) {
            valueIndex_.clear();
            for (size_t i = 0; i < values.size(); ++i)
                valueIndex_.insert(folded(values[i].name), i);
        }
        const auto it = valueIndex_.constFind(folded(n));
        return it == valueIndex_.cend() ? nullptr : &values[*it];
    }
    void addValue(Value v) {
        values.push_back(std::move(v));
        if (!valueIndex_.isEmpty())
            valueIndex_.insert(folded(values.back().name), values.size() - 1);
    }
    // Erasing shifts the positions of every later value, so the position index is cleared rather
    // than patched.
    void removeValue(std::vector<Value>::iterator at) {
        values.erase(at);
        valueIndex_.clear();
    }

private:
    // Mutable so that the const child() can build its cache on demand.
    mutable QHash<QString, Key*> childIndex_;
    mutable QHash<QString, size_t> valueIndex_;
};

// Only these two types are converted as text (UTF-8 in memory, code page through the byte
// functions); every other type is raw bytes.
bool isStringType(unsigned long type) { return type == REG_SZ || type == REG_EXPAND_SZ; }

// A non-null result is also the test for whether a handle is one of the predefined roots.
const char* rootName(HKEY root) {
    switch (root) {
    case HKEY_CLASSES_ROOT: return "HKEY_CLASSES_ROOT";
    case HKEY_CURRENT_USER: return "HKEY_CURRENT_USER";
    case HKEY_LOCAL_MACHINE: return "HKEY_LOCAL_MACHINE";
    case HKEY_USERS: return "HKEY_USERS";
    default: return nullptr;
    }
}

std::optional<HKEY> rootByName(QStringView name) {
    for (HKEY r : {HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_USERS})
        if (name.compare(QLatin1String(rootName(r)), Qt::CaseInsensitive) == 0)
            return r;
    return std::nullopt;
}

// ---- REGEDIT4 text -------------------------------------------------------------------------

QString quote(const QString& s) {
    // Escapes only backslash and quote; readQuoted undoes this by taking whatever character
    // follows a backslash literally.
    QString out = QStringLiteral("\"");
    for (QChar c : s) {
        if (c == u'\\' || c == u'"')
            out += u'\\';
        out += c;
    }
    out += u'"';
    return out;
}

// Lowercase two-digit pairs with no line wrapping: bytes 0x0A, 0xFF give "0a,ff", so a long value
// stays on one line.
QString hexBytes(const QByteArray& bytes) {
    QString out;
    out.reserve(bytes.size() * 3);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (i)
            out += u',';
        out += QStringLiteral("%1").arg(uint(uchar(bytes[i])), 2, 16, QChar(u'0'));
    }
    return out;
}

// Picks the form of one value line. A REG_SZ without line breaks is quoted, a 4-byte dword becomes
// dword:, and anything else becomes hex. A dword of another length goes out as hex(4).
QString valueText(const Value& v) {
    const QString name = v.name.isEmpty() ? QStringLiteral("@") : quote(v.name);
    // Testing the UTF-8 bytes is enough, because 0x0D and 0x0A never occur inside a multibyte
    // UTF-8 sequence.
    const bool plainString = v.type == REG_SZ && !v.data.contains('\r') && !v.data.contains('\n');
    if (plainString)
        return name + u'=' + quote(textOf(v.data));
    if (v.type == REG_DWORD && v.data.size() == 4) {
        quint32 d = 0;
        std::memcpy(&d, v.data.constData(), 4);
        // Native byte order, zero-padded to 8 digits: 255 gives dword:000000ff.
        return name + QStringLiteral("=dword:%1").arg(d, 8, 16, QChar(u'0'));
    }
    // Strings holding line breaks go out as bytes, so every line of the file stays one line.
    const QByteArray bytes = isStringType(v.type) ? v.data + QByteArray(1, '\0') : v.data;
    if (v.type == REG_BINARY)
        return name + QStringLiteral("=hex:") + hexBytes(bytes);
    // The type number is written in hex without padding (type 2 gives hex(2)), matching the hex
    // parse in parseText.
    return name + QStringLiteral("=hex(%1):").arg(v.type, 0, 16) + hexBytes(bytes);
}

// Writes the tree depth-first, with the header, the values and a blank line for each key. The root
// gets a header only when it has values, while every other key gets one even when empty, so empty
// keys survive a round trip.
void serialiseKey(const Key& k, const QString& path, bool isRoot, QByteArray& out) {
    if (!isRoot || !k.values.empty()) {
        out += (u'[' + path + u']').toUtf8();
        out += "\r\n";
        for (const Value& v : k.values) {
            out += valueText(v).toUtf8();
            out += "\r\n";
        }
        out += "\r\n";
    }
    for (const auto& c : k.children)
        serialiseKey(*c, path + u'\\' + c->name, false, out);
}

// Output starts with the REGEDIT4 header and ends every line with CRLF. rootKey must be one of the
// four roots, since its name prefixes every header.
QByteArray serialise(const Key& root, HKEY rootKey) {
    QByteArray out = "REGEDIT4\r\n\r\n";
    serialiseKey(root, QLatin1String(rootName(rootKey)), true, out);
    return out;
}

// Reads a quoted text starting at s[i] == '"'; leaves i after the closing quote.
bool readQuoted(QStringView s, qsizetype& i, QString& out) {
    // Fails with no closing quote or with a backslash as the last character. For example, "a\"b"
    // gives a"b.
    if (i >= s.size() || s[i] != u'"')
        return false;
    ++i;
    out.clear();
    while (i < s.size()) {
        const QChar c = s[i++];
        if (c == u'"')
            return true;
        if (c == u'\\') {
            if (i >= s.size())
                return false;
            out += s[i++];
        } else {
            out += c;
        }
    }
    return false;
}

// Spaces and tabs are removed first, and an empty list gives empty data. Each item must be one or
// two hex digits, and an empty item is allowed only last. For example, "0a, ff," gives two bytes,
// while "100" or "0a,,ff" fails.
bool readHexList(QStringView s, QByteArray& out) {
    out.clear();
    const QString compact = s.toString().remove(u' ').remove(u'\t');
    if (compact.isEmpty())
        return true;
    const QStringList parts = compact.split(u',');
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString& p = parts[i];
        if (p.isEmpty() && i == parts.size() - 1)
            break; // a trailing comma
        bool ok = false;
        const uint b = p.toUInt(&ok, 16);
        if (!ok || p.size() > 2 || b > 0xFF)
            return false;
        out += char(b);
    }
    return true;
}

// root is an unnamed Key that stands for the root itself. rootKey comes from the caller or from
// the first key line, and a non-empty error marks failure.
struct Parsed {
    std::unique_ptr<Key> root = std::make_unique<Key>();
    std::optional<HKEY> rootKey;
    QString error;
};

// Parses a whole root's file. `expected` set: every key must lie under that root.
Parsed parseText(const QByteArray& bytes, std::optional<HKEY> expected) {
    // Gives back a tree and root on success, or a message naming the first bad line (1-based) on
    // failure.
    Parsed p;
    p.rootKey = expected;
    QStringList lines;
    {
        const QString text = fromUtf8OrAnsi(bytes);
        // CRLF, a lone CR and a lone LF each end a line, and a last line without an ending still
        // counts.
        qsizetype start = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i] != u'\r' && text[i] != u'\n')
                continue;
            lines.append(text.mid(start, i - start));
            if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            start = i + 1;
        }
        if (start < text.size())
            lines.append(text.mid(start));
    }
    // Takes the partly built result out by move, so each failure returns at once; messages count
    // lines from 1.
    auto fail = [&](qsizetype line, const QString& why) {
        p.error = QStringLiteral("line %1: %2").arg(line + 1).arg(why);
        return std::move(p);
    };
    qsizetype i = 0;
    // Leading blank lines are skipped. The first other line must be exactly REGEDIT4 after
    // trimming, and the test is case-sensitive.
    while (i < lines.size() && lines[i].trimmed().isEmpty())
        ++i;
    if (i >= lines.size() || lines[i].trimmed() != QLatin1String("REGEDIT4"))
        return fail(i, QStringLiteral("the file does not begin with REGEDIT4"));
    Key* current = nullptr;
    for (++i; i < lines.size(); ++i) {
        QString line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        const qsizetype first = i;
        if (line.startsWith(u'[')) {
            if (!line.endsWith(u']'))
                return fail(first, QStringLiteral("a key line must end with ]"));
            // "[HKEY_CURRENT_USER\a\b]" splits into the root name and then a, b. Each header walks
            // from the root again, so a key named twice merges its values; "[]" fails as an
            // unknown root.
            const QStringList parts = line.mid(1, line.size() - 2).split(u'\\');
            const auto root = rootByName(parts[0]);
            if (!root)
                return fail(first, QStringLiteral("unknown root \"%1\"").arg(parts[0]));
            // With no expected root, the first key line fixes the root and every later one must
            // match it.
            if (p.rootKey && *p.rootKey != *root)
                return fail(first, QStringLiteral("key outside the file's root"));
            p.rootKey = root;
            current = p.root.get();
            if (parts.size() > kMaxDepth)
                return fail(first, QStringLiteral("keys nested too deep"));
            for (qsizetype k = 1; k < parts.size(); ++k) {
                if (parts[k].isEmpty() || parts[k].size() > kMaxKeyName)
                    return fail(first, QStringLiteral("empty or overlong key name"));
                Key* next = current->child(parts[k]);
                if (!next)
                    next = current->addChild(parts[k]);
                current = next;
            }
            continue;
        }
        if (!current)
            return fail(first, QStringLiteral("a value before any key"));
        Value v;
        qsizetype at = 0;
        // "@" names the default value, which keeps the empty name.
        if (line.startsWith(u'@')) {
            at = 1;
        } else if (!readQuoted(line, at, v.name)) {
            return fail(first, QStringLiteral("a value name must be \"quoted\" or @"));
        }
        while (at < line.size() && (line[at] == u' ' || line[at] == u'\t'))
            ++at;
        if (at >= line.size() || line[at] != u'=')
            return fail(first, QStringLiteral("= expected after the value name"));
        ++at;
        while (at < line.size() && (line[at] == u' ' || line[at] == u'\t'))
            ++at;
        QString rest = line.mid(at);
        // Nothing but whitespace may follow the closing quote. The text was already decoded with
        // the whole file, so it only needs re-encoding.
        if (rest.startsWith(u'"')) {
            QString text;
            qsizetype q = 0;
            if (!readQuoted(rest, q, text) || !rest.mid(q).trimmed().isEmpty())
                return fail(first, QStringLiteral("unterminated or malformed string"));
            v.type = REG_SZ;
            v.data = storedText(text);
        } else if (rest.startsWith(QLatin1String("dword:"), Qt::CaseInsensitive)) {
            const QString digits = rest.mid(6).trimmed();
            bool ok = false;
            const quint32 d = digits.toUInt(&ok, 16);
            // Limited by digit count, not value, so a 9-digit "000000001" fails.
            if (!ok || digits.isEmpty() || digits.size() > 8)
                return fail(first, QStringLiteral("dword: needs 1 to 8 hex digits"));
            v.type = REG_DWORD;
            v.data = QByteArray(reinterpret_cast<const char*>(&d), 4);
        } else if (rest.startsWith(QLatin1String("hex"), Qt::CaseInsensitive)) {
            // The kind is taken from before the first colon, such as "hex" or "hex(2)".
            qsizetype colon = rest.indexOf(u':');
            if (colon < 0)
                return fail(first, QStringLiteral("hex values need a ':'"));
            const QString kind = rest.left(colon);
            if (kind.compare(QLatin1String("hex"), Qt::CaseInsensitive) == 0) {
                v.type = REG_BINARY;
            } else {
                if (!kind.startsWith(QLatin1String("hex("), Qt::CaseInsensitive) || !kind.endsWith(u')'))
                    return fail(first, QStringLiteral("malformed hex(type)"));
                bool ok = false;
                const QString t = kind.mid(4, kind.size() - 5);
                // The number in parentheses is read as hex, so hex(2) is REG_EXPAND_SZ and hex(0)
                // is REG_NONE.
                v.type = t.toULong(&ok, 16);
                if (!ok || t.isEmpty() || t.size() > 8)
                    return fail(first, QStringLiteral("malformed hex(type)"));
            }
            QString list = rest.mid(colon + 1).trimmed();
            // A trailing backslash pulls in the next line, and i advances so the outer loop
            // resumes after the last continued line. Errors still name the line where the value
            // began.
            while (list.endsWith(u'\\')) {
                list.chop(1);
                if (++i >= lines.size())
                    return fail(first, QStringLiteral("continued hex list ends the file"));
                list += lines[i].trimmed();
            }
            if (!readHexList(list, v.data))
                return fail(first, QStringLiteral("malformed hex bytes"));
            if (isStringType(v.type)) {
                // Cuts at the NUL that valueText appends, along with anything after it.
                const qsizetype nul = v.data.indexOf('\0');
                if (nul >= 0)
                    v.data.truncate(nul);
                v.data = storedFromFile(v.data);
            }
        } else {
            return fail(first, QStringLiteral("unknown value form"));
        }
        // A value named twice in a key keeps its first position and takes the later data.
        if (Value* old = current->value(v.name))
            *old = std::move(v);
        else
            current->addValue(std::move(v));
    }
    return p;
}

// ---- The roots as kept in memory -----------------------------------------------------------

struct FileStamp {
    // Compared whole by the defaulted ==; two missing files compare equal because every field
    // stays zero.
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    qint64 mtimeNs = 0;
    bool operator==(const FileStamp&) const = default;
};

// Any failed stat counts as a missing file.
FileStamp stampOf(const QString& path) {
    FileStamp s;
    struct stat st {};
    if (::stat(path.toLocal8Bit().constData(), &st) != 0)
        return s;
    s.exists = true;
    s.dev = st.st_dev;
    s.ino = st.st_ino;
    s.size = st.st_size;
    s.mtimeNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return s;
}

// One root's cache. loaded false makes the next rootState read and parse again, and the tree is
// never null after rootState returns.
struct Root {
    bool loaded = false;
    long status = ERROR_SUCCESS; // ERROR_BADDB or ERROR_CANTREAD when the file could not be used
    std::unique_ptr<Key> tree;
    FileStamp stamp;
    qint64 stampedAtNs = 0; // when the stamp was taken
    QByteArray bytes;       // the file as it was read or written last
    QString path;
};

// The same wall clock that stamps file times, so settled() can compare the two.
qint64 clockNs() {
    struct timespec ts {};
    ::clock_gettime(CLOCK_REALTIME, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// A stamp proves the file unchanged only once its time is well before the moment it was taken:
// file times are coarse, and a freed inode number comes back at once, so another program's file
// written in the same instant can carry the very same stamp.
bool settled(const FileStamp& stamp, qint64 stampedAtNs) {
    // For example, with an mtime of 10.2 s, a stamp taken at 10.5 s is not settled, so the file is
    // read again; one taken at 11.3 s is settled. A missing file is always settled.
    constexpr qint64 kMargin = 1000000000;
    return !stamp.exists || stamp.mtimeNs + kMargin < stampedAtNs;
}

// Keeps names, not a Key pointer, so a reload or deletion is seen at the next use as
// ERROR_KEY_DELETED.
struct Handle {
    HKEY root = 0;
    QStringList path;
    unsigned long access = 0;
};

// nextHandle starts far below the root constants at 0x80000000.
struct Registry {
    std::mutex mutex;
    std::map<HKEY, Root> roots;
    std::map<HKEY, Handle> handles;
    HKEY nextHandle = 0x100;
};

Registry& registry() {
    static Registry r;
    return r;
}

// Brings a root up to date with its file (which someone may have edited by hand).
Root& rootState(HKEY rootKey) {
    // operator[] creates an empty, unloaded Root for a root seen for the first time.
    Root& r = registry().roots[rootKey];
    const QString path = registryFile(rootKey);
    // The time is taken before the stat, so stampedAtNs is never later than the moment the stamp
    // describes.
    const qint64 at = clockNs();
    const FileStamp now = stampOf(path);
    const bool sameStamp = r.loaded && r.path == path && r.stamp == now;
    if (sameStamp && settled(r.stamp, r.stampedAtNs))
        return r;
    QByteArray bytes;
    bool readable = true;
    if (now.exists) {
        try {
            bytes = readWholeFile(path);
        } catch (const VbError&) {
            readable = false;
        }
    }
    // A recent stamp proves nothing, but the same bytes do: no parse of a large root again.
    if (sameStamp && readable && r.status == ERROR_SUCCESS && bytes == r.bytes) {
        r.stampedAtNs = at;
        return r;
    }
    r.loaded = true;
    r.path = path;
    r.stamp = now;
    r.stampedAtNs = at;
    r.status = ERROR_SUCCESS;
    r.tree = std::make_unique<Key>();
    // Cleared so that a read or parse that fails now can never match later bytes.
    r.bytes.clear();
    // A missing file is an empty root, not an error.
    if (!now.exists)
        return r;
    if (!readable) {
        r.status = ERROR_CANTREAD;
        return r;
    }
    Parsed p = parseText(bytes, rootKey);
    if (!p.error.isEmpty()) {
        qWarning("registry: %s is damaged (%s); its keys are not available until it is mended",
                 qPrintable(path), qPrintable(p.error));
        r.status = ERROR_BADDB;
        return r;
    }
    r.tree = std::move(p.root);
    r.bytes = std::move(bytes);
    return r;
}

// Writes a root back; on failure drops what is in memory so it matches the file again. The caller
// holds the root's file lock.
long persist(HKEY rootKey, Root& r) {
    // r.bytes changes only after a successful write. On failure, loaded false makes the next call
    // reread the file and drop the change held in memory.
    try {
        removeRewriteLeftovers(r.path);
        QByteArray bytes = serialise(*r.tree, rootKey);
        writeFileAtomically(r.path, bytes);
        r.bytes = std::move(bytes);
    } catch (const VbError&) {
        r.loaded = false;
        return ERROR_CANTWRITE;
    }
    // A stamp taken just after writing is not settled, so the next call reads the file once and
    // takes the byte-comparison path instead of parsing.
    r.stampedAtNs = clockNs();
    r.stamp = stampOf(r.path);
    return ERROR_SUCCESS;
}

// Empty names are dropped, so "\a\\b\" and "a\b" both give a, b, and "" gives an empty list that
// means the key itself.
QStringList splitPath(const QString& subKey) {
    QStringList parts = subKey.split(u'\\', Qt::SkipEmptyParts);
    return parts;
}

// An empty path returns from unchanged, and a missing name anywhere gives null.
Key* walk(Key* from, const QStringList& path) {
    for (const QString& n : path) {
        if (!from)
            return nullptr;
        from = from->child(n);
    }
    return from;
}

struct Resolved {
    long status = ERROR_SUCCESS;
    HKEY root = 0;
    Root* state = nullptr;
    Key* key = nullptr;
    QStringList path;
    // Roots used directly get full access; handed-out handles carry the access they were opened
    // with.
    unsigned long access = KEY_ALL_ACCESS;
};

// Finds the key a handle (a root or one we handed out) stands for; the caller holds the mutex.
Resolved resolve(HKEY handle) {
    // Errors come in order: an unknown handle, then a root file that could not be read or parsed,
    // then a key that no longer exists.
    Resolved out;
    if (rootName(handle)) {
        out.root = handle;
    } else {
        auto it = registry().handles.find(handle);
        if (it == registry().handles.end()) {
            out.status = ERROR_INVALID_HANDLE;
            return out;
        }
        out.root = it->second.root;
        out.path = it->second.path;
        out.access = it->second.access;
    }
    out.state = &rootState(out.root);
    if (out.state->status != ERROR_SUCCESS) {
        out.status = out.state->status;
        return out;
    }
    out.key = walk(out.state->tree.get(), out.path);
    if (!out.key)
        out.status = ERROR_KEY_DELETED;
    return out;
}

// Scans up from nextHandle past numbers still open or equal to a root constant.
HKEY newHandle(HKEY root, const QStringList& path, unsigned long access) {
    Registry& reg = registry();
    HKEY h = reg.nextHandle;
    while (reg.handles.count(h) || rootName(h))
        ++h;
    reg.nextHandle = h + 1;
    reg.handles[h] = Handle{root, path, access};
    return h;
}

// Every change reads, changes and writes its root's file under the file's lock, so programs
// starting together never write back a root that misses another's keys. The caller holds the
// mutex (always taken first). Empty for a handle that is not valid.
std::optional<FileLock> lockRootFile(HKEY handle) {
    // Finds the root whose file is locked, whether the handle is a root or a handed-out one.
    HKEY root = handle;
    if (!rootName(handle)) {
        const auto it = registry().handles.find(handle);
        if (it == registry().handles.end())
            return std::nullopt;
        root = it->second.root;
    }
    const QString path = registryFile(root);
    try {
        makePath(QFileInfo(path).absolutePath()); // the folder is what a first file is locked by
        return std::optional<FileLock>(std::in_place, path);
    } catch (const VbError&) {
        return std::nullopt; // resolve or persist reports what is wrong with the file
    }
}

// A CR or LF in a name would break the one-line headers and value lines of the file.
bool badName(const QString& s) { return s.contains(u'\r') || s.contains(u'\n'); }

} // namespace

// An unknown handle maps to UNKNOWN.reg in the same folder.
QString registryFile(HKEY root) {
    const char* name = rootName(root);
    return configRoot() + QStringLiteral("/registry/") + QLatin1String(name ? name : "UNKNOWN") +
           QStringLiteral(".reg");
}

void registryReload() {
    std::lock_guard lock(registry().mutex);
    // Open handles stay valid, because they keep names and the roots are rebuilt lazily by
    // rootState.
    registry().roots.clear();
}

// The options are ignored and no access is checked here; the access mask is stored in the handle
// and checked when values are read or set. An empty subKey gives a new handle to the same key.
long RegOpenKeyEx(HKEY key, const QString& subKey, unsigned long, unsigned long access, HKEY* result) {
    if (!result)
        return ERROR_INVALID_PARAMETER;
    std::lock_guard lock(registry().mutex);
    Resolved r = resolve(key);
    if (r.status != ERROR_SUCCESS)
        return r.status;
    const QStringList rel = splitPath(subKey);
    if (!walk(r.key, rel))
        return ERROR_FILE_NOT_FOUND;
    *result = newHandle(r.root, r.path + rel, access);
    return ERROR_SUCCESS;
}

long RegCreateKeyEx(HKEY key, const QString& subKey, unsigned long, const QString&, unsigned long,
                    unsigned long access, void*, HKEY* result, unsigned long* disposition) {
    if (!result)
        return ERROR_INVALID_PARAMETER;
    // Names are checked before any lock is taken, so a bad name never touches the file.
    const QStringList rel = splitPath(subKey);
    for (const QString& n : rel)
        if (badName(n) || n.size() > kMaxKeyName)
            return ERROR_INVALID_PARAMETER;
    std::lock_guard lock(registry().mutex);
    // Taken before resolve, so the file read in rootState and the write in persist happen under
    // one hold of the lock.
    const auto fileLock = lockRootFile(key);
    Resolved r = resolve(key);
    if (r.status != ERROR_SUCCESS)
        return r.status;
    // For example, a handle 3 levels deep plus 509 new names reaches 512 and is refused.
    if (r.path.size() + rel.size() >= kMaxDepth)
        return ERROR_INVALID_PARAMETER;
    Key* at = r.key;
    bool created = false;
    for (const QString& n : rel) {
        Key* next = at->child(n);
        if (!next) {
            next = at->addChild(n);
            created = true;
        }
        at = next;
    }
    // Opening an existing key writes nothing; if the write fails, the new keys are dropped with
    // the rest of memory and no handle is given.
    if (created) {
        const long rc = persist(r.root, *r.state);
        if (rc != ERROR_SUCCESS)
            return rc;
    }
    if (disposition)
        *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    *result = newHandle(r.root, r.path + rel, access);
    return ERROR_SUCCESS;
}

// Strings are converted to the code page on each call, and the size counts the added NUL, so "abc"
// needs 4. With no size only the type is returned, and with no data only the size is. A short
// buffer gets the needed size and nothing copied.
long RegQueryValueEx(HKEY key, const QString& valueName, unsigned long*, unsigned long* type,
                     unsigned char* data, unsigned long* size) {
    if (data && !size)
        return ERROR_INVALID_PARAMETER;
    std::lock_guard lock(registry().mutex);
    Resolved r = resolve(key);
    if (r.status != ERROR_SUCCESS)
        return r.status;
    if (!(r.access & KEY_QUERY_VALUE))
        return ERROR_ACCESS_DENIED;
    const Value* v = r.key->value(valueName);
    if (!v)
        return ERROR_FILE_NOT_FOUND;
    if (type)
        *type = v->type;
    const bool str = isStringType(v->type);
    const QByteArray bytes = str ? toAnsi(textOf(v->data)) : v->data;
    const unsigned long needed = (unsigned long)(bytes.size() + (str ? 1 : 0));
    if (!size)
        return ERROR_SUCCESS;
    if (!data) {
        *size = needed;
        return ERROR_SUCCESS;
    }
    if (*size < needed) {
        *size = needed;
        return ERROR_MORE_DATA;
    }
    std::memcpy(data, bytes.constData(), size_t(bytes.size()));
    if (str)
        data[bytes.size()] = 0;
    *size = needed;
    return ERROR_SUCCESS;
}

namespace {

// Sets a value whose bytes are as kept (strings in UTF-8).
long setStoredValue(HKEY key, const QString& valueName, unsigned long type, const QByteArray& bytes) {
    // Shared by RegSetValueEx and RegSetString, with bytes already in the stored form. An existing
    // value keeps its position and its name's original case.
    if (badName(valueName))
        return ERROR_INVALID_PARAMETER;
    std::lock_guard lock(registry().mutex);
    const auto fileLock = lockRootFile(key);
    Resolved r = resolve(key);
    if (r.status != ERROR_SUCCESS)
        return r.status;
    if (!(r.access & KEY_SET_VALUE))
        return ERROR_ACCESS_DENIED;
    if (Value* v = r.key->value(valueName)) {
        v->type = type;
        v->data = bytes;
    } else {
        r.key->addValue(Value{valueName, type, bytes});
    }
    // Written back even when the data did not change.
    return persist(r.root, *r.state);
}

} // namespace

// A null data with size 0 gives empty data. Strings are cut at the first NUL and decoded from the
// code page, so "ab\0cd" with size 6 stores "ab". A dword needs 4 bytes and keeps the first 4,
// while any other type is stored as given.
long RegSetValueEx(HKEY key, const QString& valueName, unsigned long, unsigned long type,
                   const unsigned char* data, unsigned long size) {
    if ((!data && size) || badName(valueName))
        return ERROR_INVALID_PARAMETER;
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(data ? size : 0));
    if (isStringType(type)) {
        const qsizetype nul = bytes.indexOf('\0');
        if (nul >= 0)
            bytes.truncate(nul);
        bytes = storedText(fromAnsi(bytes));
    } else if (type == REG_DWORD) {
        if (bytes.size() < 4)
            return ERROR_INVALID_PARAMETER;
        bytes.truncate(4);
    }
    return setStoredValue(key, valueName, type, bytes);
}

// Closing a root needs no mutex, because rootName looks at nothing shared. Closing a handle twice
// gives ERROR_INVALID_HANDLE.
long RegCloseKey(HKEY key) {
    if (rootName(key))
        return ERROR_SUCCESS;
    std::lock_guard lock(registry().mutex);
    return registry().handles.erase(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

long RegDeleteValue(HKEY key, const QString& valueName) {
    std::lock_guard lock(registry().mutex);
    const auto fileLock = lockRootFile(key);
    Resolved r = resolve(key);
    if (r.status != ERROR_SUCCESS)
        return r.status;
    if (!(r.access & KEY_SET_VALUE))
        return ERROR_ACCESS_DENIED;
    auto& vals = r.key->values;
    // A line search here rather than value(), because removeValue takes an iterator.
    const auto it = std::find_if(vals.begin(), vals.end(), [&](const Value& v) {
        return v.name.compare(valueName, Qt::CaseInsensitive) == 0;
    });
    if (it == vals.end())
        return ERROR_FILE_NOT_FOUND;
    r.key->removeValue(it);
    return persist(r.root, *r.state);
}

long RegDeleteKey(HKEY key, const QString& subKey) {
    const QStringList rel = splitPath(subKey);
    // An empty subKey, or one of only backslashes, is refused, so a handle cannot delete its own
    // key here.
    if (rel.isEmpty())
        return ERROR_INVALID_PARAMETER;
    std::lock_guard lock(registry().mutex);
    const auto fileLock = lockRootFile(key);
    Resolved r = resolve(key);
    if (r.status != ERROR_SUCCESS)
        return r.status;
    // The parent is found from all names but the last one.
    Key* parent = walk(r.key, rel.mid(0, rel.size() - 1));
    Key* target = parent ? parent->child(rel.back()) : nullptr;
    if (!target)
        return ERROR_FILE_NOT_FOUND;
    // Only keys without children go, and their values go with them.
    if (!target->children.empty())
        return ERROR_ACCESS_DENIED; // sub-keys go first
    parent->removeChild(target);
    return persist(r.root, *r.state);
}

// Hands back strings whole, without the code page, and a 4-byte dword in decimal (255 gives
// "255"). Any other type gives ERROR_INVALID_PARAMETER.
long RegQueryString(HKEY key, const QString& valueName, QString* value) {
    if (!value)
        return ERROR_INVALID_PARAMETER;
    std::lock_guard lock(registry().mutex);
    Resolved r = resolve(key);
    if (r.status != ERROR_SUCCESS)
        return r.status;
    const Value* v = r.key->value(valueName);
    if (!v)
        return ERROR_FILE_NOT_FOUND;
    if (isStringType(v->type)) {
        *value = textOf(v->data);
    } else if (v->type == REG_DWORD && v->data.size() == 4) {
        quint32 d = 0;
        std::memcpy(&d, v->data.constData(), 4);
        *value = QString::number(d);
    } else {
        return ERROR_INVALID_PARAMETER;
    }
    return ERROR_SUCCESS;
}

long RegSetString(HKEY key, const QString& valueName, const QString& value) {
    // A U+0000 in the text becomes a 0x00 byte in UTF-8, so "ab\0c" stores "ab".
    QByteArray bytes = storedText(value);
    const qsizetype nul = bytes.indexOf('\0'); // a string ends at its NUL, as the byte form's does
    if (nul >= 0)
        bytes.truncate(nul);
    return setStoredValue(key, valueName, REG_SZ, bytes);
}

// Uses no expected root and touches no registry state. Text with no key lines serialises under
// HKEY_LOCAL_MACHINE as the bare REGEDIT4 header, since an empty root writes no header of its own.
RegistryParseResult parseRegistryText(const QByteArray& text) {
    RegistryParseResult out;
    Parsed p = parseText(text, std::nullopt);
    if (!p.error.isEmpty()) {
        out.error = p.error;
        return out;
    }
    out.ok = true;
    out.serialised = serialise(*p.root, p.rootKey.value_or(HKEY_LOCAL_MACHINE));
    return out;
}

} // namespace vb
