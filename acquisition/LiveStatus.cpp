// The update timer: live sensors and progress during a run, the form's return to idle after.
#include "acquisition/CAcquisition.h"
#include "res/Resource.h"
#include "acquisition/DiskSpaceCheck.h"
#include "acquisition/SensorConversions.h"

void CAcquisition::OnTimer()
{
    if (m_bInTimer || !m_bRecording)
        return;
    ShowPublishedLink();
    if (m_bRunning) {
        ShowLiveStatus();
        return;
    }
    // Message boxes below run their own event loop, in which the timer fires again.
    m_bInTimer = true;
    HandOverRun();
    m_bInTimer = false;
}

void CAcquisition::ShowLiveStatus()
{
    const int nBlock = m_nBlock;
    const unsigned nRaw1 = static_cast<unsigned>(m_nSensor1Raw.load());
    const unsigned nRaw2 = static_cast<unsigned>(m_nSensor2Raw.load());
    m_host.SetControlText(res::IDC_SENSOR1,
                          acq::FormatSensor1(acq::SensorValue(nRaw1, m_dSensor1At4mA, m_dSensor1At20mA)));
    m_host.SetControlText(res::IDC_SENSOR2,
                          acq::FormatSensor2(acq::SensorValue(nRaw2, m_dSensor2At4mA, m_dSensor2At20mA)));
    m_host.SetProgressPos(nBlock);
    m_host.DrawProgressText(acq::FormatElapsed(nBlock, m_nTime, m_host.GetProgressUpper()));

    if (m_live.Tick())
        m_host.InvalidatePlot();
    ShowLiveLoopHealth();
    m_host.SetStatusText(STATUSPANE::Run, m_live.AccountingText(m_nLostBytes.load()));
    ShowDiskWarning();
}

void CAcquisition::ShowLiveLoopHealth()
{
    // Only words that came from the box are judged, not the 0 shown before the first block.
    const LIVEBLOCK& block = m_live.Latest();
    ShowLoopHealth({block.SensorSeen(0), block.SensorSeen(1)}, {block.wSensor[0], block.wSensor[1]});
}

void CAcquisition::ShowDiskWarning()
{
    if (m_bDiskWarningShown || !m_bDiskLow)
        return;
    m_bDiskWarningShown = true;
    m_host.SetStatusText(STATUSPANE::Disk,
                         acq::LowDiskSpaceWarning(static_cast<std::uint64_t>(m_nDiskNeeded.load()),
                                                  static_cast<std::uint64_t>(m_nDiskFree.load())));
}

void CAcquisition::HandOverRun()
{
    JoinRun();
    ShowDiskWarning();  // a run may end before the timer saw the space run out
    // A run shorter than a tick still has its loops judged, on the last words it read.
    m_live.Tick();
    ShowLiveLoopHealth();
    m_live.End();
    m_bRecording = FALSE;
    m_bStop = FALSE;
    m_host.Invalidate();
    for (int nId : {res::IDC_GO, res::IDC_TEST_ADC, res::IDC_START, res::IDC_SENSOR_SETUP})
        m_host.EnableControl(nId, true);
    // A "Stop" pressed after the run would otherwise cut the next run to one block.
    m_host.EnableControl(res::IDC_STOP, false);
    m_host.SetProgressPos(0);
    m_host.SetStatusText(STATUSPANE::Run, m_lastRun.nBlocks > 0
                                              ? QStringLiteral("Last run: %1 blocks, %2 bytes lost")
                                                    .arg(m_lastRun.nBlocks)
                                                    .arg(m_lastRun.nLostBytes)
                                              : QString());
    for (const QString& strMessage : m_lastRun.messages)
        m_host.MessageBox(strMessage);
}
