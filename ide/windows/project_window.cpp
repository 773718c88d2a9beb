/*
 * Shows the project's components in a tree, grouped under one folder per kind, above a View Form
 * and a View Code button. showProject registers the window as the project's listener, and every
 * notice the header forwards calls refresh, which rebuilds the whole tree. Each component's item
 * holds the Component pointer under kComponentRole. selectedComponent and select use that pointer
 * to connect tree items back to components. Double clicks, the two buttons and selection changes
 * are turned into the codeRequested, formRequested and selectionChanged signals.
 */
#include "ide/windows/project_window.h"

#include "shared/vbproject/project.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace ide {

namespace {
// Column 0 holds the raw Component pointer under this role, which sits past Qt::UserRole so it is
// kept apart from the display data. Folder items never set it, so reading it from a folder gives
// null.
constexpr int kComponentRole = Qt::UserRole + 1;

// The list is built once as a function-local static. Its order is the order refresh gives the
// top-level folders.
const QList<QPair<QString, QString>>& groups() {
    static const QList<QPair<QString, QString>> list{
        {QStringLiteral("Form"), QStringLiteral("Forms")},
        {QStringLiteral("Module"), QStringLiteral("Modules")},
        {QStringLiteral("Class"), QStringLiteral("Class Modules")},
        {QStringLiteral("UserControl"), QStringLiteral("User Controls")},
        {QStringLiteral("PropertyPage"), QStringLiteral("Property Pages")},
        {QStringLiteral("UserDocument"), QStringLiteral("User Documents")},
        {QStringLiteral("Designer"), QStringLiteral("Designers")}};
    return list;
}
} // namespace

// The kind is matched without regard to case, so "class" gives "Class Modules". A kind missing
// from the list is returned unchanged and becomes its own folder caption.
QString ProjectWindow::groupCaption(const QString& kind) {
    for (const auto& [k, caption] : groups())
        if (k.compare(kind, Qt::CaseInsensitive) == 0)
            return caption;
    return kind;
}

ProjectWindow::ProjectWindow(QWidget* owner) : QWidget(owner, Qt::Tool) {
    setObjectName(QStringLiteral("ProjectWindow"));
    setWindowTitle(QStringLiteral("Project"));
    cmdViewForm_ = new QPushButton(QStringLiteral("View Form"), this);
    cmdViewForm_->setObjectName(QStringLiteral("cmdViewForm"));
    cmdViewCode_ = new QPushButton(QStringLiteral("View Code"), this);
    cmdViewCode_->setObjectName(QStringLiteral("cmdViewCode"));
    tree_ = new QTreeWidget(this);
    tree_->setObjectName(QStringLiteral("tvProject"));
    tree_->setHeaderHidden(true);
    tree_->setColumnCount(1);
    tree_->setRootIsDecorated(true);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addWidget(cmdViewForm_);
    buttons->addWidget(cmdViewCode_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    layout->addLayout(buttons);
    layout->addWidget(tree_, 1);

    // A folder holds no pointer, so double-clicking one emits nothing. A component emits
    // codeRequested whatever its kind.
    connect(tree_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        if (auto* c = static_cast<vbproject::Component*>(item->data(0, kComponentRole).value<void*>()))
            emit codeRequested(c);
    });
    // View Form is enabled only for a designer component and View Code for any component. A
    // folder, or no item at all, disables both.
    connect(tree_, &QTreeWidget::currentItemChanged, this, [this] {
        vbproject::Component* c = selectedComponent();
        cmdViewForm_->setEnabled(c && c->isDesigner());
        cmdViewCode_->setEnabled(c != nullptr);
        emit selectionChanged(c);
    });
    connect(cmdViewCode_, &QPushButton::clicked, this, [this] {
        if (vbproject::Component* c = selectedComponent())
            emit codeRequested(c);
    });
    connect(cmdViewForm_, &QPushButton::clicked, this, [this] {
        if (vbproject::Component* c = selectedComponent())
            emit formRequested(c);
    });
    // No item is current yet, so both buttons start disabled.
    cmdViewForm_->setEnabled(false);
    cmdViewCode_->setEnabled(false);
}

