// "Go" and "Test ADC data" against the simulated box (virtual clock) and, where the bytes
// matter, a scripted driver.
#include "FakeHost.h"
#include "SimBoxFixture.h"
#include "ScriptedD2xx.h"

#include "acquisition/CAcquisition.h"
#include "acquisition/SensorConversions.h"
#include "instrument/d2xx/D2xxBackends.h"
#include "instrument/d2xx/sim/SimulatedBox.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Virtual-clock microseconds the driver waits for a missing byte; the time bounds below allow one
// such timeout plus a second of other clock time per failed action.
constexpr std::int64_t kTimeoutUs = 2'000'000;

class Readout : public SimBoxTest {
protected:
    // Every byte the simulated box has received, as one string, so a whole command sequence
    // compares in a single check and any stray or repeated command makes it differ.
    static std::string Sent()
    {
        const auto bytes = sim::Box().CommandBytes();
        return std::string(bytes.begin(), bytes.end());
    }
    CFakeHost m_host;
};

}  // namespace

TEST_F(Readout, GoShowsTheThreeSensors)
{
    Configure("loop1=15.9995,loop2=4,temp=25");
    CAcquisition acq(m_host);
    // With 0 at 4 mA and 10 at 20 mA, loop 1 at 15.9995 mA converts to (15.9995 - 4) / 16 * 10 =
    // 7.4997, shown with one decimal as "7.5 bar".
    acq.m_dSensor1At4mA = 0.0;
    acq.m_dSensor1At20mA = 10.0;
    acq.OnGo();
    EXPECT_TRUE(m_host.m_messages.isEmpty());
    EXPECT_EQ(acq.m_strSensor1, "7.5 bar");
    EXPECT_EQ(acq.m_strSensor2, "0.0 C");
    EXPECT_EQ(acq.m_strBoardTemp, "25.0 C");
    EXPECT_EQ(m_host.m_nLoads, 1) << "members are written to the controls";
    EXPECT_EQ(Sent(), "!1!2!T");
    EXPECT_EQ(sim::Box().BreachCount(), 0);
    // Neither channel is left open once Go has finished with the box.
    EXPECT_FALSE(sim::Box().IsChannelOpen(0) || sim::Box().IsChannelOpen(1));
}

TEST_F(Readout, FailuresChangeNoFieldAndDoNotFreeze)
{
    struct Case {
        const char* pszOptions;
        const char* pszMessage;
    };
    const Case cases[] = {
        {"silent", "Serial port exception"},
        {"absent", "Can't open communication ports\nNo box found: no dual-channel USB chip is connected."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszOptions);
        Configure(c.pszOptions);
        CFakeHost host;
        CAcquisition acq(host);
        acq.m_strSensor1 = "old";
        acq.OnGo();
        EXPECT_EQ(host.m_messages, QStringList{c.pszMessage});
        // A failed readout keeps the previous field values and writes nothing to the controls, so
        // m_nLoads stays 0.
        EXPECT_EQ(acq.m_strSensor1, "old");
        EXPECT_TRUE(acq.m_strBoardTemp.isEmpty());
        EXPECT_EQ(host.m_nLoads, 0);
        // The first missing byte ends the exchange: one timeout, not twelve.
        EXPECT_LE(sim::Box().Clock().Now(), kTimeoutUs + 1'000'000);

        // Same failing box, second action: its message is appended, giving two in all.
        acq.OnTestAdcData();
        EXPECT_EQ(host.m_messages.size(), 2);
        EXPECT_EQ(host.m_messages.last(), c.pszMessage);
        EXPECT_EQ(g_dCapture[0][0], 12345.0) << "the plot keeps the last capture";
        // The failed capture makes no Invalidate call, so the plot is not repainted.
        EXPECT_EQ(host.m_nInvalidations, 0);
        EXPECT_EQ(acq.m_nChannels, 6) << "the selection is taken before the box is asked";
        // The clock is cumulative over both failed actions, hence twice the single bound.
        EXPECT_LE(sim::Box().Clock().Now(), 2 * (kTimeoutUs + 1'000'000));
    }
}

