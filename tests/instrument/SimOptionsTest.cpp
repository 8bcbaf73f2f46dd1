/*
 * Checks the simulator's option parser, its reading-word conversions and its test signal against
 * values worked out independently here. Accepted and refused texts go through ParseSimOptions into
 * a SIMOPTIONS that already holds a non-default field, so each case also shows whether the parser
 * resets or keeps the options. LoopCurrent, BoardTemp and Formula restate the host conversions and
 * the sine formula, and the reading and sample tests compare the simulator's results against them.
 * The last test reads a CSimSignal block byte by byte to check channel order, byte order and the
 * trailing word.
 */
#include "instrument/d2xx/sim/SimOptions.h"
#include "instrument/d2xx/sim/SimSignal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

using sim::SIMOPTIONS;

namespace {

// One accepted text and the options the parse must yield; expected values start from SIMOPTIONS
// defaults, so each case spells out only what its text changes.
struct GOODCASE {
    const char* pszText;
    SIMOPTIONS expected;
};

// Builds expected options by applying a lambda to a default SIMOPTIONS; only captureless lambdas
// convert to this function pointer, so cases cannot capture locals.
SIMOPTIONS With(void (*set)(SIMOPTIONS&))
{
    SIMOPTIONS o;
    set(o);
    return o;
}

void ExpectSame(const SIMOPTIONS& a, const SIMOPTIONS& b)
{
    EXPECT_EQ(a.bFast, b.bFast);
    EXPECT_EQ(a.bSilent, b.bSilent);
    EXPECT_EQ(a.bAbsent, b.bAbsent);
    EXPECT_EQ(a.bStreaming, b.bStreaming);
    EXPECT_EQ(a.bOther, b.bOther);
    EXPECT_EQ(a.nStallBlocks, b.nStallBlocks);
    EXPECT_EQ(a.nOverrunBlocks, b.nOverrunBlocks);
    EXPECT_DOUBLE_EQ(a.dLoop1mA, b.dLoop1mA);
    EXPECT_DOUBLE_EQ(a.dLoop2mA, b.dLoop2mA);
    EXPECT_DOUBLE_EQ(a.dBoardTempC, b.dBoardTempC);
    // Six amplitudes, one per mask bit 0 to 5; the trace names the bit that differs.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(a.nAmplitude[i], b.nAmplitude[i]) << "bit " << i;
}

TEST(SimOptions, AcceptedTexts)
{
    // Blank items and spaces around names, "=" and values are skipped, and a repeated key keeps
    // its last value, so "stall=3,stall=7" leaves 7.
    const GOODCASE cases[] = {
        {"", SIMOPTIONS()},
        {" , ,", SIMOPTIONS()},
        {"fast", With([](SIMOPTIONS& o) { o.bFast = true; })},
        {" silent , absent ", With([](SIMOPTIONS& o) { o.bSilent = o.bAbsent = true; })},
        {"streaming,other", With([](SIMOPTIONS& o) { o.bStreaming = o.bOther = true; })},
        {"stall=0", With([](SIMOPTIONS& o) { o.nStallBlocks = 0; })},
        {"stall = 250,fast", With([](SIMOPTIONS& o) { o.nStallBlocks = 250; o.bFast = true; })},
        {"loop1=4,loop2=20.5,temp=-10.25",
         With([](SIMOPTIONS& o) { o.dLoop1mA = 4; o.dLoop2mA = 20.5; o.dBoardTempC = -10.25; })},
        {"loop1=+0,temp=578", With([](SIMOPTIONS& o) { o.dLoop1mA = 0; o.dBoardTempC = 578; })},
        {"stall=3,stall=7", With([](SIMOPTIONS& o) { o.nStallBlocks = 7; })},
        {"overrun=12", With([](SIMOPTIONS& o) { o.nOverrunBlocks = 12; })},
        // By caption: "Mic1" is mask bit 5, "Mic6" bit 0.
        {"mic1=40000,mic6=0", With([](SIMOPTIONS& o) { o.nAmplitude[5] = 40000; o.nAmplitude[0] = 0; })},
        {"mic3 = 1000000", With([](SIMOPTIONS& o) { o.nAmplitude[3] = 1000000; })},
    };
    for (const GOODCASE& c : cases) {
        SCOPED_TRACE(c.pszText);
        SIMOPTIONS parsed;
        parsed.bFast = true;  // must be replaced, not merged
        std::string error;
        ASSERT_TRUE(sim::ParseSimOptions(c.pszText, parsed, error)) << error;
        // Only texts without "fast" can show that the preset was dropped; for the others
        // ExpectSame checks bFast against the expected true.
        if (std::string(c.pszText).find("fast") == std::string::npos) {
            EXPECT_FALSE(parsed.bFast);
        }
        ExpectSame(parsed, c.expected);
    }
}

TEST(SimOptions, RefusedTextsSayWhatIsWrongAndLeaveOptionsAlone)
{
    // Each refused text and the quoted fragment the error must contain: a bare flag given a value
    // is named by its key alone ("fast=1" gives 'fast'), a bad value by the whole item.
    struct BADCASE {
        const char* pszText;
        const char* pszMention;
    };
    // A comma always splits items, so "temp=12,5" takes temp as 12 and then refuses the item "5";
    // values out of range, such as loop1=30, temp=600 or mic2=1000001, are refused like malformed
    // ones.
    const BADCASE cases[] = {
        {"turbo", "'turbo'"},          {"fast,turbo=1", "'turbo=1'"}, {"fast=1", "'fast'"},
        {"silent=", "'silent'"},       {"stall", "'stall'"},          {"stall=", "'stall='"},
        {"stall=-1", "'stall=-1'"},    {"stall=2x", "'stall=2x'"},    {"stall=1.5", "'stall=1.5'"},
        {"loop1=abc", "'loop1=abc'"},  {"loop1=30", "'loop1=30'"},    {"loop2=-1", "'loop2=-1'"},
        {"loop2=nan", "'loop2=nan'"},  {"loop1=inf", "'loop1=inf'"},  {"temp=600", "'temp=600'"},
        {"temp=12,5", "'5'"},           {"temp=", "'temp='"},          {"overrun=-2", "'overrun=-2'"},
        {"mic0=100", "'mic0=100'"},    {"mic7=100", "'mic7=100'"},    {"mic1=-1", "'mic1=-1'"},
        {"mic2=1000001", "'mic2=1000001'"}, {"mic2=1.5", "'mic2=1.5'"}, {"mic", "'mic'"},
        {"other=1", "'other'"},
    };
    for (const BADCASE& c : cases) {
        SCOPED_TRACE(c.pszText);
        SIMOPTIONS parsed;
        // A non-default field that a refused parse must leave at 42, so the caller keeps its
        // previous options after an error.
        parsed.nStallBlocks = 42;
        std::string error;
        EXPECT_FALSE(sim::ParseSimOptions(c.pszText, parsed, error));
        // Rather than fixing whole messages, only the quoted item has to appear somewhere in the
        // error.
        EXPECT_NE(error.find(c.pszMention), std::string::npos) << error;
        EXPECT_EQ(parsed.nStallBlocks, 42);
    }
}

// The host turns words back with these; the box must be the exact inverse, rounded.
double LoopCurrent(unsigned nRaw) { return nRaw * 2430.0 / 65536.0 / 100.0; }
double BoardTemp(unsigned nRaw) { return (nRaw * 2430.0 / 65536.0 - 776.0) / 2.86; }

TEST(SimOptions, ReadingWordsInvertTheHostConversions)
{
    // Rounded inverses: 12 mA gives word 32363, and LoopCurrent(32363) = 32363 × 2430 / 65536 /
    // 100 ≈ 11.99983 mA, within half a word of 12.
    EXPECT_EQ(sim::LoopWord(12.0), 32363);
    EXPECT_EQ(sim::LoopWord(8.0), 21576);
    EXPECT_EQ(sim::BoardTempWord(25.0), 22857);
    EXPECT_EQ(sim::LoopWord(0.0), 0);
    EXPECT_EQ(sim::LoopWord(99.0), 65535);  // clamped, never wrapped
    // Below the range, the temperature word bottoms out at 0 in the same way.
    EXPECT_EQ(sim::BoardTempWord(-400.0), 0);

    // One word is 2430 / 65536 / 100 ≈ 0.000371 mA, so rounding to the nearest word misses by at
    // most about 0.000185 mA; the 1.0001 factor leaves room for floating-point error at exactly
    // half a step.
    const double dHalfStepMa = LoopCurrent(1) / 2;
    const double dHalfStepC = (BoardTemp(1) - BoardTemp(0)) / 2;
    for (double dmA : {4.0, 7.3, 12.0, 19.99, 24.0})
        EXPECT_NEAR(LoopCurrent(sim::LoopWord(dmA)), dmA, dHalfStepMa * 1.0001) << dmA;
    for (double dC : {-40.0, 0.0, 25.0, 85.5})
        EXPECT_NEAR(BoardTemp(sim::BoardTempWord(dC)), dC, dHalfStepC * 1.0001) << dC;
}

// Reference sample for mask bit i at frame n: amplitude 4000 × (i + 1), 1000 × (i + 1) cycles per
// 31250 frames, so bit 0 repeats every 31.25 frames.
int Formula(int i, long long n)
{
    return static_cast<int>(std::lround(4000.0 * (i + 1) *
                                        std::sin(2.0 * std::numbers::pi * 1000.0 * (i + 1) * static_cast<double>(n) / 31250.0)));
}

TEST(SimOptions, SamplesFollowTheFormulaAtAnyFrame)
{
    for (int i = 0; i < 6; ++i) {
        // Frames at and around whole periods and far from zero, where the phase worked out from n
        // must still match.
        for (long long n : {0LL, 1LL, 7LL, 124LL, 125LL, 31249LL, 31250LL, 2559999LL, 123456789LL})
            EXPECT_EQ(sim::SampleValue(i, n), Formula(i, n)) << "bit " << i << " frame " << n;
    }
    EXPECT_EQ(sim::SampleValue(0, 0), 0);
    // At 31.25 frames per cycle, frame 5 lies 0.16 of a cycle in and frame 20 lies 0.64, so their
    // signs differ.
    EXPECT_GT(sim::SampleValue(0, 5), 0);   // 1 kHz: first half of the wave
    EXPECT_LT(sim::SampleValue(0, 20), 0);  // second half
    // Frame 8 is 0.256 of a cycle, just past the quarter-cycle crest: 4000 × sin(2π × 0.256)
    // rounds to 3997.
    EXPECT_EQ(sim::SampleValue(0, 8), 3997);  // near the crest

    // Another amplitude: the same wave, scaled, held at the 16-bit limits.
    EXPECT_EQ(sim::SampleValue(0, 8, 0), 0);
    // The third argument replaces the amplitude, so 8000 doubles bit 0's default wave: 2 × 3997 =
    // 7994.
    EXPECT_EQ(sim::SampleValue(0, 8, 8000), std::lround(3997.0 * 2));
    // Bit 5 at amplitude 40000 would swing past ±32767 near its crests, so over one whole signal
    // period its samples must reach both clamp limits exactly.
    int nMin = 0, nMax = 0;
    for (int n = 0; n < sim::kSignalPeriodFrames; ++n) {
        nMin = std::min(nMin, sim::SampleValue(5, n, 40000));
        nMax = std::max(nMax, sim::SampleValue(5, n, 40000));
    }
    EXPECT_EQ(nMin, -32768);
    EXPECT_EQ(nMax, 32767);
}

TEST(SimSignal, FramesHoldTheSelectedInputsInAscendingBitOrderBigEndian)
{
    sim::CSimSignal signal;
    signal.SetMask(0b100010);  // inputs 1 and 5
    ASSERT_EQ(signal.Channels(), 2);
    // 256 frames × 2 channels × 2 bytes, plus 2 bytes for the trailing word: 1026 in all.
    EXPECT_EQ(signal.BlockBytes(), 2 * (256 * 2 + 1));

    std::vector<std::uint8_t> block(static_cast<size_t>(signal.BlockBytes()));
    signal.Block(3, 0xABCD, block.data());
    for (int f = 0; f < 256; ++f) {
        // Block 3 starts at frame 3 × 256 = 768, so the wave carries on across blocks instead of
        // restarting.
        const long long n = 3 * 256 + f;
        for (int j = 0; j < 2; ++j) {
            const int nBit = j == 0 ? 1 : 5;
            // Frame f, channel j sits at byte (f × 2 + j) × 2, high byte first; the cast to
            // int16_t restores negative samples.
            const auto w = static_cast<std::int16_t>(block[(f * 2 + j) * 2] << 8 | block[(f * 2 + j) * 2 + 1]);
            ASSERT_EQ(w, Formula(nBit, n)) << "frame " << n << " bit " << nBit;
        }
    }
    // The word passed to Block ends the block, high byte first.
    EXPECT_EQ(block[block.size() - 2], 0xAB);
    EXPECT_EQ(block[block.size() - 1], 0xCD);

    signal.SetMask(0xFF);  // bits 6 and 7 do not exist on the box
    // Only bits 0 to 5 are kept, so 0xFF reads back as 63 with all six channels.
    EXPECT_EQ(signal.Mask(), 63);
    EXPECT_EQ(signal.Channels(), 6);
}

}  // namespace
