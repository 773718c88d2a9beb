// The form designer's costs on a form of 300 controls: one step of a drag or of Shift+arrow (the
// edit through the model and the form window drawing what changed, as the screen gets it) and filling the Properties window for a selected control.
#include "ide/windows/form_window.h"
#include "ide/windows/properties_window.h"
#include "shared/vbproject/designer.h"
#include "shared/vbproject/project.h"

#include <QApplication>
#include <QPaintEvent>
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

// Counts the canvas's paints and the area they covered, to show the step drew only what moved.
class PaintCount final : public QObject {
public:
    int paints = 0;
    qint64 pixels = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++paints;
            for (const QRect& r : static_cast<QPaintEvent*>(event)->region())
                pixels += qint64(r.width()) * r.height();
        }
        return QObject::eventFilter(watched, event);
    }
};

// One design step after another on the 150th control of a form of `count` controls, each drawn
// by the window into its backing store as on the screen (the event loop run after each).
template <typename Step>
void designSteps(benchmark::State& state, const Step& step) {
    vbproject::Project project;
    vbproject::Designer* form = bigForm(project, int(state.range(0)));
    ide::FormWindow window(form, nullptr);
    window.show();
    vbproject::Control* control = form->controls().value(150);
    window.select({control});
    QCoreApplication::processEvents(); // the first, whole drawing
    PaintCount count;
    window.canvas()->installEventFilter(&count);
    const vbproject::FormDesign::Gesture gesture(form->design(), QStringLiteral("Move"));
    int n = 0;
    for (auto _ : state) {
        step(form->design(), control, ++n % 2 == 1);
        QCoreApplication::processEvents();
    }
    if (count.paints == 0) {
        state.SkipWithError("the form window drew nothing");
        return;
    }
    state.counters["paints"] = benchmark::Counter(count.paints, benchmark::Counter::kAvgIterations);
    state.counters["pixels"] = double(count.pixels) / count.paints;
}

void BM_DragStep(benchmark::State& state) {
    designSteps(state, [](vbproject::FormDesign& design, vbproject::Control* control, bool there) {
        // As the mouse drags it: its rectangle set anew.
        design.setGeometry(control, design.geometry(control).translated(there ? 120 : -120, 0));
    });
}
BENCHMARK(BM_DragStep)->Arg(300)->Unit(benchmark::kMillisecond);

// Shift+arrow: the control's caption is laid out anew at its new size.
void BM_SizeStep(benchmark::State& state) {
    designSteps(state, [](vbproject::FormDesign& design, vbproject::Control* control, bool wider) {
        design.resizeBy({control}, QSize(wider ? 120 : -120, 0));
    });
}
BENCHMARK(BM_SizeStep)->Arg(300)->Unit(benchmark::kMillisecond);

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
