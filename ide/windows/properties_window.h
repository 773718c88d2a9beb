#pragma once
// The properties window: the properties of the selected form or control, (Name) first, then by
// name (or, on the Categorized tab, under their categories). Texts and numbers are typed in place (Return
// applies, Esc restores), True/False and lists step to their next value on a double-click, Delete clears a
// picture; every change goes through the form's design edits, and a refused value is told and the old one
// stays. It follows the project's notices, so a property set by an add-in shows at once.
#include "shared/vbproject/project.h"

#include <QWidget>

class QComboBox;
class QTabBar;
class QTreeWidget;

namespace vbproject {
struct PropertySpec;
}

namespace ide {

class PropertiesWindow final : public QWidget, private vbproject::ProjectListener {
    Q_OBJECT
public:
    explicit PropertiesWindow(QWidget* owner);
    // Lists the designer's form and controls in the object box and shows `control` (null: the
    // form itself; a null designer empties the window).
    void showDesigner(vbproject::Designer* designer, vbproject::Control* control = nullptr);
    void showControl(vbproject::Control* control);
    vbproject::Designer* shownDesigner() const { return designer_; }
    QTreeWidget* table() const { return table_; }
    QComboBox* objectBox() const { return cboObject_; }
    // "Alphabetic" (0) and "Categorized" (1).
    QTabBar* viewTabs() const { return tabs_; }

signals:
    void controlSelected(vbproject::Control* control);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static QString shownValue(const vbproject::Control* control, const vbproject::PropertySpec& spec);
    void apply(const QString& name, const QString& text);
    void stepValue(const QString& name, const QString& shown);
    // Asks the font dialog (through the modal port) for the control's Font.
    void chooseFont(vbproject::Control* control);
    void follow(vbproject::Project* project);
    vbproject::Control* shownControl() const;
    // ProjectListener
    void componentRemoved(vbproject::Component& component) override;
    void componentRenamed(vbproject::Component& component, const QString& oldName) override;
    void controlAdded(vbproject::Control& control) override;
    void controlRemoved(vbproject::Control& control) override;
    void propertyChanged(vbproject::Control& control, const QString& name) override;

    vbproject::Project* project_ = nullptr; // the project followed
    QComboBox* cboObject_ = nullptr;
    QTabBar* tabs_ = nullptr;
    QTreeWidget* table_ = nullptr;
    vbproject::Designer* designer_ = nullptr;
};

} // namespace ide
