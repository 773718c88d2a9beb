/*
 * Turns a simulated form into the text of a form file: a version line, a Begin VB.Form block
 * holding the form's design properties, one nested Begin block per control, the attributes, and
 * then the form's code insertions. formFileText feeds the form and then each control to
 * properties(), together with values it works out itself. properties() merges those values with
 * what the set log reports, orders them by name regardless of letter case, and writes the font as
 * one block. line() and property() do all the writing, indenting three spaces per depth and ending
 * each line with CR LF.
 */
#include "pendrel10/cli/form_text.h"

#include "shared/host/simulated/simulated_host.h"

#include <QMap>

namespace pendrel {

namespace {

// Only the first letter is raised, so "caption" becomes "Caption" and "bORDER" becomes "BORDER".
// An empty name is returned as it is.
QString canonicalName(const QString& name) {
    if (name.isEmpty())
        return name;
    return name.left(1).toUpper() + name.mid(1);
}

// Quotes are doubled first, so the quotes added by the break replacements are not doubled too. CR
// LF is replaced before a lone CR or LF, so one pair becomes a single vbCrLf and not vbCr & vbLf.
// For example, a"b CR LF c becomes "a""b" & vbCrLf & "c".
QString quoted(const QString& text) {
    QString t = text;
    t.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\" & vbCrLf & \""));
    t.replace(QStringLiteral("\r"), QStringLiteral("\" & vbCr & \""));
    t.replace(QStringLiteral("\n"), QStringLiteral("\" & vbLf & \""));
    return u'"' + t + u'"';
}

// The comment a form file puts after some numeric values.
QString valueComment(const QString& property, int value) {
    static const QMap<QString, QMap<int, QString>> names = {
        {"Appearance", {{0, "Flat"}, {1, "3D"}}},
        {"BorderStyle",
         {{0, "None"},
          {1, "Fixed Single"},
          {2, "Sizable"},
          {3, "Fixed Dialog"},
          {4, "Fixed ToolWindow"},
          {5, "Sizable ToolWindow"}}},
        {"BackStyle", {{0, "Transparent"}, {1, "Opaque"}}},
        {"Alignment", {{0, "Left Justify"}, {1, "Right Justify"}, {2, "Center"}}},
    };
    // An unknown property gives an empty comment, and so does an unknown value through
    // QMap::value's default, for example BorderStyle 9.
    const auto it = names.constFind(property);
    if (it == names.constEnd())
        return {};
    return it->value(value);
}

QString valueText(const QString& property, const QVariant& v) {
    // Only bools, ints, long longs and doubles are written bare. Any other type, strings included,
    // goes out quoted.
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("-1  'True") : QStringLiteral("0   'False");
    case QMetaType::Int:
    case QMetaType::LongLong: {
        // The comment is looked up with the value cut to int, while the number is printed at full
        // width. With a comment the number is padded to three characters, so BorderStyle 1 gives
        // "1  'Fixed Single".
        const QString comment = valueComment(property, v.toInt());
        QString n = QString::number(v.toLongLong());
        return comment.isEmpty() ? n : n.leftJustified(3) + QStringLiteral("'") + comment;
    }
    case QMetaType::Double:
        return QString::number(v.toDouble());
    default:
        return quoted(v.toString());
    }
}

void line(QString& out, int depth, const QString& text) {
    // Depth 2 gives six spaces of indent.
    out += QString(depth * 3, u' ') + text + QStringLiteral("\r\n");
}

void property(QString& out, int depth, const QString& name, const QString& value) {
    // The name is padded to 16 characters, so every "=   " lines up in the same column.
    line(out, depth, name.leftJustified(16) + QStringLiteral("=   ") + value);
}

