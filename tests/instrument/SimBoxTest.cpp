// The simulated box at the driver table, below the port object: what each channel carries,
// when bytes arrive on the box's clock, and what it logs as a breach.
#include "instrument/d2xx/D2xxBackends.h"
#include "instrument/d2xx/sim/SimulatedBox.h"
#include "platform/Sleep.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

using namespace d2xx;
using sim::BREACHKIND;

namespace {

// One block's period on the box's clock, in microseconds, for the default stream. 10 blocks take
// 81920 µs.
constexpr std::int64_t kBlockUs = 8192;
// The read timeout the simulated box applies when no SetTimeouts call was made, in microseconds.
// The stalled and RTS-down reads check that exactly this much passes on the virtual clock.
constexpr std::int64_t kTimeoutUs = 2'000'000;

// Every test talks to the shared simulated box only through its driver table, m_pApi. Each starts
// from a default box on the virtual clock and ends by resetting it to the default on the real
// clock.
class SimBoxTest : public ::testing::Test {
public:
    void SetUp() override
    {
        std::string error;
        m_pApi = SimulatedBoxTable("", error);
        ASSERT_NE(m_pApi, nullptr) << error;
        Configure("");
    }
    // The reset keeps a test's options and clock from leaking into the next test through the
    // shared box.
    void TearDown() override { sim::Box().Reset(sim::SIMOPTIONS(), false); }

    // strOptions is the box's option string, such as "loop1=20", "absent", "silent", "stall=2" or
    // "fast". Reset rejects an option string it cannot use and says why in error.
    void Configure(const std::string& strOptions, bool bVirtual = true)
    {
        std::string error;
        ASSERT_TRUE(sim::Box().Reset(strOptions, bVirtual, error)) << error;
    }

    // Index 0 is the command channel and index 1 the data channel. On failure h stays nullptr and
    // the test goes on.
    FT_HANDLE OpenChannel(int nIndex)
    {
        FT_HANDLE h = nullptr;
        EXPECT_EQ(m_pApi->pfnOpen(nIndex, &h), FT_OK);
        return h;
    }

    // The copy gives pfnWrite the non-const buffer it takes. An ASSERT in this helper ends only
    // the helper, not the test.
    void Send(FT_HANDLE h, const std::string& strBytes)
    {
        std::uint32_t nWritten = 0;
        std::string strCopy = strBytes;
        ASSERT_EQ(m_pApi->pfnWrite(h, strCopy.data(), static_cast<std::uint32_t>(strCopy.size()), &nWritten), FT_OK);
        ASSERT_EQ(nWritten, strBytes.size());
    }

    // The vector shrinks to the bytes actually read, so a read that timed out shows as short or
    // empty.
    std::vector<std::uint8_t> Read(FT_HANDLE h, std::uint32_t nCount)
    {
        std::vector<std::uint8_t> vec(nCount);
        std::uint32_t nRead = 0;
        EXPECT_EQ(m_pApi->pfnRead(h, vec.data(), nCount, &nRead), FT_OK);
        vec.resize(nRead);
        return vec;
    }

    std::uint32_t Queued(FT_HANDLE h)
    {
        std::uint32_t n = 0;
        EXPECT_EQ(m_pApi->pfnGetQueueStatus(h, &n), FT_OK);
        return n;
    }

    // Both channels open, RTS up, mask 63, 'S' sent and its five answers read.
    void StartStream(FT_HANDLE& cmd, FT_HANDLE& data, const std::string& strMask = "\x3f")
    {
        cmd = OpenChannel(0);
        data = OpenChannel(1);
        // The box paces its stream only while RTS is up on the data channel.
        ASSERT_EQ(m_pApi->pfnSetRts(data), FT_OK);
        Send(cmd, "!M" + strMask + "!S");
        ASSERT_EQ(Read(data, 5).size(), 5u);
    }

    // The box's clock is in microseconds: a 100 ms platform sleep moves it by 100'000.
    static std::int64_t Now() { return sim::Box().Clock().Now(); }

