#pragma once
// vadel-emu's command line: the chips on the emulated bus, the faults of the host, and the
// command to run on it.
#include "tools/emu/ChipSpec.h"

#include <string>
#include <vector>

namespace emu {

struct EMUOPTIONS {
    std::vector<CHIPSPEC> chips;     // one default chip when none is described
    long long nStopAfterBlocks = -1; // the command is stopped once a box has streamed this many blocks
    int nStopForMs = 1000;
    std::string strReport;           // where the chips' figures go at the end
    std::vector<std::string> command;
    bool bHelp = false;
};

// False with a sentence in `error` when the line is wrong.
bool ParseEmuOptions(const std::vector<std::string>& args, EMUOPTIONS& options, std::string& error);
std::string EmuUsage();

}  // namespace emu