// The design properties that were set (but Name), in name order, with the font as one block
// where any of its members was set. `get` reads a property's value as the host reports it.
template <typename Log, typename Get>
void properties(QString& out, int depth, const Log& setLog, const Get& get, QMap<QString, QString> extra) {
    // The set log is read as pairs whose first member is the raw property name.
    bool fontSet = false;
    for (const auto& entry : setLog) {
        const QString& raw = entry.first;
        // Any Font* entry only marks the font block for writing. The block reads every member from
        // the host, whether or not it was set.
        if (raw.startsWith(u"Font", Qt::CaseInsensitive)) {
            fontSet = true;
            continue;
        }
        if (raw.compare(u"Name", Qt::CaseInsensitive) == 0)
            continue;
        const QString name = canonicalName(raw);
        // Names already present in `extra` are kept as given, so derived or placement values
        // override whatever the set log holds. A name logged twice keeps its first value.
        if (extra.contains(name))
            continue;
        const QVariant value = get(raw);
        // A property the host reports as invalid is left out.
        if (value.isValid())
            extra.insert(name, valueText(name, value));
    }
    // Keying by the lower-cased name makes the output order case-insensitive, and the font block
    // sorts in among the others under "font".
    QMap<QString, QString> byKey; // lower-cased name -> text line(s)
    for (auto it = extra.cbegin(); it != extra.cend(); ++it) {
        QString text;
        property(text, depth, it.key(), it.value());
        byKey.insert(it.key().toLower(), text);
    }
    if (fontSet) {
        auto member = [&](const char* key) {
            return get(QStringLiteral("Font.") + QString::fromLatin1(key));
        };
        auto flag = [&](const char* key) {
            return member(key).toBool() ? QStringLiteral("-1  'True") : QStringLiteral("0   'False");
        };
        QString text;
        line(text, depth, QStringLiteral("BeginProperty Font "));
        property(text, depth + 1, QStringLiteral("name"), quoted(member("Name").toString()));
        // Charset and strikethrough are written as fixed values. Only name, bold (700 or 400),
        // size, underline and italic come from the host.
        property(text, depth + 1, QStringLiteral("charset"), QStringLiteral("0"));
        property(text, depth + 1, QStringLiteral("weight"),
                 member("Bold").toBool() ? QStringLiteral("700") : QStringLiteral("400"));
        property(text, depth + 1, QStringLiteral("size"), QString::number(member("Size").toDouble()));
        property(text, depth + 1, QStringLiteral("underline"), flag("Underline"));
        property(text, depth + 1, QStringLiteral("italic"), flag("Italic"));
        property(text, depth + 1, QStringLiteral("strikethrough"), QStringLiteral("0   'False"));
        line(text, depth, QStringLiteral("EndProperty"));
        byKey.insert(QStringLiteral("font"), text);
    }
    for (const QString& text : byKey)
        out += text;
}

} // namespace

QString formFileText(const host::SimulatedFormTemplate& form) {
    QString out;
    line(out, 0, QStringLiteral("VERSION 4.00"));
    line(out, 0, QStringLiteral("Begin VB.Form ") + form.Name() + u' ');
    const int width = form.Property(QStringLiteral("Width")).toInt();
    const int height = form.Property(QStringLiteral("Height")).toInt();
    // The border is half the gap between the outer and inner widths. For example, Width 4800 with
    // scaleWidth 4680 gives 60, so ClientLeft = Left + 60. With Top 1000, Height 3600 and
    // scaleHeight 3195, ClientTop = 1000 + 3600 − 3195 − 60 = 1345.
    const int border = (width - form.scaleWidth()) / 2;
    QMap<QString, QString> derived = {
        {"ClientHeight", QString::number(form.scaleHeight())},
        {"ClientLeft", QString::number(form.Property(QStringLiteral("Left")).toInt() + border)},
        {"ClientTop", QString::number(form.Property(QStringLiteral("Top")).toInt() + height -
                                      form.scaleHeight() - border)},
        {"ClientWidth", QString::number(form.scaleWidth())},
        {"ScaleHeight", QString::number(form.scaleHeight())},
        {"ScaleWidth", QString::number(form.scaleWidth())},
    };
    properties(
        out, 1, form.setLog(), [&](const QString& n) { return form.Property(n); }, derived);
    for (const auto& control : form.controls()) {
        // Each control gets its own block at depth 1, with its properties at depth 2.
        line(out, 1, QStringLiteral("Begin VB.") + control->ClassName() + u' ' + control->name() + u' ');
        const host::SimulatedControlTemplate* c = control.get();
        // Place and size always: autosized labels get theirs from the host, not from a put.
        QMap<QString, QString> place;
        for (const char* name : {"Height", "Left", "Top", "Width"})
            place.insert(QString::fromLatin1(name), c->Property(QString::fromLatin1(name)).toString());
        properties(
            out, 2, c->setLog(), [c](const QString& n) { return c->Property(n); }, place);
        line(out, 1, QStringLiteral("End"));
    }
    line(out, 0, QStringLiteral("End"));
    line(out, 0, QStringLiteral("Attribute VB_Name = ") + quoted(form.Name()));
    line(out, 0, QStringLiteral("Attribute VB_Creatable = False"));
    line(out, 0, QStringLiteral("Attribute VB_Exposed = False"));
    for (const host::CodeInsertion& code : form.insertions()) {
        QString text = code.text;
        // A non-empty insertion that does not end in LF gets a CR LF, so the next one starts on
        // its own line. An empty insertion adds nothing.
        if (!text.isEmpty() && !text.endsWith(u'\n'))
            text += QStringLiteral("\r\n");
        out += text;
    }
    return out;
}

} // namespace pendrel