TEST_F(Readout, TheChosenBoxIsTheOneAskedAndShown)
{
    // Another chip, not a box, comes first on the bus.
    Configure("other");
    struct Case {
        const char* pszDevice;
        const char* pszMessage;  // empty: none
        const char* pszPane;
        bool bWarned;  // that other chips are present
    };
    // With no device named, the first chip on the bus is asked, which does not answer as a box,
    // and the note warns of the other chip. Naming the box by serial or by product string selects
    // the same box. An unknown name lists every connected chip, both in the message and in the
    // pane.
    const Case cases[] = {
        {"", "Serial port exception", "Box: FT000001 \"Dual RS232-HS\" via simulated (first of 2 chips)", true},
        {"VDL0001", "", "Box: VDL0001 \"Vadel Sim\" via simulated", false},
        {"Vadel Sim", "", "Box: VDL0001 \"Vadel Sim\" via simulated", false},
        {"NOPE", "Can't open communication ports\nNo box \"NOPE\" found: it is neither the serial nor the product "
                 "string of the chips connected: FT000001 \"Dual RS232-HS\", VDL0001 \"Vadel Sim\".",
         "No box: No box \"NOPE\" found: it is neither the serial nor the product string of the chips connected: "
         "FT000001 \"Dual RS232-HS\", VDL0001 \"Vadel Sim\".",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszDevice);
        CFakeHost host;
        CAcquisition acq(host);
        acq.m_strDevice = QString::fromLatin1(c.pszDevice);
        acq.OnGo();
        // No messages join to an empty string, which matches an empty pszMessage.
        EXPECT_EQ(host.m_messages.join("|"), c.pszMessage);
        EXPECT_EQ(host.m_status[STATUSPANE::Box], c.pszPane);
        EXPECT_EQ(host.m_status[STATUSPANE::BoxNote].contains("another chip is present: VDL0001"), c.bWarned)
            << host.m_status[STATUSPANE::BoxNote].toStdString();
        if (!*c.pszMessage) {
            EXPECT_EQ(acq.m_strBoardTemp, "25.0 C");
        }
    }
}

TEST_F(Readout, ABoxLeftStreamingIsStoppedBeforeTheExchange)
{
    // Both actions meet a box configured as "streaming"; each expected byte string is that
    // action's normal sequence with one extra byte sent first, and no message is shown.
    for (const bool bCapture : {false, true}) {
        SCOPED_TRACE(bCapture ? "Test ADC data" : "Go");
        Configure("streaming");
        CFakeHost host;
        CAcquisition acq(host);
        bCapture ? acq.OnTestAdcData() : acq.OnGo();
        EXPECT_TRUE(host.m_messages.isEmpty()) << host.m_messages.join("|").toStdString();
        EXPECT_EQ(Sent(), bCapture ? std::string("\x1b!b!M\x3f!s!b") : std::string("\x1b!1!2!T"));
        EXPECT_EQ(sim::Box().BreachCount(), 0);
        EXPECT_TRUE(host.m_status[STATUSPANE::BoxNote].contains("still streaming")) << "the operator is told";
        if (bCapture) {
            EXPECT_EQ(g_dCapture[5][1], sim::SampleValue(5, 1));
        } else {
            EXPECT_EQ(acq.m_strSensor1, "0.5 bar");
        }
    }
}

