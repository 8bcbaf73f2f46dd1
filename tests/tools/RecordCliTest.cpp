// vadel-cli's box commands driven end to end: the program against the simulated box, with
// an empty per-user settings location that it must not write.
#include "tests/tools/CliProcess.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <unistd.h>

namespace {

using clitest::CliResult;

// Each test runs vadel-cli in a fresh temporary directory, where its output files land and are
// read back.
class BoxCli : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    void Start(QProcess& process, const QStringList& args) const
    {
        clitest::StartIn(process, m_dir, QStringLiteral(VADEL_CLI_PATH), args);
    }
    CliResult Run(const QStringList& args) const { return clitest::RunIn(m_dir, args); }
    static CliResult Finish(QProcess& process) { return clitest::Finish(process); }

    // A file that cannot be opened reads as empty, so a missing file and an empty one compare the
    // same.
    QByteArray Read(const QString& strName) const
    {
        QFile file(m_dir.filePath(strName));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Builds an unsigned little-endian 32-bit value from the four bytes at offset at, highest byte
    // first. For example, bytes 00 E8 01 00 give 0x0001E800 = 124,928. Offset 40 is the data
    // chunk's byte count in the 44-byte header.
    static unsigned Le32(const QByteArray& bytes, int at)
    {
        unsigned v = 0;
        for (int i = 3; i >= 0; --i)
            v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
        return v;
    }

    QTemporaryDir m_dir;
};

QString FirstLine(const QString& str)
{
    // Keeps the newline. With no newline, indexOf gives -1 and the result is empty.
    return str.left(str.indexOf('\n') + 1);
}

}  // namespace

TEST_F(BoxCli, RecordWritesTheFileAndSaysWhat)
{
    // "Mic1" driven beyond full scale: its samples clip.
    const CliResult r =
        Run({"--simulate=fast,mic1=40000", "record", "--time", "1", "--mics", "1,2", "--output", "x.wav"});
    EXPECT_EQ(r.nExit, 0) << r.strErr.toStdString();
    // Four lines: the summary, one line per channel and the data count.
    const QStringList lines = r.strOut.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4) << r.strOut.toStdString();
    // 122 whole blocks of 256 frames make 31,232 frames.
    EXPECT_EQ(lines[0], "Recorded 31232 frames (122 blocks) to x.wav");
    // Frames hold "Mic2" before "Mic1" (ascending mask bit).
    EXPECT_EQ(lines[1], "Mic2: peak -4.3 dBFS, RMS -7.3 dBFS, 0 clipped samples");
    EXPECT_TRUE(QRegularExpression("^Mic1: peak 0\\.0 dBFS, RMS -\\d\\.\\d dBFS, [1-9]\\d* clipped samples$")
                    .match(lines[2]).hasMatch()) << lines[2].toStdString();
    EXPECT_EQ(lines[3], "Data: 122 blocks received, 122 expected by the clock, 0 bytes lost");
    const QByteArray bytes = Read("x.wav");
    // Two 16-bit channels make 4 bytes a frame: the 44-byte header, 124,928 data bytes and 30
    // bytes of names.
    ASSERT_EQ(bytes.size(), 44 + 31232 * 4 + 30);
    EXPECT_EQ(Le32(bytes, 40), 31232u * 4);
    // The names trailer holds all six names, even for a two-channel recording.
    EXPECT_TRUE(bytes.endsWith(QByteArray("Mic5\0Mic6\0", 10)));
    EXPECT_FALSE(QDir(m_dir.filePath("config")).exists()) << "the command line never writes the settings";
}

