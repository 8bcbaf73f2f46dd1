/*
 * Reads a recording through CWaveFile into a WAVEINFO for the info command. ReadWaveInfo opens the
 * file, rejects anything without a whole RIFF/WAVE header, and copies the header fields. It then
 * reads the bytes after the data as signal names and reads the three kinds of extension chunk. A
 * walk over the chunk heads after the RIFF chunk drops chunks that do not fit in the file and
 * decides whether chunks, not names, follow the data. CheckSizes turns the resulting
 * inconsistencies into warnings, and the repair plan is attached last; each step reads what the
 * earlier ones filled in.
 */
#include "tools/cli/WaveInfo.h"

#include "wavefile/CWaveFile.h"
#include "wavefile/WaveFormat.h"

#include <QFile>

#include <algorithm>

namespace cli {

namespace {

// Caps how many chunks of each kind are listed. Finding one more sets bChunksCut.
constexpr int kMaxChunksPerKind = 1000;

// Identifiers a WAV reader acts on when it meets them where a chunk may start, this
// program's own extension chunks included.
constexpr const char* kRiffChunkIds[] = {"data", "RIFF", "RF64", "PEAK", "bext", "fmt ", "LIST", "fact", "cue ",
                                         "JUNK", "PAD ", "smpl", "inst", "id3 ", "ID3 ", "iXML", "cart", "ds64",
                                         "plst", "acid", "levl", "axml", "umid", "FLLR", "chn ", "mark", "umrk"};
using wavefmt::kExtensionIds;

// The chunks from the end of the RIFF chunk on, each head read once. The walk stops at a
// chunk whose declared size runs past the end of the file: that is no chunk, and neither is
// anything a reader finds there.
struct CHUNKWALK {
    // Counts, per kind, the chunk heads met before any overrun; these are the chunks that lie
    // wholly inside the file.
    int nFit[3] = {};  // per extension kind, in kExtensionIds order
    bool bOverrun = false;
    DWORD dwOverrunId = 0;
    std::uint64_t qwOverrunAt = 0;
    DWORD dwOverrunSize = 0;
};

// Starts at dwRiffSize + 8, the byte after the RIFF chunk's head and body, and tests each head it
// is given. Example: in a 1000-byte file, a head at 980 declaring 40 bytes ends at 980+8+40 = 1028
// > 1000. The walk records it as the overrun and stops there.
CHUNKWALK WalkChunks(CWaveFile& wave, const WAVEINFO& info)
{
    CHUNKWALK walk;
    wave.ForEachChunkHead(std::uint64_t(info.dwRiffSize) + 8, [&](std::uint64_t qwPos, DWORD dwId, DWORD dwSize) {
        // The sum is done in 64 bits, so a declared size near 4 GiB cannot wrap around and pass.
        if (qwPos + 8 + dwSize > info.qwLength) {
            walk.bOverrun = true;
            walk.dwOverrunId = dwId;
            walk.qwOverrunAt = qwPos;
            walk.dwOverrunSize = dwSize;
            return false;
        }
        for (int k = 0; k < 3; ++k)
            walk.nFit[k] += dwId == kExtensionIds[k];
        return true;
    });
    return walk;
}

// Keeps of each kind only the chunks the walk found whole.
void DropMadeUpChunks(const CHUNKWALK& walk, WAVEINFO& info)
{
    // Keeps, in the order read, the first nFit[k] chunks of kind k. If three "mark" chunks were
    // read but the walk fit two, the third is dropped. Chunks whose id is none of the three kinds
    // are not kept.
    int nSeen[3] = {};
    std::vector<WAVECHUNK> kept;
    for (const WAVECHUNK& c : info.chunks) {
        for (int k = 0; k < 3; ++k)
            if (c.dwId == kExtensionIds[k] && nSeen[k]++ < walk.nFit[k])
                kept.push_back(c);
    }
    info.chunks.swap(kept);
}

// Lays out the id's bytes lowest first, the order FourCCText prints them, so the id can be
// compared with trailerHead.
QByteArray FourCCBytes(DWORD dwId)
{
    QByteArray bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<char>(dwId >> (8 * i));
    return bytes;
}

// A sharing violation gets its own message naming the path. Any other cause uses the exception's
// text.
QString OpenFailure(const CFileException& error, const std::string& strPath)
{
    if (error.m_cause != CFileException::sharingViolation)
        return QString::fromStdString(error.GetErrorMessage());
    return QStringLiteral("'%1' is in use by another program (a recording in progress?).")
        .arg(QString::fromStdString(strPath));
}

// The data is taken to end at the header size plus the declared data size. Nothing is read when
// that reaches or passes the end of the file, which leaves the names empty and bTrailerComplete
// false. Otherwise up to kMaxTrailerBytes are read from there.
void ReadTrailer(CWaveFile& wave, WAVEINFO& info)
{
    const std::uint64_t qwDataEnd = wavefmt::kHeaderSize + std::uint64_t(info.dwDataSize);
    if (qwDataEnd >= info.qwLength)
        return;
    const DWORD dwAvail = static_cast<DWORD>(std::min<std::uint64_t>(info.qwLength - qwDataEnd,
                                                                      kMaxTrailerBytes));
    QByteArray bytes(static_cast<qsizetype>(dwAvail), '\0');
    DWORD dwRead = 0;
    wave.SeekData(info.dwDataSize);
    wave.Read(bytes.data(), dwAvail, &dwRead);
    // Read may deliver fewer bytes than asked; truncating keeps only those, so trailerHead and the
    // names see nothing made up.
    bytes.truncate(dwRead);
    info.trailerHead = bytes.left(4);

    // A negative result marks the names as incomplete; their length then counts as 0.
    const qsizetype nTrailer = SplitNames(bytes, info.names);
    info.bTrailerComplete = nTrailer >= 0;
    info.qwTrailerLength = info.bTrailerComplete ? std::uint64_t(nTrailer) : 0;
}

// Calls readNext until it fails. The cap is tested after a successful read, so bChunksCut is set
// only when a chunk beyond the limit exists. With exactly 1000 chunks, the read at i = 1000 fails
// and nothing is cut.
template <class F>
void ReadChunks(DWORD dwId, F&& readNext, WAVEINFO& info)
{
    for (int i = 0;; ++i) {
        WAVECHUNK chunk;
        chunk.dwId = dwId;
        if (!readNext(chunk))
            return;
        if (i == kMaxChunksPerKind) {
            info.bChunksCut = true;
            return;
        }
        info.chunks.push_back(chunk);
    }
}

void ReadAllChunks(CWaveFile& wave, WAVEINFO& info)
{
    // One buffer, with room for the terminator, serves all three readers. Each kind is rewound
    // first so its reading starts at its first chunk.
    char szText[wavefmt::kMaxChunkText + 1];
    wave.RewindChannelChunks();
    ReadChunks(wavefmt::kChannelChunkId, [&](WAVECHUNK& c) {
        if (wave.ReadChannelChunk(c.nInt1, c.dReal[0], c.dReal[1], c.dReal[2], c.nInt2, c.nInt3,
                                  szText) != 0)
            return false;
        c.strText = QString::fromUtf8(szText);
        c.dwEnd = wave.GetChannelChunkPos();
        return true;
    }, info);
    wave.RewindMarkChunks();
    ReadChunks(wavefmt::kMarkChunkId, [&](WAVECHUNK& c) {
        if (wave.ReadMarkChunk(c.nInt1, c.nInt2, szText) != 0)
            return false;
        c.strText = QString::fromUtf8(szText);
        c.dwEnd = wave.GetMarkChunkPos();
        return true;
    }, info);
    wave.RewindUserMarkChunks();
    ReadChunks(wavefmt::kUserMarkChunkId, [&](WAVECHUNK& c) {
        if (wave.ReadUserMarkChunk(c.dwCount, c.nInt1, c.nValue, szText) != 0)
            return false;
        c.strText = QString::fromUtf8(szText);
        c.dwEnd = wave.GetUserMarkChunkPos();
        return true;
    }, info);
}

// Adds one warning per inconsistency, in the order tested. The header is not rejected here; the
// fields are still reported as read.
void CheckSizes(WAVEINFO& info)
{
    const std::uint64_t qwDataEnd = wavefmt::kHeaderSize + std::uint64_t(info.dwDataSize);
    if (info.dwFmtId != wavefmt::kFmtId || info.dwDataId != wavefmt::kDataId ||
        info.dwFmtSize != wavefmt::kFmtChunkSize)
        info.warnings << QStringLiteral(
            "The header is not the plain 44-byte layout (\"fmt \" of 16 bytes at 12, \"data\" at "
            "36); the fields below are read as if it were.");
    // In a plain 44-byte header, RIFF size = data size + 36: 4 for "WAVE", 8+16 for "fmt ", 8 for
    // the data head. Data of 1000 bytes gives 1036.
    if (std::uint64_t(info.dwRiffSize) != std::uint64_t(info.dwDataSize) + 36)
        info.warnings << QStringLiteral("The RIFF size %1 does not match the data size %2 "
                                        "(expected %3).")
                             .arg(info.dwRiffSize)
                             .arg(info.dwDataSize)
                             .arg(std::uint64_t(info.dwDataSize) + 36);
    if (qwDataEnd > info.qwLength)
        info.warnings << QStringLiteral("The declared data ends at byte %1 but the file is only "
                                        "%2 bytes long: the recording was cut short.")
                             .arg(qwDataEnd)
                             .arg(info.qwLength);
    // A zero block align is skipped, which also keeps the remainder from dividing by zero.
    if (info.wBlockAlign != 0 && info.dwDataSize % info.wBlockAlign != 0)
        info.warnings << QStringLiteral("The data size %1 is not a whole number of %2-byte frames.")
                             .arg(info.dwDataSize)
                             .arg(info.wBlockAlign);
    // Missing names are reported only when bytes do follow the data and chunks have not taken the
    // names' place.
    if (qwDataEnd < info.qwLength && !info.bTrailerComplete && !info.bChunksAfterData)
        info.warnings << QStringLiteral("The signal names after the data are incomplete (%1 of 6 "
                                        "found).")
                             .arg(info.names.size());
    const std::uint64_t qwAccounted = qwDataEnd + info.qwTrailerLength;
    // Leftover bytes are reported only when no chunks were kept, since chunks would account for
    // them.
    if (info.bTrailerComplete && qwAccounted < info.qwLength && info.chunks.empty())
        info.warnings << QStringLiteral("%1 bytes after the signal names are not accounted for.")
                             .arg(info.qwLength - qwAccounted);
    // Compares the trailer's first four bytes with every known chunk identifier. Only the first
    // match is reported, and only when names were found.
    if (info.trailerHead.size() == 4) {
        for (const char* pszId : kRiffChunkIds) {
            if (info.trailerHead == QByteArray(pszId, 4) && !info.names.isEmpty()) {
                info.warnings << QStringLiteral(
                                     "The first signal name \"%1\" begins with the RIFF chunk "
                                     "identifier \"%2\": WAV readers may take the names for a "
                                     "chunk, and some refuse the file.")
                                     .arg(info.names.first(), QString::fromLatin1(pszId, 4));
                break;
            }
        }
    }
}

}  // namespace

// Backslash-escapes quotes and backslashes, and writes codes below 0x20 and 0x7F as \x with two
// lowercase hex digits; a tab becomes \x09.
QString Quoted(const QString& str)
{
    QString strOut = QStringLiteral("\"");
    for (const QChar c : str) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
            strOut += QLatin1Char('\\') + QString(c);
        else if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            strOut += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QChar('0'));
        else
            strOut += c;
    }
    return strOut + QLatin1Char('"');
}

