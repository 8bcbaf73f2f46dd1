// The metadata file: its JSON both ways, lenient reading, and the atomic writer.
#include "acquisition/CMetadataFile.h"
#include "acquisition/RunMetadata.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

namespace {

// Sets every field away from its default, including a quote inside a signal name, an empty signal
// name and a sensor with an empty series. A field that is dropped or mangled on its way through
// JSON then shows up as a difference.
meta::RUNMETADATA Filled()
{
    meta::RUNMETADATA m;
    m.strProgram = "Vadel";
    m.strVersion = "1.2.3";
    m.strState = meta::kStateRepaired;
    m.strFile = "x.wav";
    m.strStartedUtc = "2024-05-01T10:00:00.000Z";
    m.strEndedUtc = "2024-05-01T10:00:01.500Z";
    m.dDurationSeconds = 1.5;
    m.strEndedBy = "failure";
    m.strEndMessage = "File exception";
    m.nSampleRate = 31250;
    m.nChannelMask = 40;
    m.bBuzzer = true;
    m.nPlannedBlocks = 183104;
    m.nRecordedBlocks = 99;
    m.strBackend = "libftdi1";
    m.strSerial = "FT1234";
    m.strProduct = "Dual RS232";
    m.channels = {{0, 3, "Mic3", "left"}, {1, 5, "Mic1", "ri\"ght"}};
    m.signalNames = QStringList{"ri\"ght", "", "left", "Mic4", "Mic5", "Mic6"};
    m.sensors[0] = {"bar", 0.0, 10.0, {0.5, 0.25}, true, 11.5, 12.5};
    m.sensors[1] = {"°C", -50.0, 150.0, {}, false, 0.0, 0.0};
    m.nLostBytes = 4096;
    m.strLossReason = "ring overflow";
    m.strRepairedUtc = "2024-05-02T00:00:00.000Z";
    m.nCutBytes = 512;
    m.strCutFile = "x.wav.cut";
    m.strNamesFrom = "the metadata";
    return m;
}

// Compares the JSON forms rather than each field, so every field ToJson writes takes part without
// being listed here.
void ExpectSame(const meta::RUNMETADATA& a, const meta::RUNMETADATA& b)
{
    EXPECT_EQ(meta::ToJson(a), meta::ToJson(b));
}

}  // namespace

TEST(RunMetadata, JsonRoundTripKeepsEveryField)
{
    const meta::RUNMETADATA m = Filled();
    const QJsonObject obj = meta::ToJson(m);
    // The JSON counts frames, not blocks, with 256 frames per block: 99 recorded blocks read as
    // 25344 frames and 183104 planned blocks as 46874624.
    EXPECT_EQ(obj["recordedFrames"].toInteger(), 99 * 256);
    EXPECT_EQ(obj["plannedFrames"].toInteger(), 183104LL * 256);
    meta::RUNMETADATA back;
    // FromJson reports whether it accepted the object; the field checks below only mean something
    // once it has.
    ASSERT_TRUE(meta::FromJson(obj, back));
    ExpectSame(back, m);
    EXPECT_EQ(back.channels[1].strSignalName, "ri\"ght");
    EXPECT_EQ(back.sensors[0].series, QList<double>({0.5, 0.25}));
    EXPECT_FALSE(back.sensors[1].bCurrents);
}

