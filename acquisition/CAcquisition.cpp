/*
 * Lifecycle of the acquisition core: settings loaded at construction and saved at destruction,
 * channel selection from the microphone flags, and the end of a recording run. The recording
 * thread calls ThreadEnded as its last step, which wakes WaitForRunEnd and tells the host. The GUI
 * thread then calls JoinRun to take over the result and the last block. Shutdown runs the same
 * stop-and-join path without host calls, and the destructor calls it before saving.
 */
#include "acquisition/CAcquisition.h"

#include "instrument/BoxChoice.h"
#include "instrument/BoxProtocol.h"
#include "instrument/CBoxLink.h"

#include <chrono>

CAcquisition::CAcquisition(IAcquisitionHost& host, ISettingsStore* pStore) : m_host(host), m_pStore(pStore)
{
    if (m_pStore) {
        // Load fills a copy of the current values, which SetSettings then applies to the members.
        SETTINGS settings = GetSettings();
        m_pStore->Load(settings);
        SetSettings(settings);
    }
    // Runs even with a null store, so the device in use still comes from box::EffectiveDevice.
    m_strDevice = QString::fromStdString(box::EffectiveDevice(m_strSavedDevice.toStdString()));
}

CAcquisition::~CAcquisition()
{
    Shutdown();
    if (m_pStore)
        m_pStore->Save(GetSettings());
}

void CAcquisition::SelectChannels()
{
    m_nChannelMask = box::ChannelMask(m_bMic);
    m_nChannels = box::ChannelCount(m_bMic);
}

SETTINGS CAcquisition::GetSettings() const
{
    SETTINGS s;
    s.dSensor1At4mA = m_dSensor1At4mA;
    s.dSensor1At20mA = m_dSensor1At20mA;
    s.dSensor2At4mA = m_dSensor2At4mA;
    s.dSensor2At20mA = m_dSensor2At20mA;
    for (int k = 0; k < 6; ++k)
        s.strSignalName[k] = m_strSignalName[k];
    // The saved choice is stored, not m_strDevice, so whatever EffectiveDevice put over it is not
    // written back.
    s.strDevice = m_strSavedDevice;
    return s;
}

void CAcquisition::SetSettings(const SETTINGS& s)
{
    m_dSensor1At4mA = s.dSensor1At4mA;
    m_dSensor1At20mA = s.dSensor1At20mA;
    m_dSensor2At4mA = s.dSensor2At4mA;
    m_dSensor2At20mA = s.dSensor2At20mA;
    for (int k = 0; k < 6; ++k)
        m_strSignalName[k] = s.strSignalName[k];
    m_strSavedDevice = s.strDevice;
    m_strDevice = QString::fromStdString(box::EffectiveDevice(m_strSavedDevice.toStdString()));
}

bool CAcquisition::WaitForRunEnd(int nTimeoutMs)
{
    // With no thread there is no run to wait for.
    if (!m_pThread)
        return true;
    std::unique_lock lock(m_endMutex);
    // The predicate covers spurious wakeups and a notify that came before the wait began.
    return m_endCond.wait_for(lock, std::chrono::milliseconds(nTimeoutMs), [this] { return m_bThreadEnded; });
}

void CAcquisition::ThreadEnded()
{
    // Cleared before the end is signaled, so a waiter woken in WaitForRunEnd already sees the run
    // as not running.
    m_bRunning = FALSE;
    {
        std::lock_guard lock(m_endMutex);
        m_bThreadEnded = true;
    }
    m_endCond.notify_all();
    // During Shutdown the host is not called, since it may be going away.
    if (!m_bQuiet)
        m_host.PostRunEnded();
}

// Joining orders everything the thread wrote (result, g_wBlockBuffer) before what follows.
void CAcquisition::JoinRun()
{
    if (m_pThread) {
        m_pThread->join();
        m_pThread.reset();
    }
    if (!m_pRun)
        return;
    // Only a completed run replaces the capture. The block buffer holds channel j of frame f at f
    // × n + j: with n = 4, word 9 is frame 2, channel 1. It is transposed here into rows by
    // channel.
    m_lastRun = std::move(m_pRun->result);
    if (m_lastRun.bCompleted) {
        const int n = m_pRun->params.nChannels;
        for (int f = 0; f < kCaptureColumns; ++f)
            for (int j = 0; j < n; ++j)
                g_dCapture[j][f] = static_cast<std::int16_t>(g_wBlockBuffer[f * n + j]);
    }
    // The thread pointer is already reset by this point, so IsRunActive reports false from here
    // on.
    m_pRun.reset();
}

void CAcquisition::Shutdown()
{
    if (!m_pThread)
        return;
    // Set before the stop so the ending thread's ThreadEnded does not post to the host.
    m_bQuiet = true;
    RequestStop(RUNEND::Signal);  // the program is going away
    JoinRun();
    // No host call will return the flags to idle, so they are reset here directly.
    m_live.End();
    m_bRecording = FALSE;
    m_bStop = FALSE;
    m_bQuiet = false;
}
