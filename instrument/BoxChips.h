#pragma once
// The dual-channel chips a driver table sees, and which of them a choice of box names.
#include "instrument/d2xx/D2xxApi.h"

#include <string>
#include <vector>

namespace box {

// One dual-channel chip: two device indices whose serials are the chip's plus "A" and "B"
// and whose descriptions are its product string plus " A" and " B".
struct CHIPENTRY {
    int nIndexA = -1;
    int nIndexB = -1;
    std::string strSerial;   // without the channel letter; empty when it could not be read
    std::string strProduct;  // without the channel letter; empty when it could not be read
    std::uint32_t nFlags = 0;  // of channel A: FT_FLAGS_OPENED, FT_FLAGS_HISPEED
};

// Every dual-channel chip of the table, in device-index order. Devices that are not one
// channel of such a pair (single-channel chips) are left out.
std::vector<CHIPENTRY> ListChips(const d2xx::D2XX_API& api);

// "VDL0001 "Vadel Box"", or what is known of it.
std::string ChipText(const CHIPENTRY& chip);
// ChipText of each, comma-separated.
std::string ChipList(const std::vector<CHIPENTRY>& chips);

// The chips a choice names: by serial first (the chip's own, or one of its channels'), then
// by product string; exact spelling before any case. Several entries: the choice is ambiguous.
struct CHIPMATCH {
    std::vector<std::size_t> vecChips;  // positions in the list
    bool bBySerial = false;
};
CHIPMATCH MatchChips(const std::vector<CHIPENTRY>& chips, const std::string& strChoice);

}  // namespace box
