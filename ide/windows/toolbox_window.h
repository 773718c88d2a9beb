#pragma once
// The toolbox at the left of the screen: the pointer and the standard controls (the model's table
// of classes), each a button with a small picture drawn at run time. Choosing one arms the form
// windows to draw a control of its class; a double-click asks for one in the middle of the form.
#include <QWidget>

class QButtonGroup;

namespace ide {

class ToolboxWindow final : public QWidget {
    Q_OBJECT
public:
    explicit ToolboxWindow(QWidget* owner);
    // The classes it shows, in order.
    static QStringList controlClasses();
    // Back to the pointer (the control was drawn).
    void resetToPointer();

signals:
    // A class was chosen ("" : the pointer); `keep` when Ctrl was held, so the tool stays after one
    // control.
    void toolChosen(const QString& className, bool keep);
    void toolDoubleClicked(const QString& className);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QButtonGroup* group_ = nullptr;
};

} // namespace ide
