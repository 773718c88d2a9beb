#pragma once
// The user's design edits of one form (or user control ...): add, remove, move, size, re-parent,
// re-order and change a property. Every edit goes through these operations, which keep every line
// of the file they do not change, send the project's change notices, mark the form changed and
// record one undo step per gesture. They are not the binding: an add-in's record of calls
// (Control::setLog) never shows them. Knows no windows; positions and sizes are in twips.
#include "shared/vbproject/project.h"

#include <QRect>
#include <functional>
#include <memory>
#include <vector>

namespace vbproject {

// What VB asks when a pasted control's name is taken by a control that is not an array.
QString controlArrayQuestion(const QString& name);

class FormDesign {
public:
    explicit FormDesign(Designer* designer);
    ~FormDesign();
    FormDesign(const FormDesign&) = delete;
    FormDesign& operator=(const FormDesign&) = delete;
    Designer* designer() const { return designer_; }

    // Every operation made while a gesture is open is one undo step (a drag of many controls, a
    // paste); nested gestures join the outer one. An operation made outside a gesture is a step of
    // its own.
    class Gesture {
    public:
        Gesture(FormDesign& design, const QString& text);
        ~Gesture();
        Gesture(const Gesture&) = delete;
        Gesture& operator=(const Gesture&) = delete;

    private:
        FormDesign& design_;
    };

    // A new control of `className` ("CommandButton") inside `container` (null: the form) at
    // `twips` (relative to the container), named by its class and the first free number, with the
    // next TabIndex. Raises vb::VbError 5 for a class that is not VB's own or a container that
    // holds no controls.
    Control* add(const QString& className, Control* container, const QRect& twips);
    // Removes the controls (and what they hold); the others' TabIndex closes the gaps.
    void remove(const QList<Control*>& controls);
    // Left, Top, Width and Height in twips (a line's ends are moved and scaled with it; a timer
    // keeps no size).
    QRect geometry(const Control* control) const;
    void setGeometry(Control* control, const QRect& twips);
    void moveBy(const QList<Control*>& controls, const QPoint& delta);
    void resizeBy(const QList<Control*>& controls, const QSize& delta);
    // The form's inside (what scaleWidth and scaleHeight give) made `client` twips, as its sizing
    // handles do: Width, Height and the client and scale lines the file has move by as much.
    void setFormSize(const QSize& client);
    // Moves a control into another container (null: the form) at `topLeft` there, in front.
    void reparent(Control* control, Control* container, const QPoint& topLeft);
    // Z order: the last child of a container is drawn in front.
    void bringToFront(Control* control);
    void sendToBack(Control* control);
    // The Format commands, each one step. The last control of the list is the one the others
    // follow (the last one selected, as VB's designer takes it); controls without a size (a
    // timer) keep theirs.
    enum class Align { Lefts, Centers, Rights, Tops, Middles, Bottoms };
    void align(const QList<Control*>& controls, Align edge);
    // The controls an Align moves: those in the last one's container but the last one itself.
    // A control of another container keeps its place: its Left and Top count from its own.
    static QList<Control*> alignFollowers(const QList<Control*>& controls);
    enum class SameSize { Width, Height, Both };
    void makeSameSize(const QList<Control*>& controls, SameSize which);
    // The controls of each container, as a group, in the middle of its inside (the form's scale
    // area, a frame's or picture box's size); `horizontally` false centres them vertically.
    void centerInForm(const QList<Control*>& controls, bool horizontally);
    // The controls that have a TabIndex, in their tab order; and that order given anew (0, 1, 2
    // ... down the list; a control left out keeps its place after them), as one step.
    QList<Control*> tabOrder() const;
    void setTabOrder(const QList<Control*>& order);
    // Gives a control this TabIndex and moves the others up or down, as VB does.
    void setTabIndex(Control* control, int tabIndex);
    // Sets a property from the text the user typed or chose ("0 - None", "True", "&H8000000F&"):
    // checked against the property's type first. An invalid value raises vb::VbError 380 with a
    // message naming the property and the values allowed, and nothing changes. A value back at
    // the class's default removes its line, as VB writes no line for it. "(Name)" or "Name"
    // renames; "TabIndex" re-numbers the others. A picture is cleared with an empty text.
    void setProperty(Control* control, const QString& name, const QString& text);
    // A font group's members ("Name", "Size", "Bold" ...), all in one step.
    void setFont(Control* control, const QVariantMap& font);

    // The controls as a form file writes them (their lines and what they hold), for the clipboard.
    QString copy(const QList<Control*>& controls) const;
    // Puts copied controls into `container` (null: the form) at its top left. A name taken by a
    // control that is not an array asks `makeArray` (controlArrayQuestion): yes makes an array
    // (the old one Index 0, the new one 1), no gives a new name; a name of an array takes the
    // next Index without asking. Returns the pasted controls; raises vb::VbError 380 for text that
    // holds no controls.
    QList<Control*> paste(const QString& text, Control* container,
                          const std::function<bool(const QString& name)>& makeArray);

    bool canUndo() const { return !done_.empty(); }
    bool canRedo() const { return !undone_.empty(); }
    QString undoText() const; // the gesture's text, "" when none
    QString redoText() const;
    void undo();
    void redo();

    struct Step;  // what one gesture changed
    struct Saved; // a control's lines at one moment

private:
    void begin(const QString& text);
    void end();
    // Records a control's lines before they change, once per step.
    void remember(Control* control);
    // Takes a control out of its container and gives it back (kept by the step for undo).
    void detach(Control* control);
    void attach(std::unique_ptr<Control> control, Control* container, size_t position);
    Control* containerOf(Control* container) const; // null means the form
    void renumberTabs();
    void applyValue(Control* control, const QString& name, const QVariant& value);
    QString freeName(const QString& prefix) const;

    Designer* designer_;
    int depth_ = 0;
    std::unique_ptr<Step> open_;
    std::vector<std::unique_ptr<Step>> done_;
    std::vector<std::unique_ptr<Step>> undone_;
};

} // namespace vbproject
