// Recording runs against the simulated box on its virtual clock: the file, the ways a run
// ends, the form's states and the hand-over to the GUI thread.
#include "FakeHost.h"
#include "SimBoxFixture.h"

#include "acquisition/CAcquisition.h"
#include "acquisition/Messages.h"
#include "res/Resource.h"
#include "acquisition/SensorConversions.h"
#include "instrument/d2xx/D2xxBackends.h"
#include "instrument/d2xx/sim/SimulatedBox.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sndfile.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <csignal>
#include <iterator>
#include <sys/resource.h>
#include <thread>
#include <vector>

using namespace acq;
using namespace res;

namespace {

// The names the file ends with when no signal name is changed: six null-terminated names of 5
// bytes each, so the length 30 has to be given, or the string would stop at the first null.
const std::string kDefaultTrailer("Mic1\0Mic2\0Mic3\0Mic4\0Mic5\0Mic6\0", 30);

// Reads the whole file as raw bytes; a missing or unreadable file gives an empty string, which
// then fails any comparison with an expected file.
std::string Slurp(const QString& strPath)
{
    std::ifstream in(strPath.toStdString(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Appends v as two little-endian bytes, the order the RIFF header and the 16-bit samples use; e.g.
// 0x1234 appends 0x34 then 0x12.
void Put16(std::string& s, unsigned v)
{
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
}

// Appends v as four little-endian bytes, low half first, through two calls to Put16.
void Put32(std::string& s, unsigned v)
{
    Put16(s, v & 0xFFFF);
    Put16(s, v >> 16);
}

// The file a run of nBlocks blocks of the inputs in nMask must leave, byte for byte.
std::string ExpectedFile(int nMask, int nBlocks, const std::string& strTrailer = kDefaultTrailer)
{
    // Collects the mask's set bits from low to high; that order is the channel order inside each
    // frame, so mask 48 gives bit 4 then bit 5.
    std::vector<int> bits;
    for (int b = 0; b < 6; ++b)
        if (nMask & (1 << b))
            bits.push_back(b);
    const unsigned n = static_cast<unsigned>(bits.size());
    // Each block holds 256 frames of 2 bytes per channel; e.g. 122 blocks of two channels give 122
    // × 256 × 2 × 2 = 124928 data bytes.
    const unsigned nData = static_cast<unsigned>(nBlocks) * 256 * 2 * n;
    std::string s = "RIFF";
    // The RIFF size counts what follows its own 8 bytes: 36 header bytes plus the data, with the
    // trailer left out.
    Put32(s, 36 + nData);
    s += "WAVEfmt ";
    // A 16-byte format chunk of PCM (tag 1) at 31250 frames a second; byte rate and block align
    // follow from n channels of 16 bits.
    Put32(s, 16);
    Put16(s, 1);
    Put16(s, n);
    Put32(s, 31250);
    Put32(s, 31250 * 2 * n);
    Put16(s, 2 * n);
    Put16(s, 16);
    s += "data";
    Put32(s, nData);
    // Frame f counts across all blocks, and each sample is the simulator's value for that bit and
    // frame, kept as its low 16 bits so negative values come out in two's complement.
    for (long long f = 0; f < nBlocks * 256LL; ++f)
        for (int b : bits)
            Put16(s, static_cast<unsigned>(sim::SampleValue(b, f)) & 0xFFFF);
    // The trailer follows the data chunk and lies outside both sizes the header declares.
    return s + strTrailer;
}

// Each test gets a fresh temporary folder and fake host; the folder is checked before the
// simulated box is set up.
class RecordRun : public SimBoxTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        SimBoxTest::SetUp();
    }

    // Mics by caption number, as the operator ticks them.
    static void Tick(CAcquisition& acq, std::initializer_list<int> mics)
    {
        // m_bMic runs opposite to the caption number: Mic1 is element 5 and Mic6 element 0; e.g.
        // Tick({1, 2}) sets elements 5 and 4, which the mask of 48 in the first test bears out.
        for (BOOL& b : acq.m_bMic)
            b = FALSE;
        for (int nMic : mics)
            acq.m_bMic[6 - nMic] = TRUE;
    }

    // Start, wait for the thread, and let the timer see the end.
    static void RunToEnd(CAcquisition& acq)
    {
        // Only OnTimer, the GUI thread's tick, ends the run as IsRunActive sees it; the thread
        // having finished is not enough, so the wait comes first and the tick after it.
        acq.OnStart();
        ASSERT_TRUE(acq.IsRunActive());
        ASSERT_TRUE(acq.WaitForRunEnd(60'000));
        acq.OnTimer();
        ASSERT_FALSE(acq.IsRunActive());
    }

    // Every file lives in the per-test temporary folder, so no run sees another test's file.
    QString Path(const char* pszName) const { return m_dir.filePath(QString::fromLatin1(pszName)); }

    QTemporaryDir m_dir;
    CFakeHost m_host;
};

}  // namespace

TEST_F(RecordRun, OneSecondTwoChannelsIsExactToTheByte)
{
    CAcquisition acq(m_host);
    Tick(acq, {1, 2});
    acq.m_strOutputFile = Path("one.wav");
    RunToEnd(acq);

    EXPECT_TRUE(m_host.m_messages.isEmpty()) << m_host.m_messages.join("; ").toStdString();
    // Mics 1 and 2 are bits 5 and 4: 32 + 16 = 48.
    EXPECT_EQ(acq.m_nChannelMask, 48);
    const std::string strFile = Slurp(acq.m_strOutputFile);
    // One second at 31250 frames a second yields 122 whole blocks of 256 frames, 31232 frames; the
    // 18 frames left over are not recorded.
    const std::string strExpected = ExpectedFile(48, 122);
    ASSERT_EQ(strFile.size(), strExpected.size());
    EXPECT_TRUE(strFile == strExpected) << "first difference at byte "
                                        << std::mismatch(strFile.begin(), strFile.end(), strExpected.begin()).first -
                                               strFile.begin();

    // A common reader takes it as 31232 two-channel frames and ignores the names.
    SF_INFO info{};
    // A common reader must accept the header as written; the trailer outside the data chunk must
    // not disturb it.
    SNDFILE* pSnd = sf_open(acq.m_strOutputFile.toStdString().c_str(), SFM_READ, &info);
    ASSERT_NE(pSnd, nullptr) << sf_strerror(nullptr);
    EXPECT_EQ(info.frames, 31232);
    EXPECT_EQ(info.channels, 2);
    EXPECT_EQ(info.samplerate, 31250);
    sf_close(pSnd);

    const RUNRESULT& run = acq.LastRun();
    EXPECT_TRUE(run.bCompleted);
    EXPECT_EQ(run.nBlocks, 122);
    EXPECT_TRUE(run.bTrailer);
    // After the run the box shows no breach, RTS lowered, and both the stream and the buzzer off.
    EXPECT_EQ(sim::Box().BreachCount(), 0);
    EXPECT_FALSE(sim::Box().IsRtsRaised());
    EXPECT_FALSE(sim::Box().IsStreaming());
    EXPECT_FALSE(sim::Box().IsBuzzerOn());
    // The progress range's upper end equals the 122 blocks of the run.
    EXPECT_EQ(m_host.m_nUpper, 122);

    // The last block reached the plot's buffer, the rows beyond N untouched.
    for (int f = 0; f < 256; ++f) {
        // Row 0 of the plot's buffer holds the lower bit, 4, and row 1 bit 5, both from frames of
        // block 121, the last one.
        ASSERT_EQ(g_dCapture[0][f], sim::SampleValue(4, 121 * 256 + f));
        ASSERT_EQ(g_dCapture[1][f], sim::SampleValue(5, 121 * 256 + f));
    }
    // Row 2 still holds the 12345.0 it held before the run: only as many rows as channels are
    // written.
    EXPECT_EQ(g_dCapture[2][0], 12345.0);
    EXPECT_GE(m_host.m_nInvalidations, 1);
}

TEST_F(RecordRun, TheRunTalksToTheChosenBoxAndStopsAStreamLeftRunning)
{
    // Another chip ahead of the box, and the box still streaming all six inputs.
    Configure("other,streaming");
    CAcquisition acq(m_host);
    // The run opens the box by this serial rather than the other chip the simulator puts ahead of
    // it.
    acq.m_strDevice = QStringLiteral("VDL0001");
    Tick(acq, {1, 2});
    acq.m_strOutputFile = Path("chosen.wav");
    RunToEnd(acq);

    EXPECT_TRUE(m_host.m_messages.isEmpty()) << m_host.m_messages.join("; ").toStdString();
    // The file still starts at frame 0 of the simulator's values, so nothing of the stream left
    // running reaches it.
    EXPECT_TRUE(Slurp(acq.m_strOutputFile) == ExpectedFile(48, 122));
    const BOXIDENTITY& box = acq.LastRun().box;
    EXPECT_EQ(box.strBackend, "simulated");
    EXPECT_EQ(box.strSerial, "VDL0001");
    EXPECT_EQ(box.strProduct, "Vadel Sim");
    EXPECT_EQ(m_host.m_status[STATUSPANE::Box], "Box: VDL0001 \"Vadel Sim\" via simulated");
    // A stream found running is reported in its own status pane, not as a message.
    EXPECT_TRUE(m_host.m_status[STATUSPANE::BoxNote].contains("still streaming"));
    EXPECT_EQ(sim::Box().BreachCount(), 0);
}

TEST_F(RecordRun, FormStatesAroundARun)
{
    CAcquisition acq(m_host);
    acq.m_strOutputFile = Path("states.wav");
    // m_nTime is in seconds: 15 here, 15 × 122 = 1830 blocks.
    acq.m_nTime = 15;
    std::atomic<int> nSeenRunning{0};
    // Block 0's callback records whether both flags are set while the run streams; it runs while
    // the test thread is in the wait below.
    acq.SetBlockObserver([&](int nBlock) {
        if (nBlock == 0)
            nSeenRunning = acq.m_bRunning && acq.m_bRecording;
    });
    acq.OnStart();
    for (int nId : {IDC_GO, IDC_TEST_ADC, IDC_START, IDC_SENSOR_SETUP})
        EXPECT_FALSE(m_host.m_enabled[nId]) << nId;
    EXPECT_TRUE(m_host.m_enabled[IDC_STOP]);
    EXPECT_EQ(m_host.m_texts[IDC_SENSOR1], "");
    EXPECT_EQ(m_host.m_nPos, 0);
    // The upper end is 1831, one more than the 1830 blocks recorded, and odd.
    EXPECT_EQ(m_host.m_nUpper, 1831) << "the range is not rounded to even";

    ASSERT_TRUE(acq.WaitForRunEnd(60'000));
    EXPECT_TRUE(nSeenRunning);
    EXPECT_FALSE(acq.m_bRunning);
    // m_bRunning falls as soon as the thread ends, m_bRecording only when OnTimer sees the end, so
    // the form changes on the GUI thread's tick.
    EXPECT_TRUE(acq.m_bRecording) << "finished, until the timer sees it";
    // Set to 77 so that its return to 0 can only come from the OnTimer call.
    m_host.m_nPos = 77;
    acq.OnTimer();
    EXPECT_FALSE(acq.m_bRecording);
    for (int nId : {IDC_GO, IDC_TEST_ADC, IDC_START, IDC_SENSOR_SETUP})
        EXPECT_TRUE(m_host.m_enabled[nId]) << nId;
    EXPECT_FALSE(m_host.m_enabled[IDC_STOP]) << "the end of a run disables Stop too";
    EXPECT_EQ(m_host.m_nPos, 0);
    EXPECT_EQ(acq.LastRun().nBlocks, 1830);

    // A "Stop" pressed after the end does not cut the next run short.
    acq.OnStop();
    // A one-second run must then record all 122 blocks, so the stale Stop does not carry into the
    // new run.
    acq.m_nTime = 1;
    RunToEnd(acq);
    EXPECT_EQ(acq.LastRun().nBlocks, 122);
}

TEST_F(RecordRun, StopDuringBlockTenKeepsElevenBlocks)
{
    CAcquisition acq(m_host);
    Tick(acq, {1, 2});
    acq.m_strOutputFile = Path("stop.wav");
    // Stop raised while block 10 is read still keeps block 10: blocks 0 to 10, eleven in all.
    acq.SetBlockObserver([&](int nBlock) {
        if (nBlock == 10)
            acq.m_bStop = TRUE;  // what "Stop" raises, while block 10 is being read
    });
    RunToEnd(acq);
    EXPECT_TRUE(m_host.m_messages.isEmpty());
    EXPECT_EQ(acq.LastRun().nBlocks, 11);
    EXPECT_TRUE(Slurp(acq.m_strOutputFile) == ExpectedFile(48, 11));
    // The stop flag is cleared again once the run has ended.
    EXPECT_FALSE(acq.m_bStop);
    EXPECT_EQ(sim::Box().BreachCount(), 0);
    EXPECT_FALSE(sim::Box().IsStreaming());
}

TEST_F(RecordRun, SensorWordsAlternateAndFeedTheStatusAndSeries)
{
    // Sensor loop 1 is simulated at 20 mA and loop 2 at 4 mA.
    Configure("loop1=20,loop2=4");
    CAcquisition acq(m_host);
    acq.m_strOutputFile = Path("sensors.wav");
    acq.m_nTime = 60;
    // With these scales 20 mA on sensor 1 is its top value and 4 mA on sensor 2 its bottom one.
    acq.m_dSensor1At4mA = 0.0;
    acq.m_dSensor1At20mA = 10.0;
    acq.m_dSensor2At4mA = -50.0;
    acq.m_dSensor2At20mA = 150.0;
    std::atomic<bool> bPaused{false}, bResume{false};
    std::atomic<int> nBefore1{-1}, nBefore2{-1};
    acq.SetBlockObserver([&](int nBlock) {
        if (nBlock == 0) {
            nBefore1 = acq.m_nSensor1Raw.load();
            nBefore2 = acq.m_nSensor2Raw.load();
        }
        if (nBlock == 3662) {
            bPaused = true;
            while (!bResume)
                std::this_thread::yield();
        }
    });
    acq.OnStart();
    // Spins until the run thread is parked inside block 3662.
    while (!bPaused)
        std::this_thread::yield();
    acq.OnTimer();  // the GUI thread's tick while block 3662 is being read
    bResume = true;
    EXPECT_EQ(m_host.m_nPos, 3662);
    EXPECT_EQ(m_host.m_strProgressText, "0:30");
    const unsigned nWord1 = sim::LoopWord(20.0), nWord2 = sim::LoopWord(4.0);
    EXPECT_EQ(m_host.m_texts[IDC_SENSOR1], FormatSensor1(SensorValue(nWord1, 0.0, 10.0)));
    EXPECT_EQ(m_host.m_texts[IDC_SENSOR2], FormatSensor2(SensorValue(nWord2, -50.0, 150.0)));
    // The sensor text goes straight to the controls; the string member bound to the form stays
    // empty.
    EXPECT_EQ(acq.m_strSensor1, "") << "the bound members do not change";

    ASSERT_TRUE(acq.WaitForRunEnd(60'000));
    acq.OnTimer();
    EXPECT_EQ(nBefore1, 0);
    EXPECT_EQ(nBefore2, 0);
    // At the end the raw members hold the words the simulator sends for 20 mA and 4 mA.
    EXPECT_EQ(static_cast<unsigned>(acq.m_nSensor1Raw), nWord1);
    EXPECT_EQ(static_cast<unsigned>(acq.m_nSensor2Raw), nWord2);
    const CSensorSeries& series = acq.LastRun().series;
    // Each sensor's series holds 256 values for this run; both loops stay at one current, so any
    // value equals the scaled word.
    ASSERT_EQ(series.Count(1), 256);
    ASSERT_EQ(series.Count(2), 256);
    EXPECT_DOUBLE_EQ(series.Values(1)[255], SensorValue(nWord1, 0.0, 10.0));
    EXPECT_DOUBLE_EQ(series.Values(2)[0], SensorValue(nWord2, -50.0, 150.0));
}

TEST_F(RecordRun, FailuresLeaveAValidOrUntouchedFile)
{
    // One failure per case: the simulator's options, the output path, the one message expected,
    // and the blocks the file keeps.
    struct Case {
        const char* pszName;
        const char* pszOptions;
        const char* pszPath;  // relative to the test folder unless absolute
        const char* pszMessage;
        int nBlocks;   // in the file; -1: the file is not touched
        bool bStreamed;
    };
    const Case cases[] = {
        {"stalled box", "stall=5", "stall.wav", "Serial port exception", 5, true},
        {"no box", "absent", "absent.wav",
         "Can't open communication ports\nNo box found: no dual-channel USB chip is connected.", -1, false},
        {"no such folder", "", "missing/dir/x.wav", "File exception", -1, false},
        {"full device", "", "/dev/full", "File exception", -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        Configure(c.pszOptions);
        // A fresh host per case keeps messages and control states from carrying over.
        CFakeHost host;
        CAcquisition acq(host);
        Tick(acq, {1, 2});
        // Absolute paths are used as given; the others land in the test folder.
        const QString strPath = c.pszPath[0] == '/' ? QString::fromLatin1(c.pszPath) : Path(c.pszPath);
        acq.m_strOutputFile = strPath;
        // Only a plain name in the test folder gets a "precious" file beforehand, to check that a
        // run failing before any block leaves an existing file as it was; /dev/full and the
        // missing folder cannot hold one.
        const bool bRegular = c.pszPath[0] != '/' && !QString::fromLatin1(c.pszPath).contains('/');
        if (bRegular) {
            std::ofstream(strPath.toStdString(), std::ios::binary) << "precious";
        }
        RunToEnd(acq);
        EXPECT_EQ(host.m_messages, QStringList{c.pszMessage});
        const RUNRESULT& run = acq.LastRun();
        EXPECT_FALSE(run.bCompleted);
        EXPECT_EQ(g_dCapture[0][0], 12345.0) << "a failed run does not replace the plot";
        if (c.nBlocks >= 0) {
            EXPECT_EQ(run.nBlocks, c.nBlocks);
            // The stalled run's file is whole: header sizes for 5 blocks, the samples and the
            // names.
            EXPECT_TRUE(Slurp(strPath) == ExpectedFile(48, c.nBlocks));
        } else if (bRegular) {
            EXPECT_EQ(Slurp(strPath), "precious");
        }
        // Only the stalled case ever starts a stream; the missing box and the file failures end
        // the run before that.
        EXPECT_EQ(sim::Box().StreamsStarted() > 0, c.bStreamed);
        EXPECT_FALSE(sim::Box().IsRtsRaised());
        // Whatever the failure, RTS is lowered and both channels of the chip are closed.
        EXPECT_FALSE(sim::Box().IsChannelOpen(0) || sim::Box().IsChannelOpen(1));
        EXPECT_TRUE(host.m_enabled[IDC_START]) << "the form returns to idle";
    }
}

// The chip loses bytes inside block 7 and the driver tells of it once the block has arrived:
// that block is not kept, the box's stream is ended properly, and the operator learns why.
TEST_F(RecordRun, LostDataEndsTheRunAfterTheLastIntactBlock)
{
    // The simulated chip loses bytes inside block 7.
    Configure("overrun=7");
    CAcquisition acq(m_host);
    Tick(acq, {1, 2});
    acq.m_nTime = 5;
    acq.m_strOutputFile = Path("lost.wav");
    RunToEnd(acq);

    ASSERT_EQ(m_host.m_messages.size(), 1);
    // The message is kMsgDataLost and the reason kLossChipOverrun, joined by a newline.
    EXPECT_EQ(m_host.m_messages[0], QString::fromLatin1(kMsgDataLost) + '\n' + QString::fromLatin1(kLossChipOverrun));
    const RUNRESULT& run = acq.LastRun();
    EXPECT_EQ(run.nEnd, RUNEND::Failure);
    EXPECT_EQ(run.nBlocks, 7);
    EXPECT_FALSE(run.bCompleted);
    // The lost-byte count is the simulator's fixed overrun size, both in the result and in the
    // live atomic member.
    EXPECT_EQ(run.nLostBytes, static_cast<long long>(sim::CSimulatedBox::kOverrunBytes));
    EXPECT_EQ(acq.m_nLostBytes.load(), run.nLostBytes);
    EXPECT_EQ(run.strLossReason, QString::fromLatin1(kLossChipOverrun));
    // Blocks 0 to 6 are kept; block 7 arrived but is dropped because the loss was reported with
    // it.
    EXPECT_TRUE(Slurp(acq.m_strOutputFile) == ExpectedFile(48, 7));
    EXPECT_EQ(g_dCapture[0][0], 12345.0) << "the lost block does not reach the plot";
    EXPECT_FALSE(sim::Box().IsStreaming());
    EXPECT_FALSE(sim::Box().IsRtsRaised());
    EXPECT_EQ(sim::Box().BreachCount(), 0);

    // How other runs ended.
    Configure("");
    RunToEnd(acq);
    EXPECT_EQ(acq.LastRun().nEnd, RUNEND::Planned);
    EXPECT_EQ(acq.LastRun().nLostBytes, 0);
    EXPECT_EQ(acq.m_nLostBytes.load(), 0);
    // Stop raised at block 3 ends the run as RUNEND::Stop, where the full run before ended as
    // Planned.
    acq.SetBlockObserver([&](int nBlock) {
        if (nBlock == 3)
            acq.m_bStop = TRUE;
    });
    RunToEnd(acq);
    EXPECT_EQ(acq.LastRun().nEnd, RUNEND::Stop);
}

// A disk that fills during the stream: the box is still there, so its stream, RTS and buzzer
// are ended properly, and the file keeps its whole blocks and the names.
TEST_F(RecordRun, FileFailureMidStreamEndsTheStreamCleanly)
{
    CAcquisition acq(m_host);
    Tick(acq, {1, 2});
    // The buzzer is on so that the failure path can be seen to switch it off.
    acq.m_bBuzzer = TRUE;
    acq.m_strOutputFile = Path("full.wav");
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    void (*oldHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    rlimit lim = old;
    // Header plus ten whole blocks of 1024 bytes, then 600 bytes of block 10: the write of block
    // 10 fails partway; SIGXFSZ is ignored above so the write returns an error instead of the
    // signal ending the process.
    lim.rlim_cur = 44 + 10 * 1024 + 600;  // block 10 is cut short
    setrlimit(RLIMIT_FSIZE, &lim);
    acq.OnStart();
    const bool bEnded = acq.WaitForRunEnd(60'000);
    // Limit and handler are restored before any assertion can return early.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    ASSERT_TRUE(bEnded);
    acq.OnTimer();

    EXPECT_EQ(m_host.m_messages, QStringList{"File exception"});
    EXPECT_EQ(acq.LastRun().nBlocks, 10);
    EXPECT_FALSE(acq.LastRun().bCompleted);
    // The file is cut back to ten whole blocks and still gets its names: 44 + 10240 + 30 bytes fit
    // under the limit of 10884.
    EXPECT_TRUE(Slurp(acq.m_strOutputFile) == ExpectedFile(48, 10));
    EXPECT_EQ(g_dCapture[0][0], 12345.0) << "a failed run does not replace the plot";
    EXPECT_FALSE(sim::Box().IsStreaming());
    EXPECT_FALSE(sim::Box().IsRtsRaised());
    EXPECT_FALSE(sim::Box().IsBuzzerOn());
    EXPECT_EQ(sim::Box().BreachCount(), 0);
}

TEST_F(RecordRun, StartRefusesWithoutAThread)
{
    struct Case {
        const char* pszName;
        bool bValid;
        const char* pszOutput;
        bool bAnyMic;
        const char* pszMessage;  // null: none
    };
    // A rejected time gives no message from the acquisition; an empty output path and no ticked
    // microphone each give one.
    const Case cases[] = {
        {"time rejected", false, "x.wav", true, nullptr},
        {"no output file", true, "", true, "No output file specified"},
        {"no microphone", true, "x.wav", false, "No microphone selected"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        CFakeHost host;
        host.m_bValid = c.bValid;
        CAcquisition acq(host);
        acq.m_strOutputFile = QString::fromLatin1(c.pszOutput);
        // Tick with no captions clears all six boxes.
        if (!c.bAnyMic)
            Tick(acq, {});
        acq.OnStart();
        EXPECT_FALSE(acq.IsRunActive());
        EXPECT_EQ(host.m_messages, c.pszMessage ? QStringList{c.pszMessage} : QStringList{});
        // OnStart changed no control when it refused.
        EXPECT_TRUE(host.m_enabled.empty()) << "the form stays as it was";
        EXPECT_EQ(sim::Box().StreamsStarted(), 0);
    }
}

TEST_F(RecordRun, ShutdownDuringARunFinishesTheFile)
{
    // Held on the heap so that it can be destroyed while its run is going.
    auto pAcq = std::make_unique<CAcquisition>(m_host);
    CAcquisition& acq = *pAcq;
    // Mic3 is element 3, bit 3, mask 8.
    Tick(acq, {3});
    acq.m_nTime = 1500;
    acq.m_strOutputFile = Path("shutdown.wav");
    std::atomic<bool> bReached{false};
    // Block 20's callback waits for the stop flag, so the stop raised by the destructor lands
    // inside block 20 and the file keeps 21 blocks.
    acq.SetBlockObserver([&](int nBlock) {
        if (nBlock == 20) {
            bReached = true;
            while (!acq.m_bStop)
                std::this_thread::yield();
        }
    });
    acq.OnStart();
    while (!bReached)
        std::this_thread::yield();
    const QString strPath = acq.m_strOutputFile;
    pAcq.reset();  // the owner goes away: stop, wait, file finished
    // The destructor left a finished file: 21 blocks of the one channel, header and names.
    EXPECT_TRUE(Slurp(strPath) == ExpectedFile(8, 21));
    EXPECT_FALSE(sim::Box().IsStreaming());
    EXPECT_TRUE(m_host.m_messages.isEmpty());
}

TEST_F(RecordRun, ThreeChannelRunHandsItsLastBlockToThePlot)
{
    CAcquisition acq(m_host);
    Tick(acq, {1, 4, 6});  // bits 5, 2, 0
    acq.m_strOutputFile = Path("three.wav");
    // Signal name 2 is empty and shows in the trailer as a lone null.
    for (int k = 0; k < 6; ++k)
        acq.m_strSignalName[k] = k == 2 ? QString() : QStringLiteral("S%1").arg(k);
    RunToEnd(acq);
    // Plot rows follow the bits from low to high; mask 37 = 1 + 4 + 32.
    const int bits[3] = {0, 2, 5};
    for (int j = 0; j < 3; ++j)
        for (int f = 0; f < 256; ++f)
            ASSERT_EQ(g_dCapture[j][f], sim::SampleValue(bits[j], 121 * 256 + f)) << j << " " << f;
    EXPECT_EQ(g_dCapture[3][0], 12345.0);
    EXPECT_TRUE(Slurp(acq.m_strOutputFile) == ExpectedFile(37, 122, std::string("S0\0S1\0\0S3\0S4\0S5\0", 16)));
}
