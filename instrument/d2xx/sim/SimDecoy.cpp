#include "instrument/d2xx/sim/SimDecoy.h"

#include "instrument/d2xx/sim/SimEeprom.h"

#include <cstring>

using namespace d2xx;

namespace sim {
namespace {

// Far above the box's handles (generation << 1 | channel), so the two never meet.
constexpr std::uintptr_t kDecoyTag = std::uintptr_t{1} << 40;
constexpr std::uint32_t kFlagOpened = 1;
constexpr std::uint32_t kFlagHighSpeed = 2;

std::string SerialOf(int nChannel) { return std::string(CSimDecoy::kSerial) + (nChannel == 0 ? "A" : "B"); }
std::string DescriptionOf(int nChannel) { return std::string(CSimDecoy::kProduct) + (nChannel == 0 ? " A" : " B"); }

}  // namespace

void CSimDecoy::Reset()
{
    std::lock_guard lock(m_mutex);
    for (CHANNEL& channel : m_channels)
        channel = CHANNEL();
}

int CSimDecoy::ChannelOf(FT_HANDLE h) const
{
    const auto nToken = reinterpret_cast<std::uintptr_t>(h);
    if (!(nToken & kDecoyTag))
        return -1;
    const int nIndex = static_cast<int>(nToken & 1);
    const auto nGeneration = static_cast<std::uint32_t>((nToken & ~kDecoyTag) >> 1);
    const CHANNEL& channel = m_channels[nIndex];
    return channel.bOpen && channel.nGeneration == nGeneration ? nIndex : -1;
}

bool CSimDecoy::Owns(FT_HANDLE h) const { return (reinterpret_cast<std::uintptr_t>(h) & kDecoyTag) != 0; }

FT_STATUS CSimDecoy::DeviceInfo(std::uint32_t nIndex, std::uint32_t* pFlags, std::uint32_t* pType, std::uint32_t* pId,
                                std::uint32_t* pLocId, void* pSerial, void* pDescription, FT_HANDLE* pHandle)
{
    std::lock_guard lock(m_mutex);
    if (nIndex >= kChannels)
        return FT_DEVICE_NOT_FOUND;
    if (pFlags)
        *pFlags = kFlagHighSpeed | (m_channels[nIndex].bOpen ? kFlagOpened : 0);
    if (pType)
        *pType = 0;
    if (pId)
        *pId = 0;
    if (pLocId)
        *pLocId = 0x01 + nIndex;
    CopyText(SerialOf(static_cast<int>(nIndex)), pSerial, kSerialBytes);
    CopyText(DescriptionOf(static_cast<int>(nIndex)), pDescription, kDescriptionBytes);
    if (pHandle)
        *pHandle = nullptr;
    return FT_OK;
}

FT_STATUS CSimDecoy::OpenLocked(int nIndex, FT_HANDLE* pHandle)
{
    if (nIndex < 0 || nIndex >= kChannels)
        return FT_DEVICE_NOT_FOUND;
    CHANNEL& channel = m_channels[nIndex];
    if (channel.bOpen)
        return FT_DEVICE_NOT_OPENED;
    channel = CHANNEL();
    channel.bOpen = true;
    channel.nGeneration = m_nNextGeneration++;
    if (pHandle)
        *pHandle = reinterpret_cast<FT_HANDLE>(kDecoyTag | static_cast<std::uintptr_t>(channel.nGeneration) << 1 |
                                               static_cast<std::uintptr_t>(nIndex));
    return FT_OK;
}

FT_STATUS CSimDecoy::Open(int nIndex, FT_HANDLE* pHandle)
{
    std::lock_guard lock(m_mutex);
    return OpenLocked(nIndex, pHandle);
}

FT_STATUS CSimDecoy::OpenEx(const void* pArg, std::uint32_t nFlags, FT_HANDLE* pHandle)
{
    if (!pArg)
        return FT_DEVICE_NOT_FOUND;
    const char* pszWanted = static_cast<const char*>(pArg);
    std::lock_guard lock(m_mutex);
    for (int i = 0; i < kChannels; ++i) {
        if ((nFlags == FT_OPEN_BY_SERIAL_NUMBER && SerialOf(i) == pszWanted) ||
            (nFlags == FT_OPEN_BY_DESCRIPTION && DescriptionOf(i) == pszWanted))
            return OpenLocked(i, pHandle);
    }
    return FT_DEVICE_NOT_FOUND;
}

FT_STATUS CSimDecoy::Close(FT_HANDLE h)
{
    std::lock_guard lock(m_mutex);
    const int nIndex = ChannelOf(h);
    if (nIndex < 0)
        return FT_INVALID_HANDLE;
    m_channels[nIndex].bOpen = false;
    return FT_OK;
}

FT_STATUS CSimDecoy::SetTimeouts(FT_HANDLE h, std::uint32_t nReadMs)
{
    std::lock_guard lock(m_mutex);
    const int nIndex = ChannelOf(h);
    if (nIndex < 0)
        return FT_INVALID_HANDLE;
    m_channels[nIndex].nReadTimeoutMs = nReadMs;
    return FT_OK;
}

FT_STATUS CSimDecoy::Accept(FT_HANDLE h)
{
    std::lock_guard lock(m_mutex);
    return ChannelOf(h) >= 0 ? FT_OK : FT_INVALID_HANDLE;
}

FT_STATUS CSimDecoy::Read(FT_HANDLE h, std::uint32_t* pReturned, CVirtualClock& clock)
{
    if (pReturned)
        *pReturned = 0;
    std::uint32_t nTimeoutMs = 0;
    {
        std::lock_guard lock(m_mutex);
        const int nIndex = ChannelOf(h);
        if (nIndex < 0)
            return FT_INVALID_HANDLE;
        nTimeoutMs = m_channels[nIndex].nReadTimeoutMs;
    }
    clock.Wait(static_cast<std::int64_t>(nTimeoutMs) * 1000);
    return FT_OK;
}

FT_STATUS CSimDecoy::Write(FT_HANDLE h, std::uint32_t nCount, std::uint32_t* pWritten)
{
    if (pWritten)
        *pWritten = 0;
    std::lock_guard lock(m_mutex);
    if (ChannelOf(h) < 0)
        return FT_INVALID_HANDLE;
    if (pWritten)
        *pWritten = nCount;
    return FT_OK;
}

FT_STATUS CSimDecoy::QueueStatus(FT_HANDLE h, std::uint32_t* pBytes)
{
    std::lock_guard lock(m_mutex);
    if (ChannelOf(h) < 0)
        return FT_INVALID_HANDLE;
    if (pBytes)
        *pBytes = 0;
    return FT_OK;
}

FT_STATUS CSimDecoy::EeRead(FT_HANDLE h, FT_PROGRAM_DATA* pData)
{
    std::lock_guard lock(m_mutex);
    if (ChannelOf(h) < 0)
        return FT_INVALID_HANDLE;
    if (!pData)
        return FT_INVALID_PARAMETER;
    CopyText("FTDI", pData->Manufacturer, kManufacturerBytes);
    CopyText("FT", pData->ManufacturerId, kManufacturerIdBytes);
    CopyText(kProduct, pData->Description, kDescriptionBytes);
    CopyText(kSerial, pData->SerialNumber, kSerialBytes);
    return FT_OK;
}

}  // namespace sim
