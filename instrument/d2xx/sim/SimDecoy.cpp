/*
 * Plays a second dual-channel chip that lists, opens and accepts writes like a real one but never
 * sends a byte back. One mutex guards the handle table and the per-channel read timeouts. Each
 * call first maps its handle through CSimHandles, whose tag at bit 40 keeps these handles apart
 * from the box's, so a stale or foreign handle gives FT_INVALID_HANDLE. Read holds the lock only
 * to fetch the timeout, then waits on the caller's virtual clock.
 */
#include "instrument/d2xx/sim/SimDecoy.h"

#include "instrument/d2xx/sim/SimEeprom.h"

#include <cstring>

using namespace d2xx;

namespace sim {
namespace {


// Channel 0 gets the suffix A and any other index gets B, so SerialOf(1) is kSerial followed by
// "B".
std::string SerialOf(int nChannel) { return std::string(CSimDecoy::kSerial) + (nChannel == 0 ? "A" : "B"); }
std::string DescriptionOf(int nChannel) { return std::string(CSimDecoy::kProduct) + (nChannel == 0 ? " A" : " B"); }

}  // namespace

void CSimDecoy::Reset()
{
    std::lock_guard lock(m_mutex);
    m_handles.Reset();
}

bool CSimDecoy::Owns(FT_HANDLE h) const { return m_handles.Owns(h); }

FT_STATUS CSimDecoy::DeviceInfo(std::uint32_t nIndex, std::uint32_t* pFlags, std::uint32_t* pType, std::uint32_t* pId,
                                std::uint32_t* pLocId, void* pSerial, void* pDescription, FT_HANDLE* pHandle)
{
    std::lock_guard lock(m_mutex);
    // The index is unsigned, so this one check rejects everything from 2 up.
    if (nIndex >= kChannels)
        return FT_DEVICE_NOT_FOUND;
    if (pFlags)
        *pFlags = FT_FLAGS_HISPEED | (m_handles.IsOpen(static_cast<int>(nIndex)) ? FT_FLAGS_OPENED : 0);
    if (pType)
        *pType = 0;
    if (pId)
        *pId = 0;
    // Location ids are 1 and 2 for the two channels.
    if (pLocId)
        *pLocId = 0x01 + nIndex;
    CopyText(SerialOf(static_cast<int>(nIndex)), pSerial, kSerialBytes);
    CopyText(DescriptionOf(static_cast<int>(nIndex)), pDescription, kDescriptionBytes);
    if (pHandle)
        *pHandle = nullptr;
    return FT_OK;
}

// Callers hold m_mutex. Each successful open restores the 2000 ms default, so a timeout set in an
// earlier session is not inherited.
FT_STATUS CSimDecoy::OpenLocked(int nIndex, FT_HANDLE* pHandle)
{
    if (const FT_STATUS status = m_handles.Open(nIndex, pHandle); status != FT_OK)
        return status;
    m_nReadTimeoutMs[nIndex] = kDefaultTimeoutMs;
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
        // The text must equal the full serial or description, including its channel suffix. Any
        // other flag value matches nothing and ends in FT_DEVICE_NOT_FOUND.
        if ((nFlags == FT_OPEN_BY_SERIAL_NUMBER && SerialOf(i) == pszWanted) ||
            (nFlags == FT_OPEN_BY_DESCRIPTION && DescriptionOf(i) == pszWanted))
            return OpenLocked(i, pHandle);
    }
    return FT_DEVICE_NOT_FOUND;
}

FT_STATUS CSimDecoy::Close(FT_HANDLE h)
{
    std::lock_guard lock(m_mutex);
    // This is -1 for a handle from another chip, from an earlier open, or from before Reset.
    const int nIndex = m_handles.ChannelOf(h);
    if (nIndex < 0)
        return FT_INVALID_HANDLE;
    m_handles.Close(nIndex);
    return FT_OK;
}

FT_STATUS CSimDecoy::SetTimeouts(FT_HANDLE h, std::uint32_t nReadMs)
{
    std::lock_guard lock(m_mutex);
    const int nIndex = m_handles.ChannelOf(h);
    if (nIndex < 0)
        return FT_INVALID_HANDLE;
    m_nReadTimeoutMs[nIndex] = nReadMs;
    return FT_OK;
}

FT_STATUS CSimDecoy::Accept(FT_HANDLE h)
{
    std::lock_guard lock(m_mutex);
    // Only checks that the handle is live; it changes no state.
    return m_handles.ChannelOf(h) >= 0 ? FT_OK : FT_INVALID_HANDLE;
}

FT_STATUS CSimDecoy::Read(FT_HANDLE h, std::uint32_t* pReturned, CVirtualClock& clock)
{
    if (pReturned)
        *pReturned = 0;
    std::uint32_t nTimeoutMs = 0;
    {
        std::lock_guard lock(m_mutex);
        const int nIndex = m_handles.ChannelOf(h);
        if (nIndex < 0)
            return FT_INVALID_HANDLE;
        // Copied under the lock, which is released before the wait so other calls on this object
        // are not blocked meanwhile.
        nTimeoutMs = m_nReadTimeoutMs[nIndex];
    }
    // The milliseconds are multiplied by 1000, so the default 2000 ms becomes a wait of 2000000.
    clock.Wait(static_cast<std::int64_t>(nTimeoutMs) * 1000);
    return FT_OK;
}

FT_STATUS CSimDecoy::Write(FT_HANDLE h, std::uint32_t nCount, std::uint32_t* pWritten)
{
    if (pWritten)
        *pWritten = 0;
    std::lock_guard lock(m_mutex);
    if (m_handles.ChannelOf(h) < 0)
        return FT_INVALID_HANDLE;
    // Every byte counts as written and is discarded.
    if (pWritten)
        *pWritten = nCount;
    return FT_OK;
}

FT_STATUS CSimDecoy::QueueStatus(FT_HANDLE h, std::uint32_t* pBytes)
{
    std::lock_guard lock(m_mutex);
    if (m_handles.ChannelOf(h) < 0)
        return FT_INVALID_HANDLE;
    if (pBytes)
        *pBytes = 0;
    return FT_OK;
}

FT_STATUS CSimDecoy::EeRead(FT_HANDLE h, FT_PROGRAM_DATA* pData)
{
    std::lock_guard lock(m_mutex);
    if (m_handles.ChannelOf(h) < 0)
        return FT_INVALID_HANDLE;
    if (!pData)
        return FT_INVALID_PARAMETER;
    // Only these four text fields are filled, and the serial has no channel suffix.
    CopyText("FTDI", pData->Manufacturer, kManufacturerBytes);
    CopyText("FT", pData->ManufacturerId, kManufacturerIdBytes);
    CopyText(kProduct, pData->Description, kDescriptionBytes);
    CopyText(kSerial, pData->SerialNumber, kSerialBytes);
    return FT_OK;
}

}  // namespace sim
