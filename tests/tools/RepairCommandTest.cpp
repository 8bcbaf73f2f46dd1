// vadel-cli repair on the files a crash or power loss leaves: each mended file read back
// exact to the sample by an independent reader, the names after it, the cut bytes kept; and
// the files it must refuse or leave alone.
#include "tools/cli/CliCommand.h"
#include "tests/wavefile/RecordingWriter.h"
#include "tests/wavefile/TestFiles.h"

#include "acquisition/CMetadataFile.h"
#include "acquisition/CSettingsStore.h"
#include "acquisition/RunMetadata.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <QFile>

#include <optional>

using namespace testfiles;

namespace {

// Holds the output as std::string, so the find checks below work on plain strings. nExit stays -1
// until a run sets it.
struct CliResult {
    int nExit = -1;
    std::string strOut;
    std::string strErr;
};

// Runs the command in this process, with "vadel-cli" put first as the program name. Both streams
// are flushed before their strings are read, since QTextStream buffers what it writes.
CliResult Cli(const QStringList& args)
{
    QString strOut, strErr;
    QTextStream out(&strOut), err(&strErr);
    CliResult r;
    r.nExit = cli::Run(QStringList{"vadel-cli"} + args, out, err);
    out.flush();
    err.flush();
    r.strOut = strOut.toStdString();
    r.strErr = strErr.toStdString();
    return r;
}

// Puts a NUL after each name, so an empty name gives a lone NUL. For kRunNames that is 5 + 1 + 9 +
// 5 + 5 + 5 = 30 bytes, where "right é" takes 8 bytes in UTF-8 plus its NUL.
Bytes NameBytes(const SignalNames& names)
{
    Bytes bytes;
    for (const std::string& name : names) {
        bytes.insert(bytes.end(), name.begin(), name.end());
        bytes.push_back(0);
    }
    return bytes;
}

// What a run leaves when it dies: the planned header, whole blocks, perhaps part of the next
// block and perhaps the names or their start.
void WriteUnfinished(const std::string& strPath, WORD wChannels, DWORD dwPlanned, DWORD dwBlocks, DWORD dwPartial,
                     const Bytes& tail)
{
    // Writing one block more than is kept makes the partial bytes real sample bytes.
    WriteRecording(strPath, wChannels, dwPlanned, dwBlocks + 1);  // samples of one block more
    Bytes bytes = ReadAll(strPath);
    const std::size_t nBlockBytes = 512u * wChannels;
    // Cuts to the header, the whole blocks and the partial bytes. For 3 channels, 12 blocks and
    // 700 partial bytes that is 44 + 12 × 1,536 + 700 = 19,176 bytes.
    bytes.resize(44 + dwBlocks * nBlockBytes + dwPartial);
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    // The header as the run wrote it first: the planned blocks.
    const std::uint32_t nPlanned = dwPlanned * static_cast<std::uint32_t>(nBlockBytes);
    // Both size fields get the planned size, little-endian. For 2 channels and 100 planned blocks
    // that is a data size of 102,400 at offset 40 and a RIFF size of 102,436 at offset 4.
    for (int i = 0; i < 4; ++i) {
        bytes[40 + i] = static_cast<std::uint8_t>(nPlanned >> (8 * i));
        bytes[4 + i] = static_cast<std::uint8_t>((nPlanned + 36) >> (8 * i));
    }
    WriteAll(strPath, bytes);
}

// The caller chooses the state; the planned count is fixed at 100. A failing ASSERT here ends only
// this helper, not the test that called it.
void WriteMetadata(const std::string& strPath, const SignalNames& names, const char* pszState)
{
    meta::RUNMETADATA m;
    m.strProgram = "Vadel";
    m.strVersion = "1";
    m.strState = pszState;
    m.nPlannedBlocks = 100;
    for (const std::string& name : names)
        m.signalNames << QString::fromStdString(name);
    QString strError;
    ASSERT_TRUE(meta::CMetadataFile(QString::fromStdString(strPath)).Write(meta::ToJson(m), strError));
}

// Every frame as written, nothing more, in libsndfile's reading.
void ExpectExactSamples(const std::string& strPath, WORD wChannels, DWORD dwBlocks)
{
    SF_INFO info{};
    SNDFILE* pFile = sf_open(strPath.c_str(), SFM_READ, &info);
    ASSERT_NE(pFile, nullptr) << sf_strerror(nullptr);
    EXPECT_EQ(info.channels, wChannels);
    EXPECT_EQ(info.samplerate, 31250);
    ASSERT_EQ(info.frames, sf_count_t(dwBlocks) * 256);
    std::vector<short> samples(static_cast<std::size_t>(info.frames) * wChannels + 1);
    EXPECT_EQ(sf_readf_short(pFile, samples.data(), info.frames), info.frames);
    sf_close(pFile);
    int nWrong = 0;
    for (std::uint32_t f = 0; f < info.frames; ++f)
        for (unsigned c = 0; c < wChannels; ++c)
            nWrong += samples[f * wChannels + c] != SampleAt(f, c);
    EXPECT_EQ(nWrong, 0);
}

class RepairCommand : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The current settings, in a place of the test's own.
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(m_dir.File("config")));
        // Signal names Set1 to Set6 are saved as the current settings, inside the test's own
        // directory. Repair falls back to them when neither metadata nor a whole trailer in the
        // file gives names.
        SETTINGS settings;
        for (int k = 0; k < 6; ++k)
            settings.strSignalName[k] = QStringLiteral("Set%1").arg(k + 1);
        CSettingsStore().Save(settings);
    }

    TempDir m_dir;
};

