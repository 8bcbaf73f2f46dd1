// "Start" and "Stop": the checks, the form's recording state and the thread.
#include "acquisition/CAcquisition.h"
#include "res/Resource.h"
#include "acquisition/DiskSpaceCheck.h"
#include "acquisition/Messages.h"
#include "acquisition/SensorConversions.h"

#include <system_error>

void CAcquisition::OnStart()
{
    if (m_pThread)  // the last run's end has not been handled yet
        return;
    if (!m_host.UpdateData(true))
        return;
    SelectChannels();
    if (m_strOutputFile.isEmpty()) {
        m_host.MessageBox(QString::fromLatin1(acq::kMsgNoOutputFile));
        return;
    }
    if (m_nChannels == 0) {  // the planned size would divide by zero
        m_host.MessageBox(QString::fromLatin1(acq::kMsgNoMicrophone));
        return;
    }

    m_pRun = std::make_unique<CRecordRun>();
    RUNPARAMS& p = m_pRun->params;
    p.strOutputFile = m_strOutputFile;
    p.strDevice = m_strDevice;
    for (int k = 0; k < 6; ++k)
        p.strSignalName[k] = m_strSignalName[k];
    p.bBuzzer = m_bBuzzer;
    p.nChannelMask = m_nChannelMask;
    p.nChannels = m_nChannels;
    p.nTime = m_nTime;
    p.nSampleRate = m_nSampleRate;
    p.dSensor1At4mA = m_dSensor1At4mA;
    p.dSensor1At20mA = m_dSensor1At20mA;
    p.dSensor2At4mA = m_dSensor2At4mA;
    p.dSensor2At20mA = m_dSensor2At20mA;
    p.bMetadata = m_bMetadata;
    p.bSyncData = m_bSyncData;
    if (DiskSpaceRefused())
        return;

    for (int nId : {res::IDC_GO, res::IDC_TEST_ADC, res::IDC_START, res::IDC_SENSOR_SETUP})
        m_host.EnableControl(nId, false);
    m_host.EnableControl(res::IDC_STOP, true);
    m_host.SetControlText(res::IDC_SENSOR1, QString());
    m_host.SetControlText(res::IDC_SENSOR2, QString());
    m_host.SetProgressPos(0);
    m_host.SetProgressRange(0, acq::ProgressUpper(m_nTime, m_nSampleRate));

    m_live.Begin(m_nChannelMask, m_strSignalName, m_nSampleRate, acq::PlannedBlocks(m_nTime, m_nSampleRate));
    ShowLoopHealth({false, false}, {0, 0});
    m_host.SetStatusText(STATUSPANE::Run, QString());
    m_host.InvalidatePlot();

    // A "Stop" left over from an earlier run must not end this one after its first block.
    m_bStop = FALSE;
    m_nStopAs = RUNEND::Stop;
    m_bDiskLow = false;
    if (m_bDiskWarningShown) {
        m_host.SetStatusText(STATUSPANE::Disk, QString());
        m_bDiskWarningShown = false;
    }
    {
        std::lock_guard lock(m_endMutex);
        m_bThreadEnded = false;
    }
    try {
        m_pThread = std::make_unique<std::thread>(RecordThreadProc, this);
    } catch (const std::system_error&) {
        m_pRun.reset();
        m_live.End();
        for (int nId : {res::IDC_GO, res::IDC_TEST_ADC, res::IDC_START, res::IDC_SENSOR_SETUP})
            m_host.EnableControl(nId, true);
        m_host.EnableControl(res::IDC_STOP, false);
        m_host.MessageBox(QString::fromLatin1(acq::kMsgMemoryException));
    }
}

void CAcquisition::OnStop()
{
    RequestStop(RUNEND::Stop);
    m_host.EnableControl(res::IDC_STOP, false);
}

void CAcquisition::RequestStop(RUNEND nWhy)
{
    m_nStopAs = nWhy;
    m_bStop = TRUE;
}

// Before the form is locked: a run that cannot fit is not started, and an existing file
// of that name stays as it is.
bool CAcquisition::DiskSpaceRefused()
{
    const RUNPARAMS& p = m_pRun->params;
    const std::uint64_t qwNeeded = acq::PlannedRecordingBytes(
        p.nChannels, acq::PlannedBlocks(p.nTime, p.nSampleRate), p.strSignalName, p.bMetadata);
    const QString strRefusal = acq::CheckDiskSpace(p.strOutputFile, qwNeeded);
    if (strRefusal.isEmpty())
        return false;
    m_pRun.reset();
    m_host.MessageBox(strRefusal);
    return true;
}
