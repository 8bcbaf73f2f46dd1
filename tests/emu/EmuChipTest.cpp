// The emulated chip's model on a clock the test turns: packets and their status bytes, when
// a read URB ends, the latency timer, the receive FIFO's overrun, the vendor requests and the
// EEPROM, and an unplug.
#include "tools/emu/CEmuChip.h"
#include "tools/emu/ChipDescriptors.h"

#include "instrument/d2xx/sim/SimOptions.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

using namespace emu;

namespace {

constexpr std::int64_t kMs = 1000;

class EmuChip : public ::testing::Test {
protected:
    void Make(CHIPSPEC spec = CHIPSPEC())
    {
        m_pChip = std::make_unique<CEmuChip>(spec);
        m_pChip->SetSink([this](INURB* p) { m_completed.push_back(p); });
    }
    int Vendor(std::uint8_t nRequest, std::uint16_t nValue, std::uint16_t nIndex, std::uint8_t* pIn = nullptr,
               int nLength = 0)
    {
        const std::uint8_t setup[8] = {static_cast<std::uint8_t>(pIn ? 0xC0 : 0x40), nRequest,
                                       static_cast<std::uint8_t>(nValue & 0xFF), static_cast<std::uint8_t>(nValue >> 8),
                                       static_cast<std::uint8_t>(nIndex & 0xFF), static_cast<std::uint8_t>(nIndex >> 8),
                                       static_cast<std::uint8_t>(nLength), 0};
        return m_pChip->Control(setup, pIn, nLength, m_nNow);
    }
    // Both channels as the port sets them: 6 Mbaud, 1 ms latency.
    void ConfigureForTheBox()
    {
        for (std::uint16_t nChannel : {1, 2}) {
            ASSERT_EQ(Vendor(0x03, 0x0002, static_cast<std::uint16_t>(0x0200 | nChannel)), 0);
            ASSERT_EQ(Vendor(0x09, 1, nChannel), 0);
        }
    }
    void Command(const std::string& str)
    {
        ASSERT_EQ(m_pChip->BulkOut(kEndpointOutA, reinterpret_cast<const std::uint8_t*>(str.data()),
                                   static_cast<int>(str.size()), m_nNow),
                  static_cast<int>(str.size()));
    }
    INURB* Read(int nLength = 2048)
    {
        EXPECT_EQ(Submit(nLength), 0);
        return m_urbs.back().get();
    }
    void At(std::int64_t nNow)
    {
        m_nNow = nNow;
        m_pChip->Advance(nNow);
    }
    // A read URB at channel B; the chip's answer.
    int Submit(int nLength = 2048)
    {
        m_urbs.push_back(std::make_unique<INURB>());
        m_buffers.emplace_back(static_cast<std::size_t>(nLength), 0);
        INURB* p = m_urbs.back().get();
        p->pData = m_buffers.back().data();
        p->nLength = nLength;
        return m_pChip->SubmitIn(kEndpointInB, p, m_nNow);
    }
    static std::string Bytes(const INURB* p) { return std::string(p->pData, p->pData + p->nActual); }

