#pragma once
// The properties window: the design properties of the selected form or control, as the file
// gives them, sorted by name. Read-only in this host. It follows the project's notices, so a
// property set by an add-in shows at once.
#include "shared/vbproject/project.h"

#include <QWidget>

class QComboBox;
class QTreeWidget;

namespace ide {

class PropertiesWindow final : public QWidget, private vbproject::ProjectListener {
    Q_OBJECT
public:
    explicit PropertiesWindow(QWidget* owner);
    // Lists the designer's form and controls in the object box and shows `control` (null: the
    // form itself; a null designer empties the window).
    void showDesigner(vbproject::Designer* designer, vbproject::Control* control = nullptr);
    void showControl(vbproject::Control* control);
    QTreeWidget* table() const { return table_; }
    QComboBox* objectBox() const { return cboObject_; }

signals:
    void controlSelected(vbproject::Control* control);

private:
    void follow(vbproject::Project* project);
    vbproject::Control* shownControl() const;
    // ProjectListener
    void componentRemoved(vbproject::Component& component) override;
    void componentRenamed(vbproject::Component& component, const QString& oldName) override;
    void controlAdded(vbproject::Control& control) override;
    void propertyChanged(vbproject::Control& control, const QString& name) override;

    vbproject::Project* project_ = nullptr; // the project followed
    QComboBox* cboObject_ = nullptr;
    QTreeWidget* table_ = nullptr;
    vbproject::Designer* designer_ = nullptr;
};

} // namespace ide
