// What a recording run keeps beyond its samples, against the simulated box on its virtual
// clock: the metadata on every way a run ends, the disk-space check before and during the run,
// a file that loses its name during the run, and the sync thread.
#include "FakeHost.h"
#include "SimBoxFixture.h"

#include "acquisition/CAcquisition.h"
#include "acquisition/CDataSync.h"
#include "acquisition/RunMetadata.h"
#include "acquisition/SensorConversions.h"
#include "instrument/d2xx/sim/SimOptions.h"
#include "instrument/d2xx/sim/SimulatedBox.h"
#include "platform/file/DiskSpace.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace {

// How a case ends besides running to its plan; FileLimit sets a file size limit that cuts block
// 10.
enum class ACTION { None, Stop, Shutdown, FileLimit };

// The hook answers the check before the run, then every look during it.
class FreeSpace {
public:
    // The first call to the hook returns before, every later one during; std::nullopt stands for a
    // system that cannot tell.
    FreeSpace(std::optional<std::uint64_t> before, std::optional<std::uint64_t> during)
    {
        platform::SetFreeDiskSpaceHook([this, before, during](const std::string&) {
            return m_nCalls++ == 0 ? before : during;
        });
    }
    // Removing the hook at scope end keeps it from reaching later tests.
    ~FreeSpace() { platform::SetFreeDiskSpaceHook(nullptr); }
    int Calls() const { return m_nCalls; }

private:
    std::atomic<int> m_nCalls{0};
};

class RunKeeping : public SimBoxTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        SimBoxTest::SetUp();
    }

    // "Mic1" and "Mic2": mask 48, frames of bit 4 then bit 5.
    static void TickFirstTwo(CAcquisition& acq)
    {
        // Elements 4 and 5 are Mic2 and Mic1: mask 48.
        for (int i = 0; i < 6; ++i)
            acq.m_bMic[i] = i >= 4 ? TRUE : FALSE;
    }

    QString Path(const char* pszName) const { return m_dir.filePath(QString::fromLatin1(pszName)); }

    // Reads the metadata file kept next to the recording; a failed read fails the test and shows
    // the error text.
    static meta::RUNMETADATA Metadata(const QString& strRecording)
    {
        meta::RUNMETADATA m;
        QString strError;
        EXPECT_TRUE(meta::ReadMetadata(strRecording, m, strError)) << strError.toStdString();
        return m;
    }

    QTemporaryDir m_dir;
    CFakeHost m_host;
};

}  // namespace