TEST_F(BoxCli, RecordChecksItsInputAsTheFormDoes)
{
    struct Case {
        QStringList args;
        int nExit;
        const char* pszErr;
    };
    // Exit 2 marks an argument that does not parse, is out of range or is unknown. Exit 1 marks an
    // empty output name or microphone list. A null message leaves stderr unchecked.
    const Case cases[] = {
        {{"--time", "abc"}, 2, "Please enter an integer.\n"},
        {{"--time", "1501"}, 2, "Please enter an integer between 1 and 1500.\n"},
        {{"--output", ""}, 1, "No output file specified\n"},
        {{"--mics", ""}, 1, "No microphone selected\n"},
        {{"--mics", "1,7"}, 2, nullptr},
        {{"surplus"}, 2, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const CliResult r = Run(QStringList{"--simulate=fast", "record"} + c.args);
        EXPECT_EQ(r.nExit, c.nExit);
        if (c.pszErr) {
            EXPECT_EQ(r.strErr, c.pszErr);
        }
        EXPECT_TRUE(r.strOut.isEmpty());
    }
    // After every case the file data.wav must be absent or empty.
    EXPECT_TRUE(Read("data.wav").isEmpty());
}

TEST_F(BoxCli, RecordFailuresKeepFilesSound)
{
    // A file of the output's name exists before a run that cannot reach the box, and it must
    // survive unchanged.
    QFile precious(m_dir.filePath("keep.wav"));
    ASSERT_TRUE(precious.open(QIODevice::WriteOnly));
    precious.write("precious");
    precious.close();

    CliResult r = Run({"--simulate=absent", "record", "--output", "keep.wav"});
    EXPECT_EQ(r.nExit, 1);
    EXPECT_EQ(r.strErr, "Can't open communication ports\nNo box found: no dual-channel USB chip is connected.\n");
    EXPECT_TRUE(r.strOut.isEmpty());
    EXPECT_EQ(Read("keep.wav"), "precious");

    // With stall=5 the box stops answering after five blocks. One channel gives 5 × 256 = 1,280
    // frames and a file of 44 + 2,560 + 30 bytes, so the blocks received before the failure are
    // kept in a finished file.
    r = Run({"--simulate=fast,stall=5", "record", "--mics", "6", "--output", "stall.wav"});
    EXPECT_EQ(r.nExit, 1);
    EXPECT_EQ(r.strErr, "Serial port exception\n");
    EXPECT_EQ(FirstLine(r.strOut), "Recorded 1280 frames (5 blocks) to stall.wav\n");
    EXPECT_TRUE(r.strOut.contains("\nData: 5 blocks received, ")) << r.strOut.toStdString();
    EXPECT_EQ(Read("stall.wav").size(), 44 + 1280 * 2 + 30);
}

TEST_F(BoxCli, TerminationStopsTheRunAndFinishesTheFile)
{
    for (const int nSignal : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(nSignal);
        // A paced box: the run is 25 minutes long, so the signal surely lands inside it.
        QProcess process;
        // An ignored signal stays ignored across exec, so SIGHUP is reset in the child. Otherwise
        // a test process that ignores SIGHUP would hide what is being checked.
        process.setChildProcessModifier([] { ::signal(SIGHUP, SIG_DFL); });  // as a login shell starts it
        const QString strName = QStringLiteral("long%1.wav").arg(nSignal);
        Start(process, {"--simulate", "record", "--time", "1500", "--output", strName});
        ASSERT_TRUE(process.waitForStarted());
        const QString strPath = m_dir.filePath(strName);
        // Waits for sample bytes past the header, or for the process to end.
        while (QFileInfo(strPath).size() <= 44 && process.state() == QProcess::Running)
            QThread::msleep(10);
        ::kill(static_cast<pid_t>(process.processId()), nSignal);
        const CliResult r = Finish(process);
        // Exit 0 after either signal means the run was stopped and the file finished, not killed.
        ASSERT_EQ(r.nExit, 0) << r.strErr.toStdString();
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("^Recorded (\\d+) frames \\((\\d+) blocks\\) to %1\n").arg(strName))
                .match(r.strOut);
        ASSERT_TRUE(m.hasMatch()) << r.strOut.toStdString();
        const long long nBlocks = m.captured(2).toLongLong();
        EXPECT_EQ(m.captured(1).toLongLong(), nBlocks * 256);
        EXPECT_GT(nBlocks, 0);
        // Fewer blocks than the full 1500 s run, so the signal cut it short.
        EXPECT_LT(nBlocks, 183104);
        // The summary accounts for the blocks in the file.
        const QRegularExpressionMatch data =
            QRegularExpression(QStringLiteral("\nData: (\\d+) blocks received, (\\d+) expected by the clock, 0 bytes lost\n$"))
                .match(r.strOut);
        ASSERT_TRUE(data.hasMatch()) << r.strOut.toStdString();
        EXPECT_EQ(data.captured(1).toLongLong(), nBlocks);
        // The clock's count may run ahead of the blocks received, never behind.
        EXPECT_GE(data.captured(2).toLongLong(), nBlocks);
        const QByteArray bytes = Read(strName);
        // Six channels × 2 bytes = 12 bytes a frame. The header's data size is rewritten to what
        // was recorded, not the 25 minutes planned.
        EXPECT_EQ(Le32(bytes, 40), nBlocks * 256 * 12);
        EXPECT_EQ(bytes.size(), 44 + nBlocks * 256 * 12 + 30);
    }
}

