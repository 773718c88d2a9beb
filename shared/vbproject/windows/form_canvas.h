#pragma once
// The drawing of a form in design: the form and its controls at their twip positions (15 twips a
// pixel) as they will look: labels with their captions and fonts, buttons, frames holding their
// controls, images, text boxes ... The host's form window and the add-ins' previews show it.
#include <QWidget>

namespace vbproject {

class Control;
class Designer;

class FormCanvas final : public QWidget {
    Q_OBJECT
public:
    FormCanvas(Designer* designer, QWidget* parent);
    QSize sizeHint() const override;
    Control* selected() const { return selected_; }
    void setSelected(Control* control);
    // The design grid's dots (on by default), a step across and a step down apart; a preview of
    // the running form shows none.
    void setDesignGrid(bool shown, int widthTwips = 120, int heightTwips = 120);
    // The control drawn at a point of the canvas (the innermost), or null for the form.
    Control* controlAt(const QPoint& point) const;
    // Where a control is drawn, in canvas pixels.
    QRect controlRect(const Control* control) const;

signals:
    void controlClicked(Control* control);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void drawControl(QPainter& p, Control* control, const QPoint& origin);
    Designer* designer_;
    Control* selected_ = nullptr;
    bool grid_ = true;
    int gridWidth_ = 8; // pixels
    int gridHeight_ = 8;
};

} // namespace vbproject
