// The parser on its own: listing a large module, and showing its last procedure; and the same
// through the command-line forms, which read the file their own way.
#include "fern32/core/cli.h"
#include "fern32/core/parser.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// The temporary directory owns the written file and deletes it when the Module is destroyed; path
// points inside it, and last keeps the header text of the final procedure for the show benchmarks.
struct Module {
    QTemporaryDir dir;
    QString path;
    QString last;
};

// A module of `procedures` procedures of about 400 bytes each, CR LF line ends.
const Module& module(int procedures) {
    // Keyed by procedure count, so each size is written once per run and shared by every benchmark
    // with the same Arg; static lifetime keeps the files until exit.
    static std::map<int, std::unique_ptr<Module>> cache;
    // operator[] inserts a null pointer the first time a count is asked for, which the check below
    // treats as not built yet.
    auto& m = cache[procedures];
    if (!m) {
        m = std::make_unique<Module>();
        m->path = m->dir.filePath(QStringLiteral("bench.bas"));
        QByteArray bytes = "Attribute VB_Name = \"Bench\"\r\nOption Explicit\r\n";
        for (int n = 0; n < procedures; ++n) {
            const QByteArray head =
                (n % 2 ? "Private Sub Proc" : "Function Proc") + QByteArray::number(n) + "()";
            bytes += head + "\r\n";
            for (int l = 0; l < 8; ++l)
                bytes += "    total = total * 2 + Len(\"some text\") ' line\r\n";
            // The closing line uses the same parity as the header, so every block ends with the
            // kind it opened with.
            bytes += n % 2 ? "End Sub\r\n" : "End Function\r\n";
            // Overwritten on each pass, so after the loop it holds the last header: for 1000
            // procedures it is "Private Sub Proc999()", since 999 is odd.
            m->last = QString::fromLatin1(head);
        }
        QFile f(m->path);
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
    }
    return *m;
}

void BM_ListEntries(benchmark::State& state) {
    const Module& m = module(int(state.range(0)));
    for (auto _ : state) {
        // A fresh parser each iteration puts the file read and scan inside the timing, along with
        // the sort.
        fern::ProcedureParser parser;
        parser.OpenSourceFile(m.path);
        benchmark::DoNotOptimize(parser.sortedEntries());
    }
    // The file size is read once, after the loop, and multiplied by the iteration count.
    state.SetBytesProcessed(state.iterations() * QFile(m.path).size());
}
BENCHMARK(BM_ListEntries)->Arg(1000)->Arg(50000)->Unit(benchmark::kMillisecond);

// The two halves of listing: the scan for header lines, and the case-blind sort.
void BM_ScanOnly(benchmark::State& state) {
    const Module& m = module(int(state.range(0)));
    for (auto _ : state) {
        fern::ProcedureParser parser;
        parser.OpenSourceFile(m.path);
        benchmark::DoNotOptimize(parser.entries());
    }
}
BENCHMARK(BM_ScanOnly)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_SortOnly(benchmark::State& state) {
    const Module& m = module(int(state.range(0)));
    // The parser and its file are set up before the loop, so only sortedEntries is timed.
    fern::ProcedureParser parser;
    parser.OpenSourceFile(m.path);
    for (auto _ : state)
        benchmark::DoNotOptimize(parser.sortedEntries());
}
BENCHMARK(BM_SortOnly)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_ShowLastProcedure(benchmark::State& state) {
    const Module& m = module(int(state.range(0)));
    fern::ProcedureParser parser;
    parser.OpenSourceFile(m.path);
    for (auto _ : state) {
        // The last procedure is the one furthest into the file.
        parser.ShowProcedure(m.last);
        benchmark::DoNotOptimize(parser.pane());
    }
    state.SetBytesProcessed(state.iterations() * QFile(m.path).size());
}
BENCHMARK(BM_ShowLastProcedure)->Arg(1000)->Arg(50000)->Unit(benchmark::kMillisecond);

// What fern32 --list and --show do after start-up, output included.
void BM_CliList(benchmark::State& state) {
    const Module& m = module(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(fern::listEntries(m.path));
    state.SetBytesProcessed(state.iterations() * QFile(m.path).size());
}
BENCHMARK(BM_CliList)->Arg(1000)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_CliShowLast(benchmark::State& state) {
    const Module& m = module(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(fern::showEntry(m.path, m.last));
    state.SetBytesProcessed(state.iterations() * QFile(m.path).size());
}
BENCHMARK(BM_CliShowLast)->Arg(1000)->Arg(50000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
