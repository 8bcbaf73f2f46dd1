/*
 * Per-channel levels for interleaved blocks. Each Add scans a block once. It stores the block's
 * per-channel peaks in a ring slot chosen by block number, and adds to the run-wide peak, clip
 * count and sum of squares. WindowPeak reads the ring, and Rms divides the sum by the samples
 * counted so far.
 */
#include "acquisition/CLevelStats.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

void CLevelStats::Reset(int nChannels)
{
    *this = CLevelStats();
    // Clamped so the per-channel arrays are never indexed past kLiveChannels.
    m_nChannels = std::clamp(nChannels, 0, kLiveChannels);
}

void CLevelStats::Add(const std::uint16_t* pWords)
{
    const int n = m_nChannels;
    // Slot m_nBlocks % 24 overwrites the block 24 earlier; block 25, for example, reuses slot 1.
    int* pBlockPeak = m_nBlockPeak[m_nBlocks % kWindowBlocks];
    for (int j = 0; j < n; ++j) {
        int nPeak = 0;
        long long nClips = 0;
        unsigned long long nSquares = 0;
        for (int f = 0; f < kCaptureColumns; ++f) {
            // The word is read as signed; in int, abs(-32768) is 32768, so the full negative peak
            // is kept.
            const int s = static_cast<std::int16_t>(pWords[f * n + j]);
            const int a = std::abs(s);
            nPeak = std::max(nPeak, a);
            // Both extremes of the 16-bit range count as clipped.
            nClips += (s == -kFullScale || s == kFullScale - 1);
            nSquares += static_cast<unsigned long long>(a) * static_cast<unsigned>(a);
        }
        pBlockPeak[j] = nPeak;
        m_nPeak[j] = std::max(m_nPeak[j], nPeak);
        m_nClips[j] += nClips;
        // At most 2^38 a block: the longest run is far from overflowing 64 bits.
        m_nSumSquares[j] += nSquares;
    }
    ++m_nBlocks;
}

int CLevelStats::WindowPeak(int j) const
{
    int nPeak = 0;
    // Before 24 blocks have arrived, only the filled slots are read.
    const long long nFilled = std::min<long long>(m_nBlocks, kWindowBlocks);
    for (long long b = 0; b < nFilled; ++b)
        nPeak = std::max(nPeak, m_nBlockPeak[b][j]);
    return nPeak;
}

double CLevelStats::Rms(int j) const
{
    if (m_nBlocks == 0)
        return 0.0;
    // For example, 10 blocks of 256 frames average the squares over 2560 samples per channel.
    const double dSamples = static_cast<double>(m_nBlocks) * kCaptureColumns;
    return std::sqrt(static_cast<double>(m_nSumSquares[j]) / dSamples);
}
