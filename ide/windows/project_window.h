#pragma once
// The project window: the components by kind (forms, modules, class modules ...), each shown as
// its name and file, an asterisk after the name of one with unsaved changes. A double click opens
// the component's code window. It follows the project's notices: nothing refreshes it by hand.
#include "shared/vbproject/project.h"

#include <QWidget>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace ide {

class ProjectWindow final : public QWidget, private vbproject::ProjectListener {
    Q_OBJECT
public:
    explicit ProjectWindow(QWidget* owner);
    // Shows the components of `project` (null: none) and follows its changes, keeping the
    // selection where it can.
    void showProject(vbproject::Project* project);
    vbproject::Project* project() const { return project_; }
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
    void refresh();
    // ProjectListener
    void componentAdded(vbproject::Component&) override { refresh(); }
    void componentRemoved(vbproject::Component&) override { refresh(); }
    void componentRenamed(vbproject::Component&, const QString&) override { refresh(); }
    void modifiedChanged() override { refresh(); }

    vbproject::Project* project_ = nullptr;
    QTreeWidget* tree_ = nullptr;
    QPushButton* cmdViewForm_ = nullptr;
    QPushButton* cmdViewCode_ = nullptr;
};

} // namespace ide
