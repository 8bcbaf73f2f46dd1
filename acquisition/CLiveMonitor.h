#pragma once
// A recording watched as it happens: the newest block and the channels' levels, handed
// from the recording thread through a lock-free exchange, and the GUI thread's view of them
// (the block as a capture to plot, the level meters, the data accounting).
#include "acquisition/CLevelMeter.h"
#include "acquisition/CLevelStats.h"
#include "acquisition/CLiveExchange.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>

class CLiveMonitor {
public:
    // Monotonic microseconds; the steady clock unless a test or benchmark sets its own.
    using CLOCK = std::function<long long()>;
    // Received blocks may trail the clock by this much before the accounting calls them late.
    static constexpr long long kLateBlocks = 25;

    CLiveMonitor();
    // Before a run only: both threads read it.
    void SetClock(CLOCK clock) { m_clock = std::move(clock); }

    // GUI thread, before the recording thread starts. names: the six signal names by
    // caption ("Mic1" first); each channel gets the name of its microphone.
    void Begin(int nChannelMask, const QString (&names)[6], int nSampleRate, int nPlannedBlocks);
    // GUI thread, once the run has been handed over: the plot shows the capture again.
    void End() { m_bActive = false; }

    // Recording thread: the box has been told to stream; then each block as it arrived.
    void StreamStarted();
    // The last block has been read, or the stream failed; the first call counts.
    void StreamEnded();
    void Publish(const std::uint16_t* pBlock, int nBlock, std::uint16_t wSensor, const CLevelStats& stats);

    // GUI thread, once per tick: takes the newest block and moves the meters on. True when a
    // block newer than the last tick's arrived.
    bool Tick();

    bool IsActive() const { return m_bActive; }
    bool HasBlock() const { return m_exchange.Front().nBlocks > 0; }
    int Channels() const { return m_nChannels; }
    const QString& ChannelName(int j) const { return m_strNames[j]; }
    // The newest block's frames as the capture plot reads them (row j: channel j).
    const double (&Capture() const)[kCaptureRows][kCaptureColumns] { return m_dCapture; }
    const CLevelMeter& Meter(int j) const { return m_meters[j]; }
    const LIVEBLOCK& Latest() const { return m_exchange.Front(); }

    long long ReceivedBlocks() const { return m_exchange.Front().nBlocks; }
    // Blocks the clock says the box has sent from the stream's start to now or to its end,
    // up to the planned.
    long long ExpectedBlocks() const;
    // "Blocks 610 of 612, 0 bytes lost", with the deficit named once it passes kLateBlocks.
    QString AccountingText(long long nLostBytes) const;

private:
    CLOCK m_clock;
    CLiveExchange m_exchange;
    std::atomic<long long> m_nStreamStartUs{-1};
    std::atomic<long long> m_nStreamEndUs{-1};

    // Recording thread.
    std::uint16_t m_wSensor[2] = {};

    // GUI thread.
    bool m_bActive = false;
    int m_nChannels = 0;
    int m_nSampleRate = 31250;
    long long m_nPlannedBlocks = 0;
    QString m_strNames[kLiveChannels];
    CLevelMeter m_meters[kLiveChannels];
    double m_dCapture[kCaptureRows][kCaptureColumns] = {};
};
