// The pieces of the live view without a box: levels in dBFS, the meter's hold, fall and clip
// mark, a run's level statistics, loop faults, channel names, and the lock-free hand-over
// of blocks between two threads.
#include "acquisition/CLevelMeter.h"
#include "acquisition/CLevelStats.h"
#include "acquisition/CLiveExchange.h"
#include "acquisition/LoopHealth.h"
#include "acquisition/SensorConversions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <thread>
#include <vector>

namespace {

// The reading word of a loop current, as the box reports it.
unsigned LoopRaw(double dMilliamps)
{
    return static_cast<unsigned>(std::lround(dMilliamps * 100.0 * 65536.0 / 2430.0));
}

// One block of n channels, channel j of frame f given by sample(j, f).
template <class SAMPLE>
std::vector<std::uint16_t> Block(int n, SAMPLE sample)
{
    std::vector<std::uint16_t> words(static_cast<size_t>(256) * n);
    for (int f = 0; f < 256; ++f)
        for (int j = 0; j < n; ++j)
            words[f * n + j] = static_cast<std::uint16_t>(static_cast<std::int16_t>(sample(j, f)));
    return words;
}

}  // namespace

TEST(LiveLevels, PeakInDbfs)
{
    const struct {
        int nPeak;
        double dDb;
    } cases[] = {{32768, 0.0}, {32767, -0.000265}, {16384, -6.0206}, {3277, -20.0}, {1, -90.309}, {0, acq::kFloorDb}};
    for (const auto& c : cases)
        EXPECT_NEAR(acq::PeakDbfs(c.nPeak), c.dDb, 0.001) << c.nPeak;
    EXPECT_EQ(acq::FormatDbfs(-6.0206), "-6.0 dBFS");
    EXPECT_EQ(acq::FormatDbfs(acq::kFloorDb), "-inf dBFS");
}

TEST(LiveLevels, MeterHoldsItsPeakThenFallsAndKeepsItsClipMark)
{
    CLevelMeter meter;
    meter.Update(16384, 0);  // -6 dBFS
    EXPECT_NEAR(meter.PeakDb(), -6.02, 0.01);
    EXPECT_NEAR(meter.HeldDb(), -6.02, 0.01);
    EXPECT_FALSE(meter.Clipped());

    // Quieter: the held peak stays for the hold time, then falls step by step to the peak.
    for (int i = 0; i < CLevelMeter::kHoldTicks; ++i) {
        meter.Update(1638, 0);  // -26 dBFS
        EXPECT_NEAR(meter.HeldDb(), -6.02, 0.01) << "tick " << i;
    }
    meter.Update(1638, 0);
    EXPECT_NEAR(meter.HeldDb(), -6.02 - CLevelMeter::kFallDbPerTick, 0.01);
    for (int i = 0; i < 20; ++i)
        meter.Update(1638, 0);
    EXPECT_NEAR(meter.HeldDb(), meter.PeakDb(), 1e-9) << "never below the peak";

    // A louder peak is taken at once and held afresh; a clip stays lit while it is quiet.
    meter.Update(32767, 3);
    EXPECT_TRUE(meter.Clipped());
    for (int i = 0; i < 40; ++i)
        meter.Update(0, 3);
    EXPECT_TRUE(meter.Clipped());
    EXPECT_EQ(meter.PeakDb(), acq::kFloorDb);

    meter.Reset();
    EXPECT_FALSE(meter.Clipped());
    EXPECT_EQ(meter.HeldDb(), acq::kFloorDb);
}

