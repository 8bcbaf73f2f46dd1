/*
 * Builds a umockdev test bed holding one emulated USB device per CHIPSPEC, all on bus 1 at
 * addresses from 2. Each device is described by udev attributes and raw descriptors, and its
 * ioctls are answered by a CUsbfsDevice bound to its CEmuChip. m_bReady is set only when every
 * chip was added; the first failure stops the loop and leaves its text in m_strError. DeniedNodes
 * pairs m_chips with m_nodes by index. The destructor waits briefly for open clients before
 * releasing the test bed.
 */
#include "tools/emu/CEmuBus.h"

#include "tools/emu/ChipDescriptors.h"

#include <umockdev.h>

#include <cstdio>
#include <thread>

namespace emu {
namespace {

constexpr int kBus = 1;
constexpr int kFirstAddress = 2;  // address 1 is the root hub's

// Writes two lowercase hex digits per byte with no separators: {0x12, 0x01} gives "1201".
std::string Hex(const std::vector<std::uint8_t>& bytes)
{
    std::string str;
    char sz[3];
    for (std::uint8_t b : bytes) {
        std::snprintf(sz, sizeof sz, "%02x", b);
        str += sz;
    }
    return str;
}

}  // namespace

// Every chip is created before any is added, so chip k and the device at address k + 2 share an
// index.
CEmuBus::CEmuBus(const std::vector<CHIPSPEC>& chips)
{
    m_pTestbed = umockdev_testbed_new();
    if (!m_pTestbed) {
        m_strError = "umockdev could not create its test bed.";
        return;
    }
    for (const CHIPSPEC& spec : chips)
        m_chips.push_back(std::make_unique<CEmuChip>(spec));
    for (std::size_t k = 0; k < m_chips.size(); ++k) {
        if (!AddChip(k))
            return;
    }
    m_bReady = true;
}

// Waits at most 100 × 5 ms = 500 ms for the devices' clients to reach zero, then releases the test
// bed anyway.
CEmuBus::~CEmuBus()
{
    // The last program's closes reach umockdev's thread a little after it ended.
    for (int i = 0; i < 100; ++i) {
        std::size_t nOpen = 0;
        for (const auto& pDevice : m_devices)
            nOpen += pDevice->Clients();
        if (nOpen == 0)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (m_pTestbed)
        g_object_unref(m_pTestbed);  // detaches the handlers and removes the tree
    m_devices.clear();
}

// Gives microseconds since m_start on the steady clock; each device reads its time through this.
std::int64_t CEmuBus::NowUs() const
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - m_start).count();
}

// Chip k gets address k + 2 and the name "1-(k+1)": k = 0 gives node bus/usb/001/002 named 1-1.
// Its descriptor blob is the device descriptor followed by the configuration descriptor.
bool CEmuBus::AddChip(std::size_t k)
{
    const CHIPSPEC& spec = m_chips[k]->Spec();
    const int nAddress = kFirstAddress + static_cast<int>(k);
    char szNode[32], szName[16];
    std::snprintf(szNode, sizeof szNode, "bus/usb/%03d/%03d", kBus, nAddress);
    std::snprintf(szName, sizeof szName, "%d-%d", kBus, static_cast<int>(k) + 1);
    std::vector<std::uint8_t> descriptors = DeviceDescriptor(spec);
    const std::vector<std::uint8_t> config = ConfigDescriptor(spec);
    descriptors.insert(descriptors.end(), config.begin(), config.end());
    char szIds[64];
    std::snprintf(szIds, sizeof szIds, "A: idVendor=%04x\nA: idProduct=%04x\n", spec.nVendor, spec.nProduct);

    // What libudev and libusb read: the node, its type, bus and address, speed, the active
    // configuration and the raw descriptors.
    std::string strDevice = "P: /devices/pci0000:00/0000:00:14.0/usb1/" + std::string(szName) + "\n";
    strDevice += "N: " + std::string(szNode) + "\n";
    strDevice += "E: SUBSYSTEM=usb\nE: DEVTYPE=usb_device\nE: DEVNAME=/dev/" + std::string(szNode) + "\n";
    strDevice += "E: BUSNUM=" + std::to_string(kBus) + "\nE: DEVNUM=" + std::to_string(nAddress) + "\n";
    strDevice += "A: busnum=" + std::to_string(kBus) + "\nA: devnum=" + std::to_string(nAddress) + "\n";
    // A high-speed chip reports 480 and any other reports 12, the Mbit/s speed values sysfs uses.
    strDevice += spec.nClass == CHIPCLASS::HighSpeed ? "A: speed=480\n" : "A: speed=12\n";
    strDevice += "A: bConfigurationValue=1\nA: bNumConfigurations=1\n" + std::string(szIds);
    strDevice += "H: descriptors=" + Hex(descriptors) + "\n";

    GError* pError = nullptr;
    if (!umockdev_testbed_add_from_string(m_pTestbed, strDevice.c_str(), &pError)) {
        // The message is copied out of the GError before it is freed.
        m_strError = std::string("umockdev refused chip ") + szName + ": " + (pError ? pError->message : "?");
        if (pError)
            g_error_free(pError);
        return false;
    }
    CEmuChip& chip = *m_chips[k];
    // The handler's clock captures this, so each device must be gone before the bus is; the
    // destructor clears m_devices last.
    auto pDevice = std::make_unique<CUsbfsDevice>(chip, [this] { return NowUs(); });
    const std::string strNode = "/dev/" + std::string(szNode);
    if (!umockdev_testbed_attach_ioctl(m_pTestbed, strNode.c_str(), pDevice->Handler(), &pError)) {
        m_strError = "umockdev could not attach the chip at " + strNode + ": " + (pError ? pError->message : "?");
        if (pError)
            g_error_free(pError);
        return false;
    }
    m_devices.push_back(std::move(pDevice));
    m_nodes.push_back(strNode);
    return true;
}

// Joins the nodes of chips marked bDenied with colons, e.g.
// "/dev/bus/usb/001/002:/dev/bus/usb/001/003". With none, the result is empty.
std::string CEmuBus::DeniedNodes() const
{
    std::string str;
    for (std::size_t k = 0; k < m_chips.size(); ++k) {
        if (m_chips[k]->Spec().bDenied)
            str += (str.empty() ? "" : ":") + m_nodes[k];
    }
    return str;
}

}  // namespace emu
