/*
 * Implements the Basic statement reader declared in basic_check.h. parseDeclare and parseConst
 * first pass the composed text through oneLine, which strips the final CR LF and the scope word;
 * parseType splits its text on CR LF itself. Each then matches the statement against a regular
 * expression and runs every name through checkName and every type through checkType. structureOf
 * tells Basic's own types from structure names, and the parsers use it to refuse a structure where
 * Basic forbids one. Every refusal goes through fail, so out and why may both be null.
 */
#include "pendrel10/catalogue/tests/basic_check.h"

#include <QRegularExpression>
#include <QSet>

namespace pendrel::catalogue::check {

namespace {

// Basic's reserved words and the names its statements own; kept apart from the generator's own
// list on purpose, so that one cannot hide a slip of the other.
const QSet<QString>& keywords() {
    // Built once, on the first call, from lowercase words; isKeyword lowercases its argument, so
    // the match ignores case.
    static const QSet<QString> words = [] {
        QSet<QString> s;
        for (const char* w :
             {"and",     "any",      "as",       "boolean", "byref",   "byte",     "byval",    "call",
              "case",    "close",    "const",    "currency", "date",   "declare",  "dim",      "do",
              "double",  "each",     "else",     "elseif",  "end",     "eqv",      "erase",    "error",
              "exit",    "false",    "for",      "function", "get",    "global",   "gosub",    "goto",
              "if",      "imp",      "in",       "input",   "integer", "is",       "len",      "let",
              "lib",     "like",     "line",     "lock",    "long",    "longlong", "longptr",  "loop",
              "lset",    "me",       "mod",      "name",    "new",     "next",     "not",      "nothing",
              "null",    "object",   "on",       "open",    "option",  "optional", "or",       "paramarray",
              "preserve", "print",   "private",  "property", "ptrsafe", "public",  "put",      "redim",
              "rem",     "resume",   "return",   "rset",    "seek",    "select",   "set",      "single",
              "static",  "step",     "stop",     "string",  "sub",     "then",     "to",       "true",
              "type",    "typeof",   "until",    "variant", "wend",    "while",    "with",     "write",
              "xor",     "alias",    "enum",     "event",   "friend",  "implements", "addressof"})
            s.insert(QString::fromLatin1(w));
        return s;
    }();
    return words;
}

// Stores the reason only when why is non-null and always returns false, so each refusal is a
// single return statement.
bool fail(QString* why, const QString& text) {
    if (why)
        *why = text;
    return false;
}

// A Basic name: a letter, then letters, digits and underscores, at most 255, not reserved.
bool checkName(const QString& name, const QString& what, QString* why) {
    // The leading letter plus at most 254 more characters caps a name at 255. "_x" fails the
    // first-letter rule and "a1_b" passes.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z][A-Za-z0-9_]{0,254}$"));
    if (!re.match(name).hasMatch())
        return fail(why, QStringLiteral("%1 \"%2\" is not a Basic name").arg(what, name));
    // Checked after the shape and without regard to case, so "Type", "Next" and "NEXT" are all
    // refused.
    if (isKeyword(name))
        return fail(why, QStringLiteral("%1 \"%2\" is a reserved word").arg(what, name));
    return true;
}

// Basic's own scalar types for the form; LongLong and LongPtr count only in Vba64. "Any" is not in
// this set: checkType and structureOf accept it separately.
bool basicType(const QString& t, Form form) {
    static const QSet<QString> common = {"Byte",     "Integer", "Long",    "Single", "Double",
                                         "Currency", "String",  "Boolean", "Variant"};
    if (common.contains(t))
        return true;
    return form == Form::Vba64 && (t == u"LongLong" || t == u"LongPtr");
}

// The order matters. Basic types and Any pass first. In Vb32 the two 64-bit names would otherwise
// pass checkName as structure names, so they get their own refusal. Anything else must be a valid,
// non-reserved name, which callers then treat as a structure.
bool checkType(const QString& type, Form form, QString* why) {
    if (basicType(type, form) || type == u"Any")
        return true;
    if (type == u"LongLong" || type == u"LongPtr")
        return fail(why, QStringLiteral("%1 exists only in 64-bit hosts").arg(type));
    return checkName(type, QStringLiteral("the type"), why);
}

// Takes one composed line: the scope word, the statement, CR LF, nothing else.
bool oneLine(const QString& text, QString* body, QString* why) {
    // Exactly one trailing CR LF is stripped. Any CR or LF left means a second line, as in a
    // Declare broken before its parameter list.
    if (!text.endsWith(QStringLiteral("\r\n")))
        return fail(why, QStringLiteral("the text does not end with CR LF"));
    *body = text.chopped(2);
    if (body->contains(u'\r') || body->contains(u'\n'))
        return fail(why, QStringLiteral("the statement is not one line"));
    // Basic's editor holds at most 1023 characters on a line.
    if (body->size() > 1023)
        return fail(why, QStringLiteral("the line has %1 characters").arg(body->size()));
    // The scope word must be followed by exactly one space. The body then starts at the statement
    // keyword, "Declare" or "const"; a text with no scope word is refused.
    static const QRegularExpression scope(QStringLiteral("^(Public|Private) "));
    const auto m = scope.match(*body);
    if (!m.hasMatch())
        return fail(why, QStringLiteral("no scope word"));
    *body = body->mid(m.capturedLength());
    return true;
}

} // namespace

bool isKeyword(const QString& word) {
    return keywords().contains(word.toLower());
}

// Returns an empty string for the form's Basic types, Any and fixed-length strings ("String *
// 260"); any other text is returned as a structure name. "LongPtr" is therefore empty in Vba64 but
// comes back as "LongPtr" in Vb32.
QString structureOf(const QString& type, Form form) {
    if (basicType(type, form) || type == u"Any" || type.startsWith(QStringLiteral("String *")))
        return {};
    return type;
}

bool parseDeclare(const QString& text, Form form, Declare* out, QString* why) {
    QString body;
    if (!oneLine(text, &body, why))
        return false;
    // Groups: 1 PtrSafe, 2 Function or Sub, 3 name, 4 Lib, 5 optional Alias, 6 the text between
    // the first "(" and the last ")", 7 result type. For "()) As Long" group 6 is ")", which the
    // parameter pattern then refuses.
    static const QRegularExpression re(QStringLiteral(
        R"re(^Declare (PtrSafe )?(Function|Sub) (\S+) Lib "([^"]+)"(?: Alias "([^"]+)")? \((.*)\)(?: As (\S+))?$)re"));
    const auto m = re.match(body);
    if (!m.hasMatch())
        return fail(why, QStringLiteral("not a Declare statement"));
    // PtrSafe must be present exactly when the form is Vba64. Comparing the two bools catches both
    // a missing PtrSafe and a PtrSafe in a 32-bit declaration.
    if (m.hasCaptured(1) != (form == Form::Vba64))
        return fail(why, form == Form::Vba64 ? QStringLiteral("PtrSafe is missing")
                                             : QStringLiteral("PtrSafe in a 32-bit declaration"));
    Declare d;
    d.isFunction = m.captured(2) == u"Function";
    d.name = m.captured(3);
    d.lib = m.captured(4);
    d.entry = m.hasCaptured(5) ? m.captured(5) : d.name;
    d.resultType = m.captured(7);
    if (!checkName(d.name, QStringLiteral("the name"), why))
        return false;
    // A Function needs "As type" and a Sub must have none. For "Declare Sub Sleep ... As Long",
    // isFunction is false while the result type is non-empty, so the check fails.
    if (d.isFunction != !d.resultType.isEmpty())
        return fail(why, d.isFunction ? QStringLiteral("a Function without a result type")
                                      : QStringLiteral("a Sub with a result type"));
    if (d.isFunction) {
        if (!checkType(d.resultType, form, why))
            return false;
        // Return types are narrowed further: Any and any structure (for example "As RECT") are
        // refused even though checkType accepted them.
        if (d.resultType == u"Any" || !structureOf(d.resultType, form).isEmpty())
            return fail(why, QStringLiteral("a Function cannot return %1").arg(d.resultType));
    }
    if (m.hasCaptured(5) && m.captured(5) == d.name)
        return fail(why, QStringLiteral("an Alias equal to the name"));
    const QString list = m.captured(6);
    QSet<QString> seen;
    if (!list.isEmpty()) {
        static const QRegularExpression param(QStringLiteral(R"re(^(ByVal )?(\S+) As (\S+)$)re"));
        // Items are split on a comma and exactly one space. An empty list "()" skips the loop and
        // gives no parameters.
        for (const QString& item : list.split(QStringLiteral(", "))) {
            const auto pm = param.match(item);
            if (!pm.hasMatch())
                return fail(why, QStringLiteral("the parameter \"%1\" is not \"[ByVal] name As type\"").arg(item));
            Parameter p{pm.hasCaptured(1), pm.captured(2), pm.captured(3)};
            if (!checkName(p.name, QStringLiteral("the parameter"), why) || !checkType(p.type, form, why))
                return false;
            // Compared without regard to case, as Basic compares names.
            if (p.name.compare(d.name, Qt::CaseInsensitive) == 0)
                return fail(why, QStringLiteral("the parameter \"%1\" repeats the procedure's name").arg(p.name));
            // seen holds lowercase names, so "a" and "A" collide.
            if (seen.contains(p.name.toLower()))
                return fail(why, QStringLiteral("the parameter \"%1\" twice").arg(p.name));
            seen.insert(p.name.toLower());
            // A structure may only be passed by reference; a ByVal structure is refused.
            if (p.byVal && !structureOf(p.type, form).isEmpty())
                return fail(why, QStringLiteral("the structure \"%1\" passed ByVal").arg(p.type));
            d.parameters.append(p);
        }
    }
    // out is written once, only on success, so a refused text leaves the caller's Declare
    // unchanged.
    if (out)
        *out = d;
    return true;
}

bool parseConst(const QString& text, QString* name, QString* why) {
    QString body;
    if (!oneLine(text, &body, why))
        return false;
    // Matches the lowercase "const" the window composes. The name and value must be joined by "="
    // with no spaces around it.
    static const QRegularExpression re(QStringLiteral(R"re(^const (\S+)=(.*)$)re"));
    const auto m = re.match(body);
    if (!m.hasMatch())
        return fail(why, QStringLiteral("not a Const statement"));
    if (!checkName(m.captured(1), QStringLiteral("the constant"), why))
        return false;
    const QString value = m.captured(2);
    // Hex needs uppercase digits, from one to eight of them, with an optional trailing &. Decimal
    // allows only an optional minus and digits.
    static const QRegularExpression hex(QStringLiteral("^&H([0-9A-F]{1,8})(&?)$"));
    static const QRegularExpression dec(QStringLiteral("^-?[0-9]+$"));
    if (const auto h = hex.match(value); h.hasMatch()) {
        // At most eight hex digits always fit, so this never overflows. For "&H8000" v is 0x8000
        // with no suffix and is refused; "&H8000&" and "&H80000000" both pass.
        const quint64 v = h.captured(1).toULongLong(nullptr, 16);
        // Without the suffix, &H8000 to &HFFFF are negative Integers, not the header's value.
        if (v >= 0x8000 && v <= 0xFFFF && h.captured(2).isEmpty())
            return fail(why, QStringLiteral("%1 needs the & suffix").arg(value));
    } else if (dec.match(value).hasMatch()) {
        // Basic reads the digits first, then the sign: 2147483648 is a Double even after a minus.
        bool ok = false;
        // Allowed range -2147483647 to 2147483647; "-2147483648" and "4294967295" are refused.
        // Digits beyond 64 bits set ok to false and are refused too.
        const qint64 v = value.toLongLong(&ok);
        if (!ok || v < -2147483647LL || v > 2147483647LL)
            return fail(why, QStringLiteral("%1 is not a Long literal").arg(value));
    } else {
        // Anything else is refused, including "1.5" and a quoted string.
        return fail(why, QStringLiteral("\"%1\" is not a whole-number literal").arg(value));
    }
    if (name)
        *name = m.captured(1);
    return true;
}

bool parseType(const QString& text, Form form, TypeBlock* out, QString* why) {
    // Splitting a text that ends in CR LF leaves an empty last element, so the smallest valid
    // block is head, one member, " End Type" and "". "Public Type T\r\n End Type\r\n" gives three
    // elements and fails; "End Type" without its leading space fails too.
    QStringList lines = text.split(QStringLiteral("\r\n"));
    if (lines.size() < 4 || !lines.last().isEmpty() || lines[lines.size() - 2] != u" End Type")
        return fail(why, QStringLiteral("not a Type block ending with \" End Type\" and CR LF"));
    // Drops the empty tail and the End Type line. takeFirst below then removes the head, so only
    // member lines remain.
    lines.removeLast();
    lines.removeLast();
    static const QRegularExpression head(QStringLiteral("^(Public|Private) Type (\\S+)$"));
    const auto h = head.match(lines.takeFirst());
    if (!h.hasMatch())
        return fail(why, QStringLiteral("no \"Type name\" line"));
    TypeBlock t;
    t.name = h.captured(2);
    if (!checkName(t.name, QStringLiteral("the structure"), why))
        return false;
    // Indentation, a lazy name, an optional "(0 To n)", then either "String * n" (n in group 4) or
    // one word. For "aValues(0 To 15) As Byte" the name is "aValues" and the type is "Byte"; the
    // bound is matched but not kept.
    static const QRegularExpression member(
        QStringLiteral(R"re(^\s+(\S+?)(?:\(0 To (\d+)\))? As (String \* (\d+)|\S+)$)re"));
    QSet<QString> seen;
    for (const QString& line : std::as_const(lines)) {
        const auto m = member.match(line);
        if (!m.hasMatch())
            return fail(why, QStringLiteral("the member line \"%1\" is not \"name[(0 To n)] As type\"").arg(line));
        Member mb{m.captured(1), m.captured(3)};
        if (!checkName(mb.name, QStringLiteral("the member"), why))
            return false;
        // A fixed-length string only needs a length of at least 1; it skips checkType.
        if (m.hasCaptured(4)) {
            if (m.captured(4).toInt() < 1)
                return fail(why, QStringLiteral("an empty fixed-length string"));
        } else if (!checkType(mb.type, form, why)) {
            return false;
        } else if (mb.type == u"Any" || mb.type == u"String") {
            return fail(why, QStringLiteral("the member \"%1\" As %2").arg(mb.name, mb.type));
        }
        // Compared in lowercase, so "a" and "A" are the same member.
        if (seen.contains(mb.name.toLower()))
            return fail(why, QStringLiteral("the member \"%1\" twice").arg(mb.name));
        seen.insert(mb.name.toLower());
        t.members.append(mb);
    }
    if (out)
        *out = t;
    return true;
}

} // namespace pendrel::catalogue::check
