#pragma once
// The newest stream block and its levels, handed from the recording thread to the GUI
// thread without a lock: a triple buffer. The thread fills its own slot and swaps it with
// the spare one; the GUI swaps its slot with the spare when a fresher one waits there.
// Neither side ever touches a slot the other holds.
#include "acquisition/CaptureBuffers.h"

#include <atomic>
#include <cstdint>

inline constexpr int kLiveChannels = kCaptureRows;
// Samples at -32768 or 32767 count as clipped.
inline constexpr int kFullScale = 32768;

struct LIVEBLOCK {
    long long nBlocks = 0;  // blocks received in this run when the slot was filled; 0: none
    int nChannels = 0;
    // The block's first kCaptureColumns frames, channel j of frame f at f × nChannels + j.
    std::int16_t nSamples[kCaptureColumns * kLiveChannels] = {};
    int nWindowPeak[kLiveChannels] = {};     // largest |sample| of the last ~200 ms
    long long nClips[kLiveChannels] = {};     // clipped samples since the run started
    std::uint16_t wSensor[2] = {};            // the last sensor words of input 1 and 2

    // Input k's word has come from the box: blocks alternate input 1 and input 2.
    bool SensorSeen(int k) const { return nBlocks > k; }
};

class CLiveExchange {
public:
    // Either side's slot before the thread starts: nothing published, the spare empty.
    void Reset();

    // Recording thread: the slot to fill, then Publish to hand it over.
    LIVEBLOCK& Back() { return m_slots[m_nBack]; }
    void Publish();

    // GUI thread: takes the freshest published slot, if one is newer than the last taken.
    bool Take();
    const LIVEBLOCK& Front() const { return m_slots[m_nFront]; }

private:
    static constexpr unsigned kFresh = 4;

    LIVEBLOCK m_slots[3];
    int m_nBack = 0;   // recording thread only
    int m_nFront = 1;  // GUI thread only
    std::atomic<unsigned> m_nSpare{2};  // slot index, with kFresh once the thread published it
};
