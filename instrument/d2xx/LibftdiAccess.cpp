// Looking at a chip through libusb directly: who holds it, and whether its device node is
// ours to open. Nothing here detaches a kernel driver or keeps an interface.
#include "instrument/d2xx/ChipAccess.h"

#if VADEL_HAVE_LIBFTDI
#include "instrument/d2xx/LibftdiDevices.h"

#include <ftdi.h>
#include <libusb.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace d2xx {
namespace {

// Interfaces per chip: LibftdiChipAccess probes this many, and UnsearchedChips requires exactly
// this many.
constexpr int kChannels = 2;
// Class code 0xFF marks a vendor-specific interface in USB.
constexpr std::uint8_t kVendorClass = 0xFF;

// Zero-pads bus and address to three digits each; bus 1, address 7 gives /dev/bus/usb/001/007.
std::string NodeOf(libusb_device* pDevice)
{
    char sz[32];
    std::snprintf(sz, sizeof sz, "/dev/bus/usb/%03u/%03u", libusb_get_bus_number(pDevice),
                  libusb_get_device_address(pDevice));
    return sz;
}

// The kernel driver bound to an interface, from sysfs ("ftdi_sio"); empty when unknown.
std::string KernelDriverOf(libusb_device* pDevice, int nInterface)
{
    // Builds the sysfs interface path from the port chain under configuration 1. For bus 1, ports
    // 2 and 3, interface 0, that is /sys/bus/usb/devices/1-2.3:1.0/driver; the link's last
    // component names the driver.
    std::uint8_t ports[8] = {};
    const int nPorts = libusb_get_port_numbers(pDevice, ports, sizeof ports);
    if (nPorts <= 0)
        return std::string();
    std::string strPath = "/sys/bus/usb/devices/" + std::to_string(libusb_get_bus_number(pDevice)) + "-";
    for (int i = 0; i < nPorts; ++i)
        strPath += (i ? "." : "") + std::to_string(ports[i]);
    strPath += ":1." + std::to_string(nInterface) + "/driver";
    char szTarget[256] = {};
    // readlink does not terminate the text, so the returned length bounds it.
    const ssize_t n = readlink(strPath.c_str(), szTarget, sizeof szTarget - 1);
    if (n <= 0)
        return std::string();
    const std::string strTarget(szTarget, static_cast<std::size_t>(n));
    // With no slash, rfind gives npos, and npos + 1 wraps to 0, so the whole target is returned.
    return strTarget.substr(strTarget.rfind('/') + 1);
}

}  // namespace

// Returns false only when no libftdi context can be made; otherwise true, with any obstacle in
// access.nFault. nChip counts chips, not channels.
bool LibftdiChipAccess(int nChip, CHIPACCESS& access)
{
    // Reset first, so that no field from a previous probe survives.
    access = CHIPACCESS();
    FtdiPtr pContext(ftdi_new());
    if (!pContext)
        return false;
    CChipList chips(pContext.get());
    if (nChip < 0 || static_cast<std::size_t>(nChip) >= chips.Count()) {
        access.nFault = OPENFAULT::NotFound;
        return true;
    }
    libusb_device* pChip = chips.Chip(static_cast<std::size_t>(nChip));
    // Set before opening, so that a permission fault can name the node.
    access.strNode = NodeOf(pChip);
    libusb_device_handle* pHandle = nullptr;
    const int rcOpen = libusb_open(pChip, &pHandle);
    if (rcOpen == LIBUSB_ERROR_ACCESS) {
        access.nFault = OPENFAULT::PermissionDenied;
        return true;
    }
    if (rcOpen == LIBUSB_ERROR_NO_DEVICE || rcOpen == LIBUSB_ERROR_NOT_FOUND) {
        access.nFault = OPENFAULT::NotFound;
        return true;
    }
    if (rcOpen < 0) {
        access.nFault = OPENFAULT::Refused;
        access.ftStatus = FT_DEVICE_NOT_OPENED;
        return true;
    }
    // Claims and at once releases each interface, stopping at the first fault. A bound kernel
    // driver is no fault; only its name is kept, and a later interface's name replaces an earlier
    // one.
    for (int nInterface = 0; nInterface < kChannels && access.nFault == OPENFAULT::None; ++nInterface) {
        // libftdi1 takes a channel from the kernel's serial driver itself: no obstacle here.
        if (libusb_kernel_driver_active(pHandle, nInterface) == 1) {
            access.strDriver = KernelDriverOf(pChip, nInterface);
            if (access.strDriver.empty())
                access.strDriver = "a kernel driver";
            continue;
        }
        const int rcClaim = libusb_claim_interface(pHandle, nInterface);
        // Claim errors not listed here leave nFault as None.
        if (rcClaim == 0)
            libusb_release_interface(pHandle, nInterface);
        else if (rcClaim == LIBUSB_ERROR_BUSY)
            access.nFault = OPENFAULT::InUse;
        else if (rcClaim == LIBUSB_ERROR_ACCESS)
            access.nFault = OPENFAULT::PermissionDenied;
        else if (rcClaim == LIBUSB_ERROR_NO_DEVICE)
            access.nFault = OPENFAULT::NotFound;
    }
    libusb_close(pHandle);
    return true;
}

