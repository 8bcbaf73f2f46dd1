/*
 * Precomputes, for each mask, the big-endian sample bytes of the selected inputs for one period
 * plus one block. Frames and blocks are then copied out of that table, and callers size their
 * buffers with FrameBytes and BlockBytes.
 */
#include "instrument/d2xx/sim/SimSignal.h"

#include "instrument/d2xx/sim/SimOptions.h"

#include <cstring>

namespace sim {

CSimSignal::CSimSignal() { SetMask(0); }

void CSimSignal::SetMask(int nMask, const int* pAmplitude)
{
    // Mask 0x05 keeps two inputs, so frames are 4 bytes.
    m_nMask = nMask & 0x3F;
    m_nChannels = 0;
    for (int i = 0; i < 6; ++i)
        m_nChannels += (m_nMask >> i) & 1;

    // 125 + 256 = 381 frames.
    const int nFrames = kSignalPeriodFrames + kFramesPerBlock;
    m_vecFrames.assign(static_cast<size_t>(nFrames) * FrameBytes(), 0);
    std::uint8_t* p = m_vecFrames.data();
    for (int n = 0; n < nFrames; ++n) {
        for (int i = 0; i < 6; ++i) {
            if (!((m_nMask >> i) & 1))
                continue;
            // Negative samples go out in two's complement: -1 is sent as 0xFF, 0xFF.
            const auto w = static_cast<std::uint16_t>(static_cast<std::int16_t>(SampleValue(i, n, pAmplitude ? pAmplitude[i] : -1)));
            *p++ = static_cast<std::uint8_t>(w >> 8);
            *p++ = static_cast<std::uint8_t>(w & 0xFF);
        }
    }
}

void CSimSignal::Frames(long long nFirst, int nFrames, std::uint8_t* pDest) const
{
    // With no inputs, nothing is written.
    if (m_nChannels == 0)
        return;
    while (nFrames > 0) {
        // Each copy takes at most one block, the longest run the table holds from any start; frame
        // 130 starts at table frame 5.
        const int nNow = nFrames < kFramesPerBlock ? nFrames : kFramesPerBlock;
        const size_t nStart = static_cast<size_t>(nFirst % kSignalPeriodFrames) * FrameBytes();
        const size_t nBytes = static_cast<size_t>(nNow) * FrameBytes();
        std::memcpy(pDest, m_vecFrames.data() + nStart, nBytes);
        pDest += nBytes;
        nFirst += nNow;
        nFrames -= nNow;
    }
}

void CSimSignal::Block(long long nBlock, std::uint16_t wSensor, std::uint8_t* pDest) const
{
    Frames(nBlock * kFramesPerBlock, kFramesPerBlock, pDest);
    std::uint8_t* pWord = pDest + static_cast<size_t>(kFramesPerBlock) * FrameBytes();
    pWord[0] = static_cast<std::uint8_t>(wSensor >> 8);
    pWord[1] = static_cast<std::uint8_t>(wSensor & 0xFF);
}

}  // namespace sim
