// Opening a project of 200 components with about 5 MB of code, and describing it, as
// `vbide --describe` does. Targets: open under 1 s, describe under 300 ms. A workspace file as
// large as one is read (4 MB of distinct window lines, or of stacking order) under 1 s.
#include "shared/vbproject/project.h"
#include "shared/vbproject/workspace.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

// 100 forms (each with a frame of 20 controls and a control array) and 100 modules, about 25 KB
// of code each; CR LF line ends.
const QString& bigProject() {
    static QTemporaryDir dir;
    static QString path;
    if (!path.isEmpty())
        return path;
    QByteArray vbp = "Type=Exe\r\n";
    QByteArray code;
    for (int p = 0; code.size() < 25000; ++p) {
        code += "Private Sub Proc" + QByteArray::number(p) + "(ByVal n As Long)\r\n";
        for (int l = 0; l < 10; ++l)
            code += "    total = total * 2 + Len(\"some text\") ' a comment on the line\r\n";
        code += "End Sub\r\n\r\n";
    }
    auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
    };
    for (int n = 0; n < 100; ++n) {
        const QByteArray form = "frmBench" + QByteArray::number(n);
        QByteArray text = "VERSION 5.00\r\nBegin VB.Form " + form + " \r\n   Caption         =   \"Bench\"\r\n"
                          "   ClientHeight    =   3195\r\n   ClientWidth     =   4680\r\n"
                          "   Begin VB.Frame fraMain \r\n      Caption         =   \"Frame\"\r\n";
        for (int c = 0; c < 20; ++c)
            text += "      Begin VB.Label lblItem \r\n         Caption         =   \"Item\"\r\n"
                    "         Index           =   " + QByteArray::number(c) +
                    "\r\n         Left            =   120\r\n         Top             =   " +
                    QByteArray::number(c * 240) + "\r\n      End\r\n";
        text += "   End\r\nEnd\r\nAttribute VB_Name = \"" + form + "\"\r\n" + code;
        write(QString::fromLatin1(form) + QStringLiteral(".frm"), text);
        vbp += "Form=" + form + ".frm\r\n";
        const QByteArray module = "modBench" + QByteArray::number(n);
        write(QString::fromLatin1(module) + QStringLiteral(".bas"), "Attribute VB_Name = \"" + module + "\"\r\n" + code);
        vbp += "Module=" + module + "; " + module + ".bas\r\n";
    }
    vbp += "Name=\"Bench\"\r\n";
    write(QStringLiteral("Bench.vbp"), vbp);
    path = dir.filePath(QStringLiteral("Bench.vbp"));
    return path;
}

void BM_OpenProject(benchmark::State& state) {
    const QString& path = bigProject();
    for (auto _ : state)
        benchmark::DoNotOptimize(vbproject::Project::open(path));
}
BENCHMARK(BM_OpenProject)->Unit(benchmark::kMillisecond);

// The whole of --describe: open, describe, print.
void BM_DescribeProject(benchmark::State& state) {
    const QString& path = bigProject();
    FILE* sink = std::fopen("/dev/null", "w");
    for (auto _ : state)
        benchmark::DoNotOptimize(vbproject::describeProject(path, sink, sink));
    std::fclose(sink);
}
BENCHMARK(BM_DescribeProject)->Unit(benchmark::kMillisecond);

// A damaged or hostile workspace of the largest size read: every line a name of its own.
void BM_ReadLargestWorkspace(benchmark::State& state) {
    const bool order = state.range(0) != 0;
    QString text = order ? QStringLiteral("[Z Order]\r\n") : QString();
    for (int i = 0; text.size() < 4 * 1024 * 1024; ++i)
        text += order ? QStringLiteral("Window%1 = Code\r\n").arg(i)
                      : QStringLiteral("Window%1 = 1, 2, 3, 4, C\r\n").arg(i);
    for (auto _ : state)
        benchmark::DoNotOptimize(vbproject::Workspace::fromText(text));
}
BENCHMARK(BM_ReadLargestWorkspace)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