// Takes the bytes lowest first. Printable ASCII is kept and any other byte becomes \xNN, so
// 0x20746D66 gives "fmt ".
QString FourCCText(DWORD dwId)
{
    QString str;
    for (int i = 0; i < 4; ++i) {
        const auto c = static_cast<unsigned char>(dwId >> (8 * i));
        str += (c >= 0x20 && c < 0x7F) ? QString(QChar(c))
                                       : QStringLiteral("\\x%1").arg(c, 2, 16, QChar('0'));
    }
    return str;
}

bool ReadWaveInfo(const QString& strPath, WAVEINFO& info, QString& strError, const QStringList* pExpectedNames)
{
    // The path is converted to the local file-name encoding before CWaveFile opens it.
    const std::string strNative = QFile::encodeName(strPath).toStdString();
    CWaveFile wave;
    CFileException openError(CFileException::none, 0, strNative);
    if (!wave.OpenRead(strNative, &openError)) {
        strError = OpenFailure(openError, strNative);
        return false;
    }
    try {
        info.qwLength = wave.GetLength();
        // ReadHeader returning anything but 0 means fewer bytes than a header. That case, or wrong
        // RIFF/WAVE ids, ends with strError set.
        const bool bWhole = wave.ReadHeader() == 0;
        info.dwRiffId = wave.GetRiffId();
        info.dwWaveId = wave.GetWaveId();
        if (!bWhole || info.dwRiffId != wavefmt::kRiffId || info.dwWaveId != wavefmt::kWaveId) {
            strError = QStringLiteral("'%1' is not a WAV file: %2").arg(strPath,
                !bWhole ? QStringLiteral("%1 bytes are fewer than the 44 bytes of a header.")
                              .arg(info.qwLength)
                        : QStringLiteral("it does not begin with \"RIFF\" and \"WAVE\"."));
            return false;
        }
        info.dwRiffSize = wave.GetRiffSize();
        info.dwFmtId = wave.GetFmtId();
        info.dwFmtSize = wave.GetFmtSize();
        info.wFormatTag = wave.GetFormatTag();
        info.wChannels = wave.GetChannels();
        info.dwSampleRate = wave.GetSampleRate();
        info.dwByteRate = wave.GetByteRate();
        info.wBlockAlign = wave.GetBlockAlign();
        info.wBitsPerSample = wave.GetBitsPerSample();
        info.dwDataId = wave.GetDataId();
        info.dwDataSize = wave.GetDataSize();
        info.dwFrames = wave.GetFrames();
        // The names are read before the chunks and the walk, since the walk's outcome may clear
        // them below.
        ReadTrailer(wave, info);
        ReadAllChunks(wave, info);
        const CHUNKWALK walk = WalkChunks(wave, info);
        DropMadeUpChunks(walk, info);
        // Chunks written straight after the samples take the place of the names, but only
        // where every chunk fits: names such as "markers" only look like a chunk head.
        for (int k = 0; k < 3; ++k) {
            // Chunks replace the names only when the walk had no overrun, found at least one chunk
            // of that kind, and the data is followed by that kind's id.
            if (!walk.bOverrun && walk.nFit[k] > 0 && info.trailerHead == FourCCBytes(kExtensionIds[k])) {
                info.names.clear();
                info.bTrailerComplete = false;
                info.qwTrailerLength = 0;
                info.bChunksAfterData = true;
            }
        }
        // CheckSizes runs after that decision, so its warnings about names and leftover bytes see
        // the final state.
        CheckSizes(info);
        // An overrunning chunk is reported only when its id is an extension kind and the bytes
        // were not read as complete names.
        if (walk.bOverrun && !info.bTrailerComplete && wavefmt::IsExtensionChunk(walk.dwOverrunId))
            info.warnings << QStringLiteral("A \"%1\" chunk at byte %2 declares %3 bytes, more than the file holds; "
                                            "it is not listed.")
                                 .arg(FourCCText(walk.dwOverrunId))
                                 .arg(walk.qwOverrunAt)
                                 .arg(walk.dwOverrunSize);
        // The warning counts 256 frames per block, multiplied in 64 bits: 10 blocks give 2560
        // frames.
        info.plan = PlanRepair(wave, pExpectedNames);
        if (info.plan.nState == RECORDINGSTATE::Repairable)
            info.warnings << QStringLiteral("The recording was not finished: 'vadel-cli repair' keeps its %1 whole "
                                            "blocks (%2 frames), states them in the header and writes the signal "
                                            "names after them.")
                                 .arg(info.plan.dwBlocks)
                                 .arg(std::uint64_t(info.plan.dwBlocks) * 256);
        wave.Close();
    } catch (const CFileException& e) {
        strError = QStringLiteral("Cannot read '%1': %2")
                       .arg(strPath, QString::fromStdString(e.GetErrorMessage()));
        return false;
    }
    return true;
}

}  // namespace cli
