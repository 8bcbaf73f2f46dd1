// vadel-cli record: a recording run as "Start" makes it, with Ctrl+C, SIGTERM or hangup as "Stop".
#include "acquisition/CAcquisition.h"
#include "tools/cli/CCliHost.h"
#include "tools/cli/CProgressLine.h"
#include "tools/cli/CliBox.h"
#include "tools/cli/CliCommand.h"
#include "tools/cli/LevelText.h"
#include "tools/cli/RecordPacing.h"

#include <csignal>
#include <pthread.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace cli {

namespace {

constexpr int kWaitSliceMs = 50;
constexpr int kTimerSlices = 4;  // the form's 200 ms update timer

class CTimerPacing : public IRecordPacing {
public:
    bool IsTerminal() override { return isatty(STDERR_FILENO) != 0; }
    void Prepare(CAcquisition&) override {}
    bool Wait(CAcquisition& acq) override
    {
        return acq.WaitForRunEnd(kWaitSliceMs) || ++m_nSlices % kTimerSlices == 0;
    }

private:
    int m_nSlices = 0;
};

IRecordPacing* g_pPacing = nullptr;

// The recording thread (and the driver's threads it starts) must not take the stop
// signals: an interrupted transfer would end the run as a failure.
bool StartWithSignalsBlocked(CAcquisition& acq)
{
    sigset_t block, old;
    sigemptyset(&block);
    sigaddset(&block, SIGINT);
    sigaddset(&block, SIGTERM);
    sigaddset(&block, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &block, &old);
    acq.OnStart();
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    return acq.IsRunActive();
}

}  // namespace

void SetRecordPacing(IRecordPacing* pPacing)
{
    g_pPacing = pPacing;
}

int RunRecord(const QStringList& args, QTextStream& out, QTextStream& err)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Records the selected microphones into a WAV file, followed by the six signal "
                       "names. Ctrl+C, SIGTERM or a closed terminal stops the recording and finishes the file."));
    const QCommandLineOption time(QStringLiteral("time"), QStringLiteral("Length in seconds, 1 to 1500 (default 1)."),
                                  QStringLiteral("seconds"), QStringLiteral("1"));
    const QCommandLineOption mics = MicsOption();
    const QCommandLineOption buzzer(QStringLiteral("buzzer"), QStringLiteral("Sound the buzzer while recording."));
    const QCommandLineOption output(QStringLiteral("output"), QStringLiteral("The WAV file (default data.wav)."),
                                    QStringLiteral("file"), QStringLiteral("data.wav"));
    const QCommandLineOption noMetadata(QStringLiteral("no-metadata"),
                                        QStringLiteral("Write no metadata file (FILE.json) beside the recording."));
    parser.addOptions({time, mics, buzzer, output, noMetadata});
    if (const int nExit = ParseArguments(parser, args, out, err); nExit >= 0)
        return nExit;

    CCliHost host(err);
    if (const int nExit = TakeSelection(parser, mics, buzzer, args, err, host); nExit >= 0)
        return nExit;
    host.m_strTimeField = parser.value(time);
    host.m_strOutputField = parser.value(output);
    if (!SelectBox(err))
        return kExitFailure;

    CSettingsStore store(true);
    CAcquisition acq(host, &store);
    host.Attach(&acq);
    acq.m_bMetadata = !parser.isSet(noMetadata);
    CStopSignals stopSignals;
    // A reader of our output that goes away (a pager quit, "| head", tee ended by the same
    // Ctrl+C) must not kill us mid-run: writes just fail, up to the last flush at exit.
    std::signal(SIGPIPE, SIG_IGN);
    CTimerPacing timer;
    IRecordPacing& pacing = g_pPacing ? *g_pPacing : timer;
    pacing.Prepare(acq);
    if (!StartWithSignalsBlocked(acq))
        return host.m_bValidationFailed ? kExitUsage : kExitFailure;
    host.QueueWarnings();  // the progress line owns stderr from here on

    winsize size = {};
    const bool bTerminal = pacing.IsTerminal();
    const int nColumns = bTerminal && ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 ? size.ws_col : 0;
    CProgressLine progress(err, bTerminal, acq.m_nTime, nColumns);
    bool bStopped = false;
    while (acq.IsRunActive()) {
        if (!bStopped && CStopSignals::Requested()) {
            acq.RequestStop(RUNEND::Signal);
            bStopped = true;
        }
        if (!pacing.Wait(acq))
            continue;
        if (acq.m_bRunning)
            acq.OnTimer();
        for (const QString& strWarning : host.TakeWarnings())
            progress.Warn(strWarning);
        if (acq.m_bRunning) {
            progress.Show({host.m_nProgressPos, host.m_nProgressUpper, host.m_strElapsed, host.m_strSensor1Text,
                           host.m_strSensor2Text, host.m_strRunText, LiveLevelsText(acq.Live())});
        } else {
            progress.Done();
            acq.OnTimer();  // the end of the run: its messages, the form back to idle
        }
    }

    for (const QString& strWarning : host.TakeWarnings())
        progress.Warn(strWarning);

    const RUNRESULT& run = acq.LastRun();
    if (run.bFileOpened && !run.bFileDetached)
        out << "Recorded " << static_cast<long long>(run.nBlocks) * 256 << " frames (" << run.nBlocks
            << " blocks) to " << parser.value(output) << "\n";
    if (run.nBlocks > 0) {
        for (const QString& strLine : RunSummary(acq.Live(), run))
            out << strLine << "\n";
    }
    return run.messages.isEmpty() ? kExitOk : kExitFailure;
}

}  // namespace cli
