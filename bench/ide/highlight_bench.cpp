// What one typed key costs in a 20,000-line code window: the edit and the highlighting of the
// lines it touches (the highlighter runs as part of the change); the same over the project model;
// opening a window that large, with and without its first paint (which colours the lines on
// screen); and the background colouring of all its lines, slice after slice.
#include "ide/core/basic_syntax.h"
#include "ide/windows/code_window.h"
#include "shared/vbproject/project.h"

#include <QApplication>
#include <QTextBlock>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

QString bigModule(int lines) {
    QString text;
    text.reserve(lines * 48);
    for (int i = 0; i < lines; ++i) {
        switch (i % 8) {
        case 0: text += QStringLiteral("Public Sub Proc%1(ByVal n As Long)\n").arg(i); break;
        case 1: text += QStringLiteral("    Dim s As String ' a comment\n"); break;
        case 2: text += QStringLiteral("    s = \"text \"\"quoted\"\" here\" & CStr(n)\n"); break;
        case 3: text += QStringLiteral("    If n > 0 Then Debug.Print s Else Exit Sub\n"); break;
        case 4: text += QStringLiteral("    For n = 1 To 10: s = s & n: Next n\n"); break;
        case 5: text += QStringLiteral("    Rem an old style comment\n"); break;
        case 6: text += QStringLiteral("    Call Other(s, n)\n"); break;
        default: text += QStringLiteral("End Sub\n"); break;
        }
    }
    return text;
}

void BM_KeyInLargeWindow(benchmark::State& state) {
    ide::CodeEditor editor; // it colours its own document
    editor.setPlainText(bigModule(int(state.range(0))));
    QTextCursor cursor(editor.document()->findBlockByNumber(int(state.range(0)) / 2 + 2));
    cursor.movePosition(QTextCursor::EndOfBlock);
    editor.setTextCursor(cursor);
    bool insert = true;
    for (auto _ : state) {
        QTextCursor c = editor.textCursor();
        if (insert)
            c.insertText(QStringLiteral("x"));
        else
            c.deletePreviousChar();
        editor.setTextCursor(c);
        insert = !insert;
    }
}
BENCHMARK(BM_KeyInLargeWindow)->Arg(20000)->Unit(benchmark::kMicrosecond);

// The same key in a code window over a component of a project: the window's document holds the
// component's buffer, so each key also marks the component changed and tells the project's
// listeners (the window, the project window ...). Must stay under 2 ms a key.
void BM_KeyInCodeWindowOverTheModel(benchmark::State& state) {
    vbproject::Project project;
    vbproject::Component* module = project.addComponent(QStringLiteral("Module"), QStringLiteral("modBig"));
    module->setCode(bigModule(int(state.range(0))));
    ide::CodeWindow window(module, nullptr);
    QTextCursor cursor(window.editor()->document()->findBlockByNumber(int(state.range(0)) / 2 + 2));
    cursor.movePosition(QTextCursor::EndOfBlock);
    window.editor()->setTextCursor(cursor);
    bool insert = true;
    for (auto _ : state) {
        QTextCursor c = window.editor()->textCursor();
        if (insert)
            c.insertText(QStringLiteral("x"));
        else
            c.deletePreviousChar();
        window.editor()->setTextCursor(c);
        insert = !insert;
    }
}
BENCHMARK(BM_KeyInCodeWindowOverTheModel)->Arg(20000)->Unit(benchmark::kMicrosecond);

// Opening a code window on a 20,000-line component (the document takes the buffer over); must
// stay under 150 ms.
void BM_OpenCodeWindow(benchmark::State& state) {
    vbproject::Project project;
    vbproject::Component* module = project.addComponent(QStringLiteral("Module"), QStringLiteral("modBig"));
    module->setCode(bigModule(int(state.range(0))));
    for (auto _ : state) {
        ide::CodeWindow window(module, nullptr);
        benchmark::DoNotOptimize(window.editor()->document()->blockCount());
    }
}
BENCHMARK(BM_OpenCodeWindow)->Arg(20000)->Unit(benchmark::kMillisecond);

// The same, up to the window painted once: what the user waits for before seeing the code, the
// lines on screen coloured.
void BM_OpenCodeWindowAndPaint(benchmark::State& state) {
    vbproject::Project project;
    vbproject::Component* module = project.addComponent(QStringLiteral("Module"), QStringLiteral("modBig"));
    module->setCode(bigModule(int(state.range(0))));
    for (auto _ : state) {
        ide::CodeWindow window(module, nullptr);
        benchmark::DoNotOptimize(window.grab().width());
    }
}
BENCHMARK(BM_OpenCodeWindowAndPaint)->Arg(20000)->Unit(benchmark::kMillisecond);

// Every line coloured by the event loop's slices after the window opened: the work moved out of
// opening, which should cost no more than it did there.
void BM_HighlightInSlices(benchmark::State& state) {
    vbproject::Project project;
    vbproject::Component* module = project.addComponent(QStringLiteral("Module"), QStringLiteral("modBig"));
    module->setCode(bigModule(int(state.range(0))));
    for (auto _ : state) {
        state.PauseTiming();
        auto window = std::make_unique<ide::CodeWindow>(module, nullptr);
        const ide::BasicHighlighter* highlighter = window->editor()->highlighter();
        state.ResumeTiming();
        while (!highlighter->isComplete())
            QCoreApplication::processEvents();
        state.PauseTiming();
        window.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_HighlightInSlices)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_ScanLine(benchmark::State& state) {
    const QString line = QStringLiteral("    s = \"text \"\"quoted\"\" here\" & CStr(n) ' and If Then Else a comment");
    for (auto _ : state)
        benchmark::DoNotOptimize(ide::scanLine(line));
}
BENCHMARK(BM_ScanLine);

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
