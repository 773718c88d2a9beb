/*
 * Reads, checks and writes one design property's value as a form file holds it. kindOf sorts a
 * property name into Number, Double, Boolean or Text, and the other functions branch on that kind.
 * normalise coerces a value given through the binding and raises HostError 380 when it does not
 * fit. parseValue reads a line's text back into the same kinds and never raises for a bad value.
 * valueText writes a value out with its comment, and quote and unquote carry texts with line
 * breaks as Basic joins. Defaults and sizes come from the control class table when the class is in
 * it, otherwise from a few values every control has.
 */
#include "shared/vbproject/designprops.h"

#include "platform/core/vbconv.h"
#include "shared/host/host.h"
#include "shared/vbproject/controlclass.h"

#include <QRegularExpression>
#include <QSize>
#include <QStringList>
#include <cmath>

namespace vbproject::props {

namespace {

// Always throws, and the message shows both the property's name and the rejected value as text.
[[noreturn]] void failValue(const QString& property, const QVariant& value) {
    throw host::HostError(vb::errInvalidPropertyValue,
                          QStringLiteral("Invalid property value: %1 = \"%2\"").arg(property, value.toString()));
}

bool toNumber(const QVariant& value, double* number) {
    if (!value.isValid() || value.isNull())
        return false;
    if (value.typeId() == QMetaType::QString)
        return vb::IsNumeric(value.toString(), number);
    if (value.typeId() == QMetaType::Bool) {
        *number = value.toBool() ? -1 : 0;
        return true;
    }
    bool ok = false;
    *number = value.toDouble(&ok);
    return ok && std::isfinite(*number);
}

// Names of the values an enumerated property's text carries as a comment.
QString valueComment(const QString& lower, int value) {
    // These tables are used only when the class names no enumeration of its own; the value is the
    // index, so BorderStyle 3 reads "Fixed Dialog".
    static const QStringList appearance{"Flat", "3D"};
    static const QStringList border{"None", "Fixed Single", "Sizable", "Fixed Dialog", "Fixed ToolWindow",
                                    "Sizable ToolWindow"};
    static const QStringList backStyle{"Transparent", "Opaque"};
    static const QStringList alignment{"Left Justify", "Right Justify", "Center"};
    const QStringList* names = lower == QLatin1String("appearance")    ? &appearance
                               : lower == QLatin1String("borderstyle") ? &border
                               : lower == QLatin1String("backstyle")   ? &backStyle
                               : lower == QLatin1String("alignment")   ? &alignment
                                                                       : nullptr;
    // QStringList::value gives "" for an index outside the list, a negative one included, so such
    // a value is written with no comment.
    return names ? names->value(value) : QString();
}

// The text of a value before its comment ("3  'Fixed Dialog" -> "3"), a quoted text whole.
QString bareValue(const QString& text) {
    // A quoted text is kept whole, because an apostrophe inside quotes belongs to the text.
    // Otherwise "  3  'Fixed Dialog " gives "3", and a text with no apostrophe is only trimmed.
    const QString t = text.trimmed();
    if (t.startsWith(QLatin1Char('"')))
        return t;
    const qsizetype comment = t.indexOf(QLatin1Char('\''));
    return (comment >= 0 ? t.left(comment) : t).trimmed();
}

} // namespace

// Three names are Double: Font.Size, FontSize and Size. The numbers list is matched against the
// lowered name and the booleans list without regard to case. Any name in neither list is Text, so
// an unknown property keeps its value as written.
Kind kindOf(const QString& name) {
    static const QStringList numbers{
        "left",       "top",       "width",       "height",      "borderstyle", "appearance",
        "alignment",  "backstyle", "index",       "tabindex",    "windowstate", "scalemode",
        "backcolor",  "forecolor", "borderwidth", "mousepointer", "clientwidth", "clientheight",
        "clientleft", "clienttop", "scalewidth",  "scaleheight", "scaletop",    "scaleleft",
        "startupposition", "fillstyle", "fillcolor", "bordercolor", "drawmode", "drawstyle",
        "drawwidth", "maxlength", "scrollbars", "style", "value", "interval", "x1", "x2", "y1", "y2",
        "linktimeout", "dragmode", "oledropmode", "palettemode", "charset", "weight"};
    static const QStringList booleans{"autosize",       "wordwrap",       "controlbox",     "maxbutton",
                                      "minbutton",      "default",        "cancel",         "visible",
                                      "enabled",        "stretch",        "keypreview",     "tabstop",
                                      "font.bold",      "font.italic",    "font.underline", "font.strikethrough",
                                      "autoredraw",     "clipcontrols",   "multiline",      "locked",
                                      "hideselection",  "sorted",         "showintaskbar",  "moveable",
                                      "fontbold",       "fontitalic",     "fontunderline",  "fontstrikethru",
                                      "underline",      "italic",         "strikethrough",  "negotiatemenus",
                                      "whatsthishelp",  "whatsthisbutton", "useMnemonic"};
    const QString lower = name.toLower();
    if (lower == QLatin1String("font.size") || lower == QLatin1String("fontsize") ||
        lower == QLatin1String("size"))
        return Kind::Double;
    if (numbers.contains(lower))
        return Kind::Number;
    if (booleans.contains(lower, Qt::CaseInsensitive))
        return Kind::Boolean;
    return Kind::Text;
}

// Font members are answered before the class is looked up, so every class gives the same font
// defaults. For a class in the table, a property it does not list has no default and gets an
// invalid QVariant. A non-root class takes Width and Height from its new-control size, not from
// the spec, so the size a new control gets is its default.
QVariant defaultValue(const QString& className, const QString& name) {
    const QString lower = name.toLower();
    if (lower == QLatin1String("font.name"))
        return QStringLiteral("MS Sans Serif");
    if (lower == QLatin1String("font.size"))
        return 8.25;
    if (lower == QLatin1String("font.bold") || lower == QLatin1String("font.italic") ||
        lower == QLatin1String("font.underline") || lower == QLatin1String("font.strikethrough"))
        return false;
    if (const ControlClass* cls = controlClass(className)) {
        const PropertySpec* spec = cls->property(name);
        if (!spec)
            return {};
        if (!cls->root && (lower == QLatin1String("width") || lower == QLatin1String("height")))
            return lower == QLatin1String("width") ? cls->size.width() : cls->size.height();
        return spec->defaultValue;
    }
    // Another library's class: what every control has.
    if (lower == QLatin1String("left") || lower == QLatin1String("top") || lower == QLatin1String("tabindex"))
        return 0;
    if (lower == QLatin1String("visible") || lower == QLatin1String("enabled"))
        return true;
    if (lower == QLatin1String("tag"))
        return QString();
    // 1215 by 495 is the same size newControlSize gives a class outside the table.
    if (lower == QLatin1String("width") || lower == QLatin1String("height"))
        return lower == QLatin1String("width") ? 1215 : 495;
    return {};
}

QSize newControlSize(const QString& className) {
    const ControlClass* c = controlClass(className);
    // A class outside the table gets 1215 by 495 twips.
    return c ? c->size : QSize(1215, 495);
}

QString knownClass(const QString& className) {
    const ControlClass* c = controlClass(className);
    // A root class gives "" just as an unknown class does, so only classes a container can hold
    // are named.
    return c && !c->root ? c->name : QString();
}

QString namePrefix(const QString& shortClass) {
    const ControlClass* c = controlClass(shortClass);
    // A class outside the table uses its own short name as the prefix.
    return c ? c->namePrefix : shortClass;
}

QVariant normalise(const QString& name, const QVariant& value) {
    switch (kindOf(name)) {
    case Kind::Double: {
        double number = 0;
        // A Double must lie above 0 and at most at 2160, so 0 and any negative size fail.
        if (!toNumber(value, &number) || number <= 0 || number > 2160)
            failValue(name, value);
        return number;
    }
    case Kind::Number: {
        double number = 0;
        if (!toNumber(value, &number))
            failValue(name, value);
        // Rounding is half to even and comes before the range check: 2.5 gives 2 and 3.5 gives 4.
        // A rounded value beyond ±2147483647 in size fails, -2147483648 included.
        const double rounded = vb::roundHalfEven(number);
        if (std::fabs(rounded) > 2147483647.0)
            failValue(name, value);
        const QString lower = name.toLower();
        // Width, Height, Index and TabIndex refuse negatives after rounding, so -0.4 rounds to
        // zero and passes while -0.6 fails.
        const bool mustBePositive = lower == QLatin1String("width") || lower == QLatin1String("height") ||
                                    lower == QLatin1String("index") || lower == QLatin1String("tabindex");
        if (mustBePositive && rounded < 0)
            failValue(name, value);
        return int(rounded);
    }
    case Kind::Boolean: {
        // A Bool is kept as it is. A string "True" or "False", in any case and after trimming,
        // gives that value. Anything else must be numeric, and any nonzero number, such as "-1", 1
        // or 5, is True.
        if (value.typeId() == QMetaType::Bool)
            return value.toBool();
        if (value.typeId() == QMetaType::QString) {
            const QString text = value.toString().trimmed();
            if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
                return true;
            if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
                return false;
        }
        double number = 0;
        if (!toNumber(value, &number))
            failValue(name, value);
        return number != 0;
    }
    case Kind::Text:
        break;
    }
    // A Text value is returned unchanged: it is neither trimmed nor converted.
    return value;
}

// A form file has no way to write a line break inside a quoted text (the designer keeps such
// texts in its binary companion): they are written as a Basic expression, "a" & vbCrLf & "b",
// which this reader takes back.
QString quote(const QString& text) {
    // Each quote is doubled and each line break becomes a join, so a"b, CR LF, c is written as
    // "a""b" & vbCrLf & "c". A lone CR becomes vbCr and a lone LF becomes vbLf.
    QString out = QStringLiteral("\"");
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('"')) {
            out += QStringLiteral("\"\"");
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            // A CR counts as a pair only when an LF follows it; the index check keeps a CR at the
            // end from being read past.
            const bool pair = c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n');
            out += pair ? QStringLiteral("\" & vbCrLf & \"")
                        : c == QLatin1Char('\r') ? QStringLiteral("\" & vbCr & \"") : QStringLiteral("\" & vbLf & \"");
            if (pair)
                ++i;
        } else {
            out += c;
        }
    }
    return out + QLatin1Char('"');
}

