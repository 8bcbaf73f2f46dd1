#include "instrument/d2xx/ChipAccess.h"

#include "instrument/d2xx/LibftdiTable.h"

namespace d2xx {

// The libftdi1 back end looks at USB itself (LibftdiAccess.cpp).
bool LibftdiChipAccess(int nChip, CHIPACCESS& access);

namespace {

constexpr std::uint32_t kFlagOpened = 1;

std::uint32_t FlagsOf(const D2XX_API& api, int nIndex)
{
    std::uint32_t nFlags = 0, nType = 0, nId = 0, nLocId = 0;
    char szSerial[16] = {};
    char szDescription[64] = {};
    FT_HANDLE h = nullptr;
    if (!api.pfnGetDeviceInfoDetail ||
        api.pfnGetDeviceInfoDetail(static_cast<std::uint32_t>(nIndex), &nFlags, &nType, &nId, &nLocId, szSerial,
                                   szDescription, &h) != FT_OK)
        return 0;
    return nFlags;
}

}  // namespace

CHIPACCESS AccessFromStatus(FT_STATUS ftStatus, std::uint32_t nFlags)
{
    CHIPACCESS access;
    access.ftStatus = ftStatus;
    if (ftStatus == FT_OK)
        access.nFault = OPENFAULT::None;
    else if (ftStatus == FT_DEVICE_NOT_FOUND)
        access.nFault = OPENFAULT::NotFound;
    else if (nFlags & kFlagOpened)
        access.nFault = OPENFAULT::InUse;
    else if (ftStatus == FT_DEVICE_NOT_OPENED)
        access.nFault = OPENFAULT::InUseOrKernel;
    else
        access.nFault = OPENFAULT::Refused;
    return access;
}

CHIPACCESS CheckChipAccess(const D2XX_API& api, int nIndexA, int nIndexB)
{
    CHIPACCESS access;
    if (&api == &LibftdiCallTable() && nIndexA % 2 == 0 && nIndexB == nIndexA + 1 &&
        LibftdiChipAccess(nIndexA / 2, access))
        return access;
    for (const int nIndex : {nIndexA, nIndexB}) {
        const std::uint32_t nFlags = FlagsOf(api, nIndex);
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
