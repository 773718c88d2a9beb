#pragma once
// A form window: one per designer component, showing the form's drawing (FormCanvas) and letting
// the user design it: select by click, Ctrl+click or a rubber band; move by dragging or Ctrl+arrows,
// size with the eight handles or Shift+arrows, snapped to the grid; draw a control of the
// toolbox's class; Delete, Cut, Copy, Paste, Undo and Redo; double-click a control (or the form)
// to ask for its code. Every edit goes through the model's
// FormDesign (one undo step per gesture); the window follows the project's notices, so a control
// or property an add-in sets shows at once.
#include "ide/core/options.h"
#include "shared/vbproject/designer.h"
#include "shared/vbproject/project.h"
#include "shared/vbproject/windows/form_canvas.h"

#include <QHash>
#include <QWidget>
#include <optional>

namespace ide {

class FormWindow final : public QWidget, private vbproject::ProjectListener {
    Q_OBJECT
public:
    // The design grid as the host's settings keep it; every form window opened takes it, and
    // Tools > Options gives the open ones a new one.
    using Grid = DesignGrid;

    FormWindow(vbproject::Designer* designer, QWidget* owner);
    ~FormWindow() override;
    vbproject::Designer* designer() const { return designer_; }
    vbproject::FormCanvas* canvas() const { return canvas_; }
    // Draws again after the designer changed (its size and caption too).
    void refresh();

    const QList<vbproject::Control*>& selection() const { return selection_; }
    // Signals the selection again (controlSelected): the one selected control, else the form.
    void tell();
    void select(const QList<vbproject::Control*>& controls);
    // The class the next rectangle drawn on the form makes ("" : the pointer); `keep` keeps the
    // tool after one control (Ctrl held in the toolbox).
    void setTool(const QString& className, bool keep = false);
    QString tool() const { return tool_; }
    // Adds a control of the class at its default size in the middle of the form.
    void addInMiddle(const QString& className);
    void setSnapToGrid(bool snap) { grid_.align = snap; }
    void setGrid(const Grid& grid);
    const Grid& grid() const { return grid_; }

    void undo();
    void redo();
    void cut();
    void copy();
    void paste();
    void deleteSelection();
    // The selection in front of (behind) the other controls of its container, as one step.
    void bringToFront();
    void sendToBack();
    // The Format commands on the selection, the control selected last leading; one step each.
    void align(vbproject::FormDesign::Align edge);
    void makeSameSize(vbproject::FormDesign::SameSize which);
    void centerInForm(bool horizontally);

signals:
    void controlSelected(vbproject::Control* control); // null: the form
    // The tool drew its control and the toolbox goes back to the pointer.
    void toolDone();
    // The form's design changed (an edit, an undo, an add-in): Undo and Redo follow.
    void designEdited();
    // A double-click on a control or the form: its code at its default event. `object` is the
    // name the code knows it by ("cmdStep", "Form").
    void codeRequested(const QString& object);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    class Overlay;
    enum class Drag { None, Move, Size, Band, Draw, FormSize };

    // ProjectListener
    void controlAdded(vbproject::Control& control) override;
    void controlRemoved(vbproject::Control& control) override;
    void propertyChanged(vbproject::Control& control, const QString& name) override;
    void componentRenamed(vbproject::Component& component, const QString& oldName) override;
    void designStepped(vbproject::Designer& designer) override;

    void press(QMouseEvent* event);
    void moveTo(const QPoint& point);
    void release(const QPoint& point, Qt::KeyboardModifiers modifiers);
    // The handle (0 top left, clockwise to 7 left) of the one selected control under a point, or -1.
    int handleAt(const QPoint& point) const;
    QList<QRect> handles(const vbproject::Control* control) const;
    // The form's own handles when no control is selected: right (3), corner (4), bottom (5) at
    // the edges of its drawing, the others empty.
    QList<QRect> formHandles() const;
    // The container a point falls in and the point in its twips.
    vbproject::Control* containerAt(const QPoint& point, QPoint* twips) const;
    QPoint canvasOrigin(const vbproject::Control* container) const; // pixels
    // A position or size along one axis on the grid (as it is when the grid is not aligned to).
    int snapX(int twips) const;
    int snapY(int twips) const;
    static int snapTo(int twips, int step);

    vbproject::Designer* designer_;
    vbproject::Project* project_; // the project it listens to
    vbproject::FormCanvas* canvas_;
    Overlay* overlay_;
    QList<vbproject::Control*> selection_;
    QString tool_;
    bool keepTool_ = false;
    Grid grid_;

    Drag drag_ = Drag::None;
    QPoint pressAt_;
    QPoint lastAt_;
    int handle_ = -1;
    QHash<vbproject::Control*, QRect> before_; // twips when the drag began
    QSize formBefore_;                         // the form's inside when its handle was taken
    std::optional<vbproject::FormDesign::Gesture> gesture_;
};

} // namespace ide