TEST_F(BoxCli, LoopFaultsAreWarnedOnStderrNamingTheLoop)
{
    struct Case {
        const char* pszOptions;
        const char* pszWarning;  // null: none
    };
    // The simulated loop current is given in mA: 0 and 3.6 count as an open loop, 22 as a short
    // circuit, and 4, 20 and 20.9 give no warning.
    const Case cases[] = {
        {"loop1=0", "Warning: loop 1: open loop: 0.0 mA\n"},
        {"loop1=22", "Warning: loop 1: short circuit: 22.0 mA\n"},
        {"loop2=3.6", "Warning: loop 2: open loop: 3.6 mA\n"},
        {"loop1=4", nullptr},
        {"loop1=20,loop2=20.9", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszOptions);
        const QString strSimulate = QStringLiteral("--simulate=fast,") + c.pszOptions;
        CliResult r = Run({strSimulate, "sensors"});
        EXPECT_EQ(r.nExit, 0);
        // sensors still prints its three lines when a loop is faulty, and the warning goes to
        // stderr alone.
        EXPECT_EQ(r.strOut.count('\n'), 3);  // the figures still print
        EXPECT_EQ(r.strErr, c.pszWarning ? c.pszWarning : "");
        // A recording warns once, whatever its length.
        r = Run({strSimulate, "record", "--time", "2", "--output", "loop.wav"});
        EXPECT_EQ(r.nExit, 0);
        // Exact equality over a two-second run shows a single warning, not one per block.
        EXPECT_EQ(r.strErr, c.pszWarning ? c.pszWarning : "");
    }
}

TEST_F(BoxCli, SensorsAndCapturePrintTheirFigures)
{
    CliResult r = Run({"--simulate=fast", "sensors"});
    EXPECT_EQ(r.nExit, 0);
    EXPECT_EQ(r.strOut, "Board temperature: 25.0 C\nSensor 1: 0.5 bar\nSensor 2: 0.3 C\n");

    // With silent the box never answers, so sensors fails with exit 1.
    r = Run({"--simulate=fast,silent", "sensors"});
    EXPECT_EQ(r.nExit, 1);
    EXPECT_EQ(r.strErr, "Serial port exception\n");

    r = Run({"--simulate=fast", "capture", "--mics", "1,3", "--csv", "c.csv"});
    EXPECT_EQ(r.nExit, 0) << r.strErr.toStdString();
    // One line for each selected microphone.
    EXPECT_EQ(r.strOut.count('\n'), 2);
    EXPECT_TRUE(r.strOut.startsWith("Channel 1: min -15999, max 15999, mean ")) << r.strOut.toStdString();
    const QList<QByteArray> lines = Read("c.csv").split('\n');
    ASSERT_EQ(lines.size(), 258);  // header, 256 rows, nothing after the last newline
    EXPECT_EQ(lines[0], "frame,channel 1,channel 2");
    // Frame 0 holds zero on both channels.
    EXPECT_EQ(lines[1], "0,0,0");

    // The picture's options belong to --png.
    r = Run({"--simulate=fast", "capture", "--legend"});
    // --legend without --png is a usage error.
    EXPECT_EQ(r.nExit, 2);
    r = Run({"--simulate=fast", "capture", "--mics", "1,3", "--png", "p.png", "--legend", "--units"});
    EXPECT_EQ(r.nExit, 0) << r.strErr.toStdString();
    // A PNG file starts with the byte 0x89 followed by "PNG".
    EXPECT_TRUE(Read("p.png").startsWith("\x89PNG"));

    r = Run({"record", "--help"});
    EXPECT_EQ(r.nExit, 0);
    EXPECT_TRUE(r.strOut.contains("--time <seconds>"));
}