// A text that does not begin with a quote comes back trimmed and otherwise as it stands.
QString unquote(const QString& text) {
    const QString t = text.trimmed();
    if (!t.startsWith(QLatin1Char('"')))
        return t;
    QString out;
    qsizetype i = 0;
    auto skipBlanks = [&] {
        while (i < t.size() && t[i] == QLatin1Char(' '))
            ++i;
    };
    // One quoted text at i; false when there is none.
    auto quoted = [&]() {
        // Two quotes in a row stand for one quote. A text with no closing quote still counts, and
        // keeps everything after its opening quote.
        if (i >= t.size() || t[i] != QLatin1Char('"'))
            return false;
        for (++i; i < t.size(); ++i) {
            if (t[i] == QLatin1Char('"')) {
                if (i + 1 < t.size() && t[i + 1] == QLatin1Char('"')) {
                    out += QLatin1Char('"');
                    ++i;
                    continue;
                }
                ++i;
                return true;
            }
            out += t[i];
        }
        return true;
    };
    // The first quoted part is always read. The joins that may follow it are read next.
    quoted();
    // A reference into the binary companion ("Form1.frx":0000) stays as written: its text is there.
    if (i < t.size() && t[i] == QLatin1Char(':'))
        return t;
    // Only the four line-break names joined by "&" are taken. The match is anchored at i, so
    // nothing but blanks may stand between a quoted part and its join.
    static const QRegularExpression join(QStringLiteral("\\s*&\\s*(vbCrLf|vbNewLine|vbCr|vbLf)\\s*&\\s*"),
                                         QRegularExpression::CaseInsensitiveOption);
    // Each join adds its break and the quoted part after it, so "a" & vbCrLf & "b" gives a, CR LF,
    // b. vbNewLine gives CR LF as well.
    for (;;) {
        const auto m = join.match(t, i, QRegularExpression::NormalMatch,
                                  QRegularExpression::AnchorAtOffsetMatchOption);
        if (!m.hasMatch())
            break;
        const QString name = m.captured(1).toLower();
        const qsizetype before = i;
        const qsizetype length = out.size();
        out += name == QLatin1String("vbcr") ? QStringLiteral("\r") : name == QLatin1String("vblf") ? QStringLiteral("\n") : QStringLiteral("\r\n");
        i += m.capturedLength(0);
        skipBlanks();
        // A join with no quoted text after it is taken back: the break just added is cut and
        // reading stops there, so a trailing "& vbCrLf" adds nothing.
        if (!quoted()) {
            out.truncate(length);
            i = before;
            break;
        }
    }
    // Anything after the last quoted part that is not a join, such as a comment, is left out of
    // the result.
    return out;
}

