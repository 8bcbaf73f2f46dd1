// A recording watched as it happens, on the simulated box and its virtual clock: the newest
// block and the levels reach the GUI thread at its ticks, the accounting follows the clock,
// loop faults are judged only on words from the box.
#include "FakeHost.h"
#include "SimBoxFixture.h"

#include "acquisition/CAcquisition.h"
#include "acquisition/LoopHealth.h"
#include "instrument/d2xx/sim/SimulatedBox.h"
#include "res/Resource.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <chrono>
#include <thread>

namespace {

// Holds the recording thread before a chosen block until the test moves the hold on.
class CHold {
public:
    void At(int nBlock)
    {
        m_bReached = false;
        m_nAt = nBlock;
    }
    void Observe(int nBlock)
    {
        while (nBlock == m_nAt.load()) {
            m_bReached = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    bool WaitReached() const
    {
        for (int i = 0; i < 20000 && !m_bReached; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return m_bReached;
    }
    void Release() { m_nAt = -1; }

private:
    std::atomic<int> m_nAt{-1};
    std::atomic<bool> m_bReached{false};
};

class LiveRun : public SimBoxTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        SimBoxTest::SetUp();
    }
    void TearDown() override
    {
        m_hold.Release();
        SimBoxTest::TearDown();
    }

    // A run of all six microphones, held before block nBlock, on the box's virtual clock.
    void StartHeld(CAcquisition& acq, int nBlock)
    {
        acq.m_strOutputFile = m_dir.filePath("live.wav");
        acq.m_nTime = 10;
        acq.Live().SetClock([] { return static_cast<long long>(sim::Box().Clock().Now()); });
        acq.SetBlockObserver([this](int n) { m_hold.Observe(n); });
        m_hold.At(nBlock);
        acq.OnStart();
        ASSERT_TRUE(acq.IsRunActive());
        ASSERT_TRUE(m_hold.WaitReached());
    }
    void Finish(CAcquisition& acq)
    {
        m_hold.Release();
        acq.OnStop();
        ASSERT_TRUE(acq.WaitForRunEnd(60'000));
        acq.OnTimer();
    }

    QTemporaryDir m_dir;
    CFakeHost m_host;
    CHold m_hold;
};

}  // namespace

TEST_F(LiveRun, EachTickShowsTheNewestBlockAndTheLevels)
{
    CAcquisition acq(m_host);
    StartHeld(acq, 30);
    EXPECT_TRUE(acq.Live().IsActive());
    const int nBefore = m_host.m_nPlotInvalidations;
    acq.OnTimer();
    EXPECT_EQ(m_host.m_nPlotInvalidations, nBefore + 1);
    const CLiveMonitor& live = acq.Live();
    ASSERT_EQ(live.Channels(), 6);
    ASSERT_EQ(live.ReceivedBlocks(), 30);
    // Block 29 of "Mic6" (bit 0) and "Mic1" (bit 5), channels in ascending bit order.
    for (int f = 0; f < 256; ++f) {
        ASSERT_EQ(live.Capture()[0][f], sim::SampleValue(0, 29 * 256 + f)) << f;
        ASSERT_EQ(live.Capture()[5][f], sim::SampleValue(5, 29 * 256 + f)) << f;
    }
    EXPECT_EQ(live.ChannelName(0), "Mic6");
    EXPECT_EQ(live.ChannelName(5), "Mic1");
    EXPECT_NEAR(live.Meter(0).PeakDb(), acq::PeakDbfs(4000), 0.1);
    EXPECT_NEAR(live.Meter(5).PeakDb(), acq::PeakDbfs(24000), 0.1);
    EXPECT_FALSE(live.Meter(5).Clipped());

    // No new block: no repaint of the plot.
    acq.OnTimer();
    EXPECT_EQ(m_host.m_nPlotInvalidations, nBefore + 1);

    m_hold.At(61);
    ASSERT_TRUE(m_hold.WaitReached());
    acq.OnTimer();
    EXPECT_EQ(live.ReceivedBlocks(), 61);
    EXPECT_EQ(live.Capture()[5][0], sim::SampleValue(5, 60 * 256));

    Finish(acq);
    EXPECT_FALSE(acq.Live().IsActive()) << "after the run the plot shows the capture buffer";
    const RUNRESULT& run = acq.LastRun();
    EXPECT_EQ(run.levels.Blocks(), run.nBlocks);
    int nPeak = 0;
    for (int n = 0; n < sim::kSignalPeriodFrames; ++n)
        nPeak = std::max(nPeak, std::abs(sim::SampleValue(5, n)));
    EXPECT_EQ(run.levels.Peak(5), nPeak);
    EXPECT_EQ(run.levels.Clips(5), 0);
}

TEST_F(LiveRun, ClippingInputLightsItsMarkAlone)
{
    Configure("mic1=40000");
    CAcquisition acq(m_host);
    StartHeld(acq, 5);
    acq.OnTimer();
    const CLiveMonitor& live = acq.Live();
    for (int j = 0; j < 5; ++j)
        EXPECT_FALSE(live.Meter(j).Clipped()) << j;
    EXPECT_TRUE(live.Meter(5).Clipped()) << "Mic1";
    EXPECT_GT(live.Latest().nClips[5], 0);
    EXPECT_NEAR(live.Meter(5).PeakDb(), 0.0, 0.001);
    Finish(acq);
    EXPECT_GT(acq.LastRun().levels.Clips(5), 0);

    // The next Start puts the mark out.
    Configure("");
    StartHeld(acq, 5);
    acq.OnTimer();
    EXPECT_FALSE(acq.Live().Meter(5).Clipped());
    Finish(acq);
}

TEST_F(LiveRun, AccountingComparesTheClockWithTheBlocksReceived)
{
    CAcquisition acq(m_host);
    StartHeld(acq, 30);
    acq.OnTimer();
    // The box kept pace with its clock: nothing late.
    const QRegularExpression text(QStringLiteral("^Blocks 30 of (\\d+)(?: \\((\\d+) late\\))?, 0 bytes lost$"));
    QRegularExpressionMatch m = text.match(m_host.m_status[STATUSPANE::Run]);
    ASSERT_TRUE(m.hasMatch()) << m_host.m_status[STATUSPANE::Run].toStdString();
    EXPECT_LE(m.captured(1).toLongLong(), 30 + CLiveMonitor::kLateBlocks);
    EXPECT_TRUE(m.captured(2).isEmpty());

    // A second passes and no block arrives: 122 blocks are due.
    sim::Box().Clock().Advance(1'000'000);
    acq.m_nLostBytes = 512;
    acq.OnTimer();
    m = text.match(m_host.m_status[STATUSPANE::Run].replace(QStringLiteral("512 bytes"), QStringLiteral("0 bytes")));
    ASSERT_TRUE(m.hasMatch()) << m_host.m_status[STATUSPANE::Run].toStdString();
    EXPECT_GE(m.captured(1).toLongLong(), 30 + 122);
    EXPECT_EQ(m.captured(2).toLongLong(), m.captured(1).toLongLong() - 30);
    acq.m_nLostBytes = 0;

    Finish(acq);
    EXPECT_EQ(m_host.m_status[STATUSPANE::Run],
              QStringLiteral("Last run: %1 blocks, 0 bytes lost").arg(acq.LastRun().nBlocks));
}

TEST_F(LiveRun, LoopFaultsAreJudgedOnWordsFromTheBox)
{
    const struct {
        const char* pszOptions;
        const char* pszFault1;
        const char* pszFault2;
    } cases[] = {
        {"loop1=0", "open loop: 0.0 mA", ""},
        {"loop1=22", "short circuit: 22.0 mA", ""},
        {"loop1=4,loop2=20", "", ""},
        {"loop1=12,loop2=0", "", "open loop: 0.0 mA"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszOptions);
        Configure(c.pszOptions);
        m_host = CFakeHost();
        CAcquisition acq(m_host);

        // "Go": a fresh reading, judged at once.
        acq.OnGo();
        EXPECT_EQ(m_host.m_faults[res::IDC_SENSOR1], c.pszFault1);
        EXPECT_EQ(m_host.m_faults[res::IDC_SENSOR2], c.pszFault2);

        // A run: before the first block the fields show the conversion of 0, which is no fault.
        StartHeld(acq, 0);
        acq.OnTimer();
        EXPECT_EQ(m_host.m_faults[res::IDC_SENSOR1], "");
        EXPECT_EQ(m_host.m_faults[res::IDC_SENSOR2], "");
        EXPECT_EQ(m_host.m_status[STATUSPANE::Warning], "");
        m_hold.At(4);
        ASSERT_TRUE(m_hold.WaitReached());
        acq.OnTimer();
        EXPECT_EQ(m_host.m_faults[res::IDC_SENSOR1], c.pszFault1);
        EXPECT_EQ(m_host.m_faults[res::IDC_SENSOR2], c.pszFault2);
        QString strWarning;
        if (*c.pszFault1)
            strWarning = QStringLiteral("Loop 1: ") + c.pszFault1;
        if (*c.pszFault2)
            strWarning = QStringLiteral("Loop 2: ") + c.pszFault2;
        EXPECT_EQ(m_host.m_status[STATUSPANE::Warning], strWarning);
        Finish(acq);
    }
}
