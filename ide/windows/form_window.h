#pragma once
// A form window: one per designer component, showing the form's drawing (FormCanvas). Clicking a
// control shows its properties; double-clicking one (or the form) asks for its code. It follows the project's notices, so a control or property an
// add-in sets shows at once.
#include "shared/vbproject/project.h"
#include "shared/vbproject/windows/form_canvas.h"

#include <QWidget>

namespace ide {

class FormWindow final : public QWidget, private vbproject::ProjectListener {
    Q_OBJECT
public:
    FormWindow(vbproject::Designer* designer, QWidget* owner);
    ~FormWindow() override;
    vbproject::Designer* designer() const { return designer_; }
    vbproject::FormCanvas* canvas() const { return canvas_; }
    // Draws again after the designer changed (its size and caption too).
    void refresh();

signals:
    void controlSelected(vbproject::Control* control); // null: the form
    // A double-click on a control or the form: its code at its default event. `object` is the
    // name the code knows it by ("cmdStep", "Form").
    void codeRequested(const QString& object);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // ProjectListener
    void controlAdded(vbproject::Control& control) override;
    void propertyChanged(vbproject::Control& control, const QString& name) override;
    void componentRenamed(vbproject::Component& component, const QString& oldName) override;

    vbproject::Designer* designer_;
    vbproject::Project* project_; // the project it listens to
    vbproject::FormCanvas* canvas_;
};

} // namespace ide
