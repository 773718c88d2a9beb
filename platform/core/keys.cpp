/*
 * Turns a key text into the list of key strokes it stands for, and names a stroke for display. A
 * recursive-descent Parser walks the text once with a shared cursor. parseSequence reads items
 * until the end or a group's ')'. parseItem gathers modifier marks and reads a key, a group or a
 * brace. parseBrace reads a named key with an optional repeat count. Every stroke passes through
 * add, which enforces the stroke limit, and any malformed text raises errInvalidCall through
 * bad(), quoting the whole text.
 */
#include "platform/core/keys.h"

#include "platform/core/vberror.h"

namespace vb {

namespace {

// Repeat counts beyond this are surely a mistake and would flood the event queue.
constexpr int kMaxRepeat = 10000;
// Bounds that keep a hostile or damaged key text from exhausting the stack or memory.
constexpr int kMaxNesting = 64;
constexpr qsizetype kMaxStrokes = 100000;

// text is what the key types; it is empty for keys that type nothing.
struct NamedKey {
    const char* name;
    Qt::Key key;
    const char* text;
};

// Several names share a key, and describeStroke uses the first entry for a key, so Escape prints
// as "ESC" and Insert as "INSERT". Names are matched against the upper-cased brace text.
constexpr NamedKey kNamedKeys[] = {
    {"BACKSPACE", Qt::Key_Backspace, "\b"},
    {"BS", Qt::Key_Backspace, "\b"},
    {"BKSP", Qt::Key_Backspace, "\b"},
    {"BREAK", Qt::Key_Pause, ""},
    {"CAPSLOCK", Qt::Key_CapsLock, ""},
    {"DELETE", Qt::Key_Delete, "\x7f"},
    {"DEL", Qt::Key_Delete, "\x7f"},
    {"DOWN", Qt::Key_Down, ""},
    {"END", Qt::Key_End, ""},
    {"ENTER", Qt::Key_Return, "\r"},
    {"ESC", Qt::Key_Escape, "\x1b"},
    {"ESCAPE", Qt::Key_Escape, "\x1b"},
    {"HELP", Qt::Key_Help, ""},
    {"HOME", Qt::Key_Home, ""},
    {"INSERT", Qt::Key_Insert, ""},
    {"INS", Qt::Key_Insert, ""},
    {"LEFT", Qt::Key_Left, ""},
    {"NUMLOCK", Qt::Key_NumLock, ""},
    {"PGDN", Qt::Key_PageDown, ""},
    {"PGUP", Qt::Key_PageUp, ""},
    {"PRTSC", Qt::Key_Print, ""},
    {"RIGHT", Qt::Key_Right, ""},
    {"SCROLLLOCK", Qt::Key_ScrollLock, ""},
    {"TAB", Qt::Key_Tab, "\t"},
    {"UP", Qt::Key_Up, ""},
    {"ADD", Qt::Key_Plus, "+"},
    {"SUBTRACT", Qt::Key_Minus, "-"},
    {"MULTIPLY", Qt::Key_Asterisk, "*"},
    {"DIVIDE", Qt::Key_Slash, "/"},
};

[[noreturn]] void bad(const QString& keys, const QString& why) {
    raise(errInvalidCall,
          QStringLiteral("Invalid procedure call or argument: the keys \"%1\" %2").arg(keys, why));
}

class Parser {
public:
    // Keeps a reference to the text, so a Parser must not outlive it; parseKeys uses one only as a
    // temporary.
    explicit Parser(const QString& keys) : s_(keys) {}

    QList<KeyStroke> run() {
        // The top level holds no modifiers and is not a group, so a stray ')' raises.
        parseSequence(Qt::NoModifier, false);
        return out_;
    }

private:
    // Parses keys until the end or, inside a group, until its ")".
    void parseSequence(Qt::KeyboardModifiers held, bool inGroup) {
        while (i_ < s_.size()) {
            const QChar c = s_[i_];
            if (c == u')') {
                if (!inGroup)
                    bad(s_, QStringLiteral("close a parenthesis that was never opened"));
                ++i_;
                return;
            }
            parseItem(held);
        }
        if (inGroup)
            bad(s_, QStringLiteral("leave a parenthesis open"));
    }

