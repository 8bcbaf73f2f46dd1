#pragma once
// The chip's bulk IN packets: each begins with two status bytes (modem, then line status)
// before its payload. A transfer holds whole packets and at most one short one at its end.
#include <cstddef>
#include <cstdint>

namespace d2xx {

inline constexpr std::uint8_t kLineOverrun = 0x02;  // bytes were lost before this packet's payload

struct PACKETSCAN {
    std::size_t nPayload = 0;  // payload bytes stored, status bytes removed
    std::uint8_t byModem = 0;  // status of the transfer's last packet
    std::uint8_t byLine = 0;
    // Payload offset at which the first packet that reports an overrun begins, or -1.
    long nLossAt = -1;
};

// Copies the payload of nBytes transfer bytes, cut into packets of nPacket bytes, to pDest
// (room for nBytes); in place when pDest is pSource.
PACKETSCAN StripStatusBytes(const std::uint8_t* pSource, std::size_t nBytes, std::size_t nPacket, std::uint8_t* pDest);

}  // namespace d2xx
