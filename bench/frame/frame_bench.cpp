// What a caller on the UI thread pays for a log line and for a settings write: both must return
// without waiting for the disk.
#include "bench/bench_wait.h"
#include "tool/log/common_log.h"
#include "tool/storage/local_file_storage.h"
#include "tool/storage/local_value_storage.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

QTemporaryDir &home()
{
    static QTemporaryDir dir;
    return dir;
}

void LogLineFromTheUiThread(benchmark::State &state)
{
    storage().setFolders(home().filePath("data"), home().filePath("cache"), std::nullopt);
    const QString message = QStringLiteral("sync: uploaded change file of 2048 bytes for book 42, chapter 7");
    for (auto _ : state)
        CommonLog::logInfo(message);
    CommonLog::flush();
    state.counters["line_bytes"] = double(message.toUtf8().size());
}
BENCHMARK(LogLineFromTheUiThread);

void MaskedJsonLogLine(benchmark::State &state)
{
    storage().setFolders(home().filePath("data"), home().filePath("cache"), std::nullopt);
    const nlohmann::ordered_json request = {
        {"phone", "13800000000"}, {"password", "secret"}, {"device", {{"token", "abc"}, {"name", "desk"}}}};
    for (auto _ : state)
        CommonLog::logInfo(request);
    CommonLog::flush();
    state.counters["json_bytes"] = double(request.dump().size());
}
BENCHMARK(MaskedJsonLogLine);

// The caller's share of a write to a store of `range(0)` keys (the file is written in the background).
void SettingsWrite(benchmark::State &state)
{
    LocalValueStorage store;
    benchWait(store.preInit(home().filePath("kv")), "the settings store's start");
    for (int i = 0; i < state.range(0); ++i)
        auto t = store.setInt(QStringLiteral("key%1").arg(i), i);
    benchWait(store.waitForWrites(), "the settings store's pending writes");
    qint64 n = 0;
    for (auto _ : state) {
        auto pending = store.setInt(QStringLiteral("counter"), ++n);
        benchmark::DoNotOptimize(pending);
    }
    benchWait(store.waitForWrites(), "the settings store's pending writes");
    state.counters["keys"] = double(state.range(0) + 1);
}
BENCHMARK(SettingsWrite)->Arg(10)->Arg(500)->Iterations(200);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
