#pragma once
// The About wizard's preview: the form that the generator lays out (layAboutForm), in a project of
// its own that nobody saves, drawn as the host's form windows draw forms and shown as it will
// open: at its size, with its caption whole, centred when the option says so, else at its Left and
// Top. It knows no code blocks: the figures that the code fills stay empty.
#include <QDialog>
#include <memory>

namespace vbproject {
class Designer;
class FormCanvas;
class Project;
} // namespace vbproject

namespace pendrel {

class AboutPreview final : public QDialog {
    Q_OBJECT
public:
    AboutPreview(const QString& title, const QString& copyright, const QString& comment, int options,
                 QWidget* icon, QWidget* parent);
    ~AboutPreview() override;
    vbproject::Designer* form() const { return form_; }
    vbproject::FormCanvas* canvas() const { return canvas_; }

private:
    std::unique_ptr<vbproject::Project> project_;
    vbproject::Designer* form_ = nullptr;
    vbproject::FormCanvas* canvas_ = nullptr;
};

// Shows a new preview (the previous one closes), owned by `owner` (the wizard). `options` are the
// wizard's bits plus 16.
AboutPreview* showAboutPreview(const QString& title, const QString& copyright, const QString& comment,
                               int options, QWidget* icon, QWidget* owner);

// Makes the add-in's form helper show this preview, owned by the wizard's window.
void installAboutPreview();

} // namespace pendrel
