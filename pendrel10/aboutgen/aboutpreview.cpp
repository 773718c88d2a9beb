/*
 * Shows the About wizard's preview. The dialog lays out a form in a private project with
 * layAboutForm, draws it with a FormCanvas, and takes its size, title and place from the laid-out
 * form. One preview at a time is kept in a static guarded pointer: showAboutPreview closes the
 * previous one before making the next, and installAboutPreview hands that function to the add-in's
 * form helper.
 */
#include "pendrel10/aboutgen/aboutpreview.h"

#include "pendrel10/aboutgen/aboutgen.h"
#include "pendrel10/core/state.h"
#include "shared/vbproject/project.h"
#include "shared/vbproject/windows/form_canvas.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>
#include <cmath>

namespace pendrel {

namespace {

// Divides by 15 and rounds to nearest: 4425 gives 295 and 1000 gives 67.
int px(int twips) {
    return int(std::lround(twips / 15.0));
}

int intProp(const vbproject::Designer* form, const char* name) {
    return form->root()->designProperty(QString::fromLatin1(name)).toInt();
}

// A QPointer becomes null once a closed preview is deleted, so the next call finds nothing to
// close.
QPointer<AboutPreview>& current() {
    static QPointer<AboutPreview> preview;
    return preview;
}

} // namespace

AboutPreview::AboutPreview(const QString& title, const QString& copyright, const QString& comment,
                           int options, QWidget* icon, QWidget* parent)
    : QDialog(parent), project_(std::make_unique<vbproject::Project>()) {
    setObjectName(QStringLiteral("AboutPreview"));
    // The generated form's border: a fixed dialog with its control box, no minimise or maximise.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    // Delete on close frees the preview and its project when it is closed, which also clears the
    // stored pointer.
    setAttribute(Qt::WA_DeleteOnClose);
    // The form is laid out as the generator lays it, but it gets no name and no code.
    form_ = dynamic_cast<vbproject::Designer*>(project_->AddFormTemplate());
    layAboutForm(*form_, title, copyright, comment, options);

    canvas_ = new vbproject::FormCanvas(form_, this);
    canvas_->setDesignGrid(false);
    // The canvas and the dialog are both fixed to the canvas's size hint, so the preview opens at
    // the form's size and cannot be resized.
    canvas_->setFixedSize(canvas_->sizeHint());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(canvas_);
    setFixedSize(canvas_->sizeHint());
    setWindowTitle(form_->root()->designProperty(QStringLiteral("Caption")).toString());
    if (auto* picture = qobject_cast<QLabel*>(icon); picture && !picture->pixmap().isNull())
        setWindowIcon(QIcon(picture->pixmap()));
    // As the running form: its OK button closes it; nothing in it is selected.
    connect(canvas_, &vbproject::FormCanvas::controlClicked, this, [this](vbproject::Control* control) {
        canvas_->setSelected(nullptr);
        if (control && control->name() == QLatin1String("cmdOk"))
            close();
    });

    // Where the form opens: centred by its code when asked, else at its Left and Top.
    QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen->availableGeometry();
    // A centred dialog sits half the leftover space in: in a 1920 by 1040 area a 300 by 160 dialog
    // lands 810, 440 from the area's corner.
    if (options & optCentred)
        move(area.left() + (area.width() - width()) / 2, area.top() + (area.height() - height()) / 2);
    else
        move(area.left() + px(intProp(form_, "Left")), area.top() + px(intProp(form_, "Top")));
}

AboutPreview::~AboutPreview() = default;

AboutPreview* showAboutPreview(const QString& title, const QString& copyright, const QString& comment,
                               int options, QWidget* icon, QWidget* owner) {
    // Closing the earlier preview leads to its deletion, so previews opened here replace one
    // another.
    if (current())
        current()->close();
    auto* preview = new AboutPreview(title, copyright, comment, options, icon, owner);
    current() = preview;
    preview->show();
    preview->raise();
    preview->activateWindow();
    return preview;
}

void installAboutPreview() {
    setAboutPreviewer([](const QString& title, const QString& copyright, const QString& comment, int options,
                         QWidget* icon) {
        showAboutPreview(title, copyright, comment, options, icon,
                         icon ? icon->window() : QApplication::activeWindow());
    });
}

} // namespace pendrel