TEST_F(RunKeeping, MetadataSaysHowEveryRunEnded)
{
    struct Case {
        const char* pszName;
        const char* pszOptions;
        ACTION nAction;
        const char* pszEndedBy;
        int nBlocks;
        const char* pszMessage;  // part of the end message; "" for none
        bool bLoss = false;
    };
    const Case cases[] = {
        {"planned end", "", ACTION::None, "planned", 122, ""},
        {"Stop during block 10", "", ACTION::Stop, "stop", 11, ""},
        {"window closed during block 20", "", ACTION::Shutdown, "signal", 21, ""},
        {"box stalls after 5 blocks", "stall=5", ACTION::None, "failure", 5, "Serial port exception"},
        {"file size limit inside block 10", "", ACTION::FileLimit, "failure", 10,
         "File exception; 'RECORDING' has reached the largest size allowed."},
        {"the chip loses data in block 7", "overrun=7", ACTION::None, "failure", 7, "Data lost", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        Configure(c.pszOptions);
        CFakeHost host;
        CAcquisition acq(host);
        TickFirstTwo(acq);
        const QString strPath = Path("run.wav");
        acq.m_strOutputFile = strPath;
        std::atomic<bool> bAtBlock{false};
        meta::RUNMETADATA during;
        qint64 nReserved = -1;
        // At block 3 the observer reads the metadata as it stands mid-run and the size of the
        // temporary file beside it.
        acq.SetBlockObserver([&](int nBlock) {
            if (nBlock == 3) {  // the metadata while the run streams
                QString strError;
                meta::ReadMetadata(strPath, during, strError);
                nReserved = QFileInfo(meta::MetadataPath(strPath) + ".tmp").size();
            }
            // RequestStop is given the kind of end, unlike raising m_bStop directly.
            if (nBlock == 10 && c.nAction == ACTION::Stop)
                acq.RequestStop(RUNEND::Stop);
            // Block 20 waits here until Shutdown raises the stop flag, so the run ends inside
            // block 20.
            if (nBlock == 20 && c.nAction == ACTION::Shutdown) {
                bAtBlock = true;
                while (!acq.m_bStop)
                    std::this_thread::yield();
            }
        });

        rlimit old{};
        getrlimit(RLIMIT_FSIZE, &old);
        void (*oldHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
        if (c.nAction == ACTION::FileLimit) {
            rlimit lim = old;
            // The same limit as elsewhere: header, ten whole blocks, 600 bytes of block 10.
            lim.rlim_cur = 44 + 10 * 1024 + 600;
            setrlimit(RLIMIT_FSIZE, &lim);
        }
        acq.OnStart();
        if (c.nAction == ACTION::Shutdown) {
            while (!bAtBlock)
                std::this_thread::yield();
            // Shutdown takes the place of waiting and the timer, as closing the window would.
            acq.Shutdown();
        } else {
            ASSERT_TRUE(acq.WaitForRunEnd(60'000));
            acq.OnTimer();
        }
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);

        // While the run streams the metadata says recording, with 122 planned blocks and no end
        // yet.
        EXPECT_EQ(during.strState, "recording");
        EXPECT_EQ(during.nPlannedBlocks, 122);
        EXPECT_TRUE(during.strEndedBy.isEmpty());
        // Under the limit of 10884 bytes a 64 KiB temporary file cannot be written, so its size is
        // checked in the other cases only.
        if (c.nAction != ACTION::FileLimit) {
            EXPECT_EQ(nReserved, 64 * 1024) << "room kept for the last word of the run";
        }

        const RUNRESULT& run = acq.LastRun();
        EXPECT_EQ(run.nBlocks, c.nBlocks);
        const meta::RUNMETADATA m = Metadata(strPath);
        EXPECT_EQ(m.strProgram, "Vadel");
        EXPECT_FALSE(m.strVersion.isEmpty());
        EXPECT_EQ(m.strState, "finished");
        EXPECT_EQ(m.strFile, "run.wav");
        EXPECT_EQ(m.strEndedBy, c.pszEndedBy);
        EXPECT_TRUE(m.strEndMessage.contains(QString::fromLatin1(c.pszMessage).replace("RECORDING", strPath)))
            << m.strEndMessage.toStdString();
        EXPECT_EQ(m.strEndMessage.isEmpty(), c.pszMessage[0] == '\0');
        EXPECT_EQ(m.nPlannedBlocks, 122);
        EXPECT_EQ(m.nRecordedBlocks, c.nBlocks);
        const QDateTime started = QDateTime::fromString(m.strStartedUtc, Qt::ISODateWithMs);
        const QDateTime ended = QDateTime::fromString(m.strEndedUtc, Qt::ISODateWithMs);
        ASSERT_TRUE(started.isValid() && ended.isValid());
        EXPECT_EQ(started.timeSpec(), Qt::UTC);
        EXPECT_LE(started, ended);
        EXPECT_GE(m.dDurationSeconds, 0.0);
        EXPECT_EQ(m.nSampleRate, 31250);
        EXPECT_EQ(m.nChannelMask, 48);
        ASSERT_EQ(m.channels.size(), 2);
        // Channels appear in file order: bit 4, captioned Mic2, first, then Mic1 at position 1.
        EXPECT_EQ(m.channels[0].nMaskBit, 4);
        EXPECT_EQ(m.channels[0].strCaption, "Mic2");
        EXPECT_EQ(m.channels[0].strSignalName, "Mic2");
        EXPECT_EQ(m.channels[1].nPosition, 1);
        EXPECT_EQ(m.channels[1].strCaption, "Mic1");
        EXPECT_EQ(m.signalNames, QStringList({"Mic1", "Mic2", "Mic3", "Mic4", "Mic5", "Mic6"}));
        // The series of the blocks the file kept, each sensor in its unit.
        EXPECT_EQ(m.sensors[0].series.size(), (c.nBlocks + 1) / 2);
        // Sensor 1 takes the even blocks and sensor 2 the odd ones: 11 blocks give 6 and 5 values.
        EXPECT_EQ(m.sensors[1].series.size(), c.nBlocks / 2);
        EXPECT_EQ(m.sensors[0].strUnit, "bar");
        EXPECT_EQ(m.sensors[1].strUnit, "°C");
        // Sensor 1's last value is the word for 12 mA on a 0 to 1 scale; sensor 2 peaks at 8 mA.
        EXPECT_DOUBLE_EQ(m.sensors[0].series.last(), acq::SensorValue(sim::LoopWord(12.0), 0.0, 1.0));
        EXPECT_TRUE(m.sensors[0].bCurrents && m.sensors[1].bCurrents);
        EXPECT_NEAR(m.sensors[0].dMinCurrent, 12.0, 0.01);
        EXPECT_NEAR(m.sensors[1].dMaxCurrent, 8.0, 0.01);
        EXPECT_EQ(m.nLostBytes, c.bLoss ? static_cast<qint64>(sim::CSimulatedBox::kOverrunBytes) : 0);
        EXPECT_EQ(m.strLossReason.isEmpty(), !c.bLoss);
        // Once the run ends, the temporary file beside the metadata is gone in every case.
        EXPECT_FALSE(QFile::exists(meta::MetadataPath(strPath) + ".tmp")) << "no temporary file stays";
    }
}

TEST_F(RunKeeping, NoMetadataWhenTurnedOff)
{
    CAcquisition acq(m_host);
    // With metadata off the run writes neither the metadata nor its temporary file.
    acq.m_bMetadata = false;
    acq.m_strOutputFile = Path("bare.wav");
    acq.OnStart();
    ASSERT_TRUE(acq.WaitForRunEnd(60'000));
    acq.OnTimer();
    EXPECT_EQ(acq.LastRun().nBlocks, 122);
    EXPECT_FALSE(QFile::exists(meta::MetadataPath(acq.m_strOutputFile)));
    EXPECT_FALSE(QFile::exists(meta::MetadataPath(acq.m_strOutputFile) + ".tmp"));
}

TEST_F(RunKeeping, RunThatCannotFitIsRefusedBeforeItStarts)
{
    // One second of two channels: 44 + 122 × 1024 + 30 bytes, with metadata 131072 more.
    constexpr std::uint64_t kWithMetadata = 44 + 122 * 1024 + 30 + 131072;
    struct Case {
        const char* pszName;
        std::optional<std::uint64_t> free;
        std::uint64_t nExisting;  // bytes of a file the run would replace
        bool bMetadata;
        bool bStarts;
    };
    // kWithMetadata is 44 + 124928 + 30 + 131072 = 256074 bytes, shown as 256.1 kB; 100000 free
    // plus a 200000-byte file to replace is enough; without metadata 125002 bytes just fit; an
    // unknown free space lets the run start.
    const Case cases[] = {
        {"too small", kWithMetadata - 10'000, 8, true, false},
        {"just fits", kWithMetadata, 8, true, true},
        {"the file replaced gives its room back", 100'000, 200'000, true, true},
        {"fits without metadata", kWithMetadata - 131072, 8, false, true},
        {"the system cannot tell", std::nullopt, 8, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        const QString strPath = Path("fit.wav");
        // Removes the metadata a previous case left.
        QFile::remove(meta::MetadataPath(strPath));
        {
            // The existing file is closed at the end of this block, before the check measures it.
            QFile existing(strPath);
            ASSERT_TRUE(existing.open(QIODevice::WriteOnly | QIODevice::Truncate));
            existing.write(QByteArray(static_cast<qsizetype>(c.nExisting), 'p'));
        }
        // The hook gives the same answer before and during the run.
        FreeSpace space(c.free, c.free);
        CFakeHost host;
        CAcquisition acq(host);
        TickFirstTwo(acq);
        acq.m_bMetadata = c.bMetadata;
        acq.m_strOutputFile = strPath;
        acq.OnStart();
        EXPECT_EQ(acq.IsRunActive(), c.bStarts);
        if (c.bStarts) {
            ASSERT_TRUE(acq.WaitForRunEnd(60'000));
            acq.OnTimer();
            EXPECT_EQ(acq.LastRun().nBlocks, 122);
            continue;
        }
        ASSERT_EQ(host.m_messages.size(), 1);
        // What is free counts the 8-byte file's allocation, which depends on the file system.
        EXPECT_TRUE(host.m_messages[0].startsWith("Not enough disk space for this recording: it needs 256.1 kB, and "));
        EXPECT_TRUE(host.m_messages[0].endsWith(QStringLiteral(" is free for %1.").arg(strPath)));
        EXPECT_TRUE(host.m_enabled.empty()) << "the form stays as it was";
        // The refused run leaves the 8-byte file as it was.
        EXPECT_EQ(QFileInfo(strPath).size(), 8) << "the existing file is untouched";
        EXPECT_FALSE(QFile::exists(meta::MetadataPath(strPath)));
        EXPECT_EQ(sim::Box().StreamsStarted(), 0);
    }
}

TEST_F(RunKeeping, FillingDiskWarnsOnceAndTheRunGoesOn)
{
    // 1 TiB free before the run, then 1000 bytes during it.
    FreeSpace space(std::uint64_t(1) << 40, 1000);
    CAcquisition acq(m_host);
    TickFirstTwo(acq);
    acq.m_nTime = 2;  // 244 blocks: looks at blocks 0 and 122
    acq.m_strOutputFile = Path("filling.wav");
    acq.OnStart();
    ASSERT_TRUE(acq.WaitForRunEnd(60'000));
    acq.OnTimer();
    // A look that warns ends the looking, so the look due at block 122 never comes.
    EXPECT_EQ(space.Calls(), 2) << "the check before the run, then one look: a warning is given once";
    EXPECT_EQ(acq.LastRun().nBlocks, 244) << "the run goes on until the disk is actually full";
    // Only the status pane warns, no message box; the rest after block 0 is 243 × 1024 + 30 =
    // 248862 bytes, shown as 248.9 kB, and 1000 free bytes as 1.0 kB.
    EXPECT_TRUE(m_host.m_messages.isEmpty());
    // At block 0 the rest is 243 blocks and the names.
    EXPECT_EQ(m_host.m_status[STATUSPANE::Disk].toStdString(),
              "Disk space is running out: the rest of the recording needs 248.9 kB, 1.0 kB is free.");

    // The next run starts without the old warning.
    platform::SetFreeDiskSpaceHook(nullptr);
    acq.m_nTime = 1;
    acq.OnStart();
    // Starting a run clears the disk pane at once.
    EXPECT_EQ(m_host.m_status[STATUSPANE::Disk].toStdString(), "");
    ASSERT_TRUE(acq.WaitForRunEnd(60'000));
    acq.OnTimer();
}

TEST_F(RunKeeping, FileThatLosesItsNameIsNotReportedAsRecorded)
{
    enum class LOSS { Deleted, Moved, Replaced };
    struct Case {
        const char* pszName;
        LOSS nLoss;
    };
    const Case cases[] = {{"deleted", LOSS::Deleted}, {"moved", LOSS::Moved}, {"replaced", LOSS::Replaced}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        CFakeHost host;
        CAcquisition acq(host);
        const QString strPath = Path("named.wav");
        const QString strMoved = Path("moved.wav");
        // Clears the moved file a previous case may have left.
        QFile::remove(strMoved);
        acq.m_strOutputFile = strPath;
        // At block 5 the recording's name stops naming it: renamed, removed, or removed and
        // replaced by another file of the same name.
        acq.SetBlockObserver([&](int nBlock) {
            if (nBlock != 5)
                return;
            if (c.nLoss == LOSS::Moved)
                std::rename(strPath.toLocal8Bit().constData(), strMoved.toLocal8Bit().constData());
            else
                std::remove(strPath.toLocal8Bit().constData());
            if (c.nLoss == LOSS::Replaced) {
                QFile other(strPath);
                other.open(QIODevice::WriteOnly);
                other.write("someone else's");
            }
        });
        acq.OnStart();
        ASSERT_TRUE(acq.WaitForRunEnd(60'000));
        acq.OnTimer();
        const RUNRESULT& run = acq.LastRun();
        // The result marks the file as detached from its name in all three cases.
        EXPECT_TRUE(run.bFileDetached);
        ASSERT_EQ(host.m_messages.size(), 1);
        if (c.nLoss == LOSS::Moved) {
            EXPECT_EQ(host.m_messages[0], QStringLiteral("The recording file was moved during the run: it is now "
                                                         "'%1', not '%2'.").arg(strMoved, strPath));
            // The test ticks no microphone, and the size matches six channels: 122 × 6 × 512
            // sample bytes between header and names.
            EXPECT_EQ(QFileInfo(strMoved).size(), 44 + 122 * 6 * 512 + 30) << "finished where it is now";
        } else {
            EXPECT_EQ(host.m_messages[0], QStringLiteral("The recording file was deleted or replaced during the run: "
                                                         "'%1' no longer names it.").arg(strPath));
        }
        if (c.nLoss == LOSS::Replaced) {
            QFile other(strPath);
            ASSERT_TRUE(other.open(QIODevice::ReadOnly));
            // The replacing file keeps its own content; the run did not write into it.
            EXPECT_EQ(other.readAll(), "someone else's");
        }
        // Removes what is left under the name so the next case starts without it.
        QFile::remove(strPath);
    }
}

TEST(DataSync, SyncsUntilStoppedAndKeepsAFailure)
{
    QTemporaryDir dir;
    QFile file(dir.filePath("synced"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // One open descriptor and one invalid one, -1.
    for (const int nFd : {file.handle(), -1}) {
        SCOPED_TRACE(nFd);
        CDataSync sync;
        // Syncs every millisecond until stopped; the loop waits for at least two.
        ASSERT_TRUE(sync.Start(nFd, std::chrono::milliseconds(1)));
        while (sync.Syncs() < 2)
            std::this_thread::yield();
        // Stop returns the first failure the thread met, EBADF for -1, or 0, and a second Stop
        // gives the same value.
        EXPECT_EQ(sync.Stop(), nFd < 0 ? EBADF : 0);
        EXPECT_EQ(sync.Stop(), nFd < 0 ? EBADF : 0) << "a second stop is harmless";
    }
}