    // One key, or a modifier with what it applies to.
    void parseItem(Qt::KeyboardModifiers held) {
        // Marks add up in any order, so "+^a" is Shift+Ctrl with a. Modifiers held by an enclosing
        // group are kept.
        Qt::KeyboardModifiers mods = held;
        while (i_ < s_.size()) {
            const QChar c = s_[i_];
            if (c == u'+')
                mods |= Qt::ShiftModifier;
            else if (c == u'^')
                mods |= Qt::ControlModifier;
            else if (c == u'%')
                mods |= Qt::AltModifier;
            else
                break;
            ++i_;
        }
        if (i_ >= s_.size() || s_[i_] == u')')
            bad(s_, QStringLiteral("end with a modifier that applies to no key"));
        const QChar c = s_[i_];
        if (c == u'(') {
            if (++depth_ > kMaxNesting)
                bad(s_, QStringLiteral("nest parentheses too deeply"));
            ++i_;
            const qsizetype before = out_.size();
            parseSequence(mods, true);
            --depth_;
            // An empty group is an error only when this item added a modifier: "()" sends nothing,
            // while "+()" raises.
            if (out_.size() == before && mods != held)
                bad(s_, QStringLiteral("apply a modifier to an empty group"));
            return;
        }
        if (c == u'{') {
            parseBrace(mods);
            return;
        }
        if (c == u'}')
            bad(s_, QStringLiteral("close a brace that was never opened"));
        ++i_;
        // '~' is Enter; any other character is typed as itself.
        if (c == u'~')
            add(Qt::Key_Return, mods, QStringLiteral("\r"), 1);
        else
            addChar(c, mods, 1);
    }

    void parseBrace(Qt::KeyboardModifiers mods) {
        const qsizetype open = i_;
        ++i_;
        QString name;
        // "{}}" names the closing brace itself; otherwise the name runs to the first "}".
        if (i_ < s_.size() && s_[i_] == u'}') {
            name = QStringLiteral("}");
            ++i_;
        }
        // After "{}" only " n}" (a repeat count) may come before the closing brace.
        const qsizetype close = (!name.isEmpty() && i_ < s_.size() && s_[i_] != u' ')
                                    ? (s_[i_] == u'}' ? i_ : -1)
                                    : s_.indexOf(u'}', i_);
        if (close < 0)
            bad(s_, QStringLiteral("leave the brace at position %1 open").arg(open + 1));
        QString inner = name + s_.mid(i_, close - i_);
        i_ = close + 1;

        int count = 1;
        // Only a space after position 0 starts a count. So "{a 3}" gives three a's, "{a 0}" sends
        // none, and "{ }" is a single space key.
        const qsizetype space = inner.lastIndexOf(u' ');
        if (space > 0) {
            bool ok = false;
            const QString countText = inner.mid(space + 1);
            count = countText.toInt(&ok);
            if (!ok || count < 0 || count > kMaxRepeat || countText.isEmpty() || !countText[0].isDigit())
                bad(s_, QStringLiteral("give a bad repeat count \"%1\"").arg(countText));
            inner = inner.left(space);
        }
        if (inner.isEmpty())
            bad(s_, QStringLiteral("name no key in braces"));
        if (inner.size() == 1) { // "{~}", "{+}", "{a}": the character itself
            addChar(inner[0], mods, count);
            return;
        }
        const QString upper = inner.toUpper();
        for (const NamedKey& k : kNamedKeys) {
            if (upper == QLatin1String(k.name)) {
                add(k.key, mods, QString::fromLatin1(k.text), count);
                return;
            }
        }
        if (upper.size() >= 2 && upper[0] == u'F') {
            bool ok = false;
            const int n = upper.mid(1).toInt(&ok);
            // Only F1 to F16. The digit test turns away "F+1", while "F01" is F1.
            if (ok && n >= 1 && n <= 16 && upper[1].isDigit()) {
                add(Qt::Key(Qt::Key_F1 + n - 1), mods, QString(), count);
                return;
            }
        }
        bad(s_, QStringLiteral("name an unknown key {%1}").arg(inner));
    }

