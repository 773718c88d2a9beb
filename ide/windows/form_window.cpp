#include "ide/windows/form_window.h"

#include "shared/vbproject/project.h"
#include "shared/vbproject/windows/form_canvas.h"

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
    : QWidget(owner, Qt::Window), designer_(designer), canvas_(new vbproject::FormCanvas(designer, this)) {
    setObjectName(QStringLiteral("FormWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(canvas_);
    connect(canvas_, &vbproject::FormCanvas::controlClicked, this, &FormWindow::controlSelected);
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
