/*
 * Builds the byte blobs a chip presents as USB descriptors from its CHIPSPEC: the device
 * descriptor, a configuration with two vendor-class interfaces of one bulk IN and one bulk OUT
 * endpoint each, and the string descriptors. Every multi-byte field goes through Put16 in
 * little-endian order, and the configuration's total length is patched in only after both
 * interfaces are appended.
 */
#include "tools/emu/ChipDescriptors.h"

namespace emu {
namespace {

// Low byte first: 0x0200 becomes 00 02.
void Put16(std::vector<std::uint8_t>& v, unsigned n)
{
    v.push_back(static_cast<std::uint8_t>(n & 0xFF));
    v.push_back(static_cast<std::uint8_t>(n >> 8));
}

// Appends a 9-byte interface descriptor (two endpoints, class 0xFF) and two 7-byte bulk endpoint
// descriptors (attributes 2), 23 bytes per interface.
void PutInterface(std::vector<std::uint8_t>& v, int nNumber, std::uint8_t nIn, std::uint8_t nOut, int nPacket)
{
    v.insert(v.end(), {9, 4, static_cast<std::uint8_t>(nNumber), 0, 2, 0xFF, 0xFF, 0xFF, 2});
    for (std::uint8_t nEndpoint : {nIn, nOut}) {
        v.insert(v.end(), {7, 5, nEndpoint, 2});
        Put16(v, static_cast<unsigned>(nPacket));
        v.push_back(0);
    }
}

}  // namespace

std::uint16_t DeviceRelease(CHIPCLASS nClass)
{
    // libftdi tells the chip's class by this number.
    return nClass == CHIPCLASS::HighSpeed ? 0x0700 : 0x0500;
}

int PacketSize(CHIPCLASS nClass)
{
    return nClass == CHIPCLASS::HighSpeed ? 512 : 64;
}

std::vector<std::uint8_t> DeviceDescriptor(const CHIPSPEC& spec)
{
    std::vector<std::uint8_t> v{18, 1};
    Put16(v, 0x0200);
    v.insert(v.end(), {0, 0, 0, 64});
    Put16(v, spec.nVendor);
    Put16(v, spec.nProduct);
    Put16(v, DeviceRelease(spec.nClass));
    v.insert(v.end(), {1, 2, 3, 1});
    return v;
}

std::vector<std::uint8_t> ConfigDescriptor(const CHIPSPEC& spec)
{
    const int nPacket = PacketSize(spec.nClass);
    // Bytes 2 and 3 are placeholders for the total length, set below once it is known: 9 + 2 * 23
    // = 55.
    std::vector<std::uint8_t> v{9, 2, 0, 0, 2, 1, 0, 0x80, 50};
    PutInterface(v, 0, kEndpointInA, kEndpointOutA, nPacket);
    PutInterface(v, 1, kEndpointInB, kEndpointOutB, nPacket);
    v[2] = static_cast<std::uint8_t>(v.size() & 0xFF);
    v[3] = static_cast<std::uint8_t>(v.size() >> 8);
    return v;
}

std::vector<std::uint8_t> EncodeString(const std::string& str)
{
    // One length byte: "VDL0001" gives 2 + 2 * 7 = 16.
    std::vector<std::uint8_t> v{static_cast<std::uint8_t>(2 + 2 * str.size()), 3};
    for (char ch : str)
        Put16(v, static_cast<unsigned char>(ch));
    return v;
}

std::vector<std::uint8_t> StringDescriptor(const CHIPSPEC& spec, int nIndex)
{
    switch (nIndex) {
    // The language list holds the single ID 0x0409.
    case 0: return {4, 3, 0x09, 0x04};
    case 1: return EncodeString(spec.strManufacturer);
    case 2: return EncodeString(spec.strProduct);
    case 3: return EncodeString(spec.strSerial);
    default: return {};
    }
}

}  // namespace emu