    void addChar(QChar c, Qt::KeyboardModifiers mods, int count) {
        QChar shown = c;
        // An upper-case letter always adds Shift, and a lower-case letter with Shift is shown in
        // upper case, so "+a" and "A" give the same stroke.
        if (c.isLetter() && c.isUpper())
            mods |= Qt::ShiftModifier; // an upper-case letter is typed with Shift held
        else if (c.isLetter() && (mods & Qt::ShiftModifier))
            shown = c.toUpper();
        const auto key = Qt::Key(c.toUpper().unicode());
        if (c == u'\t') {
            add(Qt::Key_Tab, mods, QStringLiteral("\t"), count);
            return;
        }
        if (c == u'\n' || c == u'\r') {
            add(Qt::Key_Return, mods, QStringLiteral("\r"), count);
            return;
        }
        QString text(shown);
        if (mods & Qt::ControlModifier) {
            // Ctrl with a letter types its control character, as the desktop reports it.
            const char16_t u = c.toUpper().unicode();
            // For example, ^c gives 'C' (0x43) minus '@' (0x40), which is U+0003. A character
            // outside '@' to '_' after upper-casing types no text.
            text = (u >= u'@' && u <= u'_') ? QString(QChar(u - u'@')) : QString();
        }
        add(key, mods, text, count);
    }

    void add(Qt::Key key, Qt::KeyboardModifiers mods, const QString& text, int count) {
        // Shift+Tab arrives as Backtab, as the desktop delivers it.
        if (key == Qt::Key_Tab && (mods & Qt::ShiftModifier))
            key = Qt::Key_Backtab;
        // The limit is checked before appending, and a count of 0 adds nothing.
        if (out_.size() + count > kMaxStrokes)
            bad(s_, QStringLiteral("send more than %1 keys").arg(kMaxStrokes));
        for (int n = 0; n < count; ++n)
            out_.append(KeyStroke{key, mods, text});
    }

    const QString& s_;
    qsizetype i_ = 0;
    int depth_ = 0;
    QList<KeyStroke> out_;
};

} // namespace

QList<KeyStroke> parseKeys(const QString& keys) {
    return Parser(keys).run();
}

QString describeStroke(const KeyStroke& stroke) {
    QString out;
    // Modifiers print in the fixed order Ctrl, Alt, Shift, whatever order the text gave them in.
    if (stroke.modifiers & Qt::ControlModifier)
        out += QStringLiteral("Ctrl+");
    if (stroke.modifiers & Qt::AltModifier)
        out += QStringLiteral("Alt+");
    if (stroke.modifiers & Qt::ShiftModifier)
        out += QStringLiteral("Shift+");
    if (stroke.key >= Qt::Key_F1 && stroke.key <= Qt::Key_F35)
        return out + QStringLiteral("F%1").arg(int(stroke.key - Qt::Key_F1) + 1);
    // Backtab prints as TAB; its Shift comes from the modifiers above.
    if (stroke.key == Qt::Key_Backtab)
        return out + QStringLiteral("TAB");
    // The first matching entry wins, so a character sharing a key code with a named key prints by
    // name: the stroke from "{+}" prints as "ADD".
    for (const NamedKey& k : kNamedKeys) {
        if (k.key == stroke.key)
            return out + QLatin1String(k.name);
    }
    // Below 0x110000 the key code is a character and prints as itself. Other keys with no name
    // fall through to hex.
    if (stroke.key < 0x110000) {
        const char32_t cp = char32_t(stroke.key);
        return out + QString::fromUcs4(&cp, 1);
    }
    return out + QStringLiteral("0x%1").arg(int(stroke.key), 0, 16);
}

} // namespace vb
