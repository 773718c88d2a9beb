#pragma once
// The properties window: the design properties of the selected form or control, as the file
// gives them, sorted by name. Read-only in this host.
#include <QWidget>

class QComboBox;
class QTreeWidget;

namespace vbproject {
class Control;
class Designer;
} // namespace vbproject

namespace ide {

class PropertiesWindow final : public QWidget {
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
    QComboBox* cboObject_ = nullptr;
    QTreeWidget* table_ = nullptr;
    vbproject::Designer* designer_ = nullptr;
};

} // namespace ide
