#pragma once
// What one emulated dual-channel chip is: its USB identity, its class, what sits behind it and
// the faults it is told to show.
#include "instrument/d2xx/sim/SimOptions.h"

#include <cstdint>
#include <string>

namespace emu {

enum class CHIPCLASS {
    HighSpeed,  // FT2232H class: 512-byte packets, up to 12 Mbaud
    FullSpeed,  // FT2232D class: 64-byte packets, at most 3 Mbaud
};

struct CHIPSPEC {
    std::string strManufacturer = "Vadel";
    std::string strProduct = "Vadel Box";
    std::string strSerial = "VDL0001";
    std::uint16_t nVendor = 0x0403;
    std::uint16_t nProduct = 0x6010;
    CHIPCLASS nClass = CHIPCLASS::HighSpeed;
    bool bBox = true;               // the box answers behind the chip
    sim::SIMOPTIONS box;            // how the box behaves
    bool bEepromStrings = true;     // false: the EEPROM holds no texts at all
    bool bDenied = false;           // opening the device node fails with EACCES
    long long nUnplugAfterBlocks = -1;  // unplugged once the box has streamed this many blocks
    bool bUnplugOnRead = false;         // the unplug waits for the next read URB and comes with it
    long long nHangAfterBlocks = -1;    // its receiving side hangs once the box has streamed this many
};

}  // namespace emu
