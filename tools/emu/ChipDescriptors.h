#pragma once
// The USB descriptors an emulated chip presents: the blob sysfs shows as "descriptors"
// (device, then configuration with both interfaces) and its string descriptors.
#include "tools/emu/ChipSpec.h"

#include <cstdint>
#include <vector>

namespace emu {

inline constexpr std::uint8_t kEndpointInA = 0x81;
inline constexpr std::uint8_t kEndpointOutA = 0x02;
inline constexpr std::uint8_t kEndpointInB = 0x83;
inline constexpr std::uint8_t kEndpointOutB = 0x04;

std::uint16_t DeviceRelease(CHIPCLASS nClass);
int PacketSize(CHIPCLASS nClass);
std::vector<std::uint8_t> DeviceDescriptor(const CHIPSPEC& spec);
std::vector<std::uint8_t> ConfigDescriptor(const CHIPSPEC& spec);
// Index 0 is the language list; 1 manufacturer, 2 product, 3 serial. Empty: no such string.
std::vector<std::uint8_t> StringDescriptor(const CHIPSPEC& spec, int nIndex);
// A text as a string descriptor: length, type 3, UTF-16LE (the texts are ASCII).
std::vector<std::uint8_t> EncodeString(const std::string& str);

}  // namespace emu
