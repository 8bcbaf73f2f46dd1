#pragma once
// Why a chip cannot be opened, as far as a back end can tell, and USB devices that look like
// the box's chip but carry USB ids that are not searched for.
#include "instrument/d2xx/D2xxApi.h"

#include <string>
#include <vector>

namespace d2xx {

enum class OPENFAULT {
    None,              // it can be opened
    NotFound,          // not there (any more)
    PermissionDenied,  // the device node is not ours to open
    InUse,             // another program holds a channel
    KernelDriver,      // the kernel's serial driver holds a channel (the vendor library cannot take it)
    InUseOrKernel,     // one of the two; the back end cannot tell which
    Refused,           // the driver refused for a reason it does not give
};

struct CHIPACCESS {
    OPENFAULT nFault = OPENFAULT::None;
    std::string strNode;    // the USB device node, when known
    std::string strDriver;  // the kernel driver bound to a channel, when known
    FT_STATUS ftStatus = FT_OK;  // the driver's answer, for Refused
};

// Looks at the chip with device indices nIndexA and nIndexB without taking it from anyone.
// libftdi1 asks USB itself; any other table tries to open each channel and closes it again.
CHIPACCESS CheckChipAccess(const D2XX_API& api, int nIndexA, int nIndexB);

// One device list entry as the table reports it; bKnown false when it could not say.
struct DEVICEDETAIL {
    bool bKnown = false;
    std::string strSerial;
    std::string strDescription;
    std::uint32_t nFlags = 0;  // FT_FLAGS_...
};
DEVICEDETAIL DeviceDetail(const D2XX_API& api, std::uint32_t nIndex);

struct FOREIGNCHIP {
    int nVendor = 0;
    int nProduct = 0;
    std::string strProduct;  // empty when it cannot be read
};
// Devices on the USB buses with two vendor-specific interfaces laid out like the box's chip
// whose ids are not among those searched (VADEL_USB_IDS). Empty without libftdi1.
std::vector<FOREIGNCHIP> UnsearchedChips();

}  // namespace d2xx