// The old project's listener is removed before the new one is added, so the old project's notices
// stop reaching refresh. Passing the same project again only refreshes.
void ProjectWindow::showProject(vbproject::Project* project) {
    if (project_ != project) {
        if (project_)
            project_->removeListener(this);
        project_ = project;
        if (project_)
            project_->addListener(this);
    }
    refresh();
}

void ProjectWindow::refresh() {
    vbproject::Project* project = project_;
    // The selection is read before clear() deletes the items, and is found again by comparing
    // pointers while the items are rebuilt.
    vbproject::Component* selected = selectedComponent();
    // Without the blocker, clear() and setCurrentItem would fire currentItemChanged, and every
    // rebuild would emit selectionChanged. The buttons are therefore set by hand at the end.
    const QSignalBlocker blocker(tree_);
    tree_->clear();
    setWindowTitle(project ? QStringLiteral("Project - ") + project->name() : QStringLiteral("Project"));
    if (!project)
        return;
    QTreeWidgetItem* current = nullptr;
    QMap<QString, QTreeWidgetItem*> folders;
    // Folders are made lazily, one per caption, so kinds that share a caption share a folder. A
    // folder is enabled but not selectable, and it joins the tree only after the loop.
    auto folderFor = [&](const QString& kind) {
        const QString caption = groupCaption(kind);
        if (!folders.contains(caption)) {
            auto* folder = new QTreeWidgetItem(QStringList{caption});
            folder->setFlags(Qt::ItemIsEnabled);
            folders.insert(caption, folder);
        }
        return folders.value(caption);
    };
    for (vbproject::Component* c : project->components()) {
        // QFileInfo splits only on the host's separator, so section() also cuts at the last
        // backslash. For example, "Forms\Main.frm" gives "Main.frm", and a dirty Form1 reads
        // "Form1* (Main.frm)".
        const QString file = c->fileEntry().isEmpty() ? QString() : QFileInfo(c->fileEntry()).fileName();
        QString text = c->name();
        if (c->isDirty())
            text += QLatin1Char('*');
        if (!file.isEmpty())
            text += QStringLiteral(" (") + file.section(QLatin1Char('\\'), -1) + QLatin1Char(')');
        auto* item = new QTreeWidgetItem(folderFor(c->kind()), QStringList{text});
        item->setData(0, kComponentRole, QVariant::fromValue<void*>(c));
        // Components that are not loaded are drawn grey.
        if (!c->isLoaded())
            item->setForeground(0, Qt::gray);
        if (c == selected)
            current = item;
    }
    // Groups in their fixed order, then any kind this host has no caption for.
    for (const auto& [kind, caption] : groups())
        if (folders.contains(caption))
            tree_->addTopLevelItem(folders.take(caption));
    // Only folders for unknown kinds are left after the take() calls. QMap yields them in caption
    // order.
    for (QTreeWidgetItem* folder : folders)
        tree_->addTopLevelItem(folder);
    tree_->expandAll();
    if (current)
        tree_->setCurrentItem(current);
    // These lines do the work of the blocked currentItemChanged handler, apart from emitting the
    // signal.
    cmdViewForm_->setEnabled(selectedComponent() && selectedComponent()->isDesigner());
    cmdViewCode_->setEnabled(selectedComponent() != nullptr);
}

vbproject::Component* ProjectWindow::selectedComponent() const {
    QTreeWidgetItem* item = tree_->currentItem();
    return item ? static_cast<vbproject::Component*>(item->data(0, kComponentRole).value<void*>()) : nullptr;
}

// The iterator walks every item depth first and makes the first one holding the pointer current,
// which is not blocked, so selectionChanged follows. If no item matches, the selection stays as it
// was.
void ProjectWindow::select(vbproject::Component* component) {
    for (QTreeWidgetItemIterator it(tree_); *it; ++it) {
        if ((*it)->data(0, kComponentRole).value<void*>() == component) {
            tree_->setCurrentItem(*it);
            return;
        }
    }
}

} // namespace ide
