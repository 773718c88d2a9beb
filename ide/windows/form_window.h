#pragma once
// A form window: one per designer component, drawing the form and its controls at their twip
// positions (15 twips a pixel) as they will look: labels with their captions and fonts, buttons,
// frames holding their controls, images, text boxes ... Clicking a control shows its properties.
#include <QWidget>

namespace vbproject {
class Control;
class Designer;
} // namespace vbproject

namespace ide {

class FormCanvas final : public QWidget {
    Q_OBJECT
public:
    FormCanvas(vbproject::Designer* designer, QWidget* parent);
    QSize sizeHint() const override;
    vbproject::Control* selected() const { return selected_; }
    void setSelected(vbproject::Control* control);
    // The control drawn at a point of the canvas (the innermost), or null for the form.
    vbproject::Control* controlAt(const QPoint& point) const;
    // Where a control is drawn, in canvas pixels.
    QRect controlRect(const vbproject::Control* control) const;

signals:
    void controlClicked(vbproject::Control* control);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void drawControl(QPainter& p, vbproject::Control* control, const QPoint& origin);
    vbproject::Designer* designer_;
    vbproject::Control* selected_ = nullptr;
};

class FormWindow final : public QWidget {
    Q_OBJECT
public:
    FormWindow(vbproject::Designer* designer, QWidget* owner);
    vbproject::Designer* designer() const { return designer_; }
    FormCanvas* canvas() const { return canvas_; }
    // Draws again after the designer changed (its size and caption too).
    void refresh();

signals:
    void controlSelected(vbproject::Control* control); // null: the form

private:
    vbproject::Designer* designer_;
    FormCanvas* canvas_;
};

} // namespace ide