TEST(LiveLevels, StatsCountPeaksClipsAndRmsPerChannel)
{
    CLevelStats stats;
    stats.Reset(3);
    // Channel 0 a square of ±1000; channel 1 reaches both limits once each; channel 2 silent.
    const auto first = Block(3, [](int j, int f) {
        if (j == 0)
            return f % 2 ? 1000 : -1000;
        if (j == 1)
            return f == 10 ? -32768 : f == 20 ? 32767 : 5;
        return 0;
    });
    stats.Add(first.data());
    EXPECT_EQ(stats.Blocks(), 1);
    EXPECT_EQ(stats.Peak(0), 1000);
    EXPECT_DOUBLE_EQ(stats.Rms(0), 1000.0);
    EXPECT_EQ(stats.Peak(1), 32768);
    EXPECT_EQ(stats.Clips(1), 2);
    EXPECT_EQ(stats.Clips(0), 0);
    EXPECT_EQ(stats.Peak(2), 0);
    EXPECT_EQ(stats.Rms(2), 0.0);

    // The live window forgets a peak after kWindowBlocks quieter blocks; the run's peak stays.
    const auto quiet = Block(3, [](int, int) { return 7; });
    for (int b = 1; b < CLevelStats::kWindowBlocks; ++b)
        stats.Add(quiet.data());
    EXPECT_EQ(stats.WindowPeak(1), 32768);
    stats.Add(quiet.data());
    EXPECT_EQ(stats.WindowPeak(1), 7);
    EXPECT_EQ(stats.Peak(1), 32768);
    EXPECT_EQ(stats.Clips(1), 2);
    EXPECT_NEAR(stats.Rms(0), std::sqrt((1000.0 * 1000.0 + 49.0 * 24) / 25), 1e-9);
}

TEST(LiveLevels, LoopFaultsAtTheLimitsOfTheSignalRange)
{
    const struct {
        double dMilliamps;
        const char* pszText;
    } cases[] = {
        {0.0, "open loop: 0.0 mA"},   {3.5, "open loop: 3.5 mA"},       {3.6, "open loop: 3.6 mA"},
        {3.7, ""},                    {4.0, ""},                        {12.0, ""},
        {20.0, ""},                   {20.9, ""},                       {21.0, "short circuit: 21.0 mA"},
        {22.0, "short circuit: 22.0 mA"}, {24.2, "short circuit: 24.2 mA"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(acq::LoopFaultText(LoopRaw(c.dMilliamps)), c.pszText) << c.dMilliamps;
}

TEST(LiveLevels, ChannelsAreNamedByTheirMicrophoneInFrameOrder)
{
    const QString names[6] = {"Left", "Right", "", "Mic4", "Mic5", "Rear"};
    QString channels[6];
    // "Mic1" (bit 5), "Mic3" (bit 3, unnamed) and "Mic6" (bit 0): frames hold bit 0 first.
    ASSERT_EQ(acq::ChannelNames(0b101001, names, channels), 3);
    EXPECT_EQ(channels[0], "Rear");
    EXPECT_EQ(channels[1], "Mic3");
    EXPECT_EQ(channels[2], "Left");
}

// The recording thread publishes blocks as fast as it can while the GUI thread takes them:
// every slot taken is whole (all its words from one block) and newer than the last one.
TEST(LiveLevels, ExchangeHandsOverWholeBlocksInOrder)
{
    CLiveExchange exchange;
    exchange.Reset();
    constexpr int kBlocks = 20000;
    std::thread writer([&] {
        for (int b = 1; b <= kBlocks; ++b) {
            LIVEBLOCK& slot = exchange.Back();
            slot.nBlocks = b;
            slot.nChannels = 6;
            for (std::int16_t& s : slot.nSamples)
                s = static_cast<std::int16_t>(b);
            exchange.Publish();
        }
    });
    long long nLast = 0;
    int nTaken = 0;
    while (nLast < kBlocks) {
        if (!exchange.Take()) {
            std::this_thread::yield();
            continue;
        }
        const LIVEBLOCK& block = exchange.Front();
        ASSERT_GT(block.nBlocks, nLast);
        for (std::int16_t s : block.nSamples)
            ASSERT_EQ(s, static_cast<std::int16_t>(block.nBlocks));
        nLast = block.nBlocks;
        ++nTaken;
    }
    writer.join();
    EXPECT_FALSE(exchange.Take()) << "nothing newer than the last block";
    EXPECT_GT(nTaken, 0);
}
