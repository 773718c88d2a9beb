#pragma once
// Form localisation: windows are designed with string numbers in place of their texts ("312" as a
// caption); LocaliseForm replaces each such number by the string it names, control by control, by
// the control's class name. The form model here is abstract so the rule is tested without
// widgets; the windows reach it through qt_localise.h.
#include <QList>
#include <QString>
#include <QStringView>

namespace pendrel {

class LocalisableControl {
public:
    virtual ~LocalisableControl() = default;
    // The control's class as the designer names it: "Label", "Frame", "CommandButton", "Menu",
    // "CheckBox", "OptionButton", "TextBox", "TabStrip", "Image", or any other.
    virtual QString ClassName() const = 0;
    // "Caption", "Text" or "Tag".
    virtual QString Text(const QString& property) const = 0;
    virtual void SetText(const QString& property, const QString& value) = 0;
    // Tab strips: tab i's "Caption" or "ToolTipText".
    virtual int TabCount() const { return 0; }
    virtual QString TabText(int tab, const QString& property) const {
        (void)tab;
        (void)property;
        return {};
    }
    virtual void SetTabText(int tab, const QString& property, const QString& value) {
        (void)tab;
        (void)property;
        (void)value;
    }
    // Images: show icon resource `id`.
    virtual void SetPicture(int id) { (void)id; }
};

class LocalisableForm {
public:
    virtual ~LocalisableForm() = default;
    virtual QString Caption() const = 0;
    virtual void SetCaption(const QString& caption) = 0;
    // In the form's control order.
    virtual QList<LocalisableControl*> Controls() = 0;
};

// The number of a design text: blanks before the first digit are skipped, digits are read up to
// the first other character; a text that does not begin with a digit has the number 0. Numbers
// too long for the table read as -1 (no string has them).
int textNumber(QStringView text);

// Replaces every numbered text of the form by its string. A number without a string raises
// vb::VbError 326 and leaves the rest of the form as it is.
void LocaliseForm(LocalisableForm& form);

} // namespace pendrel
