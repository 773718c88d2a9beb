#include "ide/windows/properties_window.h"

#include "shared/vbproject/controlclass.h"
#include "shared/vbproject/project.h"

#include <QComboBox>
#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace ide {

namespace {

QString objectCaption(const vbproject::Control* control) {
    QString name = control->name();
    if (control->index() >= 0)
        name += QStringLiteral("(%1)").arg(control->index());
    return name + QLatin1Char(' ') + vbproject::shortClassName(control->className());
}
} // namespace

PropertiesWindow::PropertiesWindow(QWidget* owner) : QWidget(owner, Qt::Tool) {
    setObjectName(QStringLiteral("PropertiesWindow"));
    setWindowTitle(QStringLiteral("Properties"));
    cboObject_ = new QComboBox(this);
    cboObject_->setObjectName(QStringLiteral("cboObject"));
    table_ = new QTreeWidget(this);
    table_->setObjectName(QStringLiteral("grdProperties"));
    table_->setColumnCount(2);
    table_->setHeaderHidden(true);
    table_->setRootIsDecorated(false);
    table_->setAlternatingRowColors(true);
    table_->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    layout->addWidget(cboObject_);
    layout->addWidget(table_, 1);
    connect(cboObject_, &QComboBox::activated, this, [this](int index) {
        auto* control = static_cast<vbproject::Control*>(cboObject_->itemData(index).value<void*>());
        showControl(control);
        emit controlSelected(control);
    });
}

void PropertiesWindow::follow(vbproject::Project* project) {
    if (project == project_)
        return;
    if (project_)
        project_->removeListener(this);
    project_ = project;
    if (project_)
        project_->addListener(this);
}

vbproject::Control* PropertiesWindow::shownControl() const {
    return static_cast<vbproject::Control*>(cboObject_->currentData().value<void*>());
}

void PropertiesWindow::componentRemoved(vbproject::Component& component) {
    if (&component == designer_)
        showDesigner(nullptr);
}

void PropertiesWindow::componentRenamed(vbproject::Component& component, const QString& oldName) {
    (void)oldName;
    if (&component == designer_)
        showDesigner(designer_, shownControl());
}

void PropertiesWindow::controlAdded(vbproject::Control& control) {
    if (control.designer() == designer_)
        showDesigner(designer_, shownControl());
}

void PropertiesWindow::propertyChanged(vbproject::Control& control, const QString& name) {
    (void)name;
    if (control.designer() != designer_)
        return;
    // A name shows in the object box too.
    showDesigner(designer_, shownControl());
}

void PropertiesWindow::showDesigner(vbproject::Designer* designer, vbproject::Control* control) {
    designer_ = designer;
    follow(designer ? designer->project() : nullptr);
    cboObject_->clear();
    if (!designer || !designer->root()) {
        setWindowTitle(QStringLiteral("Properties"));
        table_->clear();
        return;
    }
    cboObject_->addItem(objectCaption(designer->root()), QVariant::fromValue<void*>(designer->root()));
    for (vbproject::Control* c : designer->controls())
        cboObject_->addItem(objectCaption(c), QVariant::fromValue<void*>(c));
    showControl(control ? control : designer->root());
}

void PropertiesWindow::showControl(vbproject::Control* control) {
    table_->clear();
    if (!control)
        return;
    setWindowTitle(QStringLiteral("Properties - ") + control->name());
    const int at = cboObject_->findData(QVariant::fromValue<void*>(control));
    if (at >= 0)
        cboObject_->setCurrentIndex(at);
    QList<QPair<QString, QString>> rows{{QStringLiteral("(Name)"), control->name()}};
    for (const vbproject::PropertyLine& p : control->properties()) {
        if (p.kind == vbproject::PropertyLine::Value)
            rows.append({p.name, p.value});
        else if (p.kind == vbproject::PropertyLine::Block)
            rows.append({p.name, QStringLiteral("(") + p.name + QLatin1Char(')')});
    }
    std::sort(rows.begin() + 1, rows.end(),
              [](const auto& a, const auto& b) { return a.first.compare(b.first, Qt::CaseInsensitive) < 0; });
    for (const auto& [name, value] : rows) {
        auto* item = new QTreeWidgetItem(table_, QStringList{name, value});
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    }
}

} // namespace ide