    const D2XX_API* m_pApi = nullptr;
};

// The box lists two channels, A for commands and B for data. Index 2 and unknown texts are not
// found, and a closed handle is invalid for every later call.
TEST_F(SimBoxTest, ListsTwoChannelsThatOpenByIndexDescriptionOrSerialOnce)
{
    std::uint32_t nCount = 0;
    ASSERT_EQ(m_pApi->pfnCreateDeviceInfoList(&nCount), FT_OK);
    EXPECT_EQ(nCount, 2u);

    char szSerial[16], szDescription[64];
    std::uint32_t nFlags, nType, nId, nLoc;
    FT_HANDLE hInfo;
    ASSERT_EQ(m_pApi->pfnGetDeviceInfoDetail(1, &nFlags, &nType, &nId, &nLoc, szSerial, szDescription, &hInfo), FT_OK);
    EXPECT_STREQ(szDescription, "Vadel Sim B");
    EXPECT_STREQ(szSerial, "VDL0001B");
    EXPECT_EQ(m_pApi->pfnGetDeviceInfoDetail(2, &nFlags, &nType, &nId, &nLoc, szSerial, szDescription, &hInfo),
              FT_DEVICE_NOT_FOUND);

    FT_HANDLE hData = nullptr, hCmd = nullptr, hAgain = nullptr;
    char szDesc[] = "Vadel Sim B", szSer[] = "VDL0001A", szNone[] = "Nothing";
    ASSERT_EQ(m_pApi->pfnOpenEx(szDesc, FT_OPEN_BY_DESCRIPTION, &hData), FT_OK);
    EXPECT_TRUE(sim::Box().IsChannelOpen(1));
    ASSERT_EQ(m_pApi->pfnOpenEx(szSer, FT_OPEN_BY_SERIAL_NUMBER, &hCmd), FT_OK);
    EXPECT_TRUE(sim::Box().IsChannelOpen(0));
    EXPECT_EQ(m_pApi->pfnOpenEx(szNone, FT_OPEN_BY_DESCRIPTION, &hAgain), FT_DEVICE_NOT_FOUND);
    // Channel 0 is already open through hCmd.
    EXPECT_NE(m_pApi->pfnOpen(0, &hAgain), FT_OK);  // one owner per channel
    EXPECT_EQ(m_pApi->pfnOpen(2, &hAgain), FT_DEVICE_NOT_FOUND);

    EXPECT_EQ(m_pApi->pfnSetBaudRate(hCmd, 6000000), FT_OK);
    EXPECT_EQ(sim::Box().BaudRate(0), 6000000u);
    ASSERT_EQ(m_pApi->pfnClose(hCmd), FT_OK);
    EXPECT_EQ(m_pApi->pfnClose(hCmd), FT_INVALID_HANDLE);
    EXPECT_EQ(m_pApi->pfnPurge(hCmd, FT_PURGE_RX), FT_INVALID_HANDLE);

    // A reset is a power cycle: old handles are dead, even if their slot is reused.
    Configure("");
    const FT_HANDLE hNew = OpenChannel(1);
    // hData came from the box before the reset, so it is refused even though channel 1 is open
    // again.
    EXPECT_EQ(m_pApi->pfnSetRts(hData), FT_INVALID_HANDLE);
    EXPECT_EQ(m_pApi->pfnSetRts(hNew), FT_OK);
}

TEST_F(SimBoxTest, AbsentBoxHasNoChannels)
{
    Configure("absent");
    // nCount starts at 99, so the expectation proves the call wrote 0.
    std::uint32_t nCount = 99;
    EXPECT_EQ(m_pApi->pfnCreateDeviceInfoList(&nCount), FT_OK);
    EXPECT_EQ(nCount, 0u);
    for (std::uint32_t i : {0u, 1u}) {
        std::uint32_t nFlags, nType, nId, nLoc;
        char szSerial[16], szDescription[64];
        FT_HANDLE h = nullptr;
        EXPECT_NE(m_pApi->pfnGetDeviceInfoDetail(i, &nFlags, &nType, &nId, &nLoc, szSerial, szDescription, &h), FT_OK);
        EXPECT_NE(m_pApi->pfnOpen(static_cast<int>(i), &h), FT_OK);
    }
}

// Each query is answered with four bytes on the data channel. The reading word is the last two,
// high byte first. The options set the readings that the 'T', '1' and '2' queries return.
TEST_F(SimBoxTest, EveryByteIsAnsweredAndQueriesReturnTheirReadingWord)
{
    struct CASE {
        const char* pszOptions;
        char chCommand;
        std::uint16_t wExpected;
    };
    const CASE cases[] = {
        {"", '1', 32363},           {"", '2', 21576},
        {"", 'T', 22857},           {"loop1=20", '1', sim::LoopWord(20)},
        {"loop2=4", '2', sim::LoopWord(4)}, {"temp=-5", 'T', sim::BoardTempWord(-5)},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(std::string(c.pszOptions) + " " + c.chCommand);
        Configure(c.pszOptions);
        const FT_HANDLE cmd = OpenChannel(0), data = OpenChannel(1);
        Send(cmd, std::string("!") + c.chCommand);
        EXPECT_EQ(Queued(data), 4u);
        const auto vec = Read(data, 4);
        ASSERT_EQ(vec.size(), 4u);
        // vec[2] is the high byte and vec[3] the low byte of the reading word.
        EXPECT_EQ(vec[2] << 8 | vec[3], c.wExpected);
        EXPECT_EQ(sim::Box().BreachCount(), 0);
    }
}

// Each misuse runs on a freshly reset box, and only the first logged breach is checked, since one
// act may log more than one.
TEST_F(SimBoxTest, LogsEveryBreachOfTheProtocol)
{
    struct CASE {
        const char* pszWhat;
        void (*act)(SimBoxTest&, FT_HANDLE, FT_HANDLE);
        BREACHKIND nKind;
    };
    const CASE cases[] = {
        {"write on data", [](SimBoxTest& t, FT_HANDLE, FT_HANDLE data) { t.Send(data, "!"); },
         BREACHKIND::DataChannelWrite},
        {"read on command", [](SimBoxTest& t, FT_HANDLE cmd, FT_HANDLE) { t.Read(cmd, 1); },
         BREACHKIND::CommandChannelRead},
        {"no prefix", [](SimBoxTest& t, FT_HANDLE cmd, FT_HANDLE) { t.Send(cmd, "T"); }, BREACHKIND::MissingPrefix},
        {"unknown", [](SimBoxTest& t, FT_HANDLE cmd, FT_HANDLE) { t.Send(cmd, "!x"); }, BREACHKIND::UnknownCommand},
        {"in stream", [](SimBoxTest& t, FT_HANDLE cmd, FT_HANDLE) { t.Send(cmd, "!S!1"); },
         BREACHKIND::CommandDuringStream},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        Configure("");
        const FT_HANDLE cmd = OpenChannel(0), data = OpenChannel(1);
        c.act(*this, cmd, data);
        const auto breaches = sim::Box().Breaches();
        ASSERT_GE(breaches.size(), 1u);
        EXPECT_EQ(breaches[0].nKind, c.nKind);
        EXPECT_FALSE(breaches[0].strText.empty());
    }

    // A mask equal to ESC or '!' is a parameter, not a stop or a prefix.
    Configure("");
    const FT_HANDLE cmd = OpenChannel(0), data = OpenChannel(1);
    // The first !M takes ESC as its mask and the second takes '!'. Neither stops the box nor
    // starts a new command, and the buzzer commands still follow.
    Send(cmd, "!M\x1b!M!!b!B");
    EXPECT_EQ(Read(data, 10).size(), 10u);
    // 33 is '!', the last mask given.
    EXPECT_EQ(sim::Box().Mask(), 33);
    EXPECT_TRUE(sim::Box().IsBuzzerOn());
    EXPECT_EQ(sim::Box().BreachCount(), 0);
}

// On the virtual clock each block read moves the box's time by exactly one block period.
TEST_F(SimBoxTest, StreamIsPacedAtTheBlockRateWhileRtsIsUp)
{
    FT_HANDLE cmd, data;
    StartStream(cmd, data);
    const std::int64_t nStart = Now();
    constexpr std::uint32_t kBlock = 3074;
    for (int b = 0; b < 10; ++b)
        ASSERT_EQ(Read(data, kBlock).size(), kBlock);
    EXPECT_EQ(Now() - nStart, 10 * kBlockUs);
    EXPECT_EQ(sim::Box().BlocksDelivered(), 10);

    // With RTS down no more blocks are produced and nothing is queued.
    ASSERT_EQ(m_pApi->pfnClrRts(data), FT_OK);
    EXPECT_FALSE(sim::Box().IsRtsRaised());
    EXPECT_TRUE(Read(data, kBlock).empty());  // waits the whole read timeout, on the box's clock
    EXPECT_EQ(Now() - nStart, 10 * kBlockUs + kTimeoutUs);
    EXPECT_EQ(Queued(data), 0u);

    // Raising RTS again resumes the stream, and the next block costs one more block period.
    ASSERT_EQ(m_pApi->pfnSetRts(data), FT_OK);
    const auto block = Read(data, kBlock);
    ASSERT_EQ(block.size(), kBlock);
    EXPECT_EQ(block[kBlock - 2] << 8 | block[kBlock - 1], 32363);  // block 10 is even: input 1
    EXPECT_EQ(Now() - nStart, 11 * kBlockUs + kTimeoutUs);
}

TEST_F(SimBoxTest, StalledOrSilentBoxLetsTheReadTimeOut)
{
    // With stall=2 the box sends two blocks and then nothing more.
    Configure("stall=2");
    FT_HANDLE cmd, data;
    StartStream(cmd, data, "\x01");
    EXPECT_EQ(Read(data, 2 * 514).size(), 2 * 514u);  // N = 1: 514-byte blocks
    const std::int64_t nBefore = Now();
    EXPECT_TRUE(Read(data, 514).empty());
    EXPECT_EQ(Now() - nBefore, kTimeoutUs);

    // A silent box neither answers commands nor streams, so the only time that passes is the one
    // read's timeout. Configure has just reset the virtual clock, so Now() equals that timeout.
    Configure("silent");
    cmd = OpenChannel(0);
    data = OpenChannel(1);
    Send(cmd, "!1!M\x3f!s!S");
    EXPECT_EQ(Queued(data), 0u);
    EXPECT_TRUE(Read(data, 1).empty());
    EXPECT_EQ(Now(), kTimeoutUs);
    EXPECT_FALSE(sim::Box().IsStreaming());
}

TEST_F(SimBoxTest, EscLeavesWhatWasSentInTransitUntilThePurge)
{
    FT_HANDLE cmd, data;
    StartStream(cmd, data);
    // Two full blocks and 1000 bytes of the third are read.
    ASSERT_EQ(Read(data, 3074 * 2 + 1000).size(), 3074u * 2 + 1000);
    // Half a block period passes before RTS is cleared and the stop byte sent.
    sim::Box().Clock().Advance(kBlockUs / 2);
    ASSERT_EQ(m_pApi->pfnClrRts(data), FT_OK);
    Send(cmd, "\x1b");
    EXPECT_FALSE(sim::Box().IsStreaming());
    EXPECT_EQ(Queued(data), 3074u / 2);  // half a block went out after the last read

    // Without a purge the next answer would sit behind the rest of the stream.
    ASSERT_EQ(m_pApi->pfnPurge(data, FT_PURGE_RX | FT_PURGE_TX), FT_OK);
    EXPECT_EQ(Queued(data), 0u);
    // A lone '!' gets a one-byte answer. Asking for two bytes shows that nothing else follows it.
    Send(cmd, "!");
    const auto answer = Read(data, 2);
    EXPECT_EQ(answer.size(), 1u);
    EXPECT_EQ(sim::Box().BreachCount(), 0);
}

// Closing the data channel while streaming stops the stream and counts it as abandoned. The
// command channel still works with a reopened data channel.
TEST_F(SimBoxTest, ClosingTheDataChannelMidStreamStopsTheBox)
{
    FT_HANDLE cmd, data;
    StartStream(cmd, data);
    ASSERT_EQ(m_pApi->pfnClose(data), FT_OK);
    EXPECT_FALSE(sim::Box().IsStreaming());
    EXPECT_EQ(sim::Box().StreamsAbandoned(), 1);
    data = OpenChannel(1);
    Send(cmd, "!T");
    EXPECT_EQ(Read(data, 4).size(), 4u);
}

TEST_F(SimBoxTest, RealClockWaitsForTheTimeoutAndWakesWhenTheChannelCloses)
{
    Configure("silent", false);
    const FT_HANDLE cmd = OpenChannel(0), data = OpenChannel(1);
    // Both timeouts are in milliseconds, and 30 ms is 30'000 on the box's microsecond clock.
    ASSERT_EQ(m_pApi->pfnSetTimeouts(data, 30, 30), FT_OK);
    Send(cmd, "!1");
    // The box's own clock, not a stopwatch of the test's: a timed-out read ends at its deadline.
    const std::int64_t nStart = Now();
    EXPECT_TRUE(Read(data, 1).empty());
    EXPECT_GE(Now() - nStart, 30'000);

    // A reader blocked for an hour must come back as soon as its channel goes: only the
    // close can end its read before the suite's own time limit does.
    ASSERT_EQ(m_pApi->pfnSetTimeouts(data, 3'600'000, 3'600'000), FT_OK);
    // Both values are shared with the reader thread, so they are atomics.
    std::atomic<FT_STATUS> nStatus{FT_OK};
    std::atomic<bool> bStarted{false};
    std::thread reader([&] {
        std::uint8_t byte;
        std::uint32_t nRead;
        bStarted = true;
        nStatus = m_pApi->pfnRead(data, &byte, 1, &nRead);
    });
    while (!bStarted)
        std::this_thread::yield();
    // The pause lets the reader reach its blocking read before the channel is closed under it.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(m_pApi->pfnClose(data), FT_OK);
    reader.join();
    // A read ended by its channel's close reports an invalid handle.
    EXPECT_EQ(nStatus.load(), FT_INVALID_HANDLE);
}

TEST_F(SimBoxTest, RealClockPacesTheStream)
{
    Configure("", false);
    // The stream starts after this moment, so its third block cannot be there before three
    // blocks' time has passed on the box's clock, however long the test was held up meanwhile.
    const std::int64_t nBefore = Now();
    FT_HANDLE cmd, data;
    // Mask 3 gives 1026-byte blocks, in the way mask 0x3f gives 3074 and mask 1 gives 514.
    StartStream(cmd, data, "\x03");
    for (int b = 0; b < 3; ++b)
        ASSERT_EQ(Read(data, 1026).size(), 1026u);
    EXPECT_GE(Now() - nBefore, 3 * kBlockUs);
}

// The box starts on the real clock, and only then is a counting hook installed. The virtual clock
// must take over platform::Sleep, moving the box's time instead of calling the hook. Going back to
// the real clock must hand Sleep back to that hook.
TEST_F(SimBoxTest, VirtualClockTakesOverThePlatformWaitAndGivesItBack)
{
    int nCustomCalls = 0;
    sim::Box().Reset(sim::SIMOPTIONS(), false);
    const auto previous = platform::SetSleepHook([&](int) { ++nCustomCalls; });
    Configure("", true);
    platform::Sleep(100);
    EXPECT_EQ(Now(), 100'000);
    EXPECT_EQ(nCustomCalls, 0);
    Configure("", false);
    platform::Sleep(100);
    EXPECT_EQ(nCustomCalls, 1);
    // The hook that was in place before the test is restored, so other tests wait as before.
    platform::SetSleepHook(previous);
}

// With "fast" a thread reads 3000 blocks while the main thread polls the box's counters.
// BlocksDelivered must never go down, and the stream must show no breach while it runs.
TEST_F(SimBoxTest, CountersCanBeReadWhileAnotherThreadStreams)
{
    Configure("fast");
    FT_HANDLE cmd, data;
    StartStream(cmd, data);
    std::atomic<bool> bDone{false};
    std::thread reader([&] {
        std::vector<std::uint8_t> block(3074);
        for (int b = 0; b < 3000; ++b) {
            std::uint32_t nRead = 0;
            m_pApi->pfnRead(data, block.data(), 3074, &nRead);
        }
        bDone = true;
    });
    long long nLast = 0;
    while (!bDone) {
        const long long n = sim::Box().BlocksDelivered();
        EXPECT_GE(n, nLast);
        nLast = n;
        EXPECT_TRUE(sim::Box().IsStreaming());
        EXPECT_EQ(sim::Box().BreachCount(), 0);
    }
    reader.join();
    EXPECT_EQ(sim::Box().BlocksDelivered(), 3000);
}

// The EEPROM description names the channels. After "Bench box" is programmed and the port reset,
// the data channel opens as "Bench box B".
TEST_F(SimBoxTest, EepromAndUserAreaKeepWhatIsProgrammed)
{
    const FT_HANDLE h = OpenChannel(0);
    char szMan[32], szId[16], szDesc[64], szSerial[16];
    FT_PROGRAM_DATA data;
    data.Manufacturer = szMan;
    data.ManufacturerId = szId;
    data.Description = szDesc;
    data.SerialNumber = szSerial;
    ASSERT_EQ(m_pApi->pfnEE_Read(h, &data), FT_OK);
    EXPECT_STREQ(szDesc, "Vadel Sim");

    char szNew[] = "Bench box";
    data.Description = szNew;
    ASSERT_EQ(m_pApi->pfnEE_Program(h, &data), FT_OK);
    ASSERT_EQ(m_pApi->pfnResetPort(h), FT_OK);
    FT_HANDLE hData = nullptr;
    char szOpen[] = "Bench box B";
    EXPECT_EQ(m_pApi->pfnOpenEx(szOpen, FT_OPEN_BY_DESCRIPTION, &hData), FT_OK);

    // A 79-character description is refused.
    char szLong[80];
    std::memset(szLong, 'x', sizeof szLong - 1);
    szLong[sizeof szLong - 1] = '\0';
    data.Description = szLong;
    EXPECT_NE(m_pApi->pfnEE_Program(h, &data), FT_OK);

    // The user area holds exactly nSize bytes. The pattern i * 7 wraps modulo 256 in the cast, and
    // one byte more than nSize is refused.
    std::uint32_t nSize = 0;
    ASSERT_EQ(m_pApi->pfnEE_UASize(h, &nSize), FT_OK);
    std::vector<std::uint8_t> written(nSize), read(nSize);
    for (std::uint32_t i = 0; i < nSize; ++i)
        written[i] = static_cast<std::uint8_t>(i * 7);
    ASSERT_EQ(m_pApi->pfnEE_UAWrite(h, written.data(), nSize), FT_OK);
    std::uint32_t nRead = 0;
    ASSERT_EQ(m_pApi->pfnEE_UARead(h, read.data(), nSize, &nRead), FT_OK);
    EXPECT_EQ(read, written);
    std::vector<std::uint8_t> tooLong(nSize + 1);
    EXPECT_NE(m_pApi->pfnEE_UAWrite(h, tooLong.data(), nSize + 1), FT_OK);

    // Put the texts back: the EEPROM outlives a reset, like the chip's.
    char szOld[] = "Vadel Sim";
    data.Description = szOld;
    EXPECT_EQ(m_pApi->pfnEE_Program(h, &data), FT_OK);
}

}  // namespace
