#pragma once
// A lab's check of its box: who it is, every exchange once, a stream with its figures, and
// the readings against what a working installation gives.
#include "instrument/CBoxLink.h"

#include <string>
#include <vector>

namespace cli {

// Where a board in a lab can be: commercial-grade parts are made for 0 to 70 degrees C.
inline constexpr double kBoardMinCelsius = 0.0;
inline constexpr double kBoardMaxCelsius = 70.0;
// The stream may run this far from the box's 31250 frames/s over its length.
inline constexpr double kRateTolerance = 0.02;

struct SELFCHECK {
    std::string strName;  // "open", "input 1", "input 2", "board temperature", "buzzer on", ...
    bool bPass = false;
    std::vector<std::string> lines;  // what was measured; the first says why a check failed
};

struct SELFTEST {
    box::BOXLINKINFO link;
    std::string strEeprom;  // the EEPROM's texts, or why they could not be read
    std::vector<SELFCHECK> checks;

    bool Passed() const;
    std::vector<std::string> Failed() const;  // names of the failed checks
};

// Opens the box strDevice names (empty: device indices 0 and 1) and runs every check; a box
// that cannot be opened gives the one failed check "open".
SELFTEST RunSelfTest(const std::string& strDevice, int nStreamSeconds);

}  // namespace cli
