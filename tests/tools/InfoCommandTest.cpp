/*
 * Checks the info command of vadel-cli on WAV files made by the recording helpers or by CWaveFile
 * directly, some altered byte by byte. Each test compares what is printed on stdout and the
 * warnings on stderr. Most tests run the command in-process through RunInProcess; ProgramEndToEnd
 * starts the built program through RunProgram to check exit codes and usage errors. A readable
 * file exits 0 even with warnings, a file that cannot be read exits 1, and bad usage exits 2.
 */
#include "tests/tools/CliProcess.h"
#include "tests/wavefile/RecordingWriter.h"
#include "tests/wavefile/TestFiles.h"

#include "acquisition/CMetadataFile.h"
#include "acquisition/RunMetadata.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QProcess>

using namespace testfiles;

namespace {

using clitest::CliResult;
using clitest::RunInProcess;

// Starts the built program without the sandbox environment or working folder that clitest::StartIn
// sets, and waits through clitest::Finish.
CliResult RunProgram(const QStringList& args)
{
    QProcess process;
    process.start(QStringLiteral(VADEL_CLI_PATH), args);
    return clitest::Finish(process);
}

// Turns a std::string path into a QString for the argument lists.
QString Q(const std::string& str)
{
    return QString::fromStdString(str);
}

}  // namespace