    std::unique_ptr<CEmuChip> m_pChip;
    std::int64_t m_nNow = 10 * kMs;
    std::vector<INURB*> m_completed;
    std::vector<std::unique_ptr<INURB>> m_urbs;
    std::vector<std::vector<std::uint8_t>> m_buffers;
};

TEST_F(EmuChip, AnswersComeInPacketsLedByTheStatusBytes)
{
    Make();
    ConfigureForTheBox();
    Command("!1");
    const std::uint16_t w = sim::LoopWord(12.0);
    INURB* p = Read();
    ASSERT_EQ(m_completed.size(), 1u) << "the latency had run out: the short packet goes at once";
    EXPECT_EQ(p->nStatus, 0);
    EXPECT_EQ(Bytes(p), std::string("\x30\x60!1", 4) + static_cast<char>(w >> 8) + static_cast<char>(w & 0xFF));

    // Nothing to send: the status bytes alone, and only when the latency timer runs out.
    INURB* pIdle = Read();
    EXPECT_EQ(m_completed.size(), 1u);
    At(m_nNow + kMs - 1);
    EXPECT_EQ(m_completed.size(), 1u);
    At(m_nNow + 1);
    ASSERT_EQ(m_completed.size(), 2u);
    EXPECT_EQ(Bytes(pIdle), std::string("\x30\x60", 2));
}

TEST_F(EmuChip, AStreamFillsPacketsAndOverrunsAFullFifo)
{
    Make();
    ConfigureForTheBox();
    Command("!M?");  // all six inputs: 375 kB/s
    Command("!S");
    ASSERT_EQ(Vendor(0x01, 0x0202, 2), 0);  // RTS up on channel B
    Read();
    m_completed.clear();

    // At 1 ms latency each URB ends with a short packet of about a millisecond's bytes.
    for (int i = 0; i < 5; ++i) {
        INURB* p = Read();
        At(m_nNow + kMs);
        ASSERT_EQ(m_completed.size(), static_cast<std::size_t>(i + 1));
        EXPECT_GT(p->nActual, 300);
        EXPECT_LT(p->nActual, 512) << "one short packet";
        EXPECT_EQ(p->pData[1], 0x60);
    }
    EXPECT_EQ(m_pChip->Stats().nOverruns[1], 0);

    // No URB waits for 20 ms: the 4 KiB FIFO overflows; the next packet says so, once.
    At(m_nNow + 20 * kMs);
    const CHIPSTATS stats = m_pChip->Stats();
    EXPECT_EQ(stats.nOverruns[1], 1);
    EXPECT_GT(stats.nLost[1], 3000) << "20 ms of the stream, less what the FIFO holds";
    INURB* pFirst = Read();
    EXPECT_EQ(pFirst->nActual, 2048) << "a full FIFO fills the URB with full packets";
    EXPECT_EQ(pFirst->pData[1], 0x62);
    EXPECT_EQ(pFirst->pData[513], 0x60) << "the overrun is reported in one packet only";
}

TEST_F(EmuChip, AFastBoxFillsEveryUrb)
{
    CHIPSPEC spec;
    spec.box.bFast = true;
    Make(spec);
    ConfigureForTheBox();
    Command("!M\x01!S");
    ASSERT_EQ(Vendor(0x01, 0x0202, 2), 0);
    Read();
    m_completed.clear();
    for (int i = 0; i < 8; ++i)
        Read();
    ASSERT_EQ(m_completed.size(), 8u);
    for (INURB* p : m_completed)
        EXPECT_EQ(p->nActual, 2048);
}

TEST_F(EmuChip, BaudRatesAsTheHostEncodesThem)
{
    struct Case {
        const char* pszName;
        CHIPCLASS nClass;
        std::uint16_t nValue, nIndex;
        int nBaud;
    };
    const Case cases[] = {
        {"6 Mbaud on a high-speed chip", CHIPCLASS::HighSpeed, 0x0002, 0x0201, 6000000},
        {"12 Mbaud", CHIPCLASS::HighSpeed, 0x0000, 0x0201, 12000000},
        {"9600 baud from the 120 MHz clock", CHIPCLASS::HighSpeed, 0x04E2, 0x0201, 9600},
        {"3 Mbaud on a full-speed chip", CHIPCLASS::FullSpeed, 0x0000, 0x0000, 3000000},
        {"2 Mbaud on a full-speed chip", CHIPCLASS::FullSpeed, 0x0001, 0x0000, 2000000},
        {"9600 baud on a full-speed chip", CHIPCLASS::FullSpeed, 0x4138, 0x0000, 9600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        CHIPSPEC spec;
        spec.nClass = c.nClass;
        Make(spec);
        ASSERT_EQ(Vendor(0x03, c.nValue, c.nIndex), 0);
        EXPECT_EQ(m_pChip->Stats().nBaud[0], c.nBaud);
    }

    // At 9600 baud the box hears nothing it understands and says nothing.
    Make();
    Command("!1");
    Read();
    At(m_nNow + 16 * kMs);  // the chip's own latency
    ASSERT_EQ(m_completed.size(), 1u);
    EXPECT_EQ(m_completed[0]->nActual, 2);
}

TEST_F(EmuChip, VendorRequestsAndTheEeprom)
{
    CHIPSPEC spec;
    spec.strSerial = "SN42";
    Make(spec);
    std::uint8_t reply[2] = {};
    ASSERT_EQ(Vendor(0x09, 7, 2), 0);
    ASSERT_EQ(Vendor(0x0A, 0, 2, reply, 1), 1);
    EXPECT_EQ(reply[0], 7);
    ASSERT_EQ(Vendor(0x05, 0, 1, reply, 2), 2);
    EXPECT_EQ(reply[0], 0x30);
    EXPECT_EQ(reply[1], 0x60);
    EXPECT_EQ(Vendor(0x77, 0, 1), -EPIPE) << "an unknown request stalls";

    // The image reads back word by word; its texts are string descriptors and its checksum holds.
    std::vector<std::uint16_t> words;
    for (int i = 0; i < CChipEeprom::kWords; ++i) {
        ASSERT_EQ(Vendor(0x90, 0, static_cast<std::uint16_t>(i), reply, 2), 2);
        words.push_back(static_cast<std::uint16_t>(reply[0] | reply[1] << 8));
    }
    EXPECT_EQ(words.back(), CChipEeprom::Checksum(words));
    auto text = [&](int nLengthByte) {
        const int nOffset = (words[static_cast<std::size_t>(nLengthByte / 2)] & 0xFF) & 0xFF;
        const int nLength = words[static_cast<std::size_t>(nLengthByte / 2)] >> 8;
        std::string str;
        for (int b = nOffset + 2; b < nOffset + nLength; b += 2)
            str += static_cast<char>(words[static_cast<std::size_t>(b / 2)] & 0xFF);
        return str;
    };
    EXPECT_EQ(text(0x0E), "Vadel");
    EXPECT_EQ(text(0x10), "Vadel Box");
    EXPECT_EQ(text(0x12), "SN42");

    spec.bEepromStrings = false;
    Make(spec);
    ASSERT_EQ(Vendor(0x90, 0, 0x0F / 2, reply, 2), 2);
    EXPECT_EQ(reply[1], 0) << "no manufacturer text";
}

TEST_F(EmuChip, UnplugEndsTheWaitingUrbsAndEverythingAfter)
{
    Make();
    ConfigureForTheBox();
    Read();
    m_completed.clear();
    INURB* p = Read();
    m_pChip->Unplug();
    ASSERT_EQ(m_completed.size(), 1u);
    EXPECT_EQ(p->nStatus, -ENODEV);
    EXPECT_EQ(m_pChip->BulkOut(kEndpointOutA, reinterpret_cast<const std::uint8_t*>("!"), 1, m_nNow), -ENODEV);
    std::uint8_t reply[2] = {};
    EXPECT_EQ(Vendor(0x05, 0, 1, reply, 2), -ENODEV);
}

TEST_F(EmuChip, ARequestThatArrivesWithTheUnplugFailsAndLeavesNothingWaiting)
{
    // The unplug happens while the model catches up to a request's time, before the request
    // itself is served: a read URB queued then would never come back.
    struct Case {
        const char* pszName;
        std::function<int()> request;
    };
    const Case cases[] = {
        {"read URB", [this] { return Submit(); }},
        {"bulk write",
         [this] { return m_pChip->BulkOut(kEndpointOutA, reinterpret_cast<const std::uint8_t*>("!1"), 2, m_nNow); }},
        {"control request", [this] { return Vendor(0x09, 1, 2); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        CHIPSPEC spec;
        spec.nUnplugAfterBlocks = 3;
        Make(spec);
        ConfigureForTheBox();
        Command("!M?");
        Command("!S");
        ASSERT_EQ(Vendor(0x01, 0x0202, 2), 0);
        ASSERT_EQ(Vendor(0x09, 255, 2), 0);  // no short packet ends the URB early
        m_completed.clear();
        INURB* pWaiting = Read(1 << 16);    // far larger than the stream until the unplug
        m_nNow += 40 * kMs;  // past the third block, not yet seen by the model
        EXPECT_EQ(c.request(), -ENODEV);
        EXPECT_TRUE(m_pChip->IsUnplugged());
        ASSERT_EQ(m_completed.size(), 1u) << "the URB that waited comes back, and only that one";
        EXPECT_EQ(m_completed[0], pWaiting);
        EXPECT_EQ(pWaiting->nStatus, -ENODEV);
        EXPECT_GT(pWaiting->nActual, 2 * 3074) << "with what it held";
        EXPECT_FALSE(m_pChip->Discard(m_urbs.back().get())) << "no URB is left at the chip";
    }
}

}  // namespace
