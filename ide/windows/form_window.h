#pragma once
// A form window: one per designer component, showing the form's drawing (FormCanvas). Clicking a
// control shows its properties.
#include "shared/vbproject/windows/form_canvas.h"

#include <QWidget>

namespace ide {

class FormWindow final : public QWidget {
    Q_OBJECT
public:
    FormWindow(vbproject::Designer* designer, QWidget* owner);
    vbproject::Designer* designer() const { return designer_; }
    vbproject::FormCanvas* canvas() const { return canvas_; }
    // Draws again after the designer changed (its size and caption too).
    void refresh();

signals:
    void controlSelected(vbproject::Control* control); // null: the form

private:
    vbproject::Designer* designer_;
    vbproject::FormCanvas* canvas_;
};

} // namespace ide
