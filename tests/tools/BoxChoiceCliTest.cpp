// vadel-cli choosing its box, listing the chips and checking the box, end to end against the
// simulated box (with another chip ahead of it where that matters).
#include "tests/tools/CliProcess.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

namespace {

using clitest::CliResult;

// Each test gets its own temporary folder. Through clitest::SandboxEnvironment, each run of
// vadel-cli uses it as working folder, home and XDG_CONFIG_HOME, so a choice kept by a case lives
// under m_dir/config.
class BoxChoiceCli : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    // A null strDeviceVariable leaves VADEL_DEVICE unset, since SandboxEnvironment removes it. Any
    // other string, even an empty one, is set.
    CliResult Run(const QStringList& args, const QString& strDeviceVariable = QString()) const
    {
        QProcessEnvironment env = clitest::SandboxEnvironment(m_dir);
        if (!strDeviceVariable.isNull())
            env.insert(QStringLiteral("VADEL_DEVICE"), strDeviceVariable);
        QProcess process;
        clitest::StartIn(process, m_dir, QStringLiteral(VADEL_CLI_PATH), args, env);
        return clitest::Finish(process);
    }

    // The choice the window keeps, as it writes it.
    void KeepChoice(const char* pszDevice) const
    {
        // Written under the folder SandboxEnvironment gives as XDG_CONFIG_HOME, so the program
        // started by Run reads it.
        QDir().mkpath(m_dir.filePath(QStringLiteral("config/Tirbo")));
        QFile file(m_dir.filePath(QStringLiteral("config/Tirbo/Vadel.conf")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("[Box]\nDevice=") + pszDevice + "\n");
    }

    QTemporaryDir m_dir;
};

// What the program prints on stderr when no box is chosen and it falls back to the first chip
// while the simulated box is the second one.
const char* const kOtherChipNote =
    "Using the first dual-channel chip (device indices 0 and 1), FT000001 \"Dual RS232-HS\"; another chip is "
    "present: VDL0001 \"Vadel Sim\". Choose the box by its serial (vadel-cli list shows every chip).\n";

}  // namespace