QString valueText(const QString& name, const QVariant& value, const QString& className) {
    const QString lower = name.toLower();
    switch (kindOf(name)) {
    case Kind::Boolean:
        // -1 and 0 are Basic's True and False. The padding starts both comments in the same
        // column.
        return value.toBool() ? QStringLiteral("-1  'True") : QStringLiteral("0   'False");
    case Kind::Double:
        // QString::number gives the shortest form, so 8.25 stays "8.25" and 12.0 is written "12".
        return QString::number(value.toDouble());
    case Kind::Number: {
        const int n = value.toInt();
        if (lower == QLatin1String("backcolor") || lower == QLatin1String("forecolor") ||
            lower == QLatin1String("fillcolor") || lower == QLatin1String("bordercolor"))
            return QStringLiteral("&H%1&").arg(quint32(n), 8, 16, QLatin1Char('0')).toUpper();
        const ControlClass* cls = className.isEmpty() ? nullptr : controlClass(className);
        const PropertySpec* spec = cls ? cls->property(name) : nullptr;
        QString comment;
        // The class's own enumeration names the value. When the class has none, the shared table
        // is used. A value that neither knows is written with no comment, as in "3  'Fixed Dialog"
        // against plain "5".
        if (spec && spec->type == PropertyType::Enumeration) {
            for (const auto& [v, valueName] : spec->values)
                if (v == n)
                    comment = valueName;
        } else {
            comment = valueComment(lower, n);
        }
        const QString number = QString::number(n);
        return comment.isEmpty() ? number : number + QStringLiteral("  '") + comment;
    }
    case Kind::Text:
        break;
    }
    // For a Text property the variant's own type decides: a Bool is still written as -1 or 0,
    // numbers are written bare, and everything else is quoted.
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("-1  'True") : QStringLiteral("0   'False");
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
        return value.toString();
    default:
        return quote(value.toString());
    }
}

