// The form designer's costs on a form of 300 controls: one step of a drag (the edit through the
// model and the form window drawn again) and filling the Properties window for a selected control.
#include "ide/windows/form_window.h"
#include "ide/windows/properties_window.h"
#include "shared/vbproject/designer.h"
#include "shared/vbproject/project.h"

#include <QApplication>
#include <QImage>
#include <benchmark/benchmark.h>

namespace {

// A form of `count` controls of the common classes, in rows across a large form.
vbproject::Designer* bigForm(vbproject::Project& project, int count) {
    vbproject::Designer* form = project.addForm();
    form->SetProperty(QStringLiteral("Width"), 15000);
    form->SetProperty(QStringLiteral("Height"), 11000);
    const char* classes[] = {"Label", "TextBox", "CommandButton", "CheckBox", "OptionButton", "ComboBox"};
    for (int i = 0; i < count; ++i)
        form->design().add(QString::fromLatin1(classes[i % 6]), nullptr,
                           QRect(120 + (i % 12) * 1200, 120 + (i / 12) * 420, 1080, 360));
    return form;
}

void BM_DragStep(benchmark::State& state) {
    vbproject::Project project;
    vbproject::Designer* form = bigForm(project, int(state.range(0)));
    ide::FormWindow window(form, nullptr);
    window.show();
    vbproject::Control* dragged = form->controls().value(150);
    window.select({dragged});
    const QRect start = form->design().geometry(dragged);
    // Drawn into an image as the screen would get it (an offscreen window paints nothing itself).
    QImage screen(window.canvas()->size(), QImage::Format_ARGB32_Premultiplied);
    const vbproject::FormDesign::Gesture drag(form->design(), QStringLiteral("Move"));
    int step = 0;
    for (auto _ : state) {
        form->design().setGeometry(dragged, start.translated((++step % 2) * 120, 0));
        window.render(&screen);
    }
}
BENCHMARK(BM_DragStep)->Arg(300)->Unit(benchmark::kMillisecond);

void BM_SelectFillsProperties(benchmark::State& state) {
    vbproject::Project project;
    vbproject::Designer* form = bigForm(project, 300);
    ide::PropertiesWindow properties(nullptr);
    properties.showDesigner(form);
    const QList<vbproject::Control*> controls = form->controls();
    int i = 0;
    for (auto _ : state)
        properties.showControl(controls[(++i * 7) % controls.size()]);
}
BENCHMARK(BM_SelectFillsProperties)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                      : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
