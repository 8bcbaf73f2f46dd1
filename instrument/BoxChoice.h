#pragma once
// Which box a program talks to: --device on its command line, else VADEL_DEVICE, else the
// choice kept in the settings; nothing chosen means device indices 0 and 1.
#include <optional>
#include <string>

namespace box {

// The program's --device (nullopt or empty: not given). Process-wide, like the back end.
void SetDeviceOption(std::optional<std::string> strDevice);
// --device, else a non-empty VADEL_DEVICE, else nullopt.
std::optional<std::string> DeviceOverride();
// Where DeviceOverride() came from: "--device" or "VADEL_DEVICE"; empty when it is nullopt.
std::string DeviceOverrideSource();
// The box to use when the settings keep strSaved.
std::string EffectiveDevice(const std::string& strSaved);

}  // namespace box
