// vadel-cli record's progress, run in-process on the `fast` simulated box with the progress
// updated at chosen blocks: the recording thread waits at each of them until the command has
// shown its progress there, so the output is the same on a fast machine and a slow one.
#include "tests/tools/CliProcess.h"
#include "acquisition/CAcquisition.h"
#include "tools/cli/CliCommand.h"
#include "tools/cli/RecordPacing.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <unistd.h>
#include <vector>

namespace {

class CBlockPacing : public cli::IRecordPacing {
public:
    CBlockPacing(bool bTerminal, std::vector<int> blocks) : m_bTerminal(bTerminal), m_blocks(std::move(blocks)) {}

    bool IsTerminal() override { return m_bTerminal; }

    void Prepare(CAcquisition& acq) override
    {
        acq.SetBlockObserver([this](int nBlock) {
            if (std::find(m_blocks.begin(), m_blocks.end(), nBlock) == m_blocks.end())
                return;
            std::unique_lock lock(m_mutex);
            m_nHeld = nBlock;
            m_cond.notify_all();
            m_cond.wait(lock, [this] { return m_nHeld < 0; });
        });
    }

    bool Wait(CAcquisition& acq) override
    {
        {
            std::unique_lock lock(m_mutex);
            if (m_bUpdating) {  // the update at the held block is done: the run goes on
                m_bUpdating = false;
                m_nHeld = -1;
                m_cond.notify_all();
            }
            // The slice only bounds how often the run's end is looked at.
            if (m_cond.wait_for(lock, std::chrono::milliseconds(5), [this] { return m_nHeld >= 0; })) {
                m_bUpdating = true;
                return true;
            }
        }
        return acq.WaitForRunEnd(0);
    }

private:
    const bool m_bTerminal;
    const std::vector<int> m_blocks;
    std::mutex m_mutex;
    std::condition_variable m_cond;
    int m_nHeld = -1;
    bool m_bUpdating = false;
};

using clitest::CliResult;

class RecordProgress : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The per-user settings (sensor scaling) of whoever runs the tests stay out of it.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.filePath("config"));
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.filePath("config"));
    }
    void TearDown() override { cli::SetRecordPacing(nullptr); }

    // A 30 s recording of "Mic1": 3662 blocks.
    QStringList Args(const char* pszName) const
    {
        return {"vadel-cli", "--simulate=fast", "record", "--time", "30", "--mics", "1", "--output", m_dir.filePath(pszName)};
    }

    static CliResult Run(const QStringList& args, CBlockPacing& pacing, QTextStream& err, QString& strErr)
    {
        cli::SetRecordPacing(&pacing);
        CliResult r;
        QTextStream out(&r.strOut);
        r.nExit = cli::Run(args, out, err);
        out.flush();
        err.flush();
        r.strErr = strErr;
        return r;
    }

    qint64 Size(const char* pszName) const { return QFile(m_dir.filePath(pszName)).size(); }

    static constexpr qint64 kFileBytes = 44 + 3662LL * 256 * 2 + 30;
    QTemporaryDir m_dir;
};

}  // namespace

TEST_F(RecordProgress, LinesEveryTenSecondsOrABarOnATerminal)
{
    const QString strSensors = QStringLiteral("  Sensor 1: 0.5 bar  Sensor 2: 0.3 C  ");
    struct Case {
        const char* pszName;
        bool bTerminal;
        std::vector<int> blocks;
        QStringList starts;  // how each line of stderr starts
        QString strRedraw;   // and what stderr holds besides
    } cases[] = {
        // 1221 blocks are the first past 10 s, 2442 the first past 20 s; 30 s end the run.
        {"lines", false, {2, 1221, 1300, 2442, 3661}, {"0:10 of 0:30" + strSensors, "0:20 of 0:30" + strSensors}},
        {"no line before ten seconds", false, {2, 1220}, {}},
        // The bar and the levels below it, drawn at block 2 and redrawn in place half-way.
        {"bar", true, {2, 1831},
         {"\r[" + QString(30, '.') + "] 0:00 of 0:30" + strSensors, "Levels (dBFS): Mic1", "Levels (dBFS): Mic1"},
         "\r\x1b[1A[" + QString(15, '#') + QString(15, '.') + "] 0:15 of 0:30" + strSensors},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        CBlockPacing pacing(c.bTerminal, c.blocks);
        QString strErr;
        QTextStream err(&strErr);
        const CliResult r = Run(Args("p.wav"), pacing, err, strErr);
        EXPECT_EQ(r.nExit, 0);
        const QStringList lines = r.strErr.split('\n', Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), c.starts.size()) << r.strErr.toStdString();
        for (qsizetype i = 0; i < lines.size(); ++i)
            EXPECT_TRUE(lines[i].startsWith(c.starts[i])) << lines[i].toStdString();
        EXPECT_TRUE(r.strErr.contains(c.strRedraw));
        EXPECT_TRUE(r.strOut.startsWith("Recorded 937472 frames (3662 blocks) to " + m_dir.filePath("p.wav") + "\n"));
        EXPECT_EQ(Size("p.wav"), kFileBytes);
    }
}

TEST_F(RecordProgress, VanishedReaderOfTheProgressDoesNotCutTheFileShort)
{
    // stderr is a pipe whose reader is already gone, as when "| tee" ends with the same Ctrl+C;
    // SIGPIPE as a shell leaves it, whatever this test process was given.
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ::close(fds[0]);
    const auto previous = std::signal(SIGPIPE, SIG_DFL);
    {
        QFile pipe;
        ASSERT_TRUE(pipe.open(fds[1], QIODevice::WriteOnly | QIODevice::Unbuffered));
        QTextStream err(&pipe);
        QString strUnused;
        CBlockPacing pacing(false, {1221, 2442});  // two lines written while the run goes on
        const CliResult r = Run(Args("piped.wav"), pacing, err, strUnused);
        EXPECT_EQ(r.nExit, 0);
        EXPECT_TRUE(r.strOut.startsWith("Recorded 937472 frames (3662 blocks) to " + m_dir.filePath("piped.wav") + "\n"));
        EXPECT_EQ(Size("piped.wav"), kFileBytes);
    }
    ::close(fds[1]);
    std::signal(SIGPIPE, previous);
}
