/*
 * Enumerates dual-channel FTDI chips through libftdi and presents each one as two channels, A and
 * B. CChipList collects the devices matching 0403:6010 and any extra id pairs, drops duplicates,
 * and sorts them by bus and port path. Channel index n maps to chip n/2, using interface B when n
 * is odd. Every count or info query builds its own context and list, so results from separate
 * calls agree only while nothing is plugged or unplugged.
 */
#include "instrument/d2xx/LibftdiDevices.h"

#include "instrument/d2xx/LibftdiChannel.h"

#if VADEL_HAVE_LIBFTDI
#include <ftdi.h>
#include <libusb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <tuple>

namespace d2xx {

void FtdiDeleter::operator()(ftdi_context* p) const
{
    ftdi_free(p);
}

namespace {

constexpr int kVendorFtdi = 0x0403;
constexpr int kProductDualChannel = 0x6010;

// Keys compare lexicographically, bus first and then the port path: bus 1 ports {2,3} sorts before
// bus 1 ports {4}. When the port path can't be read, the device address is used instead.
std::vector<std::uint8_t> SortKey(libusb_device* pDevice)
{
    std::vector<std::uint8_t> key{libusb_get_bus_number(pDevice)};
    std::uint8_t ports[8] = {};
    // libusb returns a negative error when the path is deeper than the 8-entry buffer, and that
    // case falls through to the device address.
    const int nPorts = libusb_get_port_numbers(pDevice, ports, sizeof ports);
    if (nPorts > 0)
        key.insert(key.end(), ports, ports + nPorts);
    else
        key.push_back(libusb_get_device_address(pDevice));
    return key;
}

}  // namespace

std::vector<USB_ID> LibftdiUsbIds()
{
    std::vector<USB_ID> ids{{kVendorFtdi, kProductDualChannel}};
    // Entries are comma-separated hex pairs. A malformed entry, or a value over 0xFFFF, is skipped
    // without error: "0403:6014,zz" adds only 0403:6014.
    const char* pszExtra = std::getenv("VADEL_USB_IDS");
    if (!pszExtra)
        return ids;
    std::stringstream list(pszExtra);
    std::string strPair;
    while (std::getline(list, strPair, ',')) {
        unsigned nVendor = 0, nProduct = 0;
        char chColon = 0;
        std::stringstream pair(strPair);
        if ((pair >> std::hex >> nVendor >> chColon >> nProduct) && chColon == ':' && nVendor <= 0xFFFF &&
            nProduct <= 0xFFFF)
            ids.push_back({static_cast<int>(nVendor), static_cast<int>(nProduct)});
    }
    return ids;
}

CChipList::CChipList(ftdi_context* pContext)
{
    // With no context the list stays empty and Count is 0.
    if (!pContext)
        return;
    for (const USB_ID& id : LibftdiUsbIds()) {
        ftdi_device_list* pList = nullptr;
        // A failed search for one id pair doesn't stop the others. Its list pointer is still
        // freed.
        if (ftdi_usb_find_all(pContext, &pList, id.nVendor, id.nProduct) < 0) {
            ftdi_list_free(&pList);
            continue;
        }
        // The lists are kept until destruction because they hold the references that keep the
        // pointers in m_chips valid.
        m_lists.push_back(pList);
        for (ftdi_device_list* p = pList; p; p = p->next) {
            // One device can match two pairs, for instance when 0403:6010 is listed again in the
            // environment. Only its first match is kept.
            if (std::find(m_chips.begin(), m_chips.end(), p->dev) == m_chips.end())
                m_chips.push_back(p->dev);
        }
    }
    // stable_sort keeps discovery order for equal keys. SortKey is rebuilt on every comparison.
    std::stable_sort(m_chips.begin(), m_chips.end(),
                     [](libusb_device* a, libusb_device* b) { return SortKey(a) < SortKey(b); });
}

CChipList::~CChipList()
{
    for (ftdi_device_list* pList : m_lists)
        ftdi_list_free(&pList);
}

void LibftdiChipStrings(libusb_device* pChip, std::string& strProduct, std::string& strSerial)
{
    strProduct.clear();
    strSerial.clear();
    FtdiPtr pContext(ftdi_new());
    if (!pContext)
        return;
    char szManufacturer[128] = {}, szProduct[128] = {}, szSerial[128] = {};
    if (ftdi_usb_get_strings(pContext.get(), pChip, szManufacturer, sizeof szManufacturer, szProduct,
                             sizeof szProduct, szSerial, sizeof szSerial) < 0)
        return;
    strProduct = szProduct;
    strSerial = szSerial;
}

std::uint32_t LibftdiCountChannels()
{
    FtdiPtr pContext(ftdi_new());
    if (!pContext)
        return 0;
    CChipList chips(pContext.get());
    // Two channels per chip, so 3 chips report 6.
    return static_cast<std::uint32_t>(chips.Count() * 2);
}

FT_STATUS LibftdiChannelInfo(std::uint32_t nIndex, CHANNEL_INFO& info)
{
    FtdiPtr pContext(ftdi_new());
    if (!pContext)
        return FT_DEVICE_NOT_FOUND;
    CChipList chips(pContext.get());
    // Index 5 maps to chip 2, interface B.
    const std::size_t k = nIndex / 2;
    if (k >= chips.Count())
        return FT_DEVICE_NOT_FOUND;
    libusb_device* pChip = chips.Chip(k);
    const bool bInterfaceB = (nIndex % 2) != 0;

    libusb_device_descriptor descriptor{};
    libusb_get_device_descriptor(pChip, &descriptor);
    // Vendor goes in the high half and product in the low half: 0403:6010 gives 0x04036010.
    info.nId = (static_cast<std::uint32_t>(descriptor.idVendor) << 16) | descriptor.idProduct;
    // A bcdDevice of 0x700 or higher is reported as the H type; anything lower is reported as the
    // C type.
    info.nType = descriptor.bcdDevice >= 0x700 ? TYPE_2232H : TYPE_2232C;
    info.nFlags = libusb_get_device_speed(pChip) >= LIBUSB_SPEED_HIGH ? FT_FLAGS_HISPEED : 0u;
    // Bus 1, address 5, interface B gives 0x10000 | 0x50 | 2 = 0x10052.
    info.nLocId = (static_cast<std::uint32_t>(libusb_get_bus_number(pChip)) << 16) |
                  (static_cast<std::uint32_t>(libusb_get_device_address(pChip)) << 4) | (bInterfaceB ? 2u : 1u);
    std::string strProduct, strSerial;
    LibftdiChipStrings(pChip, strProduct, strSerial);
    // Unreadable strings stay empty instead of becoming a bare "A" or "B".
    info.strSerial = strSerial.empty() ? std::string() : strSerial + (bInterfaceB ? "B" : "A");
    info.strDescription = strProduct.empty() ? std::string() : strProduct + (bInterfaceB ? " B" : " A");
    return FT_OK;
}

}  // namespace d2xx

#endif
