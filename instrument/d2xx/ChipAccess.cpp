#include "instrument/d2xx/ChipAccess.h"

#include "instrument/d2xx/LibftdiTable.h"

#include <cstring>

namespace d2xx {

// The libftdi1 back end looks at USB itself (LibftdiAccess.cpp).
bool LibftdiChipAccess(int nChip, CHIPACCESS& access);

namespace {

// What a failed open of one channel says, for a table that cannot look deeper.
CHIPACCESS AccessFromStatus(FT_STATUS ftStatus, std::uint32_t nFlags)
{
    CHIPACCESS access;
    access.ftStatus = ftStatus;
    if (ftStatus == FT_OK)
        access.nFault = OPENFAULT::None;
    else if (ftStatus == FT_DEVICE_NOT_FOUND)
        access.nFault = OPENFAULT::NotFound;
    else if (nFlags & FT_FLAGS_OPENED)
        access.nFault = OPENFAULT::InUse;
    else if (ftStatus == FT_DEVICE_NOT_OPENED)
        access.nFault = OPENFAULT::InUseOrKernel;
    else
        access.nFault = OPENFAULT::Refused;
    return access;
}

}  // namespace

DEVICEDETAIL DeviceDetail(const D2XX_API& api, std::uint32_t nIndex)
{
    DEVICEDETAIL detail;
    if (!api.pfnGetDeviceInfoDetail)
        return detail;
    std::uint32_t nFlags = 0, nType = 0, nId = 0, nLocId = 0;
    char szSerial[17] = {};
    char szDescription[65] = {};
    FT_HANDLE h = nullptr;
    if (api.pfnGetDeviceInfoDetail(nIndex, &nFlags, &nType, &nId, &nLocId, szSerial, szDescription, &h) != FT_OK)
        return detail;
    detail.bKnown = true;
    // A driver may fill a buffer to its last byte; the spare byte keeps the text terminated.
    detail.strSerial = std::string(szSerial, strnlen(szSerial, 16));
    detail.strDescription = std::string(szDescription, strnlen(szDescription, 64));
    detail.nFlags = nFlags;
    return detail;
}

CHIPACCESS CheckChipAccess(const D2XX_API& api, int nIndexA, int nIndexB)
{
    CHIPACCESS access;
    if (&api == &LibftdiCallTable() && nIndexA % 2 == 0 && nIndexB == nIndexA + 1 &&
        LibftdiChipAccess(nIndexA / 2, access))
        return access;
    for (const int nIndex : {nIndexA, nIndexB}) {
        const std::uint32_t nFlags = DeviceDetail(api, static_cast<std::uint32_t>(nIndex)).nFlags;
        FT_HANDLE h = nullptr;
        const FT_STATUS ftStatus = api.pfnOpen ? api.pfnOpen(nIndex, &h) : FT_NOT_SUPPORTED;
        if (ftStatus == FT_OK) {
            if (api.pfnClose)
                api.pfnClose(h);
            continue;
        }
        return AccessFromStatus(ftStatus, nFlags);
    }
    return access;
}

}  // namespace d2xx