TEST(RunMetadata, ReadingTakesWhatFitsAndRefusesWhatIsNotOurs)
{
    // Each case pairs a text with whether ParseMetadata accepts it and whether FromJson then takes
    // the object as a record.
    struct Case {
        const char* pszJson;
        bool bParses;
        bool bOurs;
    };
    // The first text parses despite wrong types: a text for plannedBlocks, a bare number among the
    // channels, a sensor without a series, a series holding a text, and an unknown key. The second
    // parses but has no program entry and is refused. An array, a cut-off object and an empty text
    // do not parse.
    const Case cases[] = {
        {"{\"program\":\"Vadel\",\"state\":\"recording\",\"plannedBlocks\":\"many\",\"channels\":[1,{}],"
         "\"sensors\":[{\"input\":7},{\"input\":2,\"series\":[1,\"x\",2]}],\"box\":[]}",
         true, true},
        {"{\"state\":\"finished\"}", true, false},
        {"[1,2]", false, false},
        {"{\"program\":", false, false},
        {"", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszJson);
        QJsonObject obj;
        QString strError;
        // The test expects strError to be empty exactly when parsing succeeds, so each failed
        // parse comes with a message.
        EXPECT_EQ(meta::ParseMetadata(QByteArray(c.pszJson), obj, strError), c.bParses);
        EXPECT_EQ(strError.isEmpty(), c.bParses);
        meta::RUNMETADATA m;
        // FromJson is also given the object left by a failed parse, and must refuse it as well.
        EXPECT_EQ(meta::FromJson(obj, m), c.bOurs);
        if (c.bOurs) {
            EXPECT_EQ(m.nPlannedBlocks, 0) << "a text where a count belongs reads as none";
            // The number 1 in the channels array still counts as a channel, so both entries are
            // kept.
            EXPECT_EQ(m.channels.size(), 2);
            // Only numbers survive in a series: [1,"x",2] reads as {1, 2}.
            EXPECT_EQ(m.sensors[1].series, QList<double>({1.0, 2.0}));
        }
    }

    // Counts past an int stop at the largest one instead of wrapping: written back, they read
    // the same.
    QJsonObject obj;
    QString strError;
    // sampleRate 1e12 and position 999999999990 are both beyond the int range, and maskBit -3 is
    // below zero.
    ASSERT_TRUE(meta::ParseMetadata("{\"program\":\"Vadel\",\"state\":\"recording\",\"sampleRate\":1e12,"
                                    "\"channels\":[{\"position\":999999999990,\"maskBit\":-3}]}",
                                    obj, strError));
    meta::RUNMETADATA m;
    ASSERT_TRUE(meta::FromJson(obj, m));
    // The value is clamped to the int maximum, 2147483647, rather than wrapping.
    EXPECT_EQ(m.nSampleRate, std::numeric_limits<int>::max());
    ASSERT_EQ(m.channels.size(), 1);
    EXPECT_EQ(m.channels[0].nPosition, std::numeric_limits<int>::max());
    // A negative mask bit reads as 0.
    EXPECT_EQ(m.channels[0].nMaskBit, 0);
    meta::RUNMETADATA again;
    // Writing the clamped values and reading them again must give the same JSON, so a second pass
    // changes nothing.
    ASSERT_TRUE(meta::FromJson(meta::ToJson(m), again));
    EXPECT_EQ(meta::ToJson(again), meta::ToJson(m));
}

TEST(RunMetadata, FileIsReplacedWholeAndLeavesNoTemporary)
{
    // QTemporaryDir deletes the folder and its contents when dir leaves scope at the end of the
    // test.
    QTemporaryDir dir;
    const QString strRecording = dir.filePath("r.wav");
    const QString strMeta = meta::MetadataPath(strRecording);
    // The writer's temporary file is the metadata path plus ".tmp"; the checks below look for it
    // by that name.
    const QString strTemp = strMeta + ".tmp";
    // MetadataPath appends ".json" to the recording's full name, keeping its ".wav".
    EXPECT_EQ(strMeta, dir.filePath("r.wav.json"));

    meta::RUNMETADATA m = Filled();
    QString strError;
    {
        meta::CMetadataFile file(strRecording);
        // A write with no reservation leaves no temporary file behind.
        ASSERT_TRUE(file.Write(meta::ToJson(m), strError)) << strError.toStdString();
        EXPECT_FALSE(QFile::exists(strTemp));
        // Reserve creates the temporary file ahead of the next write, at exactly kMetadataReserve
        // bytes.
        ASSERT_TRUE(file.Reserve(meta::kMetadataReserve));
        EXPECT_EQ(QFileInfo(strTemp).size(), qint64(meta::kMetadataReserve));
        m.strState = meta::kStateFinished;
        ASSERT_TRUE(file.Write(meta::ToJson(m), strError)) << "the reserved room takes the next write";
        EXPECT_FALSE(QFile::exists(strTemp));
        // This second reservation is never used by a write; the closing brace runs the writer's
        // destructor, which must remove it.
        ASSERT_TRUE(file.Reserve(meta::kMetadataReserve));
    }
    EXPECT_FALSE(QFile::exists(strTemp)) << "an unused reservation goes with its writer";

    meta::RUNMETADATA back;
    // The last write, with the state now finished, is what reads back.
    ASSERT_TRUE(meta::ReadMetadata(strRecording, back, strError)) << strError.toStdString();
    ExpectSame(back, m);

    bool bMissing = false;
    // bMissing tells an absent file apart from one that is present but unreadable.
    EXPECT_FALSE(meta::ReadMetadata(dir.filePath("none.wav"), back, strError, &bMissing));
    EXPECT_TRUE(bMissing);
    QFile garbage(meta::MetadataPath(dir.filePath("bad.wav")));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write("not json");
    garbage.close();
    // A file that exists but is not JSON fails with bMissing false and an error that begins with
    // "not JSON".
    EXPECT_FALSE(meta::ReadMetadata(dir.filePath("bad.wav"), back, strError, &bMissing));
    EXPECT_FALSE(bMissing);
    EXPECT_TRUE(strError.startsWith("not JSON")) << strError.toStdString();

    meta::CMetadataFile nowhere(dir.filePath("no/such/folder/r.wav"));
    // Writing into a folder that does not exist fails, and the error carries the system's own
    // message.
    EXPECT_FALSE(nowhere.Write(meta::ToJson(m), strError));
    EXPECT_TRUE(strError.contains("No such file or directory")) << strError.toStdString();
}
