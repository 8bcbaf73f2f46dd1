// Opening the box: which chip a choice names, the back end that gets it, why nothing could be
// opened, and a box left streaming, on fake buses and the simulated box.
#include "instrument/BoxProtocol.h"
#include "instrument/BoxReasons.h"
#include "instrument/CBoxLink.h"
#include "instrument/d2xx/D2xxBackends.h"
#include "instrument/d2xx/sim/SimulatedBox.h"
#include "tests/instrument/fakes/FakeBus.h"
#include "tests/instrument/fakes/ScriptedSleep.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace d2xx;

namespace {

using Strings = std::vector<std::string>;

// Reasons are matched by a part of their text, so a case passes when its expected words appear
// anywhere in the reason.
bool Contains(const std::string& str, const std::string& strPart) { return str.find(strPart) != std::string::npos; }

// m_sleep records each requested pause into m_sleeps instead of waiting. Members are initialised
// in declaration order, so m_sleeps must stay above m_sleep, which is built holding a reference to
// it.
class BoxLink : public ::testing::Test {
protected:
    // Settle delays and the watch for a stream cost no time here.
    std::vector<std::string> m_sleeps;
    CScriptedSleep m_sleep{m_sleeps};
};

// Only the serial and product are set. Every other FAKECHIP field keeps its default, and the cases
// below show that a chip with defaults opens without complaint.
FAKECHIP Chip(const char* pszSerial, const char* pszProduct)
{
    FAKECHIP chip;
    chip.strSerial = pszSerial;
    chip.strProduct = pszProduct;
    return chip;
}

}  // namespace

// ListChips turns the bus's dual-channel chips into entries that each carry both channel indices.
// With two chips, the second one's channels are device indices 2 and 3, following the first chip's
// 0 and 1.
TEST_F(BoxLink, ChipsAreTheChannelPairs)
{
    CFakeBus bus(0);
    // The second chip has empty strings, which stands for a chip whose serial and product could
    // not be read.
    bus.m_chips = {Chip("FT000001", "Dual RS232-HS"), Chip("", "")};
    bus.m_singles = {{"FT9ZZ", "USB Serial"}};
    const std::vector<box::CHIPENTRY> chips = box::ListChips(bus.Api());
    ASSERT_EQ(chips.size(), 2u) << "the single-channel device is no candidate";
    EXPECT_EQ(chips[0].strSerial, "FT000001");
    EXPECT_EQ(chips[0].strProduct, "Dual RS232-HS");
    EXPECT_EQ(chips[0].nIndexA, 0);
    EXPECT_EQ(chips[1].nIndexA, 2);
    EXPECT_EQ(chips[1].nIndexB, 3);
    EXPECT_TRUE(chips[1].strSerial.empty()) << "a chip whose strings cannot be read still shows";
}