TEST_F(Readout, CaptureFillsTheSelectedRowsOnly)
{
    struct Case {
        bool bMic[6];  // element 0 is "Mic6"
        bool bBuzzer;
        int nMask;
        std::string strSent;
    };
    // Element i of bMic is bit i of the mask: elements 4 and 5 give 16 + 32 = 48, and elements 0
    // and 2 give 1 + 4 = 5. The mask byte follows "!M" in the sent bytes. The zero mask needs the
    // explicit length 9 because the string holds a NUL. The second command varies with m_bBuzzer,
    // yet the buzzer is off once the capture ends.
    const Case cases[] = {
        {{false, false, false, false, true, true}, false, 48, std::string("!b!M\x30!s!b")},  // Mic1, Mic2
        {{true, false, true, false, false, false}, true, 5, std::string("!B!M\x05!s!b")},
        {{false, false, false, false, false, false}, false, 0, std::string("!b!M\x00!s!b", 9)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nMask);
        Configure("");
        CFakeHost host;
        CAcquisition acq(host);
        for (int i = 0; i < 6; ++i)
            acq.m_bMic[i] = c.bMic[i];
        acq.m_bBuzzer = c.bBuzzer;
        // Marks every row so that rows the capture leaves alone can be recognised afterwards.
        for (auto& row : g_dCapture)
            row[0] = 12345.0;
        acq.OnTestAdcData();
        EXPECT_TRUE(host.m_messages.isEmpty());
        EXPECT_EQ(host.m_nSaves, 1);
        EXPECT_EQ(acq.m_nChannelMask, c.nMask);
        EXPECT_EQ(Sent(), c.strSent);
        EXPECT_EQ(sim::Box().BreachCount(), 0);
        EXPECT_FALSE(sim::Box().IsBuzzerOn());
        EXPECT_EQ(host.m_nInvalidations, 1);
        // Row j is the j-th selected input in the box's order (ascending bits in the simulation).
        int j = 0;
        // Filled rows are packed: with mask 5, row 0 comes from bit 0 and row 1 from bit 2, while
        // rows 2 to 5 keep the marker.
        for (int nBit = 0; nBit < 6; ++nBit) {
            if (!(c.nMask & (1 << nBit)))
                continue;
            for (int f = 0; f < 256; ++f)
                ASSERT_EQ(g_dCapture[j][f], sim::SampleValue(nBit, f)) << "row " << j << " frame " << f;
            ++j;
        }
        for (; j < 6; ++j)
            EXPECT_EQ(g_dCapture[j][0], 12345.0) << "row " << j << " is left as it was";
    }
}

TEST_F(Readout, CaptureWordsAreSignedHighByteFirst)
{
    CScriptedD2xx script;
    // The scripted driver replaces the backend only for this capture; the previous one is put back
    // before the checks.
    const d2xx::D2XX_API* pPrevious = d2xx::D2xxUse(&script.Api());
    // Seven answers (!, b, !, M, mask, !, s), 256 one-channel words, two answers (!, b).
    std::string strWords("\x80\x00\x7F\xFF\xFF\xFE\x00\x01", 8);
    // One channel of 256 frames takes 256 * 2 = 512 bytes; the first four words are given and the
    // rest are zero.
    strWords.resize(512, '\0');
    script.m_strRx = std::string(7, 'a') + strWords + std::string(2, 'a');

    CAcquisition acq(m_host);
    for (int i = 0; i < 6; ++i)
        acq.m_bMic[i] = i == 5;  // "Mic1" alone: mask 32
    acq.OnTestAdcData();
    d2xx::D2xxUse(pPrevious);

    EXPECT_TRUE(m_host.m_messages.isEmpty());
    EXPECT_EQ(script.m_strTx, std::string("!b!M\x20!s!b"));
    // 7 + 512 + 2 = 521 scripted bytes; the capture has to consume them all.
    EXPECT_TRUE(script.m_strRx.empty()) << "exactly 512 sample bytes and the answers were read";
    // Each word is signed and high byte first: 80 00 gives -32768, 7F FF gives 32767, FF FE gives
    // -2 and 00 01 gives 1.
    EXPECT_EQ(g_dCapture[0][0], -32768.0);
    EXPECT_EQ(g_dCapture[0][1], 32767.0);
    EXPECT_EQ(g_dCapture[0][2], -2.0);
    EXPECT_EQ(g_dCapture[0][3], 1.0);
}
