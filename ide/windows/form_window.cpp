#include "ide/windows/form_window.h"

#include "ide/core/event_procedures.h"

#include "shared/vbproject/project.h"
#include "shared/vbproject/windows/form_canvas.h"

#include <QMouseEvent>
#include <QVBoxLayout>

namespace ide {

namespace {

// The form's caption, "" when it has none.
QString caption(const vbproject::Designer* designer) {
    try {
        return designer->root()->designProperty(QStringLiteral("Caption")).toString();
    } catch (const std::exception&) {
        return {};
    }
}

} // namespace

FormWindow::FormWindow(vbproject::Designer* designer, QWidget* owner)
    : QWidget(owner, Qt::Window), designer_(designer), project_(designer->project()),
      canvas_(new vbproject::FormCanvas(designer, this)) {
    setObjectName(QStringLiteral("FormWindow"));
    project_->addListener(this);
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(canvas_);
    connect(canvas_, &vbproject::FormCanvas::controlClicked, this, &FormWindow::controlSelected);
    canvas_->installEventFilter(this);
    refresh();
}

bool FormWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == canvas_ && event->type() == QEvent::MouseButtonDblClick) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            const vbproject::Control* control = canvas_->controlAt(mouse->position().toPoint());
            if (!control)
                control = designer_->root();
            if (control)
                emit codeRequested(codeObjectName(*control));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

FormWindow::~FormWindow() {
    project_->removeListener(this);
}

void FormWindow::controlAdded(vbproject::Control& control) {
    if (control.designer() == designer_)
        refresh();
}

void FormWindow::propertyChanged(vbproject::Control& control, const QString& name) {
    (void)name;
    if (control.designer() == designer_)
        refresh();
}

void FormWindow::componentRenamed(vbproject::Component& component, const QString& oldName) {
    (void)oldName;
    if (&component == designer_)
        refresh();
}

void FormWindow::refresh() {
    const QString title = caption(designer_);
    setWindowTitle(title.isEmpty() ? designer_->name() : title);
    const QSize size = canvas_->sizeHint();
    canvas_->setFixedSize(size);
    setFixedSize(size);
    canvas_->update();
}

} // namespace ide