TEST(InfoCommandTest, DescribesFilesTheRecordingFileWrites)
{
    TempDir dir;
    // Each case writes info.wav, then lists text that stdout and stderr must contain; a case
    // without warnings needs an empty stderr. In the first, 1024 bytes of two 2-byte channels is
    // 256 frames. The file is 44 + 1024 + 30 = 1098 bytes, and the RIFF size 1060 = 36 + 1024
    // leaves out the 30 bytes after the data. The byte rate is 31250 × 4 = 125000, and the
    // duration 256 / 31250 = 0.008192 s.
    struct Case {
        const char* pszName;
        std::function<void(const std::string&)> write;
        QStringList expectedOut;
        QStringList expectedWarnings;
    } cases[] = {
        {"two channels stopped after one block",
         [](const std::string& p) { WriteRecording(p, 2, 1220, 1); },
         {"Length:          1098 bytes", "RIFF:            \"RIFF\", size 1060, form \"WAVE\"",
          "Channels:        2", "Sample rate:     31250 frames/s", "Byte rate:       125000",
          "Data chunk:      \"data\", size 1024 bytes", "Frames:          256",
          "Duration:        0.008192 s", "  1: \"Mic1\"\n", "  6: \"Mic6\"\n",
          "Extension chunks: none"},
         {}},
        {"six empty names",
         [](const std::string& p) { WriteRecording(p, 6, 2, 2, SignalNames{}); },
         {"Frames:          512", "  1: \"\"\n  2: \"\"\n  3: \"\"\n  4: \"\"\n  5: \"\"\n  6: \"\"\n"},
         {}},
        {"first name begins with a chunk identifier",
         [](const std::string& p) {
             // A first name whose first four characters are "LIST" is still printed as a name,
             // with a warning.
             WriteRecording(p, 1, 1, 1, SignalNames{"LIST of probes", "b", "", "", "", "f"});
         },
         {"  1: \"LIST of probes\""},
         {"begins with the RIFF chunk identifier \"LIST\""}},
        {"run ended by an exception: planned header, fewer samples",
         [](const std::string& p) {
             CWaveFile w;
             w.Open(p);
             // The header plans 1220 × 256 = 312320 frames, but only one 1024-byte block follows.
             // The file ends at 44 + 1024 = 1068 bytes, and info reports the planned frames with a
             // cut-short warning.
             w.SetFormat(2, 31250, 16, 1220 * 256);
             w.WriteHeader();
             w.SeekData(0);
             const Bytes block(1024, 1);
             w.Write(block.data(), 1024);
         },
         {"Frames:          312320", "Signal names:    none"},
         {"the file is only 1068 bytes long: the recording was cut short"}},
        {"extension chunks after the samples",
         [](const std::string& p) {
             CWaveFile w;
             w.Open(p);
             // One channel and 256 frames make 512 data bytes ending at byte 556. The three chunks
             // follow in the order written, as the rising "ending at byte" offsets expected below
             // show.
             w.SetFormat(1, 31250, 16, 256);
             w.WriteHeader();
             w.SeekData(0);
             const Bytes block(512, 1);
             w.Write(block.data(), 512);
             w.WriteChannelChunk(1, 0.5, 2, -3, 4, 5, "left \"ear\"");
             w.WriteMarkChunk(7, 8, "odd");
             const int values[2] = {42, 43};
             w.WriteUserMarkChunk(2, 9, values, "user");
         },
         {"\"chn \" ending at byte 610: integer 1 = 1, reals = 0.5, 2, -3, integer 2 = 4, "
          "integer 3 = 5, name \"left \\\"ear\\\"\"",
          "\"mark\" ending at byte 629: integer 1 = 7, integer 2 = 8, text \"odd\"",
          "2 value(s), integer 1 = 9, first value = 42, text \"user\"",
          "Signal names:    none (extension chunks follow the data)"},
         {}},
        {"RIFF size disagreeing with the data size",
         [](const std::string& p) {
             // One block of one channel is 512 data bytes, so the consistent RIFF size is 512 + 36
             // = 548.
             WriteRecording(p, 1, 1, 1);
             Bytes b = ReadAll(p);
             // Zeroing byte 4, the lowest byte of the little-endian RIFF size, makes it disagree
             // with the data.
             b[4] = 0;
             WriteAll(p, b);
         },
         {"Frames:          256"},
         {"does not match the data size 512 (expected 548)"}},
        // Names that begin like this program's own chunks are names, not a chunk, unless
        // every chunk declared fits inside the file.
        {"first name begins with \"mark\"",
         [](const std::string& p) { WriteRecording(p, 1, 1, 1, SignalNames{"markers", "b", "", "", "", "f"}); },
         {"  1: \"markers\"\n", "Extension chunks: none"},
         {"begins with the RIFF chunk identifier \"mark\""}},
        {"first name begins with \"chn \"",
         [](const std::string& p) { WriteRecording(p, 2, 1, 1, SignalNames{"chn 1", "", "", "", "", ""}); },
         {"  1: \"chn 1\"\n", "Extension chunks: none"},
         {"begins with the RIFF chunk identifier \"chn \""}},
        {"a chunk that runs past the end of the file",
         [](const std::string& p) {
             WriteRecording(p, 1, 1, 1, SignalNames{});
             Bytes b = ReadAll(p);
             // Cutting to 44 + 512 bytes drops everything after the samples, so the appended chunk
             // starts at byte 556.
             b.resize(44 + 512);
             // 0x01020304 is 16909060 bytes, far more than the bytes that follow, so info leaves
             // the chunk out and warns.
             const Bytes chunk = Builder().Text("umrk").U32(0x01020304).Text("values").bytes;
             b.insert(b.end(), chunk.begin(), chunk.end());
             WriteAll(p, b);
         },
         {"Extension chunks: none"},
         {"A \"umrk\" chunk at byte 556 declares 16909060 bytes, more than the file holds; it is not listed."}},
        {"unfinished recording with its metadata",
         [](const std::string& p) {
             WriteRecording(p, 2, 1220, 7);
             Bytes b = ReadAll(p);
             // Seven blocks of two channels are 7 × 1024 bytes; the 100 more bytes are a partial
             // block. 'repair' keeps 7 × 256 = 1792 frames.
             b.resize(44 + 7 * 1024 + 100);  // the planned header is what a killed run leaves
             // Writes the planned sizes little-endian: 1220 × 1024 into the data size at byte 40,
             // and that plus 36 into the RIFF size at byte 4.
             for (int i = 0; i < 4; ++i) {
                 b[40 + i] = static_cast<std::uint8_t>((1220u * 1024) >> (8 * i));
                 b[4 + i] = static_cast<std::uint8_t>((1220u * 1024 + 36) >> (8 * i));
             }
             WriteAll(p, b);
             meta::RUNMETADATA m;
             m.strProgram = "Vadel";
             m.strState = meta::kStateRecording;
             m.nPlannedBlocks = 1220;
             // The second entry is printed as "Channel 2", with mask bit 5 and signal "Mic1".
             m.channels = {{0, 4, "Mic2", "Mic2"}, {1, 5, "Mic1", "Mic1"}};
             QString strError;
             meta::CMetadataFile(Q(p)).Write(meta::ToJson(m), strError);
         },
         {"Metadata:        ", "  State:         unfinished (still \"recording\"", "  Blocks:        1220 planned\n",
          "  Channel 2:     Mic1 (mask bit 5), signal \"Mic1\"\n"},
         {"the recording was cut short", "'vadel-cli repair' keeps its 7 whole blocks (1792 frames)"}},
    };
    // Every case writes to the same path.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        const std::string strPath = dir.File("info.wav");
        c.write(strPath);
        const CliResult r = RunInProcess({"info", Q(strPath)});
        EXPECT_EQ(r.nExit, 0) << r.strErr.toStdString();
        for (const QString& str : c.expectedOut)
            EXPECT_TRUE(r.strOut.contains(str)) << str.toStdString() << "\n" << r.strOut.toStdString();
        for (const QString& str : c.expectedWarnings)
            EXPECT_TRUE(r.strErr.contains(str)) << str.toStdString() << "\n" << r.strErr.toStdString();
        // Only a case expecting no warning demands an empty stderr.
        if (c.expectedWarnings.isEmpty()) {
            EXPECT_EQ(r.strErr.toStdString(), "");
        }
    }
}