// Finds USB devices whose IDs are not among those libftdi searches but whose interfaces are laid
// out like the chip's. Returns an empty list when libusb cannot be reached.
std::vector<FOREIGNCHIP> UnsearchedChips()
{
    std::vector<FOREIGNCHIP> found;
    FtdiPtr pContext(ftdi_new());
    if (!pContext || !pContext->usb_ctx)
        return found;
    const std::vector<USB_ID> searched = LibftdiUsbIds();
    libusb_device** ppList = nullptr;
    const ssize_t nDevices = libusb_get_device_list(pContext->usb_ctx, &ppList);
    // A negative count from libusb skips the loop and leaves ppList null, which the guarded free
    // below allows.
    for (ssize_t i = 0; i < nDevices; ++i) {
        libusb_device* pDevice = ppList[i];
        libusb_device_descriptor descriptor{};
        if (libusb_get_device_descriptor(pDevice, &descriptor) != 0)
            continue;
        if (std::any_of(searched.begin(), searched.end(), [&](const USB_ID& id) {
                return id.nVendor == descriptor.idVendor && id.nProduct == descriptor.idProduct;
            }))
            continue;
        libusb_config_descriptor* pConfig = nullptr;
        if (libusb_get_config_descriptor(pDevice, 0, &pConfig) != 0)
            continue;
        // Two vendor-specific interfaces with a bulk pair each, at the chip's endpoint addresses.
        bool bLikeChip = pConfig->bNumInterfaces == kChannels;
        // Each interface must use its own IN and OUT addresses; for the second interface these are
        // 0x83 and 0x04, in either order.
        const std::uint8_t addresses[kChannels][2] = {{0x81, 0x02}, {0x83, 0x04}};
        for (int k = 0; bLikeChip && k < kChannels; ++k) {
            const libusb_interface& iface = pConfig->interface[k];
            if (iface.num_altsetting < 1 || iface.altsetting[0].bInterfaceClass != kVendorClass ||
                iface.altsetting[0].bNumEndpoints != 2) {
                bLikeChip = false;
                break;
            }
            for (int e = 0; e < 2; ++e) {
                const std::uint8_t nAddress = iface.altsetting[0].endpoint[e].bEndpointAddress;
                if (nAddress != addresses[k][0] && nAddress != addresses[k][1])
                    bLikeChip = false;
            }
        }
        libusb_free_config_descriptor(pConfig);
        if (!bLikeChip)
            continue;
        FOREIGNCHIP chip;
        chip.nVendor = descriptor.idVendor;
        chip.nProduct = descriptor.idProduct;
        libusb_device_handle* pHandle = nullptr;
        // A device that has no product string, or cannot be opened, is still listed with its IDs.
        if (descriptor.iProduct && libusb_open(pDevice, &pHandle) == 0) {
            unsigned char szProduct[128] = {};
            if (libusb_get_string_descriptor_ascii(pHandle, descriptor.iProduct, szProduct, sizeof szProduct) > 0)
                chip.strProduct = reinterpret_cast<const char*>(szProduct);
            libusb_close(pHandle);
        }
        found.push_back(chip);
    }
    if (ppList)
        libusb_free_device_list(ppList, 1);
    return found;
}

}  // namespace d2xx

#else

namespace d2xx {

// Without libftdi1 this reports the same as failing to create a context.
bool LibftdiChipAccess(int, CHIPACCESS&)
{
    return false;
}

std::vector<FOREIGNCHIP> UnsearchedChips()
{
    return {};
}

}  // namespace d2xx

#endif