// The comment is cut off first, then the kind decides. Only unquote runs on a Text, so quotes and
// joins are undone there.
QVariant parseValue(const QString& name, const QString& text) {
    const QString bare = bareValue(text);
    switch (kindOf(name)) {
    case Kind::Boolean: {
        if (bare.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
            return true;
        if (bare.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
            return false;
        double number = 0;
        try {
            number = vb::Val(bare);
        } catch (const vb::VbError&) {
            // A Boolean text that Val cannot read counts as True.
            return true;
        }
        return number != 0;
    }
    case Kind::Double:
    case Kind::Number: {
        double number = 0;
        try {
            number = vb::Val(bare);
        } catch (const vb::VbError&) {
            // A number that Val cannot read counts as 0.
            number = 0;
        }
        if (kindOf(name) == Kind::Double)
            return number;
        const double rounded = vb::roundHalfEven(number);
        // A Number outside the 32-bit range reads as 0 rather than failing, and a Double is kept
        // without rounding.
        if (rounded > 2147483647.0 || rounded < -2147483648.0)
            return 0;
        return int(rounded);
    }
    case Kind::Text:
        break;
    }
    return unquote(bare);
}

// A letter followed by up to 39 letters, digits or underscores, 40 characters in all, so "1Form"
// and "Form 1" both fail.
bool validName(const QString& name) {
    // \z, not $: a $ would let a name ending in a line feed through.
    static const QRegularExpression pattern(QStringLiteral("\\A[A-Za-z][A-Za-z0-9_]{0,39}\\z"));
    return pattern.match(name).hasMatch();
}

// An optional "Font." prefix, then an identifier of up to 255 characters; with the option set,
// "font.bold" passes as well.
bool validPropertyName(const QString& name) {
    // The name is written as it stands at the start of a property line: anything but an
    // identifier could end the line, the block or the value early.
    static const QRegularExpression pattern(QStringLiteral("\\A(Font\\.)?[A-Za-z][A-Za-z0-9_]{0,254}\\z"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern.match(name).hasMatch();
}

// An empty name gets its own message, so the user is told a name is needed rather than that "" is
// not an identifier.
void requirePropertyName(const QString& name) {
    if (name.isEmpty())
        throw host::HostError(vb::errInvalidPropertyValue,
                              QStringLiteral("Invalid property value: a property needs a name"));
    if (!validPropertyName(name))
        throw host::HostError(
            vb::errInvalidPropertyValue,
            QStringLiteral("Invalid property value: \"%1\" is not a property name (a letter, "
                           "then letters, digits or _)")
                .arg(name));
}

} // namespace vbproject::props
