#pragma once
// The levels of a run's channels, kept by the recording thread block by block: the peak of
// the last ~200 ms for the live meters, and peak, clipped samples and RMS of the whole run
// for its summary. Integer arithmetic only while the stream runs.
#include "acquisition/CLiveExchange.h"

#include <cstdint>

class CLevelStats {
public:
    // Blocks in the live window: 24 blocks of 256 frames are 197 ms at 31250 frames/s.
    static constexpr int kWindowBlocks = 24;

    void Reset(int nChannels);
    // One block of 256 frames of nChannels sample words each, in host order.
    void Add(const std::uint16_t* pWords);

    int Channels() const { return m_nChannels; }
    long long Blocks() const { return m_nBlocks; }
    int WindowPeak(int j) const;
    int Peak(int j) const { return m_nPeak[j]; }
    long long Clips(int j) const { return m_nClips[j]; }
    // Root mean square of every sample so far, in counts; 0 before the first block.
    double Rms(int j) const;

private:
    int m_nChannels = 0;
    long long m_nBlocks = 0;
    int m_nPeak[kLiveChannels] = {};
    long long m_nClips[kLiveChannels] = {};
    unsigned long long m_nSumSquares[kLiveChannels] = {};
    int m_nBlockPeak[kWindowBlocks][kLiveChannels] = {};  // ring, by block number
};
