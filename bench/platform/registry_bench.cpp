// Start time of a program against a large registry root: the first call reads and parses the
// whole root file. The root holds N keys under one parent, as class registrations gather under
// HKEY_CLASSES_ROOT. Run: build/bench/platform_registry_bench (Release build for real numbers).
#include "platform/core/registry.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// A root file of `keys` keys under one parent, each with a value, as the stand-in writes it.
QByteArray rootWithKeys(int keys) {
    QByteArray text = "REGEDIT4\r\n\r\n[HKEY_CLASSES_ROOT\\CLSID]\r\n\r\n";
    for (int i = 0; i < keys; ++i) {
        text += "[HKEY_CLASSES_ROOT\\CLSID\\Component";
        text += QByteArray::number(i);
        text += "]\r\n@=\"Server ";
        text += QByteArray::number(i);
        text += "\"\r\n\r\n";
    }
    return text;
}

void RegistryStart(benchmark::State& state) {
    QTemporaryDir home;
    qputenv("VBSUITE_HOME", home.path().toLocal8Bit());
    const QString file = vb::registryFile(vb::HKEY_CLASSES_ROOT);
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly) || f.write(rootWithKeys(int(state.range(0)))) < 0) {
        state.SkipWithError("cannot write the root file");
        return;
    }
    f.close();
    const QString last = QStringLiteral("CLSID\\component%1").arg(state.range(0) - 1);
    for (auto _ : state) {
        vb::registryReload();
        vb::HKEY key = 0;
        if (vb::RegOpenKeyEx(vb::HKEY_CLASSES_ROOT, last, 0, vb::KEY_QUERY_VALUE, &key) != vb::ERROR_SUCCESS) {
            state.SkipWithError("key not found");
            return;
        }
        QString value;
        vb::RegQueryString(key, QString(), &value);
        benchmark::DoNotOptimize(value);
        vb::RegCloseKey(key);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(RegistryStart)->Arg(10000)->Arg(40000)->Arg(80000)->Unit(benchmark::kMillisecond)->Complexity();

// One change written back to the large root: the read-change-write under the file's lock.
void RegistryChange(benchmark::State& state) {
    QTemporaryDir home;
    qputenv("VBSUITE_HOME", home.path().toLocal8Bit());
    const QString file = vb::registryFile(vb::HKEY_CLASSES_ROOT);
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly) || f.write(rootWithKeys(int(state.range(0)))) < 0) {
        state.SkipWithError("cannot write the root file");
        return;
    }
    f.close();
    vb::registryReload();
    int i = 0;
    for (auto _ : state) {
        vb::HKEY key = 0;
        unsigned long disposition = 0;
        vb::RegCreateKeyEx(vb::HKEY_CLASSES_ROOT, QStringLiteral("CLSID\\Added%1").arg(i++), 0, {}, 0,
                           vb::KEY_ALL_ACCESS, nullptr, &key, &disposition);
        vb::RegCloseKey(key);
    }
}
BENCHMARK(RegistryChange)->Arg(80000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