TEST(InfoCommandTest, RefusesWhatItCannotRead)
{
    TempDir dir;
    // 100 'a' bytes are long enough for a header but do not start with "RIFF"; the 6 bytes below
    // are shorter than the 44-byte header.
    WriteAll(dir.File("text.wav"), Bytes(100, 'a'));
    WriteAll(dir.File("short.wav"), Bytes{'R', 'I', 'F', 'F', 0, 0});
    struct Case {
        std::string strPath;
        QString strMessage;
    } cases[] = {
        {dir.File("text.wav"), "is not a WAV file: it does not begin with \"RIFF\" and \"WAVE\""},
        {dir.File("short.wav"), "is not a WAV file: 6 bytes are fewer than the 44 bytes"},
        {dir.File("missing.wav"), "was not found"},
        {dir.File(""), "' is a directory, not a file."},
        {dir.File("pipe.wav"), "pipe.wav' is a pipe, not a file."},
    };
    // The fifo is made after the table, which holds only paths; info must name it as a pipe.
    ASSERT_EQ(::mkfifo(dir.File("pipe.wav").c_str(), 0600), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.strPath);
        const CliResult r = RunInProcess({"info", Q(c.strPath)});
        EXPECT_EQ(r.nExit, 1);
        EXPECT_TRUE(r.strErr.contains(c.strMessage)) << r.strErr.toStdString();
        // A refused file prints nothing on stdout.
        EXPECT_EQ(r.strOut.toStdString(), "");
    }
}

TEST(InfoCommandTest, FileBeingRecordedIsReportedAsInUse)
{
    TempDir dir;
    CWaveFile recording;
    // The recording stays open while info runs, so info's open of the same file is refused and
    // reported as in use.
    ASSERT_TRUE(recording.Open(dir.File("busy.wav")));
    recording.WriteHeader();
    const CliResult r = RunInProcess({"info", Q(dir.File("busy.wav"))});
    EXPECT_EQ(r.nExit, 1);
    EXPECT_TRUE(r.strErr.contains("in use by another program")) << r.strErr.toStdString();
}

TEST(InfoCommandTest, ProgramEndToEnd)
{
    TempDir dir;
    const std::string strPath = dir.File("r.wav");
    // Three channels in four blocks give 4 × 256 = 1024 frames, and 1024 / 31250 = 0.032768 s.
    WriteRecording(strPath, 3, 4, 4);
    WriteAll(dir.File("not.wav"), Bytes(64, 0));
    struct Case {
        QStringList args;
        int nExit;
        QString strOut;
        QString strErr;
    } cases[] = {
        {{"info", Q(strPath)}, 0, "Frames:          1024\nDuration:        0.032768 s", ""},
        {{"info", Q(dir.File("not.wav"))}, 1, "", "is not a WAV file"},
        {{"info"}, 2, "", "no FILE given"},
        {{"info", "a", "b"}, 2, "", "one FILE only"},
        {{"info", "--frobnicate", Q(strPath)}, 2, "", "Unknown option 'frobnicate'"},
        {{}, 2, "", "no command given"},
        {{"record-everything"}, 2, "", "unknown command 'record-everything'"},
        {{"--help"}, 0, "  info ", ""},
        {{"info", "--help"}, 0, "Usage: vadel-cli info [options] FILE", ""},
        {{"--version"}, 0, "vadel-cli 1.", ""},
    };
    // An empty expected text always matches through contains, so a row checks only the stream it
    // names.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const CliResult r = RunProgram(c.args);
        EXPECT_EQ(r.nExit, c.nExit);
        EXPECT_TRUE(r.strOut.contains(c.strOut)) << r.strOut.toStdString();
        EXPECT_TRUE(r.strErr.contains(c.strErr)) << r.strErr.toStdString();
        // A run exiting 0 must leave stderr empty, --help and --version included.
        if (c.nExit == 0) {
            EXPECT_EQ(r.strErr.toStdString(), "");
        }
    }
}
