// The chip's packets as the libftdi1 back end takes them apart: status bytes out, payload
// kept in order, the first packet that reports an overrun located in the payload.
#include "instrument/d2xx/FtdiPackets.h"
#include "instrument/d2xx/LibftdiRing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace d2xx;

namespace {

// Packets of nPacket bytes from payload pieces, each led by modem 0x30 and the given line byte.
std::vector<std::uint8_t> Packets(std::size_t nPacket, const std::vector<std::pair<std::string, std::uint8_t>>& pieces)
{
    std::vector<std::uint8_t> v;
    for (const auto& [strPayload, nLine] : pieces) {
        EXPECT_LE(strPayload.size() + 2, nPacket);
        v.push_back(0x30);
        v.push_back(nLine);
        v.insert(v.end(), strPayload.begin(), strPayload.end());
    }
    return v;
}

TEST(FtdiPackets, StatusBytesAreStrippedAndAnOverrunIsLocated)
{
    struct Case {
        const char* pszName;
        std::size_t nPacket;
        std::vector<std::pair<std::string, std::uint8_t>> pieces;
        std::string strPayload;
        long nLossAt;
        std::uint8_t nLastLine;
    };
    const std::string full62(62, 'x');
    const Case cases[] = {
        {"status only", 64, {{"", 0x60}}, "", -1, 0x60},
        {"one short packet", 64, {{"abc", 0x60}}, "abc", -1, 0x60},
        {"full packets then a short one", 64, {{full62, 0x60}, {full62, 0x60}, {"yz", 0x60}}, full62 + full62 + "yz", -1, 0x60},
        {"overrun in the second packet", 64, {{full62, 0x60}, {"after", 0x62}}, full62 + "after", 62, 0x62},
        {"overrun reported twice: the first counts", 64, {{full62, 0x62}, {"q", 0x62}}, full62 + "q", 0, 0x62},
        {"overrun in a status-only packet", 64, {{full62, 0x60}, {"", 0x62}}, full62, 62, 0x62},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        // Only whole packets but the last: pad all but the last piece to a full packet.
        std::vector<std::uint8_t> transfer = Packets(c.nPacket, c.pieces);
        std::vector<std::uint8_t> out(transfer.size() + 1, 0);
        const PACKETSCAN scan = StripStatusBytes(transfer.data(), transfer.size(), c.nPacket, out.data());
        EXPECT_EQ(std::string(out.begin(), out.begin() + static_cast<long>(scan.nPayload)), c.strPayload);
        EXPECT_EQ(scan.nLossAt, c.nLossAt);
        EXPECT_EQ(scan.byModem, 0x30);
        EXPECT_EQ(scan.byLine, c.nLastLine);

        // In place, as the back end does it in its transfer buffer.
        const PACKETSCAN inPlace = StripStatusBytes(transfer.data(), transfer.size(), c.nPacket, transfer.data());
        EXPECT_EQ(std::string(transfer.begin(), transfer.begin() + static_cast<long>(inPlace.nPayload)), c.strPayload);
    }
}

TEST(FtdiPackets, AChipLossEndsTheRingsStreamLikeAnOverflow)
{
    CByteRing ring(64);
    const std::uint8_t before[] = {'a', 'b'}, after[] = {'c', 'd', 'e'};
    EXPECT_TRUE(ring.Write(before, sizeof before));
    ring.MarkChipLoss();
    EXPECT_FALSE(ring.Write(after, sizeof after)) << "misaligned bytes after the loss are kept out";
    EXPECT_EQ(ring.Loss(), CByteRing::LOSS::Chip);
    EXPECT_EQ(ring.DroppedBytes(), 3u);
    std::uint8_t got[8] = {};
    EXPECT_EQ(ring.Read(got, 8, std::chrono::milliseconds(0)), 2u) << "the bytes before the loss still arrive";
    ring.Clear();
    EXPECT_EQ(ring.Loss(), CByteRing::LOSS::None);
    EXPECT_EQ(ring.DroppedBytes(), 0u);

    std::vector<std::uint8_t> big(80, 'z');
    EXPECT_FALSE(ring.Write(big.data(), big.size()));
    EXPECT_EQ(ring.Loss(), CByteRing::LOSS::Overflow) << "a full ring names itself";
}

}  // namespace
