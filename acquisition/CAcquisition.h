#pragma once
// The main form's acquisition core, without widgets: the state the handlers, the timer and
// the recording thread share, and the work behind "Go", "Test ADC data", "Start", "Stop"
// and the update timer. The host interface carries the moments that touch the form.
#include "acquisition/CLiveMonitor.h"
#include "acquisition/CRecordRun.h"
#include "acquisition/CSettingsStore.h"
#include "acquisition/CaptureBuffers.h"
#include "acquisition/IAcquisitionHost.h"
#include "platform/Types.h"

#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace box {
struct BOXLINKINFO;
}

class CAcquisition {
public:
    // Loads the settings from pStore; the destructor stops a run, waits for it and saves
    // them back. A null store keeps the defaults and saves nothing.
    explicit CAcquisition(IAcquisitionHost& host, ISettingsStore* pStore = nullptr);
    ~CAcquisition();
    CAcquisition(const CAcquisition&) = delete;
    CAcquisition& operator=(const CAcquisition&) = delete;

    // Handlers; call them on the GUI thread.
    void OnGo();
    void OnTestAdcData();
    void OnStart();
    void OnStop();
    void OnTimer();
    // Ends a run after its current block, as "Stop" does; nWhy is how the run is said to
    // have ended (RUNEND::Signal when the program is asked to end).
    void RequestStop(RUNEND nWhy);

    // m_nChannelMask and m_nChannels from m_bMic.
    void SelectChannels();
    // Asks a run to stop and waits until its thread has ended and the file is finished.
    // The run's result goes to LastRun() (its messages unshown) and the form's flags return
    // to idle without any host call. A host that goes away calls this first. No-op when idle.
    void Shutdown();

    // A run's thread exists whose end the GUI thread has not yet handled.
    bool IsRunActive() const { return m_pThread != nullptr; }
    // Waits up to nTimeoutMs for the recording thread to end; true once it has.
    bool WaitForRunEnd(int nTimeoutMs);
    // The last run that the GUI thread has handed over (valid once it has).
    const RUNRESULT& LastRun() const { return m_lastRun; }

    // Called on the recording thread before each block is read (tests and benchmarks).
    void SetBlockObserver(std::function<void(int)> observer) { m_blockObserver = std::move(observer); }

    // The recording as it happens: newest block, levels, accounting (GUI thread).
    const CLiveMonitor& Live() const { return m_live; }
    CLiveMonitor& Live() { return m_live; }

    SETTINGS GetSettings() const;
    void SetSettings(const SETTINGS& settings);

    // Makes strDevice (serial or product string; empty: the first chip) the box of every
    // exchange from now on and the choice kept in the settings.
    void ChooseDevice(const QString& strDevice);
    // The box pane before any exchange: the choice and the back end that will be tried.
    void ShowChoice();

    // State of the form, in declaration order. Members that both threads touch are atomic;
    // the recording thread reads the rest through its own copy (RUNPARAMS).
    QString m_strBoardTemp;
    QString m_strSensor1;
    QString m_strSensor2;
    BOOL m_bMic[6] = {TRUE, TRUE, TRUE, TRUE, TRUE, TRUE};
    BOOL m_bBuzzer = FALSE;
    int m_nChannelMask = 0;
    int m_nChannels = 0;
    int m_nTime = 1;
    QString m_strOutputFile = QStringLiteral("data.wav");
    int m_nSampleRate = 31250;
    double m_dSensor1At4mA = 0.0;
    double m_dSensor1At20mA = 1.0;
    double m_dSensor2At4mA = 0.0;
    double m_dSensor2At20mA = 1.0;
    std::atomic<BOOL> m_bRunning{FALSE};
    std::atomic<BOOL> m_bRecording{FALSE};
    std::atomic<BOOL> m_bStop{FALSE};
    std::atomic<int> m_nBlock{0};
    std::atomic<int> m_nSensor1Raw{0};
    std::atomic<int> m_nSensor2Raw{0};
    // Stream bytes the back end has reported lost during the current run.
    std::atomic<long long> m_nLostBytes{0};
    QString m_strSignalName[6] = {"Mic1", "Mic2", "Mic3", "Mic4", "Mic5", "Mic6"};
    // The box to talk to (serial or product string); empty: device indices 0 and 1.
    QString m_strDevice;
    // Metadata beside each recording (the command line's --no-metadata clears it).
    bool m_bMetadata = true;
    // Data synced to the disk during and at the end of a run (benchmarks weigh runs without).
    bool m_bSyncData = true;
    // How a stop request ends the run; written before m_bStop is raised.
    std::atomic<RUNEND> m_nStopAs{RUNEND::Stop};
    // Raised by the recording thread when the rest of the run no longer fits on the disk.
    std::atomic<bool> m_bDiskLow{false};
    std::atomic<long long> m_nDiskNeeded{0};
    std::atomic<long long> m_nDiskFree{0};
    // The choice kept in the settings; --device and VADEL_DEVICE win over it in m_strDevice.
    QString m_strSavedDevice;

private:
    friend int RecordThreadProc(CAcquisition* pView);

    // One exchange on the GUI thread: both channels opened, failed transfers thrown, the
    // channels closed again before return. The failure's message, or empty.
    QString Exchange(const std::function<void(class CSerialPort& cmd, class CSerialPort& data)>& body);
    // The box pane (and a warning when other chips are present) after an open.
    void ShowLink(const box::BOXLINKINFO& info);
    // Recording thread: the open's outcome, for the GUI thread's next tick.
    void PublishLink(const box::BOXLINKINFO& info);
    void ShowPublishedLink();
    void ShowLiveStatus();
    void ShowDiskWarning();
    bool DiskSpaceRefused();
    void ShowLoopHealth(const bool (&bFromBox)[2], const unsigned (&nRaw)[2]);
    // The loops as the latest live block has them.
    void ShowLiveLoopHealth();
    void JoinRun();
    void HandOverRun();
    void ThreadEnded();  // recording thread, last step

    IAcquisitionHost& m_host;
    ISettingsStore* m_pStore;
    std::unique_ptr<CRecordRun> m_pRun;
    std::unique_ptr<std::thread> m_pThread;
    RUNRESULT m_lastRun;
    std::function<void(int)> m_blockObserver;
    std::mutex m_endMutex;
    std::condition_variable m_endCond;
    bool m_bThreadEnded = false;  // guarded by m_endMutex
    bool m_bInTimer = false;      // GUI thread: a message box may run the timer again
    bool m_bDiskWarningShown = false;  // GUI thread: the warning pane holds ours
    std::atomic<bool> m_bQuiet{false};  // shutting down: the thread no longer calls the host
    CLiveMonitor m_live;
    QString m_strLoopWarning;  // what the loop check last put in the warning pane
    std::mutex m_linkMutex;
    std::unique_ptr<box::BOXLINKINFO> m_pPublishedLink;  // guarded by m_linkMutex
};
