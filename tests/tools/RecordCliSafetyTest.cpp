// vadel-cli record and the ways a recording is kept safe: the metadata beside it, the
// system's reason after "File exception", a file-size limit, a full or filling disk, and a
// recording killed mid-run then repaired to exactly the blocks it had written.
#include "tests/tools/CliProcess.h"

#include "acquisition/RunMetadata.h"
#include "instrument/d2xx/sim/SimOptions.h"
#include "platform/file/DiskSpace.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <sys/resource.h>
#include <vector>

namespace {

using clitest::CliResult;

class RecordSafety : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // Moves the per-user settings location into the test's directory, so the settings of
        // whoever runs the tests (sensor scaling, signal names) cannot change the figures expected
        // here.
        qputenv("XDG_CONFIG_HOME", m_dir.filePath("config").toLocal8Bit());
    }

    // Starts the built vadel-cli in the test directory without waiting, so the test can act on the
    // running process. Finish then collects its exit code and output.
    void Start(QProcess& process, const QStringList& args) const
    {
        clitest::StartIn(process, m_dir, QStringLiteral(VADEL_CLI_PATH), args);
    }
    static CliResult Finish(QProcess& process) { return clitest::Finish(process); }
    // Runs vadel-cli to its end in the test directory, for commands that need nothing done while
    // they run.
    CliResult Run(const QStringList& args) const { return clitest::RunIn(m_dir, args); }

    // In this process, where the free-space hook reaches the run.
    CliResult RunHere(const QStringList& args) const
    {
        // The current directory is process-wide, so it is switched only for the call, which lets
        // relative output names land in the test directory. It is then put back for the tests that
        // follow.
        const QString strOld = QDir::currentPath();
        QDir::setCurrent(m_dir.path());
        CliResult r = clitest::RunInProcess(args);
        QDir::setCurrent(strOld);
        return r;
    }

    QString Path(const QString& strName) const { return m_dir.filePath(strName); }

    QTemporaryDir m_dir;
};

}  // namespace

TEST_F(RecordSafety, MetadataBesideTheRecordingUnlessTurnedOff)
{
    // With no --time the run has its default length. The fast simulated box delivers blocks
    // unpaced, unlike the bare --simulate box.
    CliResult r = Run({"--simulate=fast", "record", "--output", "with.wav"});
    ASSERT_EQ(r.nExit, 0) << r.strErr.toStdString();
    meta::RUNMETADATA m;
    QString strError;
    // ReadMetadata takes the recording's own path and finds the metadata beside it, which info
    // names with.wav.json.
    ASSERT_TRUE(meta::ReadMetadata(Path("with.wav"), m, strError)) << strError.toStdString();
    EXPECT_EQ(m.strState, "finished");
    EXPECT_EQ(m.strEndedBy, "planned");
    r = Run({"info", "with.wav"});
    EXPECT_TRUE(r.strOut.contains("Metadata:        with.wav.json\n  State:         finished\n")) << r.strOut.toStdString();

    // --no-metadata must leave the recording with no .json beside it, and the option must appear
    // in the record command's help.
    r = Run({"--simulate=fast", "record", "--no-metadata", "--output", "bare.wav"});
    ASSERT_EQ(r.nExit, 0);
    EXPECT_TRUE(QFile::exists(Path("bare.wav")));
    EXPECT_FALSE(QFile::exists(Path("bare.wav.json")));
    EXPECT_TRUE(Run({"record", "--help"}).strOut.contains("--no-metadata"));
}

TEST_F(RecordSafety, InterruptedRunSaysSoInItsMetadata)
{
    // A paced box: the run is 25 minutes long, so Ctrl+C surely lands inside it.
    QProcess process;
    Start(process, {"--simulate", "record", "--time", "1500", "--output", "interrupted.wav"});
    ASSERT_TRUE(process.waitForStarted());
    // Waits until the file has grown past its 44-byte header, so samples are being written when
    // the signal lands. The loop also ends if the process exits by itself, so it cannot spin
    // forever.
    while (QFileInfo(Path("interrupted.wav")).size() <= 44 && process.state() == QProcess::Running)
        QThread::msleep(10);
    ::kill(static_cast<pid_t>(process.processId()), SIGINT);
    const CliResult r = Finish(process);
    // Exit 0 after SIGINT: the interrupt stops the run, the file is finished and the metadata
    // names the signal as the cause.
    ASSERT_EQ(r.nExit, 0) << r.strErr.toStdString();
    meta::RUNMETADATA m;
    QString strError;
    ASSERT_TRUE(meta::ReadMetadata(Path("interrupted.wav"), m, strError));
    EXPECT_EQ(m.strEndedBy, "signal");
    // A count between one block and the planned total shows the interrupt landed mid-run.
    EXPECT_GT(m.nRecordedBlocks, 0);
    EXPECT_LT(m.nRecordedBlocks, m.nPlannedBlocks);
}

