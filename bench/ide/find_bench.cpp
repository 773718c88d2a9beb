// Find All across a project of 200 components, 5 MB of code: the core's search as the results
// pane asks it (whole words, any case; a Like pattern; a text found nowhere). Target: under 100 ms.
#include "ide/core/find.h"

#include <benchmark/benchmark.h>

namespace {

// 200 modules of about 25 KB each, lines ended by CR LF as the model keeps them.
const QList<ide::SearchedCode>& project() {
    // The function-local static builds the list once, on first call; later calls return the same
    // list.
    static const QList<ide::SearchedCode> components = [] {
        QList<ide::SearchedCode> list;
        for (int c = 0; c < 200; ++c) {
            QString code;
            code.reserve(26 * 1024);
            // i counts lines, so i % 8 cycles through an eight-line procedure until the size
            // passes 25 * 1024 characters; the final line may overshoot, which the 26 KB reserve
            // covers.
            for (int i = 0; code.size() < 25 * 1024; ++i) {
                switch (i % 8) {
                case 0:
                    // The number is the line index, so procedures are named Proc0, Proc8, Proc16
                    // and so on.
                    code += QStringLiteral("Public Sub Proc%1(ByVal count As Long)\r\n").arg(i);
                    break;
                case 1:
                    code += QStringLiteral("    Dim total As String ' the running total\r\n");
                    break;
                case 2:
                    code += QStringLiteral("    total = \"text \"\"quoted\"\" here\" & CStr(count)\r\n");
                    break;
                case 3:
                    code += QStringLiteral("    If count > 0 Then Debug.Print total Else Exit Sub\r\n");
                    break;
                case 4:
                    code += QStringLiteral("    For count = 1 To 10: total = total & count: Next count\r\n");
                    break;
                case 5:
                    // i is always 5 mod 8 here, so the digit is always odd: i=5 gives lblCount5,
                    // i=13 gives lblCount3, i=21 gives lblCount1.
                    code += QStringLiteral("    Rem recounted in lblCount%1\r\n").arg(i % 10);
                    break;
                case 6:
                    code += QStringLiteral("    Call Other(total, count)\r\n");
                    break;
                default:
                    code += QStringLiteral("End Sub\r\n");
                    break;
                }
            }
            list.append({QStringLiteral("mod%1").arg(c), code});
        }
        return list;
    }();
    return components;
}

void findAll(benchmark::State& state, const char* what, ide::FindOptions options) {
    // Built once, outside the loop, so setting up the search text and options is not timed.
    const ide::Finder finder(QString::fromLatin1(what), options);
    qsizetype bytes = 0;
    // This first call to project() also builds the data before any timing starts.
    for (const ide::SearchedCode& c : project())
        bytes += c.code.size();
    qsizetype found = 0;
    for (auto _ : state) {
        const QList<ide::ProjectMatch> matches = ide::findInProject(project(), finder);
        // Each iteration searches the same data, so the last count stands for all of them.
        found = matches.size();
        benchmark::DoNotOptimize(matches.data());
    }
    state.counters["matches"] = double(found);
    // code.size() counts UTF-16 code units, so this figure is characters divided by 1024 * 1024.
    state.counters["MB"] = double(bytes) / (1024 * 1024);
}

void BM_FindAllWholeWord(benchmark::State& state) {
    // Options not named in the designated initializer keep their defaults.
    findAll(state, "count", {.wholeWord = true});
}
void BM_FindAllPattern(benchmark::State& state) {
    findAll(state, "lblCount#", {.matchCase = true, .usePattern = true});
}
void BM_FindAllNowhere(benchmark::State& state) {
    findAll(state, "NoSuchName", {});
}

} // namespace

BENCHMARK(BM_FindAllWholeWord)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindAllPattern)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindAllNowhere)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
