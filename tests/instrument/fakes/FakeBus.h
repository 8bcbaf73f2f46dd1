#pragma once
// A bus of dual-channel chips behind a driver call table: serials, product strings and what
// opening each chip answers, as the test sets them. Two buses can be live at once (slots 0
// and 1), so that one stands for the vendor library and the other for libftdi1.
#include "instrument/d2xx/D2xxApi.h"

#include <cstdint>
#include <string>
#include <vector>

struct FAKECHIP {
    std::string strSerial;   // the chip's; its channels carry it plus "A" and "B". Empty: unreadable
    std::string strProduct;  // the chip's; its channels carry it plus " A" and " B"
    d2xx::FT_STATUS ftOpen = d2xx::FT_OK;  // what opening either channel answers
    std::uint32_t nFlags = 2;              // high speed; bit 0: opened elsewhere
    d2xx::FT_STATUS ftBaud = d2xx::FT_OK;  // what the baud rate call answers
    std::uint32_t nQueued = 0;             // bytes waiting on its data channel, whatever happens
};

class CFakeBus {
public:
    explicit CFakeBus(int nSlot, const char* pszName = "fake");
    ~CFakeBus();
    CFakeBus(const CFakeBus&) = delete;
    CFakeBus& operator=(const CFakeBus&) = delete;

    const d2xx::D2XX_API& Api() const { return m_api; }

    std::vector<FAKECHIP> m_chips;
    // Extra device indices after the chips' (single-channel devices): serial, description.
    std::vector<std::pair<std::string, std::string>> m_singles;
    // Opens as "Open(2)" and "OpenEx(VDL0001A,1)", successful or not.
    std::vector<std::string> m_opens;
    // Bytes written, per device index.
    std::vector<std::string> m_written;
    int m_nOpenHandles = 0;

    // Internal: the device index of a handle, or -1.
    int IndexOf(d2xx::FT_HANDLE h) const;
    d2xx::FT_HANDLE HandleOf(int nIndex) const;

private:
    int m_nSlot;
    d2xx::D2XX_API m_api;
};
