#pragma once
// A dual-channel chip that is not a box, ahead of the simulated box on the bus (the option
// `other`): a board with the same chip, as labs have for FPGAs and JTAG. Its channels open
// and take bytes; nothing ever answers.
#include "instrument/d2xx/D2xxApi.h"
#include "instrument/d2xx/sim/SimHandles.h"
#include "instrument/d2xx/sim/VirtualClock.h"

#include <cstdint>
#include <mutex>
#include <string>

namespace sim {

class CSimDecoy {
public:
    static constexpr int kChannels = 2;
    static constexpr const char* kSerial = "FT000001";
    static constexpr const char* kProduct = "Dual RS232-HS";
    static constexpr std::uint32_t kDefaultTimeoutMs = 2000;

    // Both channels closed; earlier handles become invalid.
    void Reset();
    bool Owns(d2xx::FT_HANDLE h) const;

    d2xx::FT_STATUS DeviceInfo(std::uint32_t nIndex, std::uint32_t* pFlags, std::uint32_t* pType, std::uint32_t* pId,
                               std::uint32_t* pLocId, void* pSerial, void* pDescription, d2xx::FT_HANDLE* pHandle);
    d2xx::FT_STATUS Open(int nIndex, d2xx::FT_HANDLE* pHandle);
    // FT_DEVICE_NOT_FOUND when the text names neither channel.
    d2xx::FT_STATUS OpenEx(const void* pArg, std::uint32_t nFlags, d2xx::FT_HANDLE* pHandle);
    d2xx::FT_STATUS Close(d2xx::FT_HANDLE h);
    d2xx::FT_STATUS SetTimeouts(d2xx::FT_HANDLE h, std::uint32_t nReadMs);
    d2xx::FT_STATUS Accept(d2xx::FT_HANDLE h);
    // Nothing arrives: the read ends at its timeout on the box's clock.
    d2xx::FT_STATUS Read(d2xx::FT_HANDLE h, std::uint32_t* pReturned, CVirtualClock& clock);
    d2xx::FT_STATUS Write(d2xx::FT_HANDLE h, std::uint32_t nCount, std::uint32_t* pWritten);
    d2xx::FT_STATUS QueueStatus(d2xx::FT_HANDLE h, std::uint32_t* pBytes);
    d2xx::FT_STATUS EeRead(d2xx::FT_HANDLE h, d2xx::FT_PROGRAM_DATA* pData);

private:
    d2xx::FT_STATUS OpenLocked(int nIndex, d2xx::FT_HANDLE* pHandle);

    mutable std::mutex m_mutex;
    // Far above the box's handles, so the two never meet.
    CSimHandles m_handles{std::uintptr_t{1} << 40};
    std::uint32_t m_nReadTimeoutMs[kChannels] = {kDefaultTimeoutMs, kDefaultTimeoutMs};
};

}  // namespace sim
