#pragma once
// A USB bus of emulated chips in a umockdev testbed: their sysfs devices and device nodes,
// each node answered by the chip's usbfs model. Create it before any libusb context exists in
// the process; programs started afterwards with umockdev's preload library see the chips.
#include "tools/emu/CEmuChip.h"
#include "tools/emu/CUsbfsDevice.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

typedef struct _UMockdevTestbed UMockdevTestbed;

namespace emu {

class CEmuBus {
public:
    explicit CEmuBus(const std::vector<CHIPSPEC>& chips);
    ~CEmuBus();
    CEmuBus(const CEmuBus&) = delete;
    CEmuBus& operator=(const CEmuBus&) = delete;

    bool IsReady() const { return m_bReady; }
    const std::string& Error() const { return m_strError; }
    std::size_t Count() const { return m_chips.size(); }
    CEmuChip& Chip(std::size_t k) { return *m_chips[k]; }
    CUsbfsDevice& Device(std::size_t k) { return *m_devices[k]; }
    // The chip's device node, /dev/bus/usb/001/NNN.
    const std::string& DeviceNode(std::size_t k) const { return m_nodes[k]; }
    // The nodes that refuse to open, colon-separated, for the preload that refuses them.
    std::string DeniedNodes() const;
    // Microseconds since the bus was made, on the steady clock every chip runs on.
    std::int64_t NowUs() const;

private:
    bool AddChip(std::size_t k);

    UMockdevTestbed* m_pTestbed = nullptr;
    const std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
    std::vector<std::unique_ptr<CEmuChip>> m_chips;
    std::vector<std::unique_ptr<CUsbfsDevice>> m_devices;
    std::vector<std::string> m_nodes;
    bool m_bReady = false;
    std::string m_strError;
};

}  // namespace emu
