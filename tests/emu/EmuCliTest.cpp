// vadel-cli through libftdi1 and the real libusb on an emulated chip with the box behind it,
// run by vadel-emu: the readings and a capture as on the simulated box, a recording exact to
// the sample, "Stop", an unplug, a stall, a silent box, a chip that cannot be opened and why,
// the recording process stopped for a second (nothing lost) and for longer than the transfers
// in flight cover (reported as lost data, every block before the loss kept), the box chosen
// by serial behind another chip, and the self-test.
#include "instrument/d2xx/sim/SimOptions.h"
#include "tests/tools/CliProcess.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <functional>
#include <map>
#include <string>

namespace {

using RESULT = clitest::CliResult;

class Emulated : public ::testing::Test {
protected:
    static constexpr int kAttempts = 3;

    void SetUp() override
    {
        if (std::string(VADEL_EMU_PATH).empty())
            GTEST_SKIP() << "vadel-emu was not built: umockdev is missing (Debian: umockdev, libumockdev-dev)";
        ASSERT_TRUE(m_dir.isValid());
    }

    void Start(QProcess& process, const QString& strProgram, const QStringList& args) const
    {
        clitest::StartIn(process, m_dir, strProgram, args);
    }
    // vadel-emu EMUARGS --report report.txt -- vadel-cli CLIARGS
    void StartEmulated(QProcess& process, const QStringList& emuArgs, const QStringList& cliArgs) const
    {
        Start(process, QStringLiteral(VADEL_EMU_PATH),
              emuArgs + QStringList{"--report", "report.txt", "--", QStringLiteral(VADEL_CLI_PATH)} + cliArgs);
    }
    static RESULT Finish(QProcess& process) { return clitest::Finish(process); }
    // A stream in real time on a shared machine: a run whose chip overran for a reason the
    // test did not give (another process held the processors) proves nothing and is repeated.
    RESULT Emulate(const QStringList& emuArgs, const QStringList& cliArgs,
                   const std::function<bool()>& conclusive = nullptr) const
    {
        RESULT r;
        for (int nAttempt = 0; nAttempt < kAttempts; ++nAttempt) {
            QProcess process;
            StartEmulated(process, emuArgs, cliArgs);
            r = Finish(process);
            if (conclusive ? conclusive() : Report()["chip0.overruns.b"] == 0)
                break;
        }
        return r;
    }
    RESULT Simulate(const QStringList& cliArgs) const
    {
        QProcess process;
        Start(process, QStringLiteral(VADEL_CLI_PATH), cliArgs);
        return Finish(process);
    }
    QByteArray Read(const QString& strName) const
    {
        QFile file(m_dir.filePath(strName));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // What the emulator reported about chip 0 and the host.
    std::map<std::string, long long> Report() const
    {
        std::map<std::string, long long> values;
        for (const QByteArray& line : Read(QStringLiteral("report.txt")).split('\n')) {
            const int nEq = line.indexOf('=');
            if (nEq > 0)
                values[line.left(nEq).toStdString()] = line.mid(nEq + 1).toLongLong();
        }
        return values;
    }

    QTemporaryDir m_dir;
};

unsigned Le32(const QByteArray& bytes, int nAt)
{
    unsigned v = 0;
    for (int i = 3; i >= 0; --i)
        v = v << 8 | static_cast<unsigned char>(bytes[nAt + i]);
    return v;
}

// A recording of all six inputs: its whole blocks, checked sample by sample against the box's
// signals, and the signal names after them. The block count, or -1 when the file is not valid.
int CheckSixChannelFile(const QByteArray& file)
{
    constexpr int kBlockBytes = 256 * 6 * 2;
    if (file.size() < 44 || !file.startsWith("RIFF"))
        return -1;
    const unsigned nData = Le32(file, 40);
    if (nData % kBlockBytes != 0 || 44 + nData + 30 != static_cast<unsigned>(file.size()) ||
        Le32(file, 4) != 36 + nData)
        return -1;
    const auto* p = reinterpret_cast<const unsigned char*>(file.constData()) + 44;
    for (unsigned i = 0; i < nData / 2; ++i) {
        const long long nFrame = i / 6;
        const int nBit = static_cast<int>(i % 6);
        const auto w = static_cast<std::int16_t>(p[2 * i] | p[2 * i + 1] << 8);
        if (w != sim::SampleValue(nBit, nFrame))
            return -1;
    }
    if (file.mid(static_cast<int>(44 + nData)) != QByteArray("Mic1\0Mic2\0Mic3\0Mic4\0Mic5\0Mic6\0", 30))
        return -1;
    return static_cast<int>(nData / kBlockBytes);
}

TEST_F(Emulated, ReadingsAndACaptureAsOnTheSimulatedBox)
{
    const QString strBox = QStringLiteral("loop1=20,loop2=4,temp=30");
    const RESULT sensors = Emulate({"--box", strBox}, {"sensors"});
    EXPECT_EQ(sensors.nExit, 0) << sensors.strErr.toStdString();
    EXPECT_EQ(sensors.strOut, Simulate({"--simulate=fast," + strBox, "sensors"}).strOut);
    EXPECT_EQ(Report()["chip0.in_urbs.a"], 0) << "the command channel is never read";

    const RESULT capture = Emulate({}, {"capture", "--mics", "1,6", "--csv", "emu.csv"});
    EXPECT_EQ(capture.nExit, 0) << capture.strErr.toStdString();
    ASSERT_EQ(Simulate({"--simulate=fast", "capture", "--mics", "1,6", "--csv", "sim.csv"}).nExit, 0);
    EXPECT_FALSE(Read("emu.csv").isEmpty());
    EXPECT_EQ(Read("emu.csv"), Read("sim.csv"));
}

TEST_F(Emulated, ATwoSecondRecordingIsExactToTheSample)
{
    const RESULT r = Emulate({}, {"record", "--time", "2", "--mics", "2,6", "--output", "emu.wav"});
    EXPECT_EQ(r.nExit, 0) << r.strErr.toStdString();
    EXPECT_TRUE(r.strOut.contains("Recorded 62464 frames (244 blocks)")) << r.strOut.toStdString();
    ASSERT_EQ(Simulate({"--simulate=fast", "record", "--time", "2", "--mics", "2,6", "--output", "sim.wav"}).nExit, 0);
    EXPECT_TRUE(Read("emu.wav") == Read("sim.wav"));
    std::map<std::string, long long> report = Report();
    EXPECT_EQ(report["chip0.in_urbs.a"], 0) << "the command channel is never read";
    EXPECT_EQ(report["chip0.lost.b"], 0);
    EXPECT_EQ(report["chip0.breaches"], 0);
}

TEST_F(Emulated, StopFinishesTheFile)
{
    QProcess process;
    StartEmulated(process, {}, {"record", "--time", "60", "--output", "stop.wav"});
    ASSERT_TRUE(process.waitForStarted());
    // Under way once the file holds a few dozen blocks.
    const qint64 nEnough = 44 + 40 * 256 * 12;
    for (int i = 0; i < 6000 && QFile(m_dir.filePath("stop.wav")).size() < nEnough; ++i)
        QThread::msleep(10);
    ASSERT_GE(QFile(m_dir.filePath("stop.wav")).size(), nEnough);
    ::kill(static_cast<pid_t>(process.processId()), SIGINT);  // passed on to vadel-cli: "Stop"
    const RESULT r = Finish(process);
    EXPECT_EQ(r.nExit, 0) << r.strErr.toStdString();
    const int nBlocks = CheckSixChannelFile(Read("stop.wav"));
    EXPECT_GE(nBlocks, 40);
    EXPECT_LT(nBlocks, 60 * 122);
    EXPECT_TRUE(r.strOut.contains(QStringLiteral("(%1 blocks)").arg(nBlocks))) << r.strOut.toStdString();
}

TEST_F(Emulated, FailuresKeepEveryWholeBlockThatArrived)
{
    struct Case {
        const char* pszName;
        QStringList emuArgs;
        const char* pszTime;
        int nStreamed;  // blocks the box streamed before the failure, at least
        int nMayLose;   // of those, what the chip held when it went: its FIFO, the block in transit
    };
    const Case cases[] = {
        // The unplug comes with a read transfer on its way to the chip, the race that once
        // left that transfer waiting for ever and the program with it.
        {"unplugged", {"--unplug-after", "200", "--unplug-on-read"}, "5", 200, 3},
        // The controller keeps the transfers and never gives them back, not even cancelled.
        {"hung controller", {"--hang-after", "150"}, "5", 150, 3},
        {"stalled box", {"--box", "stall=100"}, "5", 100, 0},
        {"silent box", {"--box", "silent"}, "1", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        const RESULT r = Emulate(c.emuArgs, {"record", "--time", c.pszTime, "--output", "failed.wav"});
        EXPECT_EQ(r.nExit, 1);
        EXPECT_TRUE(r.strErr.contains("Serial port exception")) << r.strErr.toStdString();
        const std::map<std::string, long long> report = Report();
        const long long nStreamed = report.at("chip0.blocks");
        EXPECT_GE(nStreamed, c.nStreamed);
        const int nBlocks = CheckSixChannelFile(Read("failed.wav"));
        EXPECT_LE(nBlocks, nStreamed);
        EXPECT_GE(nBlocks, nStreamed - c.nMayLose);
        EXPECT_EQ(report.at("chip0.breaches"), 0);
    }
}

TEST_F(Emulated, AChipThatCannotBeOpenedSaysWhy)
{
    struct Case {
        QStringList emuArgs;
        const char* pszReason;  // part of the line after the message
    };
    const Case cases[] = {
        {{"--deny"}, "Permission denied on /dev/bus/usb/"},
        {{"--type", "2232d"}, "refuses 6000000 baud"},
        {{"--ids", "1234:5678"}, "If the box is among them, set VADEL_USB_IDS=1234:5678."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.emuArgs.join(' ').toStdString());
        const RESULT r = Emulate(c.emuArgs, {"sensors"});
        EXPECT_EQ(r.nExit, 1);
        EXPECT_TRUE(r.strErr.startsWith("Can't open communication ports\n")) << r.strErr.toStdString();
        EXPECT_TRUE(r.strErr.contains(QString::fromLatin1(c.pszReason))) << r.strErr.toStdString();
    }
}

TEST_F(Emulated, StoppingTheRecordingProcessForASecondLosesNothing)
{
    const RESULT r = Emulate({"--stop-after", "250", "--stop-for", "1000"}, {"record", "--time", "6", "--output", "stopped.wav"});
    EXPECT_EQ(r.nExit, 0) << r.strErr.toStdString();
    EXPECT_EQ(CheckSixChannelFile(Read("stopped.wav")), 732);
    std::map<std::string, long long> report = Report();
    EXPECT_GE(report["host.stopped_ms"], 1000) << "the process was stopped";
    EXPECT_EQ(report["chip0.lost.b"], 0);
}

TEST_F(Emulated, ALongerStopIsReportedAsLostDataAndTheFileKeepsEveryBlockBeforeIt)
{
    // Longer than the transfers in flight cover: the chip's FIFO overflows.
    const RESULT r = Emulate({"--stop-after", "250", "--stop-for", "4000"}, {"record", "--time", "8", "--output", "lost.wav"},
                             [this] { return CheckSixChannelFile(Read("lost.wav")) >= 250; });
    EXPECT_EQ(r.nExit, 1);
    EXPECT_TRUE(r.strErr.contains("Data lost")) << r.strErr.toStdString();
    EXPECT_TRUE(r.strErr.contains("USB chip's receive buffer overflowed")) << r.strErr.toStdString();
    EXPECT_FALSE(r.strErr.contains("Serial port exception")) << r.strErr.toStdString();
    const int nBlocks = CheckSixChannelFile(Read("lost.wav"));
    EXPECT_GE(nBlocks, 250) << "every block before the stop, and those that waited in the transfers";
    EXPECT_LT(nBlocks, 976);
    EXPECT_GT(Report()["chip0.lost.b"], 0);
}

TEST_F(Emulated, TheBoxChosenBySerialBehindAnotherChip)
{
    const QStringList bus{"--chip", "--no-box", "--serial", "FPGA1", "--product", "Dual RS232-HS",
                          "--chip", "--serial", "BOX7"};
    const RESULT list = Emulate(bus, {"list"});
    EXPECT_EQ(list.nExit, 0) << list.strErr.toStdString();
    EXPECT_TRUE(list.strOut.startsWith("   BACK END  INDICES  SERIAL  PRODUCT        STATE\n"
                                       "*  libftdi1  0, 1     FPGA1   Dual RS232-HS  can be opened\n"
                                       "   libftdi1  2, 3     BOX7    Vadel Box      can be opened\n"))
        << list.strOut.toStdString();

    const RESULT r =
        Emulate(bus, {"--device", "BOX7", "record", "--time", "2", "--mics", "2,6", "--output", "emu.wav"},
                [this] { return Report()["chip1.overruns.b"] == 0; });
    EXPECT_EQ(r.nExit, 0) << r.strErr.toStdString();
    EXPECT_TRUE(r.strErr.isEmpty()) << r.strErr.toStdString();
    ASSERT_EQ(Simulate({"--simulate=fast", "record", "--time", "2", "--mics", "2,6", "--output", "sim.wav"}).nExit, 0);
    EXPECT_TRUE(Read("emu.wav") == Read("sim.wav"));
    std::map<std::string, long long> report = Report();
    EXPECT_EQ(report["chip0.command_bytes"], 0) << "nothing went to the other chip";
    EXPECT_EQ(report["chip1.lost.b"], 0);
    EXPECT_EQ(report["chip1.breaches"], 0);
}

TEST_F(Emulated, SelftestPassesOnAHealthyBoxAndNamesWhatFailsOnAFaultyOne)
{
    // The rate check compares the box's clock with the host's: it means something only when the
    // host fetched the stream as it came. Where the emulation itself could not keep up (a loaded
    // machine, a sanitizer build), the completed transfers pile up at the chip and the host sees
    // a slower box; such a run may fail that one check and no other.
    constexpr long long kKeptUpBytes = 12 * 1024;  // about 30 ms of the stream
    const auto keptUp = [this] {
        std::map<std::string, long long> report = Report();
        return report["chip0.overruns.b"] == 0 && report["chip0.backlog_max"] <= kKeptUpBytes;
    };
    const RESULT healthy = Emulate({}, {"selftest", "--time", "2"}, keptUp);
    const bool bKeptUp = keptUp();
    EXPECT_TRUE(healthy.strOut.contains("  back end  libftdi1\n"
                                        "  chip      VDL0001 \"Vadel Box\", device indices 0 and 1, high speed\n"
                                        "  EEPROM    manufacturer \"Vadel\", product \"Vadel Box\", serial \"VDL0001\"\n"))
        << healthy.strOut.toStdString();
    if (bKeptUp) {
        EXPECT_EQ(healthy.nExit, 0) << healthy.strOut.toStdString();
        EXPECT_TRUE(healthy.strOut.endsWith("All 9 checks passed.\n")) << healthy.strOut.toStdString();
    } else {
        EXPECT_TRUE(healthy.strOut.endsWith("All 9 checks passed.\n") ||
                    healthy.strOut.endsWith("1 of 9 checks failed: stream.\n"))
            << healthy.strOut.toStdString();
    }

    const RESULT faulty = Emulate({"--box", "loop1=2,temp=90"}, {"selftest", "--time", "2"}, keptUp);
    EXPECT_EQ(faulty.nExit, 1);
    EXPECT_TRUE(faulty.strOut.endsWith("2 of 9 checks failed: input 1, board temperature.\n") ||
                (!keptUp() && faulty.strOut.endsWith("3 of 9 checks failed: input 1, board temperature, stream.\n")))
        << faulty.strOut.toStdString();
}

}  // namespace
