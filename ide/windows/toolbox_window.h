#pragma once
// The toolbox at the left of the screen: the standard controls, each a button with a small
// picture drawn at run time. Placing controls on a form is not offered in this host yet.
#include <QWidget>

namespace ide {

class ToolboxWindow final : public QWidget {
    Q_OBJECT
public:
    explicit ToolboxWindow(QWidget* owner);
    // The classes it shows, in order.
    static QStringList controlClasses();
};

} // namespace ide
