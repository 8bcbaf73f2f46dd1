/*
 * Converts a run's metadata between RUNMETADATA and a JSON object and reads it back from the file
 * beside a recording. ToJson writes every field, adding the end, ending and repair groups only
 * when their text is set. FromJson resets the struct, then takes each key only when it is present
 * with the right type, clamping counts so that a hand-edited or foreign file gives defaults rather
 * than overflowing values. ReadMetadata chains MetadataPath, a size limit, ParseMetadata and
 * FromJson, and each failure leaves its reason in strError.
 */
#include "acquisition/RunMetadata.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include <algorithm>
#include <limits>

namespace meta {

namespace {

// Far beyond what a run writes (about 30 kB); a bigger file is not ours.
constexpr qint64 kMaxMetadataBytes = 4 * 1024 * 1024;

// A missing key or a value of another type, such as the number 5, gives an empty string rather
// than its text.
QString Text(const QJsonObject& obj, const char* pszKey)
{
    const QJsonValue v = obj.value(QLatin1String(pszKey));
    return v.isString() ? v.toString() : QString();
}

double Number(const QJsonObject& obj, const char* pszKey, double dDefault = 0.0)
{
    // dDefault is chosen by the caller so that a missing value reads as the struct's own default,
    // for example 1.0 for at20mA.
    const QJsonValue v = obj.value(QLatin1String(pszKey));
    return v.isDouble() ? v.toDouble() : dDefault;
}

// A count or size: whole, not negative, and small enough that frames and bytes derived
// from it cannot overflow.
qint64 Count(const QJsonObject& obj, const char* pszKey)
{
    // Capped at 2^40, so a block count times 256 frames stays near 2^48, far inside qint64.
    constexpr qint64 kMaxCount = qint64(1) << 40;
    const QJsonValue v = obj.value(QLatin1String(pszKey));
    // Only JSON numbers count: the string "12" gives 0, and -5 clamps to 0.
    return v.isDouble() ? std::clamp<qint64>(v.toInteger(), 0, kMaxCount) : 0;
}

// A count kept in an int: larger values stop at the largest int instead of wrapping, so what
// was read is what is written back.
int SmallCount(const QJsonObject& obj, const char* pszKey)
{
    // For example, 3e9 stops at 2147483647 instead of wrapping negative.
    return static_cast<int>(std::min<qint64>(Count(obj, pszKey), std::numeric_limits<int>::max()));
}

QJsonObject Object(const QJsonObject& obj, const char* pszKey)
{
    // A missing key or a non-object gives an empty object, so the lookups that follow on it all
    // return their defaults.
    return obj.value(QLatin1String(pszKey)).toObject();
}

QJsonArray Array(const QJsonObject& obj, const char* pszKey)
{
    return obj.value(QLatin1String(pszKey)).toArray();
}

QJsonObject SensorToJson(int nInput, const METASENSOR& s)
{
    QJsonObject o;
    o[QLatin1String("input")] = nInput;
    o[QLatin1String("unit")] = s.strUnit;
    o[QLatin1String("at4mA")] = s.dAt4mA;
    o[QLatin1String("at20mA")] = s.dAt20mA;
    QJsonArray series;
    for (double d : s.series)
        series.append(d);
    o[QLatin1String("series")] = series;
    // The currents are written only for a run that read the loop; SensorFromJson sets bCurrents
    // again only when both are numbers.
    if (s.bCurrents) {
        o[QLatin1String("minCurrentMilliamps")] = s.dMinCurrent;
        o[QLatin1String("maxCurrentMilliamps")] = s.dMaxCurrent;
    }
    return o;
}

void SensorFromJson(const QJsonObject& o, METASENSOR& s)
{
    s.strUnit = Text(o, "unit");
    s.dAt4mA = Number(o, "at4mA", 0.0);
    s.dAt20mA = Number(o, "at20mA", 1.0);
    // Elements that are not numbers are skipped, so the series read back may be shorter than the
    // array.
    for (const QJsonValue& v : Array(o, "series"))
        if (v.isDouble())
            s.series.append(v.toDouble());
    const QJsonValue min = o.value(QLatin1String("minCurrentMilliamps"));
    const QJsonValue max = o.value(QLatin1String("maxCurrentMilliamps"));
    s.bCurrents = min.isDouble() && max.isDouble();
    // Without a number these become 0, the same as METASENSOR's defaults.
    s.dMinCurrent = min.toDouble();
    s.dMaxCurrent = max.toDouble();
}

}  // namespace

QString MetadataPath(const QString& strRecording)
{
    return strRecording + QLatin1String(".json");
}

QJsonObject ToJson(const RUNMETADATA& m)
{
    QJsonObject o;
    o[QLatin1String("program")] = m.strProgram;
    o[QLatin1String("version")] = m.strVersion;
    o[QLatin1String("state")] = m.strState;
    o[QLatin1String("file")] = m.strFile;
    o[QLatin1String("startedUtc")] = m.strStartedUtc;
    // Duration goes with the end time: while a run is still recording, neither key appears.
    if (!m.strEndedUtc.isEmpty()) {
        o[QLatin1String("endedUtc")] = m.strEndedUtc;
        o[QLatin1String("durationSeconds")] = m.dDurationSeconds;
    }
    if (!m.strEndedBy.isEmpty()) {
        o[QLatin1String("endedBy")] = m.strEndedBy;
        o[QLatin1String("endMessage")] = m.strEndMessage;
    }
    o[QLatin1String("sampleRate")] = m.nSampleRate;
    o[QLatin1String("channelMask")] = m.nChannelMask;
    o[QLatin1String("buzzer")] = m.bBuzzer;
    o[QLatin1String("plannedBlocks")] = m.nPlannedBlocks;
    // Frames are derived as 256 per block, so 100 blocks give 25600; FromJson never reads them
    // back and only trusts the block counts.
    o[QLatin1String("plannedFrames")] = m.nPlannedBlocks * 256;
    o[QLatin1String("recordedBlocks")] = m.nRecordedBlocks;
    o[QLatin1String("recordedFrames")] = m.nRecordedBlocks * 256;
    o[QLatin1String("box")] = QJsonObject{{QLatin1String("backend"), m.strBackend},
                                          {QLatin1String("serial"), m.strSerial},
                                          {QLatin1String("product"), m.strProduct}};
    QJsonArray channels;
    for (const METACHANNEL& c : m.channels)
        channels.append(QJsonObject{{QLatin1String("position"), c.nPosition},
                                    {QLatin1String("maskBit"), c.nMaskBit},
                                    {QLatin1String("caption"), c.strCaption},
                                    {QLatin1String("signalName"), c.strSignalName}});
    o[QLatin1String("channels")] = channels;
    o[QLatin1String("signalNames")] = QJsonArray::fromStringList(m.signalNames);
    o[QLatin1String("sensors")] = QJsonArray{SensorToJson(1, m.sensors[0]), SensorToJson(2, m.sensors[1])};
    o[QLatin1String("dataLoss")] = QJsonObject{{QLatin1String("lostBytes"), m.nLostBytes},
                                               {QLatin1String("reason"), m.strLossReason}};
    // The repair group appears only once repairedUtc is set, so a file no repair has touched
    // carries no such key.
    if (!m.strRepairedUtc.isEmpty())
        o[QLatin1String("repair")] = QJsonObject{{QLatin1String("repairedUtc"), m.strRepairedUtc},
                                                 {QLatin1String("cutBytes"), m.nCutBytes},
                                                 {QLatin1String("cutFile"), m.strCutFile},
                                                 {QLatin1String("namesFrom"), m.strNamesFrom}};
    return o;
}

bool FromJson(const QJsonObject& o, RUNMETADATA& m)
{
    // Reset first, so every key absent from obj keeps its default instead of a value from an
    // earlier read into m.
    m = RUNMETADATA();
    m.strProgram = Text(o, "program");
    m.strVersion = Text(o, "version");
    m.strState = Text(o, "state");
    m.strFile = Text(o, "file");
    m.strStartedUtc = Text(o, "startedUtc");
    m.strEndedUtc = Text(o, "endedUtc");
    m.dDurationSeconds = Number(o, "durationSeconds");
    m.strEndedBy = Text(o, "endedBy");
    m.strEndMessage = Text(o, "endMessage");
    m.nSampleRate = SmallCount(o, "sampleRate");
    m.nChannelMask = SmallCount(o, "channelMask");
    // A missing or non-boolean value reads as false.
    m.bBuzzer = o.value(QLatin1String("buzzer")).toBool();
    m.nPlannedBlocks = Count(o, "plannedBlocks");
    m.nRecordedBlocks = Count(o, "recordedBlocks");
    const QJsonObject box = Object(o, "box");
    m.strBackend = Text(box, "backend");
    m.strSerial = Text(box, "serial");
    m.strProduct = Text(box, "product");
    for (const QJsonValue& v : Array(o, "channels")) {
        const QJsonObject c = v.toObject();
        // An element that is not an object becomes a channel with all fields at their defaults.
        m.channels.append(METACHANNEL{SmallCount(c, "position"), SmallCount(c, "maskBit"),
                                      Text(c, "caption"), Text(c, "signalName")});
    }
    for (const QJsonValue& v : Array(o, "signalNames"))
        m.signalNames.append(v.toString());
    for (const QJsonValue& v : Array(o, "sensors")) {
        const QJsonObject s = v.toObject();
        // Sensors are placed by their input number, not by their order in the array; any input
        // other than 1 or 2 is ignored.
        const qint64 nInput = Count(s, "input");
        if (nInput == 1 || nInput == 2)
            SensorFromJson(s, m.sensors[nInput - 1]);
    }
    const QJsonObject loss = Object(o, "dataLoss");
    m.nLostBytes = Count(loss, "lostBytes");
    m.strLossReason = Text(loss, "reason");
    const QJsonObject repair = Object(o, "repair");
    m.strRepairedUtc = Text(repair, "repairedUtc");
    m.nCutBytes = Count(repair, "cutBytes");
    m.strCutFile = Text(repair, "cutFile");
    m.strNamesFrom = Text(repair, "namesFrom");
    // Only the program name and the state decide whether obj is taken as this program's metadata;
    // everything else may be missing.
    return !m.strProgram.isEmpty() && !m.strState.isEmpty();
}

bool ParseMetadata(const QByteArray& bytes, QJsonObject& obj, QString& strError)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) {
        // The offset lets the reader find the bad spot, for example a trailing comma at byte 120.
        strError = QStringLiteral("not JSON (%1 at byte %2)").arg(error.errorString()).arg(error.offset);
        return false;
    }
    if (!doc.isObject()) {
        strError = QStringLiteral("not a JSON object");
        return false;
    }
    obj = doc.object();
    return true;
}

bool ReadMetadata(const QString& strRecording, RUNMETADATA& m, QString& strError, bool* pbMissing)
{
    const QString strPath = MetadataPath(strRecording);
    QFile file(strPath);
    // Set before opening, so a caller can tell a file that is absent from one that exists but
    // cannot be opened.
    if (pbMissing)
        *pbMissing = !file.exists();
    if (!file.open(QIODevice::ReadOnly)) {
        strError = file.errorString();
        return false;
    }
    // The size is checked before reading, so an oversized file is refused without loading it; the
    // read below is capped at the same limit.
    if (file.size() > kMaxMetadataBytes) {
        strError = QStringLiteral("%1 bytes, more than metadata takes").arg(file.size());
        return false;
    }
    QJsonObject obj;
    if (!ParseMetadata(file.read(kMaxMetadataBytes), obj, strError))
        return false;
    // A valid JSON object still fails here when it lacks the program name or the state.
    if (!FromJson(obj, m)) {
        strError = QStringLiteral("no program name or state");
        return false;
    }
    return true;
}

}  // namespace meta
