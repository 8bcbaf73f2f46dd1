// Recording runs against the simulated box, driven as the window drives them.
#include "acquisition/CAcquisition.h"
#include "instrument/d2xx/D2xxBackends.h"
#include "instrument/d2xx/sim/SimulatedBox.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <sys/resource.h>
#include <thread>

namespace {

struct CNullHost : IAcquisitionHost {
    bool UpdateData(bool) override { return true; }
    void MessageBox(const QString& strText) override { m_nMessages++, m_strLast = strText; }
    void EnableControl(int, bool) override {}
    void SetControlText(int, const QString&) override {}
    void SetProgressRange(int, int nUpper) override { m_nUpper = nUpper; }
    void SetProgressPos(int) override {}
    int GetProgressUpper() override { return m_nUpper; }
    void DrawProgressText(const QString&) override {}
    void Invalidate() override {}
    int m_nUpper = 0;
    int m_nMessages = 0;
    QString m_strLast;
};

bool SelectBox(benchmark::State& state, const char* pszOptions)
{
    std::string error;
    if (!d2xx::D2xxSelect(std::string(pszOptions), error)) {
        state.SkipWithError(error.c_str());
        return false;
    }
    return true;
}

double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The longest run with all six microphones, the box as fast as the reader.
void BM_FastRecording(benchmark::State& state)
{
    if (!SelectBox(state, "fast"))
        return;
    QTemporaryDir dir;
    const int nTime = static_cast<int>(state.range(0));
    for (auto _ : state) {
        CNullHost host;
        CAcquisition acq(host);
        acq.m_nTime = nTime;
        acq.m_strOutputFile = dir.filePath("fast.wav");
        const auto t0 = std::chrono::steady_clock::now();
        acq.OnStart();
        acq.WaitForRunEnd(600'000);
        acq.OnTimer();
        const double dSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(dSeconds);
        state.counters["x_real_time"] = nTime / dSeconds;
        if (host.m_nMessages)
            state.SkipWithError(host.m_strLast.toStdString().c_str());
    }
}
BENCHMARK(BM_FastRecording)->Arg(1500)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// A paced run as long as the box really takes: processor time of the whole process,
// simulated box included, per second recorded.
void BM_PacedRecordingLoad(benchmark::State& state)
{
    if (!SelectBox(state, ""))
        return;
    QTemporaryDir dir;
    const int nTime = static_cast<int>(state.range(0));
    for (auto _ : state) {
        CNullHost host;
        CAcquisition acq(host);
        acq.m_nTime = nTime;
        acq.m_strOutputFile = dir.filePath("paced.wav");
        const double dCpu0 = CpuSeconds();
        acq.OnStart();
        // The form's 200 ms timer runs meanwhile, as in the window.
        while (!acq.WaitForRunEnd(200))
            acq.OnTimer();
        acq.OnTimer();
        const double dCpu = CpuSeconds() - dCpu0;
        state.SetIterationTime(dCpu);
        state.counters["cpu_percent_of_one_core"] = 100.0 * dCpu / nTime;
    }
}
BENCHMARK(BM_PacedRecordingLoad)->Arg(20)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// A paced run as the window makes it (metadata beside the file, data synced about once a
// second and before the end is reported) against the same run with neither, taking turns at
// going first. Ratios kept / bare: processor time of the whole process, and the time from
// the last block's arrival to the run's end. The scratch files go to VADEL_BENCH_DIR when
// set: syncing costs nothing on a file system in memory.
void BM_PacedDurabilityCost(benchmark::State& state)
{
    if (!SelectBox(state, ""))
        return;
    const QByteArray dirEnv = qgetenv("VADEL_BENCH_DIR");
    QTemporaryDir dir(dirEnv.isEmpty() ? QDir::tempPath() + "/vadel-bench-XXXXXX"
                                       : QString::fromLocal8Bit(dirEnv) + "/vadel-bench-XXXXXX");
    const int nTime = static_cast<int>(state.range(0));
    double dCpu[2] = {}, dEnd[2] = {};  // [0] kept, [1] bare
    bool bKeptFirst = true;
    for (auto _ : state) {
        for (int nTurn = 0; nTurn < 2; ++nTurn) {
            const int k = (nTurn == 0) == bKeptFirst ? 0 : 1;
            CNullHost host;
            CAcquisition acq(host);
            acq.m_nTime = nTime;
            acq.m_bMetadata = acq.m_bSyncData = k == 0;
            acq.m_strOutputFile = dir.filePath(k == 0 ? "kept.wav" : "bare.wav");
            const int nLast = (nTime * 31250 / 256 / 2) * 2 - 1;
            std::atomic<std::int64_t> nLastAt{0};
            acq.SetBlockObserver([&](int nBlock) {
                if (nBlock == nLast)
                    nLastAt = std::chrono::steady_clock::now().time_since_epoch().count();
            });
            const double dCpu0 = CpuSeconds();
            acq.OnStart();
            while (!acq.WaitForRunEnd(200))
                acq.OnTimer();
            const auto ended = std::chrono::steady_clock::now().time_since_epoch().count();
            acq.OnTimer();
            dCpu[k] += CpuSeconds() - dCpu0;
            dEnd[k] += std::chrono::duration<double>(std::chrono::steady_clock::duration(ended - nLastAt)).count();
            if (host.m_nMessages)
                state.SkipWithError(host.m_strLast.toStdString().c_str());
        }
        bKeptFirst = !bKeptFirst;
        state.SetIterationTime(dCpu[0]);
    }
    state.counters["cpu_ratio_kept_to_bare"] = dCpu[0] / dCpu[1];
    state.counters["end_ratio_kept_to_bare"] = dEnd[0] / dEnd[1];
    state.counters["cpu_percent_kept"] = 100.0 * dCpu[0] / (nTime * double(state.iterations()));
    state.counters["cpu_percent_bare"] = 100.0 * dCpu[1] / (nTime * double(state.iterations()));
    state.counters["end_ms_kept"] = 1000.0 * dEnd[0] / double(state.iterations());
    state.counters["end_ms_bare"] = 1000.0 * dEnd[1] / double(state.iterations());
}
BENCHMARK(BM_PacedDurabilityCost)->Arg(20)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

// From "Stop" to the file closed, in a paced six-channel run.
void BM_StopToFileClosed(benchmark::State& state)
{
    if (!SelectBox(state, ""))
        return;
    QTemporaryDir dir;
    for (auto _ : state) {
        CNullHost host;
        CAcquisition acq(host);
        acq.m_nTime = 60;
        acq.m_strOutputFile = dir.filePath("stop.wav");
        std::atomic<bool> bStreaming{false};
        acq.SetBlockObserver([&](int nBlock) {
            if (nBlock == 20)
                bStreaming = true;
        });
        acq.OnStart();
        while (!bStreaming)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const auto t0 = std::chrono::steady_clock::now();
        acq.OnStop();
        acq.WaitForRunEnd(10'000);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        acq.OnTimer();
    }
}
BENCHMARK(BM_StopToFileClosed)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
