#pragma once
// The project window: the components by kind (forms, modules, class modules ...), each shown as
// its name and file. A double click opens the component's code window.
#include <QWidget>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace vbproject {
class Component;
class Project;
} // namespace vbproject

namespace ide {

class ProjectWindow final : public QWidget {
    Q_OBJECT
public:
    explicit ProjectWindow(QWidget* owner);
    // Shows the components of `project` (null: none), keeping the selection where it can.
    void showProject(vbproject::Project* project);
    vbproject::Component* selectedComponent() const;
    void select(vbproject::Component* component);
    QTreeWidget* tree() const { return tree_; }
    // The kinds' group captions, in the order they are shown.
    static QString groupCaption(const QString& kind);

signals:
    void codeRequested(vbproject::Component* component);
    void formRequested(vbproject::Component* component);
    void selectionChanged(vbproject::Component* component);

private:
    QTreeWidget* tree_ = nullptr;
    QPushButton* cmdViewForm_ = nullptr;
    QPushButton* cmdViewCode_ = nullptr;
};

} // namespace ide
