#pragma once
// The handles of a simulated chip's two channels. A handle names its channel and the open it
// came from, so one kept past its close, or past a power cycle, is refused rather than taken
// for a later open's. A tag keeps the handles of two chips apart.
#include "instrument/d2xx/D2xxApi.h"

#include <cstdint>

namespace sim {

class CSimHandles {
public:
    static constexpr int kChannels = 2;

    explicit CSimHandles(std::uintptr_t nTag = 0) : m_nTag(nTag) {}

    // Both channels closed; every handle given out so far becomes invalid.
    void Reset()
    {
        for (int i = 0; i < kChannels; ++i)
            m_bOpen[i] = false;
    }

    bool Owns(d2xx::FT_HANDLE h) const { return (Token(h) & ~kValueMask) == m_nTag; }

    // The channel of a live handle, or -1.
    int ChannelOf(d2xx::FT_HANDLE h) const
    {
        if (!Owns(h))
            return -1;
        const int nIndex = static_cast<int>(Token(h) & 1);
        const auto nGeneration = static_cast<std::uint32_t>((Token(h) & kValueMask) >> 1);
        return nGeneration != 0 && m_bOpen[nIndex] && m_nGeneration[nIndex] == nGeneration ? nIndex : -1;
    }

    bool IsOpen(int nIndex) const { return nIndex >= 0 && nIndex < kChannels && m_bOpen[nIndex]; }

    // The live handle of a channel, or null when it is closed.
    d2xx::FT_HANDLE HandleOf(int nIndex) const { return IsOpen(nIndex) ? MakeHandle(nIndex) : nullptr; }

    // A channel has one owner at a time, as with the real driver.
    d2xx::FT_STATUS Open(int nIndex, d2xx::FT_HANDLE* pHandle)
    {
        if (nIndex < 0 || nIndex >= kChannels)
            return d2xx::FT_DEVICE_NOT_FOUND;
        if (m_bOpen[nIndex])
            return d2xx::FT_DEVICE_NOT_OPENED;
        m_bOpen[nIndex] = true;
        m_nGeneration[nIndex] = m_nNextGeneration++;
        if (pHandle)
            *pHandle = MakeHandle(nIndex);
        return d2xx::FT_OK;
    }

    void Close(int nIndex)
    {
        if (nIndex >= 0 && nIndex < kChannels)
            m_bOpen[nIndex] = false;
    }

private:
    // Generation and channel below bit 40; a chip's tag above.
    static constexpr std::uintptr_t kValueMask = (std::uintptr_t{1} << 40) - 1;

    static std::uintptr_t Token(d2xx::FT_HANDLE h) { return reinterpret_cast<std::uintptr_t>(h); }
    d2xx::FT_HANDLE MakeHandle(int nIndex) const
    {
        return reinterpret_cast<d2xx::FT_HANDLE>(m_nTag | static_cast<std::uintptr_t>(m_nGeneration[nIndex]) << 1 |
                                                 static_cast<std::uintptr_t>(nIndex));
    }

    const std::uintptr_t m_nTag;
    bool m_bOpen[kChannels] = {};
    std::uint32_t m_nGeneration[kChannels] = {};
    std::uint32_t m_nNextGeneration = 1;
};

}  // namespace sim
