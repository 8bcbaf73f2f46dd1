// What the live view costs the GUI thread at each tick of the update timer: the main form
// recording all six microphones from the simulated box, paced in real time, and each
// iteration one tick (OnTimer: the newest block, levels, sensors, accounting) followed by
// the repaint of the plot area it asks for. The CPU column is the GUI thread's own time;
// the recording thread runs beside it on its own.
#include <benchmark/benchmark.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QThread>

#include "instrument/d2xx/D2xxBackends.h"
#include "instrument/d2xx/sim/SimulatedBox.h"
#include "res/Resource.h"
#include "ui/CVadelView.h"

namespace {

void BM_LiveTickSixChannels(benchmark::State& state)
{
    QTemporaryDir dir;
    CVadelView view;
    view.resize(1000, 700);
    view.show();
    QCoreApplication::processEvents();
    view.OnInitialUpdate();
    qobject_cast<QLineEdit*>(view.GetDlgItem(res::IDC_TIME))->setText(QStringLiteral("1500"));
    qobject_cast<QLineEdit*>(view.GetDlgItem(res::IDC_OUTPUT_FILE))->setText(dir.filePath(QStringLiteral("bench.wav")));
    view.OnStart();
    // Until the first blocks are there, a tick has nothing to show.
    while (view.Acquisition().m_nBlock < 30 && view.Acquisition().m_bRunning)
        QThread::msleep(10);
    QWidget* pCanvas = view.widget();
    if (!pCanvas->isVisible() || view.PlotRect().isEmpty())
        state.SkipWithError("the form is not shown");
    for (auto _ : state) {
        view.OnTimer();
        pCanvas->repaint(view.PlotRect());
        state.PauseTiming();
        QThread::msleep(20);  // blocks keep arriving between ticks, as in 200 ms
        state.ResumeTiming();
    }
    view.OnStop();
    view.Shutdown();
}
BENCHMARK(BM_LiveTickSixChannels)->Unit(benchmark::kMicrosecond)->Iterations(100);

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    qputenv("XDG_CONFIG_HOME", QTemporaryDir().path().toUtf8());  // never the user's settings
    QApplication app(argc, argv);
    std::string error;
    if (!d2xx::D2xxSelect(std::string(), error) || !sim::Box().Reset("", false, error)) {
        fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
