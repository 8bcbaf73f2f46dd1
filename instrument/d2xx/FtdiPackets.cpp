/*
 * Removes each packet's two status bytes from a bulk transfer and packs the payloads together,
 * keeping the last packet's status bytes and the payload offset of the first overrun.
 */
#include "instrument/d2xx/FtdiPackets.h"

#include <cstring>

namespace d2xx {

PACKETSCAN StripStatusBytes(const std::uint8_t* pSource, std::size_t nBytes, std::size_t nPacket, std::uint8_t* pDest)
{
    PACKETSCAN scan;
    if (nPacket <= 2)
        return scan;
    // A tail shorter than 2 bytes is dropped. With nBytes 130 and nPacket 64, the packets at 0 and
    // 64 give 62 bytes each, and the 2-byte piece at 128 gives none.
    for (std::size_t nAt = 0; nAt + 2 <= nBytes; nAt += nPacket) {
        const std::size_t nSize = nBytes - nAt < nPacket ? nBytes - nAt : nPacket;
        scan.byModem = pSource[nAt];
        scan.byLine = pSource[nAt + 1];
        if ((scan.byLine & kLineOverrun) && scan.nLossAt < 0)
            scan.nLossAt = static_cast<long>(scan.nPayload);
        // memmove, because in place the destination trails the source by two bytes per packet and
        // the ranges overlap.
        std::memmove(pDest + scan.nPayload, pSource + nAt + 2, nSize - 2);
        scan.nPayload += nSize - 2;
    }
    return scan;
}

}  // namespace d2xx
