#pragma once
// The drawing of a form in design: the form and its controls at their twip positions (15 twips a
// pixel) as they will look: labels with their captions and fonts, buttons, frames holding their
// controls, images, text boxes ... The host's form window and the add-ins' previews show it.
// A paint draws only the controls whose drawing meets the region asked for (a drag on a crowded
// form redraws what moved, not the whole form); the canvas remembers where each one was drawn.
#include <QHash>
#include <QRegion>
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
    // A control's place or size changed (a drag, an arrow key): marks for drawing again where it
    // and what it holds were drawn and where they are now, with its handles, not the whole form.
    // Any other change asks for the whole drawing (update()). Returns the region marked.
    QRegion moved(const Control* control);

signals:
    void controlClicked(Control* control);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    // Where a control was drawn: its place (as controlRect gives it) and every pixel its own look
    // painted (a caption or a pen may go beyond the place), in canvas pixels.
    struct Drawn {
        QRect place;
        QRect painted;
    };
    // Draws a control and what it holds; with `only`, a control whose last drawing lies outside
    // it is left as it is. Records where each one was drawn.
    void drawControl(QPainter& p, Control* control, const QPoint& origin, const QRegion* only);
    // Draws a control's own look at `r` (a line's ends from `origin`); returns where it painted.
    QRect paintOwn(QPainter& p, const Control* control, const QRect& r, const QPoint& origin);
    QPoint originOf(const Control* control) const; // its container's top left on the canvas
    QHash<const Control*, Drawn> drawn_;
    Designer* designer_;
    Control* selected_ = nullptr;
    bool grid_ = true;
    int gridWidth_ = 8; // pixels
    int gridHeight_ = 8;
};

} // namespace vbproject