// A choice may be a serial, a serial with a channel letter, a serial in any letter case, or a
// product string. An empty choice opens the first chip by index. The fake records each OpenEx call
// with the text it got and the open flag: 1 with serials plus A/B, and 2 with product strings plus
// " A"/" B".
TEST_F(BoxLink, TheChoiceNamesAChipWhoseChannelsOpenByItsTexts)
{
    struct Case {
        const char* pszChoice;
        bool bOpen;
        Strings opens;
        const char* pszSerial;  // of the chip used
        const char* pszReason;  // part of it
    };
    // A product string shared by two chips is refused rather than guessed. An unknown choice is
    // refused with a list of every chip present, so the user can see what to type.
    const Case cases[] = {
        {"", true, {"Open(0)", "Open(1)"}, "FT000001", ""},
        {"VDL0002", true, {"OpenEx(VDL0002A,1)", "OpenEx(VDL0002B,1)"}, "VDL0002", ""},
        {"VDL0001B", true, {"OpenEx(VDL0001A,1)", "OpenEx(VDL0001B,1)"}, "VDL0001", ""},
        {"vdl0001", true, {"OpenEx(VDL0001A,1)", "OpenEx(VDL0001B,1)"}, "VDL0001", ""},
        {"Dual RS232-HS", true, {"OpenEx(Dual RS232-HS A,2)", "OpenEx(Dual RS232-HS B,2)"}, "FT000001", ""},
        {"Vadel Box", false, {}, "",
         "2 chips answer to \"Vadel Box\" (VDL0001 \"Vadel Box\", VDL0002 \"Vadel Box\"): choose the box by its serial."},
        {"NOPE", false, {}, "",
         "No box \"NOPE\" found: it is neither the serial nor the product string of the chips connected: FT000001 "
         "\"Dual RS232-HS\", VDL0001 \"Vadel Box\", VDL0002 \"Vadel Box\"."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszChoice);
        // Each case gets a fresh bus, so m_opens and m_nOpenHandles only count this case's calls.
        CFakeBus bus(0);
        bus.m_chips = {Chip("FT000001", "Dual RS232-HS"), Chip("VDL0001", "Vadel Box"), Chip("VDL0002", "Vadel Box")};
        box::CBoxLink link({&bus.Api()});
        EXPECT_EQ(link.Open(c.pszChoice), c.bOpen);
        EXPECT_EQ(bus.m_opens, c.opens);
        const box::BOXLINKINFO& info = link.Info();
        // The backend name comes from the fake bus, and it is filled in even when the open fails.
        EXPECT_EQ(info.strBackend, "fake");
        EXPECT_EQ(info.strReason, c.pszReason);
        // A refused choice must not leave either channel's handle open.
        if (!c.bOpen) {
            EXPECT_EQ(bus.m_nOpenHandles, 0);
            continue;
        }
        EXPECT_EQ(info.strSerial, c.pszSerial);
        EXPECT_EQ(bus.m_nOpenHandles, 2);
        EXPECT_TRUE(link.Cmd().IsOpen() && link.Data().IsOpen());
        // Without a choice the first chip is used, and the others are named.
        const std::string strNote = box::OtherChipsNote(info);
        // The note about other chips appears only when the first chip was taken by default. An
        // explicit choice already says which box is meant.
        if (*c.pszChoice) {
            EXPECT_TRUE(strNote.empty()) << strNote;
        } else {
            EXPECT_EQ(strNote, "Using the first dual-channel chip (device indices 0 and 1), FT000001 \"Dual RS232-HS\"; "
                               "2 other chips are present: VDL0001 \"Vadel Box\", VDL0002 \"Vadel Box\". Choose the "
                               "box by its serial (vadel-cli list shows every chip).");
        }
        // Close releases both channel handles, which brings the fake's count back to zero.
        link.Close();
        EXPECT_EQ(bus.m_nOpenHandles, 0);
    }
}

