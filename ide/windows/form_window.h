#pragma once
// A form window: one per designer component, drawing the form and its controls at their twip
// positions (15 twips a pixel) as they will look: labels with their captions and fonts, buttons,
// frames holding their controls, images, text boxes ... Clicking a control shows its properties.
// It follows the project's notices, so a control or property an add-in sets shows at once.
#include "shared/vbproject/project.h"

#include <QWidget>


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

class FormWindow final : public QWidget, private vbproject::ProjectListener {
    Q_OBJECT
public:
    FormWindow(vbproject::Designer* designer, QWidget* owner);
    ~FormWindow() override;
    vbproject::Designer* designer() const { return designer_; }
    FormCanvas* canvas() const { return canvas_; }
    // Draws again after the designer changed (its size and caption too).
    void refresh();

signals:
    void controlSelected(vbproject::Control* control); // null: the form

private:
    // ProjectListener
    void controlAdded(vbproject::Control& control) override;
    void propertyChanged(vbproject::Control& control, const QString& name) override;
    void componentRenamed(vbproject::Component& component, const QString& oldName) override;

    vbproject::Designer* designer_;
    vbproject::Project* project_; // the project it listens to
    FormCanvas* canvas_;
};

} // namespace ide
