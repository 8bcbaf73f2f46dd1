#pragma once
// Why the box could not be opened, in words a lab can act on.
#include "instrument/BoxChips.h"
#include "instrument/d2xx/ChipAccess.h"

#include <string>
#include <vector>

namespace box {

// Where the README tells how to give a user the chip.
inline constexpr const char* kUdevHint = "install the udev rule (see \"Using a real box\" in the README)";

// A chip that was found but cannot be opened (nothing when access.nFault is None).
std::string AccessText(const d2xx::CHIPACCESS& access, const std::string& strBackend);

// Nothing that could be the box is connected; foreign lists look-alikes with other USB ids.
std::string NoBoxText(const std::vector<d2xx::FOREIGNCHIP>& foreign);
// The choice names none of the chips connected.
std::string NotFoundText(const std::string& strChoice, const std::vector<CHIPENTRY>& chips,
                         const std::vector<d2xx::FOREIGNCHIP>& foreign);
// The choice names several chips (a product string they share).
std::string AmbiguousText(const std::string& strChoice, const std::vector<CHIPENTRY>& chips, const CHIPMATCH& match);
// The chip does not take the box's rate.
std::string BaudRefusedText(const CHIPENTRY& chip);
// What answers on the data channel will not stop sending.
std::string EndlessStreamText();

}  // namespace box
