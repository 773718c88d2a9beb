#pragma once
// The keystroke notation of the key sender: plain characters type themselves, "+" Shift, "^" Ctrl
// and "%" Alt hold for the next key or a parenthesised group ("+(ab)"), "~" is Enter, and braces
// name special keys ("{TAB}", "{Home}", "{F5}"), give a special character literally ("{+}", "{{}")
// or repeat a key ("{ENTER 3}", "{x 10}"). Names are read without regard to case.
#include <QList>
#include <QString>
#include <QtCore/qnamespace.h>

namespace vb {

// One press and release of a key with the modifiers held down.
struct KeyStroke {
    Qt::Key key = Qt::Key_unknown;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    QString text; // what the press types, as a key event carries it ("" for keys that type nothing)
    bool operator==(const KeyStroke& o) const {
        return key == o.key && modifiers == o.modifiers && text == o.text;
    }
};

// Parses `keys`; raises VbError 5 (invalid procedure call) on bad notation: an unknown or unclosed
// brace name, an unbalanced parenthesis, a modifier with no key after it, a bad repeat count.
QList<KeyStroke> parseKeys(const QString& keys);

// A readable form of a stroke for messages and tests: "Shift+INSERT", "Ctrl+C", "A".
QString describeStroke(const KeyStroke& stroke);

} // namespace vb
