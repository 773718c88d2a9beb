// The API window over a catalogue of full size (2,400 functions, 15,000 constants, 800
// structures, each in both forms), offscreen:
//   BM_OpenApiWindow        loading the window (reading the three lists) and opening it: < 300 ms
//   BM_ReopenApiWindow      opening the window that the connection loaded
//   BM_FilterConstantsPerKey one key typed into (or erased from) the constants' filter box,
//                           with the list repainted: < 16 ms
//   BM_ComposeAndAppend     one entry composed from the catalogue and appended: < 5 ms
//   BM_FirstVba7Switch      the VBA7 option switched on for the first time (the three 64-bit lists
//                           read, the lists refilled)
// Run: QT_QPA_PLATFORM=offscreen build-bench/bench/pendrel10_apidecl_bench
// With PENDREL10_CATALOGUE=path/pendrel10.dat the real catalogue is used instead of a generated one.
#include "pendrel10/apidecl/frmapi.h"
#include "pendrel10/catalogue/catalogue_source.h"
#include "pendrel10/core/state.h"
#include "platform/core/textfile.h"
#include "platform/testing/scripted_ports.h"
#include "shared/testing/simulated_host.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListView>
#include <QTabBar>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

using namespace pendrel;

namespace {

// Names in the manner of the catalogue's: a few syllables in capitals, unique by a number.
QString makeName(unsigned& seed, int n, bool constant) {
    static const char* const parts[] = {"Get",  "Set",  "Window",  "Text",  "Message", "Create",
                                        "File", "Reg",  "Key",     "Value", "Draw",    "Icon",
                                        "Menu", "Item", "Process", "Thread"};
    QString name;
    for (int i = 0; i < 3; ++i) {
        seed = seed * 1103515245u + 12345u;
        name += QString::fromLatin1(parts[(seed >> 16) % 16]);
    }
    name += QString::number(n);
    if (constant)
        name = name.toUpper().insert(3, u'_');
    return name;
}

QList<catalogue::Block> makeBlocks() {
    QList<catalogue::Block> blocks;
    unsigned seed = 7;
    auto add = [&](catalogue::Kind kind, int count, bool constant, auto lines) {
        for (int i = 1; i <= count; ++i) {
            catalogue::Block b;
            b.kind = kind;
            b.id = i;
            b.name = makeName(seed, i, constant);
            b.lines = lines(b.name);
            b.where = QStringLiteral("bench:%1").arg(i);
            blocks.append(b);
        }
    };
    for (bool wide : {false, true}) {
        const QString ptr = wide ? QStringLiteral("LongPtr") : QStringLiteral("Long");
        const QString declare =
            wide ? QStringLiteral("Declare PtrSafe Function ") : QStringLiteral("Declare Function ");
        add(wide ? catalogue::Kind::Function64 : catalogue::Kind::Function, 2400, false,
            [&](const QString& name) {
                return QStringList{declare + name + QStringLiteral(" Lib \"user32\" Alias \"") + name +
                                       QStringLiteral("A\""),
                                   QStringLiteral(" (ByVal hwnd As ") + ptr +
                                       QStringLiteral(", ByVal lpString As String,"),
                                   QStringLiteral(" ByVal cch As Long) As Long")};
            });
        add(wide ? catalogue::Kind::Constant64 : catalogue::Kind::Constant, 15000, true,
            [](const QString&) { return QStringList{QStringLiteral("&H10&")}; });
        add(wide ? catalogue::Kind::Type64 : catalogue::Kind::Type, 800, false, [&](const QString&) {
            QStringList members;
            for (int m = 0; m < 8; ++m)
                members << QStringLiteral("    member%1 As %2").arg(m).arg(ptr);
            return members;
        });
    }
    blocks += catalogue::parseSource(vb::readWholeFile(QStringLiteral(PENDREL10_QUERIES)),
                                     QStringLiteral("queries.cat"));
    return blocks;
}

// The connected add-in's state over the catalogue, and a host with a small project.
struct Fixture {
    Fixture() {
        QString path = qEnvironmentVariable("PENDREL10_CATALOGUE");
        if (path.isEmpty()) {
            path = dir.filePath(QStringLiteral("pendrel10.dat"));
            catalogue::writeCatalogue(
                path, QString::fromUtf8(vb::readWholeFile(QStringLiteral(PENDREL10_SCHEMA))), makeBlocks());
        }
        host.openProject(QStringLiteral("/tmp/Bench.vbp"));
        for (int i = 1; i <= 20; ++i)
            host.addComponent(QStringLiteral("Module%1").arg(i), host::ComponentKind::Module);
        host.setCurrent(QStringLiteral("Module7"));
        AddinState& s = state();
        s.instance = &host;
        s.workspace =
            dbengine::DBEngine::CreateWorkspace(QStringLiteral("PendrelWk"), QStringLiteral("Admin"), {});
        s.database = s.workspace->OpenDatabase(path, false, true);
        s.lstDeclares = s.database->OpenRecordset(QStringLiteral("APIlstdeclares"));
        s.lstTypes = s.database->OpenRecordset(QStringLiteral("APIlstTypes"));
        s.lstConstantes = s.database->OpenRecordset(QStringLiteral("APIlstConstantes"));
        std::printf("catalogue: %ld functions, %ld constants, %ld structures\n", s.lstDeclares->RecordCount(),
                    s.lstConstantes->RecordCount(), s.lstTypes->RecordCount());
    }
    QTemporaryDir dir;
    vb::testing::ScriptedPorts ports;
    host::SimulatedHost host;
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_OpenApiWindow(benchmark::State& st) {
    Fixture& f = fixture();
    for (auto _ : st) {
        auto* w = new frmAPI();
        w->prepareOpening(f.host);
        w->show();
        QApplication::processEvents();
        st.PauseTiming();
        delete w;
        st.ResumeTiming();
    }
}
BENCHMARK(BM_OpenApiWindow)->Unit(benchmark::kMillisecond);

void BM_ReopenApiWindow(benchmark::State& st) {
    Fixture& f = fixture();
    frmAPI w;
    for (auto _ : st) {
        w.prepareOpening(f.host);
        w.show();
        QApplication::processEvents();
        st.PauseTiming();
        w.hide();
        st.ResumeTiming();
    }
}
BENCHMARK(BM_ReopenApiWindow)->Unit(benchmark::kMillisecond);

void BM_FilterConstantsPerKey(benchmark::State& st) {
    fixture();
    frmAPI w;
    w.show();
    w.findChild<QTabBar*>(QStringLiteral("tabgene"))->setCurrentIndex(1);
    auto* filter = w.findChild<QLineEdit*>(QStringLiteral("txtFiltre(1)"));
    QApplication::processEvents();
    // Typed one key at a time, then erased one key at a time: narrowing and widening.
    const QString word = QStringLiteral("WINDOW_T");
    QStringList steps;
    for (qsizetype i = 1; i <= word.size(); ++i)
        steps << word.left(i);
    for (qsizetype i = word.size() - 1; i >= 0; --i)
        steps << word.left(i);
    qsizetype step = 0;
    for (auto _ : st) {
        filter->setText(steps[step]);
        QApplication::processEvents(); // the list repaints
        step = (step + 1) % steps.size();
    }
}
BENCHMARK(BM_FilterConstantsPerKey)->Unit(benchmark::kMillisecond);

void BM_ComposeAndAppend(benchmark::State& st) {
    fixture();
    frmAPI w;
    w.show();
    const auto* functions = w.findChild<QListView*>(QStringLiteral("dblstDeclares"))->model();
    const auto* model = static_cast<const ApiListModel*>(functions);
    int row = 0;
    int appended = 0;
    for (auto _ : st) {
        w.Addtotxtresult(QStringLiteral("APIgetDeclares"), model->idAt(row), model->nameAt(row), true);
        row = (row + 1) % model->rowCount();
        if (++appended == 100) { // a result of up to a hundred declarations
            st.PauseTiming();
            w.btn_Click(1);
            appended = 0;
            st.ResumeTiming();
        }
    }
}
BENCHMARK(BM_ComposeAndAppend)->Unit(benchmark::kMillisecond);

void BM_FirstVba7Switch(benchmark::State& st) {
    fixture();
    for (auto _ : st) {
        st.PauseTiming();
        auto* w = new frmAPI();
        w->show();
        QApplication::processEvents();
        auto* vba7 = w->findChild<QCheckBox*>(QStringLiteral("chkVBA7"));
        st.ResumeTiming();
        vba7->setChecked(true);
        QApplication::processEvents();
        st.PauseTiming();
        delete w;
        st.ResumeTiming();
    }
}
BENCHMARK(BM_FirstVba7Switch)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    state() = AddinState();
    return 0;
}
