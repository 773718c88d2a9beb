#pragma once
// The form designer's Format commands: align the selection to its last selected control, make
// the selection the same size as it, centre it in its container, bring it to the front or send it
// to the back. Each is one undo step of the form's design. Their lines are a Format sub-menu of
// the Edit menu, so the menu bar keeps the order add-ins count on (Add-Ins the seventh). View's
// Tab Order is here too: it orders the same selection's form. A command that cannot act (no form
// window in front, too few controls selected) is disabled rather than doing nothing.
#include <QObject>
#include <functional>

class QMenu;

namespace ide {

class FormWindow;
class IdeActions;

class FormatCommands final : public QObject {
    Q_OBJECT
public:
    // Sets the handlers of the commands; `activeForm` is the form window they work on (or null).
    FormatCommands(IdeActions& commands, std::function<FormWindow*()> activeForm, QObject* parent);
    // Adds the Format sub-menu (Align, Make Same Size, Center in Form, Order) to `edit`.
    void addMenu(QMenu* edit) const;
    // Enables each command only where it can act on `form`, the form window in front (or null):
    // Align with another control of the last selected one's container selected, Make Same Size
    // with two controls or more, Center in Form and the order with one or more, Tab Order with
    // the form window alone. The window set calls it as the selection and the window in front
    // change.
    static void updateEnabled(IdeActions& commands, const FormWindow* form);

private:
    IdeActions& commands_;
    std::function<FormWindow*()> activeForm_;
};

} // namespace ide
