#pragma once
// What the model knows of VB's own control classes and component kinds: one row per class (its
// toolbox picture, the size a new one gets, whether it holds controls, its properties in the order
// VB writes them, with their types and defaults) and one row per component kind (.vbp key, file
// extensions, the class of its root). Knows no tree and no file: only the tables.
#include <QList>
#include <QPair>
#include <QSize>
#include <QString>
#include <QVariant>

namespace vbproject {

enum class PropertyType {
    Text,        // a quoted text ("Caption")
    Whole,       // a whole number ("TabIndex", "Interval")
    Twips,       // a position or size in twips, written as a whole number
    Boolean,     // True/False, written "-1  'True" / "0   'False"
    Enumeration, // a value of a list ("0  'None"), shown as "0 - None"
    Colour,      // "&H8000000F&": a system colour (high bit set) or &H00BBGGRR
    Font,        // a BeginProperty Font group
    Picture,     // kept in the binary companion as it is; can be cleared
};

struct PropertySpec {
    QString name;                       // as VB writes it ("BackColor")
    PropertyType type = PropertyType::Text;
    QVariant defaultValue;              // what a missing line reads as; invalid: none
    bool alwaysWritten = false;         // written even at its default (positions, TabIndex ...)
    QList<QPair<int, QString>> values;  // Enumeration: its values and their names
    QString category;                   // the Properties window's category tab

    // "0 - None" for an enumeration value, else the value as shown.
    QString enumText(int value) const;
};

struct ControlClass {
    QString name;         // "CommandButton" (VB.CommandButton in a file)
    QString namePrefix;   // a new control's name before its number: "Command"
    QString picture;      // the toolbox picture's name; "" for a root class (Form ...)
    QSize size;           // a new control's Width and Height, in twips
    bool container = false; // holds controls (Form, Frame, PictureBox)
    bool root = false;      // the root of a designer (Form, UserControl ...), never on a toolbox
    QList<PropertySpec> properties; // in the order VB writes them

    const PropertySpec* property(const QString& name) const; // without regard to case, or null
    // Where a property goes among the class's lines: its place in `properties`, or -1.
    int order(const QString& name) const;
    bool has(const QString& name) const { return property(name) != nullptr; }
};

// The class of "VB.Label" or "Label" (without regard to case); null for a class not of VB's own.
const ControlClass* controlClass(const QString& className);
// The classes a toolbox offers, in its order (root classes left out).
QList<const ControlClass*> toolboxClasses();
// "Label" for "VB.Label"; other libraries' classes in full.
QString shortClassName(const QString& className);

struct ComponentKind {
    QString key;       // the .vbp key: "Form", "Module", "Class", "UserControl" ...
    QString extension; // "frm"
    QString companion; // its binary companion's extension ("frx"), "" when none
    QString rootClass; // a designer's root class ("VB.Form"), "" for a module or class
    bool designer() const { return !rootClass.isEmpty(); }
};

const QList<ComponentKind>& componentKinds(); // in the order the .vbp keys are looked up
const ComponentKind* componentKind(const QString& key);                  // exact key, or null
const ComponentKind* componentKindForExtension(const QString& extension); // any case, or null

} // namespace vbproject