TEST_F(BoxChoiceCli, ListShowsEveryChipAndMarksTheBoxInUse)
{
    // The three placeholders fill the first column of the header row and the two chip rows; a "*"
    // marks the chip in use. "--simulate=other" puts the foreign chip first, at indices 0 and 1.
    const QString strTable = QStringLiteral(
        "%1  BACK END   INDICES  SERIAL    PRODUCT        STATE\n"
        "%2  simulated  0, 1     FT000001  Dual RS232-HS  can be opened\n"
        "%3  simulated  2, 3     VDL0001   Vadel Sim      can be opened\n\n");
    struct Case {
        QStringList args;
        const char* pszVariable;  // VADEL_DEVICE; null: unset
        const char* pszKept;      // the window's choice; null: none
        QString strOut;
    };
    // In order: nothing chosen picks the first chip, and --device picks by serial. VADEL_DEVICE,
    // here a product string, wins over the kept choice. The kept choice alone picks by serial. An
    // unknown name marks no row yet still exits 0.
    const Case cases[] = {
        {{"--simulate=other", "list"}, nullptr, nullptr,
         strTable.arg(" ", "*", " ") +
             "* The box in use: the first chip (device indices 0 and 1). Choose another with --device SERIAL, "
             "VADEL_DEVICE or in the window.\n"},
        {{"--simulate=other", "--device", "VDL0001", "list"}, nullptr, nullptr,
         strTable.arg(" ", " ", "*") + "* The box in use: \"VDL0001\" (--device).\n"},
        {{"--simulate=other", "list"}, "Vadel Sim", "FT000001",
         strTable.arg(" ", " ", "*") + "* The box in use: \"Vadel Sim\" (VADEL_DEVICE).\n"},
        {{"--simulate=other", "list"}, nullptr, "FT000001",
         strTable.arg(" ", "*", " ") + "* The box in use: \"FT000001\" (the choice kept by the window).\n"},
        {{"--simulate=other", "--device=NOPE", "list"}, nullptr, nullptr,
         strTable.arg(" ", " ", " ") + "The box chosen, \"NOPE\" (--device), is none of these.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        // Removing the file before each case keeps a choice kept by an earlier case out of the
        // next.
        QFile::remove(m_dir.filePath(QStringLiteral("config/Tirbo/Vadel.conf")));
        if (c.pszKept)
            KeepChoice(c.pszKept);
        const CliResult r = Run(c.args, c.pszVariable ? QString::fromLatin1(c.pszVariable) : QString());
        EXPECT_EQ(r.nExit, 0) << r.strErr.toStdString();
        EXPECT_EQ(r.strOut, c.strOut);
    }

    // With no chip at all, list exits 1 and prints no table.
    const CliResult r = Run({"--simulate=absent", "list"});
    EXPECT_EQ(r.nExit, 1);
    EXPECT_EQ(r.strOut, "No box found: no dual-channel USB chip is connected.\n");
}

TEST_F(BoxChoiceCli, BoxCommandsTalkToTheChosenBox)
{
    struct Case {
        QStringList args;
        int nExit;
        QString strOut;
        QString strErr;
    };
    // Both --device forms (separate value or "=") reach the simulated box, and so does a product
    // string in place of a serial. With no choice, the foreign first chip makes the command fail
    // with exit 1, after the note.
    const Case cases[] = {
        // The first chip is not a box: the reads time out, and the user learns why.
        {{"--simulate=other,fast", "sensors"}, 1, "", QString::fromLatin1(kOtherChipNote) + "Serial port exception\n"},
        {{"--simulate=other,fast", "--device", "VDL0001", "sensors"}, 0,
         "Board temperature: 25.0 C\nSensor 1: 0.5 bar\nSensor 2: 0.3 C\n", ""},
        {{"--simulate=other,fast", "--device=Vadel Sim", "sensors"}, 0,
         "Board temperature: 25.0 C\nSensor 1: 0.5 bar\nSensor 2: 0.3 C\n", ""},
        {{"--simulate=other,fast", "--device", "VDL0001", "record", "--time", "2", "--mics", "2,6", "--output", "x.wav"},
         0, "Recorded 62464 frames (244 blocks) to x.wav\n", ""},
        {{"--simulate=other,fast", "--device", "NOPE", "sensors"}, 1, "",
         "Can't open communication ports\nNo box \"NOPE\" found: it is neither the serial nor the product string of "
         "the chips connected: FT000001 \"Dual RS232-HS\", VDL0001 \"Vadel Sim\".\n"},
        {{"--simulate=fast,streaming", "sensors"}, 0, "Board temperature: 25.0 C\nSensor 1: 0.5 bar\nSensor 2: 0.3 C\n",
         "The box was still streaming from an earlier session; it was stopped first.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const CliResult r = Run(c.args);
        EXPECT_EQ(r.nExit, c.nExit);
        // A recording's summary of levels follows its first line.
        EXPECT_EQ(c.args.contains("record") ? r.strOut.left(r.strOut.indexOf('\n') + 1) : r.strOut, c.strOut);
        EXPECT_EQ(r.strErr, c.strErr);
    }
    QFile file(m_dir.filePath(QStringLiteral("x.wav")));
    // The 44-byte header, then 62464 frames of 4 bytes for two channels, then 30 bytes. 62464
    // frames in 244 blocks is 256 a block: the whole blocks that fit in two seconds at 31250
    // frames/s, which would be 62500 frames.
    EXPECT_EQ(file.size(), 44 + 62464 * 4 + 30) << "two channels, whole blocks, the names after them";

    // "--simulate" without a value is accepted, so the exit 2 comes from --device lacking its
    // value.
    const CliResult r = Run({"--simulate", "--device"});
    EXPECT_EQ(r.nExit, 2) << "a --device without its serial is a usage error";
}

TEST_F(BoxChoiceCli, SelftestPassesOnAHealthyBoxAndNamesWhatFails)
{
    const CliResult healthy = Run({"--simulate=fast", "selftest"});
    EXPECT_EQ(healthy.nExit, 0) << healthy.strOut.toStdString();
    // The report opens with the back end and the chip found, before any check line.
    EXPECT_TRUE(healthy.strOut.startsWith("Self-test of the box\n  back end  simulated\n  chip      VDL0001 \"Vadel Sim\", "
                                          "device indices 0 and 1, high speed\n"))
        << healthy.strOut.toStdString();
    for (const char* pszLine : {"  pass  input 1            12.00 mA, in the live range of a 4-20 mA loop\n",
                                "  pass  board temperature  25.0 C, plausible (0 to 70 C)\n",
                                "  pass  stream             1220 blocks, 312320 frames: 31250.0 frames/s, 100.00 % of "
                                "31250\n"})
        EXPECT_TRUE(healthy.strOut.contains(QString::fromLatin1(pszLine))) << pszLine;
    // A healthy box passes all 9 checks and exits 0.
    EXPECT_TRUE(healthy.strOut.endsWith("\nAll 9 checks passed.\n"));

    struct Case {
        const char* pszOptions;
        const char* pszFailLine;  // one FAIL line of the report
        const char* pszLast;
    };
    // Each option breaks one part of the simulated box. The report must hold its FAIL line, and
    // its last line must count and name the failures. "silent" fails 8 of 9 checks, and "absent"
    // stops at the open.
    const Case cases[] = {
        {"fast,loop1=2", "  FAIL  input 1            2.00 mA: open loop (at or below 3.6 mA)\n",
         "1 of 9 checks failed: input 1.\n"},
        {"fast,loop2=22", "  FAIL  input 2            22.00 mA: short circuit (at or above 21 mA)\n",
         "1 of 9 checks failed: input 2.\n"},
        {"fast,temp=90", "  FAIL  board temperature  90.0 C, not plausible (0 to 70 C)\n",
         "1 of 9 checks failed: board temperature.\n"},
        {"fast,stall=100", "  FAIL  stream             stopped after 100 of 1220 blocks: Read error",
         "1 of 9 checks failed: stream.\n"},
        {"fast,overrun=50",
         "  FAIL  stream             stopped after 50 of 1220 blocks: The USB chip's receive buffer overflowed",
         "1 of 9 checks failed: stream.\n"},
        {"fast,silent", "  FAIL  buzzer on          no answer from the box (Read error)\n",
         "8 of 9 checks failed: input 1, input 2, board temperature, buzzer on, buzzer off, mask, capture, stream.\n"},
        {"fast,absent", "  FAIL  open               No box found: no dual-channel USB chip is connected.\n",
         "The box could not be opened; nothing else was checked.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszOptions);
        const CliResult r = Run({QStringLiteral("--simulate=") + c.pszOptions, "selftest"});
        EXPECT_EQ(r.nExit, 1);
        EXPECT_TRUE(r.strOut.contains(QString::fromLatin1(c.pszFailLine))) << r.strOut.toStdString();
        EXPECT_TRUE(r.strOut.endsWith(QString::fromLatin1(c.pszLast))) << r.strOut.toStdString();
    }
    // A test time of 0 is a usage error, exit 2.
    EXPECT_EQ(Run({"--simulate=fast", "selftest", "--time", "0"}).nExit, 2);
}
