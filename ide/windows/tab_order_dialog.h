#pragma once
// The Tab Order dialog: the form's controls that take the focus, in their tab order, each with
// its TabIndex; Up and Down move the chosen one. The caller applies the order given (one step).
#include <QDialog>
#include <QList>

class QListWidget;

namespace vbproject {
class Control;
}

namespace ide {

class TabOrderDialog final : public QDialog {
    Q_OBJECT
public:
    TabOrderDialog(const QList<vbproject::Control*>& order, QWidget* parent);
    const QList<vbproject::Control*>& order() const { return order_; }
    QListWidget* list() const { return list_; }
    // Moves the chosen control one place up (-1) or down (+1).
    void move(int by);

private:
    void fill(int current);

    QList<vbproject::Control*> order_;
    QListWidget* list_;
};

} // namespace ide
