/*
 * Ties a run's live view together. The GUI thread calls Begin before the recording thread starts.
 * The recording thread stamps the stream's start and end and publishes each block into the back
 * slot of a CLiveExchange. The GUI thread's Tick takes the newest slot into the plot buffer and
 * the meters. From the stamps, read from a replaceable microsecond clock, ExpectedBlocks estimates
 * what the box should have sent, which AccountingText compares with what was received.
 */
#include "acquisition/CLiveMonitor.h"

#include "acquisition/SensorConversions.h"

#include <algorithm>
#include <chrono>
#include <cstring>

CLiveMonitor::CLiveMonitor()
    : m_clock([] {
          return std::chrono::duration_cast<std::chrono::microseconds>(
                     std::chrono::steady_clock::now().time_since_epoch())
              .count();
      })
{
}

void CLiveMonitor::Begin(int nChannelMask, const QString (&names)[6], int nSampleRate, int nPlannedBlocks)
{
    m_exchange.Reset();
    // -1 marks a stamp as unset, so ExpectedBlocks reports 0 until StreamStarted.
    m_nStreamStartUs.store(-1, std::memory_order_relaxed);
    m_nStreamEndUs.store(-1, std::memory_order_relaxed);
    m_nChannels = acq::ChannelNames(nChannelMask, names, m_strNames);
    for (CLevelMeter& meter : m_meters)
        meter.Reset();
    m_wSensor[0] = m_wSensor[1] = 0;
    // A zero or negative rate becomes 1 so ExpectedBlocks' scaling stays positive.
    m_nSampleRate = nSampleRate > 0 ? nSampleRate : 1;
    m_nPlannedBlocks = nPlannedBlocks;
    m_bActive = true;
}

void CLiveMonitor::StreamStarted()
{
    m_nStreamStartUs.store(m_clock(), std::memory_order_relaxed);
}

void CLiveMonitor::StreamEnded()
{
    // Only the first end after a start is recorded.
    if (m_nStreamStartUs.load(std::memory_order_relaxed) >= 0 && m_nStreamEndUs.load(std::memory_order_relaxed) < 0)
        m_nStreamEndUs.store(m_clock(), std::memory_order_relaxed);
}

void CLiveMonitor::Publish(const std::uint16_t* pBlock, int nBlock, std::uint16_t wSensor, const CLevelStats& stats)
{
    // Blocks alternate the sensor inputs: even blocks carry input 1's word and odd ones input 2's.
    // Each slot carries the latest word of both.
    const int k = nBlock % 2;
    m_wSensor[k] = wSensor;

    LIVEBLOCK& slot = m_exchange.Back();
    const int n = stats.Channels();
    // Counted from 1 so that 0 can mean no block yet, as HasBlock relies on.
    slot.nBlocks = static_cast<long long>(nBlock) + 1;
    slot.nChannels = n;
    // Copies the first kCaptureColumns frames of n sample words each.
    std::memcpy(slot.nSamples, pBlock, sizeof(std::int16_t) * kCaptureColumns * n);
    for (int j = 0; j < n; ++j) {
        slot.nWindowPeak[j] = stats.WindowPeak(j);
        slot.nClips[j] = stats.Clips(j);
    }
    slot.wSensor[0] = m_wSensor[0];
    slot.wSensor[1] = m_wSensor[1];
    m_exchange.Publish();
}

bool CLiveMonitor::Tick()
{
    // Without a fresh slot, Front still holds the last tick's block and nothing moves.
    if (!m_exchange.Take())
        return false;
    const LIVEBLOCK& block = m_exchange.Front();
    const int n = std::min(block.nChannels, m_nChannels);
    for (int j = 0; j < n; ++j) {
        for (int f = 0; f < kCaptureColumns; ++f)
            m_dCapture[j][f] = block.nSamples[f * n + j];
        m_meters[j].Update(block.nWindowPeak[j], block.nClips[j]);
    }
    return true;
}

long long CLiveMonitor::ExpectedBlocks() const
{
    const long long nStart = m_nStreamStartUs.load(std::memory_order_relaxed);
    if (nStart < 0)
        return 0;
    const long long nEnd = m_nStreamEndUs.load(std::memory_order_relaxed);
    const long long nElapsedUs = std::max(0LL, (nEnd >= 0 ? nEnd : m_clock()) - nStart);
    // For example, 2,000,000 µs at 31250 frames/s gives 62,500,000,000 / 256,000,000 = 244 blocks.
    const long long nBlocks = nElapsedUs * m_nSampleRate / (256LL * 1000000LL);
    return std::min(nBlocks, m_nPlannedBlocks);
}

QString CLiveMonitor::AccountingText(long long nLostBytes) const
{
    const long long nReceived = ReceivedBlocks();
    // Never below the received count, so the deficit is never negative.
    const long long nExpected = std::max(ExpectedBlocks(), nReceived);
    QString strText = QStringLiteral("Blocks %1 of %2").arg(nReceived).arg(nExpected);
    // Up to 25 behind shows no note: 612 expected with 610 received reads "Blocks 610 of 612".
    if (nExpected - nReceived > kLateBlocks)
        strText += QStringLiteral(" (%1 late)").arg(nExpected - nReceived);
    return strText + QStringLiteral(", %1 bytes lost").arg(nLostBytes);
}