const SignalNames kSettingsNames{"Set1", "Set2", "Set3", "Set4", "Set5", "Set6"};
// An empty name and a non-ASCII UTF-8 name check that names are carried byte for byte.
const SignalNames kRunNames{"left", "", "right \xC3\xA9", "Mic4", "Mic5", "Mic6"};

}  // namespace

TEST_F(RepairCommand, UnfinishedRecordingsBecomeWholeWithoutLosingAByte)
{
    enum class TAIL { None, Names, NamesStart };
    struct Case {
        const char* pszName;
        WORD wChannels;
        DWORD dwPlanned, dwBlocks, dwPartial;
        TAIL nTail;
        bool bMetadata;
        const char* pszNamesFrom;
        SignalNames names;  // expected after the samples
        std::size_t nCut;   // bytes saved to FILE.cut
    };
    // Metadata names win over the file's own trailer, and without metadata a whole trailer beats
    // the current settings. nCut is how many bytes after the last whole block are moved to the
    // .cut file: a partial block in both its cases, and the start of a trailer only when no
    // metadata is beside it.
    const Case cases[] = {
        {"cut at a block boundary", 2, 100, 37, 0, TAIL::None, true, "the metadata", kRunNames, 0},
        {"cut inside a block", 3, 100, 12, 700, TAIL::None, true, "the metadata", kRunNames, 700},
        {"cut inside a block, nothing beside it", 1, 100, 12, 11, TAIL::None, false, "the current settings",
         kSettingsNames, 11},
        {"names survived, no metadata", 6, 100, 5, 0, TAIL::Names, false, "the file's own trailer", kRunNames, 0},
        {"names survived, with metadata", 2, 100, 5, 0, TAIL::Names, true, "the metadata", kRunNames, 0},
        {"cut while writing the names", 2, 100, 9, 0, TAIL::NamesStart, true, "the metadata", kRunNames, 0},
        {"cut while writing the names, no metadata", 2, 100, 9, 0, TAIL::NamesStart, false, "the current settings",
         kSettingsNames, 7},
        {"every planned block, no names", 4, 8, 8, 0, TAIL::None, false, "the current settings", kSettingsNames, 0},
        {"the header alone", 1, 100, 0, 0, TAIL::None, true, "the metadata", kRunNames, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        const std::string strPath = m_dir.File(std::string(c.pszName) + ".wav");
        const Bytes runNames = NameBytes(kRunNames);
        // The seven-byte start is "left", its NUL, the empty name's NUL and "r".
        const Bytes tail = c.nTail == TAIL::Names        ? runNames
                           : c.nTail == TAIL::NamesStart ? Bytes(runNames.begin(), runNames.begin() + 7)
                                                         : Bytes();
        WriteUnfinished(strPath, c.wChannels, c.dwPlanned, c.dwBlocks, c.dwPartial, tail);
        // Taken before the metadata is written; the metadata is a separate file, so the snapshot
        // holds the recording alone.
        const Bytes before = ReadAll(strPath);
        if (c.bMetadata)
            WriteMetadata(strPath, kRunNames, meta::kStateRecording);

        const CliResult info = Cli({"info", QString::fromStdString(strPath)});
        // Before repair, info points to it on stderr with the number of whole blocks it would
        // keep.
        EXPECT_NE(info.strErr.find("'vadel-cli repair' keeps its " + std::to_string(c.dwBlocks) + " whole blocks"),
                  std::string::npos) << info.strErr;

        const CliResult r = Cli({"repair", QString::fromStdString(strPath)});
        ASSERT_EQ(r.nExit, 0) << r.strErr;
        EXPECT_NE(r.strOut.find(std::to_string(c.dwBlocks) + " whole blocks"), std::string::npos) << r.strOut;
        EXPECT_NE(r.strOut.find(std::string("Signal names from ") + c.pszNamesFrom + "."), std::string::npos) << r.strOut;
        ExpectExactSamples(strPath, c.wChannels, c.dwBlocks);

        const Bytes after = ReadAll(strPath);
        const std::size_t nData = 44 + c.dwBlocks * 512u * c.wChannels;
        // The header aside, the sample bytes up to the last whole block are untouched.
        EXPECT_EQ(Bytes(after.begin() + 44, after.begin() + nData), Bytes(before.begin() + 44, before.begin() + nData));
        // Everything after them is exactly the expected trailer, so the partial block and any old
        // tail are gone from the file.
        EXPECT_EQ(Bytes(after.begin() + nData, after.end()), NameBytes(c.names));
        const Bytes cut = ReadAll(strPath + ".cut");
        EXPECT_EQ(cut, Bytes(before.begin() + nData, before.begin() + nData + c.nCut)) << "the cut bytes, kept";
        // A .cut file exists only when there were bytes to keep.
        EXPECT_EQ(QFile::exists(QString::fromStdString(strPath + ".cut")), c.nCut > 0);

        if (c.bMetadata) {
            meta::RUNMETADATA m;
            QString strError;
            ASSERT_TRUE(meta::ReadMetadata(QString::fromStdString(strPath), m, strError));
            EXPECT_EQ(m.strState, "repaired");
            EXPECT_EQ(m.strEndedBy, "interrupted");
            EXPECT_EQ(m.nRecordedBlocks, c.dwBlocks);
            EXPECT_EQ(m.nCutBytes, qint64(c.nCut));
            EXPECT_EQ(m.strNamesFrom, c.pszNamesFrom);
        }
        // A second repair finds nothing to do, and info then reports nothing on stderr.
        const CliResult again = Cli({"repair", QString::fromStdString(strPath)});
        EXPECT_EQ(again.nExit, 0);
        EXPECT_NE(again.strOut.find("nothing to repair"), std::string::npos) << again.strOut;
        EXPECT_EQ(Cli({"info", QString::fromStdString(strPath)}).strErr, "") << "info finds nothing amiss";
    }
}

TEST_F(RepairCommand, RefusesWhatItMustNotTouch)
{
    struct Case {
        const char* pszName;
        std::function<void(const std::string&)> write;
        int nExit;
        const char* pszSays;
    };
    const Case cases[] = {
        {"cut inside the header", [](const std::string& p) {
             WriteRecording(p, 2, 100, 3);
             Bytes b = ReadAll(p);
             // Keeping 20 bytes cuts the file inside its 44-byte header.
             b.resize(20);
             WriteAll(p, b);
         }, 1, "ends inside its 44-byte header (20 bytes): there are no samples to recover."},
        {"another program's sound", [](const std::string& p) {
             SF_INFO info{};
             // libsndfile writes a sound 16-bit WAV of four silent frames, whose 44,100 frames/s
             // rate is what repair objects to.
             info.samplerate = 44100;
             info.channels = 2;
             info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
             SNDFILE* f = sf_open(p.c_str(), SFM_WRITE, &info);
             const short frames[8] = {};
             sf_writef_short(f, frames, 4);
             sf_close(f);
         }, 1, "its sample rate is 44100 frames/s, not 31250."},
        {"no WAV file", [](const std::string& p) { WriteAll(p, Bytes(100, 'x')); }, 1, "it is not a WAV file"},
        {"a finished recording", [](const std::string& p) { WriteRecording(p, 3, 10, 4); }, 0,
         "is a finished recording: nothing to repair."},
        {"a finished recording with extension chunks", [](const std::string& p) {
             WriteRecording(p, 1, 1, 1, SignalNames{});
             Bytes b = ReadAll(p);
             b.resize(44 + 512);
             // A chunk with id "mark" and size 11, covering two 32-bit values (8 bytes) and "abc"
             // (3 bytes). It follows the single block in place of a names trailer.
             const Bytes chunk = Builder().Text("mark").U32(11).U32(1).U32(2).Text("abc").bytes;
             b.insert(b.end(), chunk.begin(), chunk.end());
             WriteAll(p, b);
         }, 0, "nothing to repair."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        const std::string strPath = m_dir.File("refused.wav");
        c.write(strPath);
        const Bytes before = ReadAll(strPath);
        const CliResult r = Cli({"repair", QString::fromStdString(strPath)});
        EXPECT_EQ(r.nExit, c.nExit);
        // A refusal with exit 1 is looked for on stderr, and an exit 0 answer on stdout.
        EXPECT_NE((c.nExit ? r.strErr : r.strOut).find(c.pszSays), std::string::npos) << r.strErr << r.strOut;
        // Every case, including the refused ones, must leave the file byte for byte as it was and
        // make no .cut file.
        EXPECT_EQ(ReadAll(strPath), before) << "left exactly as it was";
        EXPECT_FALSE(QFile::exists(QString::fromStdString(strPath + ".cut")));
    }
}

TEST_F(RepairCommand, FileBeingRecordedIsRefused)
{
    const std::string strPath = m_dir.File("busy.wav");
    // recording stays open for the whole test, so the repair runs while it holds a file of just
    // its 44-byte header.
    CWaveFile recording;
    ASSERT_TRUE(recording.Open(strPath));
    recording.SetFormat(1, 31250, 16, 256 * 100);
    recording.WriteHeader();
    const CliResult r = Cli({"repair", QString::fromStdString(strPath)});
    EXPECT_EQ(r.nExit, 1);
    EXPECT_NE(r.strErr.find("is in use by another program (a recording in progress?): not repaired."),
              std::string::npos) << r.strErr;
    // Still the header alone: repair wrote nothing.
    EXPECT_EQ(ReadAll(strPath).size(), 44u);
}

TEST_F(RepairCommand, WholeFileWithUnfinishedMetadataGetsItsMetadataUpToDate)
{
    const std::string strPath = m_dir.File("whole.wav");
    // All ten planned blocks are written whole, while the metadata still says the run is
    // recording.
    WriteRecording(strPath, 2, 10, 10);
    WriteMetadata(strPath, kRunNames, meta::kStateRecording);
    EXPECT_NE(Cli({"info", QString::fromStdString(strPath)}).strErr.find("The metadata is unfinished but the file is whole"),
              std::string::npos);
    const Bytes before = ReadAll(strPath);
    const CliResult r = Cli({"repair", QString::fromStdString(strPath)});
    EXPECT_EQ(r.nExit, 0);
    EXPECT_NE(r.strOut.find("now says it is finished"), std::string::npos) << r.strOut;
    // The recording's bytes are untouched; only the metadata changes.
    EXPECT_EQ(ReadAll(strPath), before);
    meta::RUNMETADATA m;
    QString strError;
    ASSERT_TRUE(meta::ReadMetadata(QString::fromStdString(strPath), m, strError));
    EXPECT_EQ(m.strState, "finished");
    EXPECT_EQ(m.nRecordedBlocks, 10);
}
