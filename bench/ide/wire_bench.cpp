// The out-of-process wire: a round trip host -> add-in -> host (a click whose handler asks the host
// one thing), and connecting an add-in program (process start to its menu line).
//   ide_wire_bench                                   the tests' small add-in program
//   WIRE_BENCH_PROGRAM=build/bin/tallowick32 ide_wire_bench --benchmark_filter=Connect
#include "ide/core/servers.h"
#include "shared/testing/simulated_host.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// The tests' small add-in program, or $WIRE_BENCH_PROGRAM (one of the suite's add-in programs,
// for the connection; the round trip needs the small one).
QString server() {
    const QString program = qEnvironmentVariable("WIRE_BENCH_PROGRAM");
    return program.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/../tests/ide_test_server")
                             : program;
}

void BM_RoundTripHostAddInHost(benchmark::State& state) {
    qputenv("IDE_TEST_SERVER_CLICK", "ask");
    host::SimulatedHost host;
    ide::AddInServers servers(&host);
    QString why;
    host::AddIn* addIn = servers.start(QStringLiteral("Bench.Server"), server(), &why);
    if (!addIn) {
        state.SkipWithError(why.toUtf8().constData());
        return;
    }
    addIn->ConnectAddIn(&host);
    for (auto _ : state)
        host.click(QStringList{QStringLiteral("Remote")});
    addIn->DisconnectAddIn(host::vbext_dm_UserShutdown);
    servers.release(addIn);
}
BENCHMARK(BM_RoundTripHostAddInHost)->Unit(benchmark::kMicrosecond);

void BM_ConnectAnAddInProgram(benchmark::State& state) {
    qputenv("IDE_TEST_SERVER_CLICK", "ask");
    host::SimulatedHost host;
    ide::AddInServers servers(&host);
    for (auto _ : state) {
        QString why;
        host::AddIn* addIn = servers.start(QStringLiteral("Bench.Server"), server(), &why);
        if (!addIn) {
            state.SkipWithError(why.toUtf8().constData());
            return;
        }
        addIn->ConnectAddIn(&host); // the menu line is there when this returns
        state.PauseTiming();
        addIn->DisconnectAddIn(host::vbext_dm_UserShutdown);
        servers.release(addIn);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ConnectAnAddInProgram)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir home;
    if (qEnvironmentVariableIsEmpty("VBSUITE_HOME"))
        qputenv("VBSUITE_HOME", home.path().toLocal8Bit());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
