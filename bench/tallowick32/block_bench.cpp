// Building a block from a 1 MB comment text at the widest line length.
#include "tallowick32/core/block.h"

#include <benchmark/benchmark.h>

namespace {

// About 1 MB of prose in lines of 40 to 110 characters, with the odd long line and empty line.
QString makeText(qsizetype bytes) {
    // Nine words, picked by (seed >> 16) % 9; "été" puts characters beyond ASCII into the text.
    static const QString words[] = {
        QStringLiteral("comment"), QStringLiteral("the"), QStringLiteral("procedure"),
        QStringLiteral("returns"), QStringLiteral("été"), QStringLiteral("value"),
        QStringLiteral("of"),      QStringLiteral("a"),   QStringLiteral("Variant")};
    QString text;
    text.reserve(bytes + 1024);
    // A fixed seed for the linear congruential step below, so every run builds the same text.
    unsigned seed = 12345;
    qsizetype lineStart = 0;
    qsizetype lineWidth = 60;
    while (text.size() < bytes) {
        seed = seed * 1103515245u + 12345u;
        text += words[(seed >> 16) % 9];
        // The word that reaches the width stays whole, so a line can run past lineWidth by up to
        // one word.
        if (text.size() - lineStart >= lineWidth) {
            text += QStringLiteral("\r\n");
            lineStart = text.size();
            // Widths from 40 to 109: (seed >> 8) % 70 gives 0 to 69.
            lineWidth = 40 + (seed >> 8) % 70;
            if ((seed >> 4) % 97 == 0)
                lineWidth = 700; // longer than the width: left unpadded
            // About one break in 31 gets a second CR LF, an empty line.
            if ((seed >> 4) % 31 == 0)
                text += QStringLiteral("\r\n");
        } else {
            text += u' ';
        }
    }
    return text;
}

void BM_BuildBlock1MB(benchmark::State& state) {
    // Built once, outside the timed loop.
    const QString text = makeText(1 << 20);
    qsizetype size = 0;
    for (auto _ : state) {
        const QString block = tallowick::buildBlock(tallowick::BlockInputs{10, 10, 500, false}, text);
        // Kept so the last block's length reaches the counters.
        size = block.size();
        benchmark::DoNotOptimize(block.constData());
    }
    state.counters["text_chars"] = double(text.size());
    state.counters["block_chars"] = double(size);
    // QString holds UTF-16, two bytes per character.
    state.SetBytesProcessed(int64_t(state.iterations()) * text.size() * 2);
}
BENCHMARK(BM_BuildBlock1MB)->Unit(benchmark::kMillisecond);

void BM_BuildBlockFromFieldTexts(benchmark::State& state) {
    const QString text = makeText(1 << 20);
    for (auto _ : state) {
        // The same text through the overload that takes its inputs as field texts.
        const QString block = tallowick::buildBlock(u"0", u"1", u"500", true, text);
        benchmark::DoNotOptimize(block.constData());
    }
}
BENCHMARK(BM_BuildBlockFromFieldTexts)->Unit(benchmark::kMillisecond);

} // namespace