// Each case makes one step of the open fail: the open call, the flags, the baud rate, or a chip
// that keeps sending. Every case must end with a reason the user can act on and no handle held.
TEST_F(BoxLink, AFailedOpenSaysWhyAndLeavesNothingOpen)
{
    struct Case {
        const char* pszName;
        const char* pszChoice;
        FAKECHIP chip;
        bool bNoChip;
        const char* pszReason;  // part of it
    };
    FAKECHIP held = Chip("VDL0001", "Vadel Box");
    held.ftOpen = FT_DEVICE_NOT_OPENED;
    // inUse differs from held only by nFlags 3 rather than the default. That one flag value moves
    // the reason from "held" to "in use by another program".
    FAKECHIP inUse = held;
    inUse.nFlags = 3;
    FAKECHIP refused = held;
    // The numeric status of an unexpected open error is quoted in the reason.
    refused.ftOpen = FT_IO_ERROR;
    FAKECHIP slow = Chip("VDL0001", "Vadel Box");
    slow.ftBaud = FT_INVALID_BAUD_RATE;
    FAKECHIP babbling = Chip("VDL0001", "Vadel Box");
    // Bytes that stay queued after the stop byte has been written make the open fail.
    babbling.nQueued = 100;
    const Case cases[] = {
        {"held", "", held, false, "held by another program or by the kernel's serial driver"},
        {"held, chosen", "VDL0001", held, false, "held by another program or by the kernel's serial driver"},
        {"in use", "", inUse, false, "in use by another program"},
        {"refused", "", refused, false, "refused to open the box's chip (status 4)"},
        {"slow chip", "VDL0001", slow, false, "The chip VDL0001 \"Vadel Box\" refuses 6000000 baud"},
        {"never quiet", "", babbling, false, "keeps sending after the stop byte"},
        {"no chip", "", FAKECHIP(), true, "No box found: no dual-channel USB chip is connected."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        CFakeBus bus(0);
        // The "no chip" case leaves the bus empty, so the reason is the one for no dual-channel
        // chip at all.
        if (!c.bNoChip)
            bus.m_chips = {c.chip};
        box::CBoxLink link({&bus.Api()});
        EXPECT_FALSE(link.Open(c.pszChoice));
        EXPECT_TRUE(Contains(link.Info().strReason, c.pszReason)) << link.Info().strReason;
        EXPECT_EQ(bus.m_nOpenHandles, 0);
        EXPECT_FALSE(link.Cmd().IsOpen() || link.Data().IsOpen());
        // Only the babbling chip queues bytes, so only that case checks that the stop byte was the
        // first thing written.
        if (c.chip.nQueued) {
            ASSERT_FALSE(bus.m_written.empty());
            EXPECT_EQ(bus.m_written[0], "\x1b") << "it was asked to stop first";
        }
    }
}

// Back ends are tried in order, and the first one that opens the chip wins. A reason from a back
// end that saw the chip outlives a later back end's "not found". When no back end sees the chip,
// the info names the last back end tried.
TEST_F(BoxLink, TheFirstBackEndIsUsedOnlyWhenItCanOpenTheChip)
{
    struct Case {
        const char* pszName;
        bool bFirstSees;
        FT_STATUS ftFirstOpen;
        bool bSecondSees;
        std::uint32_t nSecondFlags;
        FT_STATUS ftSecondOpen;
        bool bOpen;
        const char* pszBackend;
        const char* pszReason;
    };
    const Case cases[] = {
        {"first opens it", true, FT_OK, true, 2, FT_OK, true, "first", ""},
        {"first cannot, second can", true, FT_DEVICE_NOT_OPENED, true, 2, FT_OK, true, "second", ""},
        {"first does not see it", false, FT_OK, true, 2, FT_OK, true, "second", ""},
        {"only the second sees it, in use", false, FT_OK, true, 3, FT_DEVICE_NOT_OPENED, false, "second",
         "in use by another program"},
        {"only the first sees it, held", true, FT_DEVICE_NOT_OPENED, false, 2, FT_OK, false, "first",
         "held by another program or by the kernel's serial driver"},
        {"nobody sees it", false, FT_OK, false, 2, FT_OK, false, "second", "No box \"VDL0001\" found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        CFakeBus first(0, "first");
        CFakeBus second(1, "second");
        // Each m_chips assignment copies the chip, so changing chip after the first assignment
        // affects only the second bus's copy.
        FAKECHIP chip = Chip("VDL0001", "Vadel Box");
        chip.ftOpen = c.ftFirstOpen;
        if (c.bFirstSees)
            first.m_chips = {chip};
        chip.ftOpen = c.ftSecondOpen;
        chip.nFlags = c.nSecondFlags;
        if (c.bSecondSees)
            second.m_chips = {chip};
        box::CBoxLink link({&first.Api(), &second.Api()});
        EXPECT_EQ(link.Open("VDL0001"), c.bOpen);
        EXPECT_EQ(link.Info().strBackend, c.pszBackend);
        EXPECT_TRUE(Contains(link.Info().strReason, c.pszReason)) << link.Info().strReason;
        if (c.bOpen) {
            EXPECT_EQ(link.Info().strSerial, "VDL0001");
            // When the first back end succeeds, the second must not be tried at all. When the
            // second succeeds, the first must have released whatever it had opened.
            if (std::string(c.pszBackend) == "first") {
                EXPECT_TRUE(second.m_opens.empty()) << "the second is not asked";
            } else {
                EXPECT_EQ(first.m_nOpenHandles, 0) << "the first holds nothing";
            }
        }
    }
}

// AccessText turns a CHIPACCESS (fault, device path, kernel driver name, status) into advice. The
// path and the driver name appear only in the faults that need them, and OPENFAULT::None yields an
// empty text.
TEST_F(BoxLink, ReasonsPointWhereTheUserCanAct)
{
    struct Case {
        CHIPACCESS access;
        const char* pszText;
    };
    const Case cases[] = {
        {{OPENFAULT::PermissionDenied, "/dev/bus/usb/001/004", "", FT_OK},
         "Permission denied on /dev/bus/usb/001/004: this user may not open the box's chip; install the udev rule "
         "(see \"Using a real box\" in the README) and plug the box in again."},
        {{OPENFAULT::KernelDriver, "", "ftdi_sio", FT_OK},
         "The kernel's serial driver (ftdi_sio) holds the box's chip, and the vendor's library cannot take it over; "
         "unload the driver (sudo rmmod ftdi_sio) or let Vadel use libftdi1."},
        {{OPENFAULT::InUse, "", "", FT_OK},
         "The box's chip is in use by another program; end that program (or its connection to the box) and try "
         "again."},
        {{OPENFAULT::NotFound, "", "", FT_OK}, "The box's chip went away while it was being opened (unplugged?)."},
        {{OPENFAULT::None, "", "", FT_OK}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(box::AccessText(c.access, "libftdi1"), c.pszText);

    // Devices whose USB ids are not searched are listed as vendor:product with their product
    // string, which is left out when empty. All their ids are joined by commas into the suggested
    // VADEL_USB_IDS value.
    EXPECT_EQ(box::NoBoxText({{0x1234, 0xabcd, "Vadel Box"}, {0x0403, 0x6011, ""}}),
              "No box found: no dual-channel USB chip is connected. USB devices look like the box's chip but have USB "
              "ids that are not searched for: 1234:abcd \"Vadel Box\", 0403:6011. If the box is among them, set "
              "VADEL_USB_IDS=1234:abcd,0403:6011.");
}

// The simulated box is left streaming or idle before the open. Open must stop a stream with the
// stop byte and send nothing to an idle box.
TEST_F(BoxLink, ABoxLeftStreamingIsStoppedBeforeTheExchange)
{
    std::string error;
    for (const bool bStreaming : {true, false}) {
        SCOPED_TRACE(bStreaming);
        const D2XX_API* pSim = SimulatedBoxTable("", error);
        ASSERT_NE(pSim, nullptr) << error;
        sim::SIMOPTIONS options;
        options.bStreaming = bStreaming;
        // The second argument selects the simulated box's virtual clock, as in
        // SimBoxTest::Configure.
        sim::Box().Reset(options, true);
        ASSERT_EQ(sim::Box().IsStreaming(), bStreaming);

        box::CBoxLink link({pSim});
        ASSERT_TRUE(link.Open("")) << link.Info().strReason;
        EXPECT_EQ(link.Info().bStreamStopped, bStreaming);
        EXPECT_FALSE(sim::Box().IsStreaming());
        // CommandBytes is everything the command channel received during Open.
        const std::vector<std::uint8_t> sent = sim::Box().CommandBytes();
        EXPECT_EQ(std::string(sent.begin(), sent.end()), bStreaming ? "\x1b" : "");
        // The exchange that follows reads answers, not stream bytes.
        EXPECT_EQ(box::QuerySensor(link.Cmd(), link.Data(), box::kQuerySensor1), sim::LoopWord(12.0));
        EXPECT_EQ(sim::Box().BreachCount(), 0);
    }
    // sim::Box() is one shared box, so its default options and real clock are restored for the
    // tests that follow.
    sim::Box().Reset(sim::SIMOPTIONS(), false);
}