TEST_F(RecordSafety, FileExceptionCarriesTheSystemsReason)
{
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("folder"));
    // The output name is an existing directory. Stdout stays empty because no summary is printed
    // for a run that never began.
    const CliResult r = Run({"--simulate=fast", "record", "--output", "folder"});
    EXPECT_EQ(r.nExit, 1);
    EXPECT_EQ(r.strErr.toStdString(), "File exception: 'folder' is a directory, not a file.\n");
    EXPECT_TRUE(r.strOut.isEmpty());
}

TEST_F(RecordSafety, FileSizeLimitFailsTheWriteAndTheFileIsFinished)
{
    QProcess process;
    // Runs in the child between fork and exec, so the 100,000-byte file-size limit and the signal
    // disposition apply to vadel-cli alone.
    process.setChildProcessModifier([] {
        // As a shell with `ulimit -f` starts it: the signal's default would kill the program.
        ::signal(SIGXFSZ, SIG_DFL);
        rlimit lim{100'000, 100'000};
        ::setrlimit(RLIMIT_FSIZE, &lim);
    });
    Start(process, {"--simulate=fast", "record", "--output", "limited.wav"});
    const CliResult r = Finish(process);
    // Had SIGXFSZ killed the program, Finish would give -1. Exit 1 shows the failed write was
    // reported as a file exception instead.
    ASSERT_EQ(r.nExit, 1) << "-1: killed by the signal";
    EXPECT_EQ(r.strErr.toStdString(), "File exception: 'limited.wav' has reached the largest size allowed. (File too large)\n");
    // 32 whole six-channel blocks and the names fit below the limit.
    EXPECT_TRUE(r.strOut.startsWith("Recorded 8192 frames (32 blocks) to limited.wav\n")) << r.strOut.toStdString();
    QFile file(Path("limited.wav"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // Six 16-bit channels make a block 256 × 6 × 2 = 3072 bytes. 44 + 32 × 3072 + 30 = 98,378
    // bytes fits under the limit, while a 33rd block would reach 44 + 33 × 3072 = 101,420 before
    // the names.
    EXPECT_EQ(bytes.size(), 44 + 32 * 3072 + 30);
    // The names are still appended after the last whole block, so the file is finished, not merely
    // cut off.
    EXPECT_TRUE(bytes.endsWith(QByteArray("Mic5\0Mic6\0", 10)));
    meta::RUNMETADATA m;
    QString strError;
    ASSERT_TRUE(meta::ReadMetadata(Path("limited.wav"), m, strError));
    EXPECT_EQ(m.strEndedBy, "failure");
    EXPECT_EQ(m.nRecordedBlocks, 32);
}

TEST_F(RecordSafety, DiskTooSmallRefusesAndAFillingDiskWarns)
{
    // The hook replaces the real free-space query and reports 50,000 bytes for any path. It
    // reaches only runs made in this process, hence RunHere.
    platform::SetFreeDiskSpaceHook([](const std::string&) { return std::optional<std::uint64_t>(50'000); });
    CliResult r = RunHere({"--simulate=fast", "record", "--output", "small.wav"});
    EXPECT_EQ(r.nExit, 1);
    EXPECT_TRUE(r.strErr.startsWith("Not enough disk space for this recording: it needs 505.9 kB, and ")) << r.strErr.toStdString();
    EXPECT_TRUE(r.strOut.isEmpty());
    // Refused before it began, the run leaves no file behind.
    EXPECT_FALSE(QFile::exists(Path("small.wav")));

    int nCalls = 0;
    platform::SetFreeDiskSpaceHook([&nCalls](const std::string&) {
        // The first query sees 1,000,000 bytes, enough to start. Every later one sees 50,000, so a
        // check during the run warns.
        return std::optional<std::uint64_t>(nCalls++ == 0 ? 1'000'000 : 50'000);
    });
    r = RunHere({"--simulate=fast", "record", "--output", "filling.wav"});
    // Cleared straight after the run, because the hook holds nCalls by reference and must not
    // outlive it or reach later tests.
    platform::SetFreeDiskSpaceHook(nullptr);
    EXPECT_EQ(r.nExit, 0) << r.strErr.toStdString();
    EXPECT_EQ(r.strErr.toStdString(),
              "Warning: Disk space is running out: the rest of the recording needs 371.7 kB, 50.0 kB is free.\n");
    // Only a warning: the run still records all 122 blocks and exits 0.
    EXPECT_TRUE(r.strOut.startsWith("Recorded 31232 frames (122 blocks) to filling.wav\n")) << r.strOut.toStdString();
}

// kill -9 in the middle of a recording, at a point the test picks by the file's size; then
// repair gives exactly the whole blocks that were written, readable by independent readers.
// The box is paced, so the 25-minute run is surely still going when the kill lands, however
// long this process waits for its turn on a busy machine.
TEST_F(RecordSafety, KilledRecordingIsRepairedToItsWholeBlocks)
{
    QProcess process;
    // One channel makes a block 256 frames × 2 bytes = 512 bytes, which the block count below
    // relies on.
    Start(process, {"--simulate", "record", "--time", "1500", "--mics", "1", "--output", "killed.wav"});
    ASSERT_TRUE(process.waitForStarted());
    const QString strPath = Path("killed.wav");
    // The kill point is chosen by size, well inside the 25-minute run, so the number of blocks on
    // disk is whatever the run had reached.
    while (QFileInfo(strPath).size() < 100'000 && process.state() == QProcess::Running)
        QThread::msleep(10);
    ::kill(static_cast<pid_t>(process.processId()), SIGKILL);
    // SIGKILL cannot be caught, so the file stays exactly as the run left it at that moment.
    ASSERT_EQ(Finish(process).nExit, -1) << "the run ended before the kill";

    const qint64 nLength = QFileInfo(strPath).size();
    // Rounds down to whole blocks: a file of 100,500 bytes gives (100,500 − 44) / 512 = 196
    // blocks, and its last 104 bytes belong to a partial block.
    const qint64 nBlocks = (nLength - 44) / 512;
    CliResult r = Run({"info", "killed.wav"});
    EXPECT_TRUE(r.strOut.contains("State:         unfinished")) << r.strOut.toStdString();
    r = Run({"repair", "killed.wav"});
    ASSERT_EQ(r.nExit, 0) << r.strErr.toStdString();
    EXPECT_TRUE(r.strOut.contains(QStringLiteral("%1 whole blocks").arg(nBlocks))) << r.strOut.toStdString();
    EXPECT_TRUE(r.strOut.contains("Signal names from the metadata."));

    SF_INFO info{};
    // libsndfile, independent of the program, must accept the repaired header and see exactly the
    // whole blocks.
    SNDFILE* pFile = sf_open(strPath.toLocal8Bit().constData(), SFM_READ, &info);
    ASSERT_NE(pFile, nullptr) << sf_strerror(nullptr);
    ASSERT_EQ(info.frames, nBlocks * 256);
    EXPECT_EQ(info.channels, 1);
    std::vector<short> samples(static_cast<std::size_t>(info.frames));
    EXPECT_EQ(sf_readf_short(pFile, samples.data(), info.frames), info.frames);
    sf_close(pFile);
    // Each sample is compared with the value the simulator generates for that frame, so any
    // shifted or altered sample counts as wrong.
    long long nWrong = 0;
    for (long long f = 0; f < info.frames; ++f)
        nWrong += samples[static_cast<std::size_t>(f)] != sim::SampleValue(5, f);  // "Mic1" is bit 5
    EXPECT_EQ(nWrong, 0);

    QFile file(strPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The repaired file ends with all six default names, although only one channel was recorded.
    EXPECT_EQ(file.size(), 44 + nBlocks * 512 + 30);
    file.seek(44 + nBlocks * 512);
    EXPECT_EQ(file.readAll(), QByteArray("Mic1\0Mic2\0Mic3\0Mic4\0Mic5\0Mic6\0", 30));

    // sox agrees on the frame count.
    QProcess soxi;
    soxi.start(QStringLiteral("soxi"), {QStringLiteral("-s"), strPath});
    // soxi -s prints the length in samples per channel, which equals the frame count. A missing
    // sox counts as a failure, not a skip.
    if (soxi.waitForFinished(30000) && soxi.exitStatus() == QProcess::NormalExit && soxi.exitCode() == 0) {
        EXPECT_EQ(QString::fromUtf8(soxi.readAllStandardOutput()).trimmed().toLongLong(), nBlocks * 256);
    } else {
        ADD_FAILURE() << "soxi (package sox) did not run";
    }

    meta::RUNMETADATA m;
    QString strError;
    ASSERT_TRUE(meta::ReadMetadata(strPath, m, strError));
    EXPECT_EQ(m.strState, "repaired");
    EXPECT_EQ(m.strEndedBy, "interrupted");
    EXPECT_EQ(m.nRecordedBlocks, nBlocks);
    EXPECT_FALSE(QFile::exists(strPath + ".json.tmp")) << "the run's reserved room is gone with the repair";
}
