#pragma once
// The design properties' kinds, defaults and value texts, as a form file writes them. Knows no
// tree and no binding: only how one property's value reads and writes.
#include <QSize>
#include <QString>
#include <QVariant>

namespace vbproject::props {

enum class Kind { Number, Double, Boolean, Text };

// The kind of a property by its name, "Font.Size" and "Font.Bold" included.
Kind kindOf(const QString& name);
// The default of a property for a control class ("VB.Label", "VB.Form" ...); invalid when none.
QVariant defaultValue(const QString& className, const QString& name);
// The width and height a new control of this class gets.
QSize newControlSize(const QString& className);
// The short class ("Label") of the classes ControlTemplates.Add accepts, "" for others.
QString knownClass(const QString& className);
// The prefix of a new control's name ("Label", "Command", "Picture" ...).
QString namePrefix(const QString& shortClass);

// Puts a value given through the binding into its kind; raises HostError 380 for a wrong kind.
QVariant normalise(const QString& name, const QVariant& value);
// The value text of a normalised value, as the file writes it ("-1  'True", "\"Counter\"");
// an enumeration's comment names the value as the class names it ("3  'Dot" for a Shape's border).
QString valueText(const QString& name, const QVariant& value, const QString& className = QString());
// The value of a value text, in the property's kind.
QVariant parseValue(const QString& name, const QString& text);
// A quoted text's content ("" doubled quotes undone); the text itself when it is not quoted.
QString unquote(const QString& text);
QString quote(const QString& text);

// A control's or form's name: a letter, then letters, digits and '_', 40 characters at most.
bool validName(const QString& name);
// A property's name as a form file can hold it on its line: an identifier ("Caption"), or a
// font member ("Font.Bold").
bool validPropertyName(const QString& name);
// Raises HostError 380 for a name validPropertyName refuses, saying why.
void requirePropertyName(const QString& name);

} // namespace vbproject::props
