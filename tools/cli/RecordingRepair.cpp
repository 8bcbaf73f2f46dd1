/*
 * PlanRepair reads the file's length and 44-byte header and sorts the recording into one of four
 * states. A short file becomes HeaderCut or NotRecording, and a header in another layout is
 * refused with its reason. If the header's sizes agree and names or an extension chunk follow the
 * samples, the file is Sound. Otherwise it is Repairable: the plan caps the kept blocks at what
 * the header planned and searches backwards for a trailer. ApplyRepair then works on the same open
 * file with that plan. It saves any tail that will not be rewritten byte for byte to a new .cut
 * file, and only then truncates, writes the names and header, flushes and closes.
 */
#include "tools/cli/RecordingRepair.h"

#include "platform/file/CFileException.h"
#include "platform/file/DiskSpace.h"
#include "wavefile/CWaveFile.h"
#include "wavefile/WaveFormat.h"

#include <QFile>

#include <algorithm>
#include <unistd.h>

namespace cli {

namespace {

constexpr DWORD kSampleRate = 31250;
// SaveTail copies at most this many bytes per read, so a long tail never has to be held in memory
// at once.
constexpr DWORD kCopyChunk = 64 * 1024;

// A short read near the end of the file shrinks the returned array to the bytes actually read.
QByteArray ReadBytes(CWaveFile& wave, std::uint64_t qwOffset, std::uint64_t qwCount)
{
    QByteArray bytes(static_cast<qsizetype>(qwCount), '\0');
    const DWORD dwRead = wave.ReadAt(qwOffset, bytes.data(), static_cast<DWORD>(qwCount));
    bytes.truncate(dwRead);
    return bytes;
}

// Six names and nothing else, each a text a person could have typed.
bool IsWholeTrailer(const QByteArray& bytes)
{
    QStringList names;
    // SplitNames must use up every byte. Fewer than six zero bytes, or anything after the sixth,
    // means no whole trailer: "a\0b\0c\0d\0e\0f\0" takes 12 of 12 bytes and passes. Empty names
    // are allowed.
    if (bytes.isEmpty() || SplitNames(bytes, names) != bytes.size())
        return false;
    for (const QString& strName : names) {
        // Control characters, DEL and the replacement character that fromUtf8 puts in for invalid
        // UTF-8 reject the region, so sample bytes that happen to hold six zeros fail whenever
        // they carry such characters.
        for (const QChar c : strName)
            if (c.unicode() < 0x20 || c.unicode() == 0x7F || c == QChar::ReplacementCharacter)
                return false;
    }
    return true;
}

// An extension chunk of this program's kinds starts here and fits inside the file.
bool ChunkFollows(const QByteArray& bytes, std::uint64_t qwRemaining)
{
    // A chunk head is a four-byte id followed by a four-byte size.
    if (bytes.size() < 8)
        return false;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    // The chunk's 8-byte head plus its stated size must fit in qwRemaining, the bytes after the
    // stated samples.
    return wavefmt::IsExtensionChunk(wavefmt::LoadDword(p)) &&
           8 + std::uint64_t(wavefmt::LoadDword(p + 4)) <= qwRemaining;
}

// Empty when the header is in the layout the recording run writes, else why not.
QString LayoutProblem(const CWaveFile& wave)
{
    const WORD wChannels = wave.GetChannels();
    // The checks run in this order, and the first that fails gives the reason.
    if (wave.GetRiffId() != wavefmt::kRiffId || wave.GetWaveId() != wavefmt::kWaveId)
        return QStringLiteral("it is not a WAV file (it does not begin with \"RIFF\" and \"WAVE\").");
    if (wave.GetFmtId() != wavefmt::kFmtId || wave.GetFmtSize() != wavefmt::kFmtChunkSize ||
        wave.GetDataId() != wavefmt::kDataId)
        return QStringLiteral("its header is not the plain 44-byte header of a recording.");
    if (wave.GetFormatTag() != wavefmt::kFormatPcm || wave.GetBitsPerSample() != 16)
        return QStringLiteral("it does not hold 16-bit PCM samples.");
    if (wChannels < 1 || wChannels > 6)
        return QStringLiteral("it has %1 channels; a recording has 1 to 6.").arg(wChannels);
    if (wave.GetSampleRate() != kSampleRate)
        return QStringLiteral("its sample rate is %1 frames/s, not %2.").arg(wave.GetSampleRate()).arg(kSampleRate);
    // Example: 6 channels need a byte rate of 6 × 31250 × 2 = 375000 and a block align of 12.
    if (wave.GetByteRate() != DWORD(wChannels) * kSampleRate * 2 || wave.GetBlockAlign() != wChannels * 2)
        return QStringLiteral("its byte rate or block align disagree with its channel count.");
    return QString();
}

bool SaveTail(CWaveFile& wave, std::uint64_t qwFrom, std::uint64_t qwTo, const QString& strPath, QString& strCutFile,
              QString& strError)
{
    // FILE.cut is tried first, then FILE.cut.1 up to FILE.cut.999. NewOnly makes the open fail
    // rather than overwrite a file that still exists.
    strCutFile = strPath + QLatin1String(".cut");
    for (int i = 1; QFile::exists(strCutFile) && i < 1000; ++i)
        strCutFile = strPath + QStringLiteral(".cut.%1").arg(i);
    QFile cut(strCutFile);
    if (!cut.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        strError = QStringLiteral("cannot create '%1': %2").arg(strCutFile, cut.errorString());
        return false;
    }
    for (std::uint64_t qwPos = qwFrom; qwPos < qwTo;) {
        const QByteArray bytes = ReadBytes(wave, qwPos, std::min<std::uint64_t>(kCopyChunk, qwTo - qwPos));
        // An empty read means the file ended before qwTo or could not be read; either way nothing
        // is cut.
        if (bytes.isEmpty() || cut.write(bytes) != bytes.size()) {
            strError = QStringLiteral("cannot save the cut bytes to '%1': %2").arg(strCutFile, cut.errorString());
            return false;
        }
        qwPos += static_cast<std::uint64_t>(bytes.size());
    }
    // On the disk before anything of the recording is cut.
    if (!cut.flush() || ::fsync(cut.handle()) != 0) {
        strError = QStringLiteral("cannot save the cut bytes to '%1': %2").arg(strCutFile, cut.errorString());
        return false;
    }
    cut.close();
    // After closing, the folder holding the new file is synced too.
    platform::SyncFolderOf(QFile::encodeName(strCutFile).toStdString());
    return true;
}

}  // namespace

// Reads six zero-terminated UTF-8 strings from the start of bytes and returns the offset just past
// the sixth zero. Bytes after it are ignored. On -1, names holds the strings found before the
// zeros ran out.
qsizetype SplitNames(const QByteArray& bytes, QStringList& names)
{
    names.clear();
    qsizetype nStart = 0;
    while (names.size() < 6) {
        const qsizetype nZero = bytes.indexOf('\0', nStart);
        if (nZero < 0)
            return -1;
        names << QString::fromUtf8(bytes.mid(nStart, nZero - nStart));
        nStart = nZero + 1;
    }
    return nStart;
}

QByteArray TrailerOf(const QStringList& names)
{
    QByteArray bytes;
    for (qsizetype k = 0; k < 6; ++k)
        bytes += names.value(k).toUtf8() + '\0';
    return bytes;
}

REPAIRPLAN PlanRepair(CWaveFile& wave, const QStringList* pExpected)
{
    REPAIRPLAN plan;
    const std::uint64_t L = wave.GetLength();
    plan.qwLength = L;
    if (L < wavefmt::kHeaderSize) {
        const QByteArray head = ReadBytes(wave, 0, L);
        const QByteArray riff("RIFF");
        // The second test covers files of 0 to 3 bytes that match the start of "RIFF".
        const bool bHeaderStart = head.startsWith(riff) || riff.startsWith(head);
        plan.nState = bHeaderStart ? RECORDINGSTATE::HeaderCut : RECORDINGSTATE::NotRecording;
        plan.strWhy = bHeaderStart ? QStringLiteral("it ends inside its 44-byte header (%1 bytes): there are no "
                                                    "samples to recover.").arg(L)
                                   : QStringLiteral("it is not a WAV file (%1 bytes).").arg(L);
        return plan;
    }
    // This fills the header getters that LayoutProblem and the checks below read.
    wave.ReadHeader();
    plan.strWhy = LayoutProblem(wave);
    if (!plan.strWhy.isEmpty())
        return plan;
    const std::uint64_t P = L - wavefmt::kHeaderSize;  // bytes after the header
    // The DWORD data size and the DWORD casts of block counts below cannot express more than this.
    if (P > 0xFFFFFFFFu) {
        plan.strWhy = QStringLiteral("it is larger than any recording.");
        return plan;
    }
    plan.nChannels = wave.GetChannels();
    // K is 512 bytes per channel, 256 frames of 16-bit samples. Example: 6 channels give 3072.
    const DWORD K = plan.dwBlockBytes = 512u * DWORD(plan.nChannels);
    const DWORD D = wave.GetDataSize();

    // RIFF size = D + 36 (the 44-byte header less the 8-byte RIFF head), D must be whole blocks,
    // and D must lie inside the file. Up to kMaxTrailerBytes after the samples are then examined.
    if (std::uint64_t(wave.GetRiffSize()) == std::uint64_t(D) + 36 && D % K == 0 && D <= P) {
        const QByteArray after = ReadBytes(wave, wavefmt::kHeaderSize + std::uint64_t(D),
                                           std::min<std::uint64_t>(P - D, kMaxTrailerBytes));
        QStringList names;
        // For Sound, six zero bytes are enough; the names are not checked as IsWholeTrailer does.
        if (SplitNames(after, names) >= 0 || ChunkFollows(after, P - D)) {
            plan.nState = RECORDINGSTATE::Sound;
            plan.dwBlocks = D / K;
            return plan;
        }
    }

    plan.nState = RECORDINGSTATE::Repairable;
    // Never more blocks than the header planned: what lies beyond is no sample of the run.
    const DWORD nMax = std::min(static_cast<DWORD>(P / K), D / K);
    plan.dwBlocks = nMax;
    plan.qwTail = P - std::uint64_t(nMax) * K;
    // A tail longer than any trailer is not searched. All of it past nMax blocks is kept as the
    // tail to save.
    if (plan.qwTail > kMaxTrailerBytes)
        return plan;
    // Every place a whole trailer could start, from the last whole block back.
    const DWORD nFirst = P > kMaxTrailerBytes ? static_cast<DWORD>((P - kMaxTrailerBytes + K - 1) / K) : 0;
    const DWORD n0 = std::min(nFirst, nMax);
    // The file is read once from block n0 to its end; each candidate below is a suffix of this
    // window.
    const QByteArray window = ReadBytes(wave, wavefmt::kHeaderSize + std::uint64_t(n0) * K, P - std::uint64_t(n0) * K);
    const QByteArray expected = pExpected ? TrailerOf(*pExpected) : QByteArray();
    bool bExact = false;
    // The loop counts n down from nMax to n0. Each hit overwrites dwBlocks with a smaller n, that
    // is, a longer region. Only an exact match with the expected names stops the search early.
    for (DWORD n = nMax + 1; n-- > n0 && !bExact;) {
        const QByteArray region = window.mid(static_cast<qsizetype>(std::uint64_t(n - n0) * K));
        bExact = !expected.isEmpty() && region == expected;
        // The longest whole trailer wins: a long first name may hold a shorter look-alike.
        if (bExact || IsWholeTrailer(region)) {
            plan.bTrailerFound = true;
            plan.dwBlocks = n;
            SplitNames(region, plan.fileNames);
        }
    }
    // This is recomputed because a found trailer may have lowered dwBlocks.
    plan.qwTail = P - std::uint64_t(plan.dwBlocks) * K;
    // With no whole trailer, the bytes after block nMax may still be the opening bytes of the
    // expected names.
    if (!plan.bTrailerFound && plan.qwTail > 0 && !expected.isEmpty())
        plan.bTrailerPrefix = expected.startsWith(window.mid(static_cast<qsizetype>(std::uint64_t(nMax - n0) * K)));
    return plan;
}

bool ApplyRepair(CWaveFile& wave, const QString& strPath, const REPAIRPLAN& plan, const QStringList& names,
                 QString& strCutFile, std::uint64_t& qwCutBytes, QString& strError)
{
    // Everything past qwKeep, the header plus the kept blocks, is replaced by the trailer.
    const std::uint64_t qwKeep = wavefmt::kHeaderSize + std::uint64_t(plan.dwBlocks) * plan.dwBlockBytes;
    const QByteArray trailer = TrailerOf(names);
    qwCutBytes = 0;
    strCutFile.clear();
    try {
        // The tail stays where the names about to be written are the very bytes there.
        const bool bTailStays =
            plan.qwTail <= kMaxTrailerBytes && trailer.startsWith(ReadBytes(wave, qwKeep, plan.qwTail));
        // The tail is saved before SetLength touches the file, so a failed save leaves the
        // recording as it was.
        if (plan.qwTail > 0 && !bTailStays) {
            if (!SaveTail(wave, qwKeep, plan.qwLength, strPath, strCutFile, strError))
                return false;
            qwCutBytes = plan.qwTail;
        }
        // The file is truncated first, so no old byte survives past the new trailer, which is
        // written at data offset qwKeep - 44.
        wave.SetLength(qwKeep);
        wave.SeekData(static_cast<DWORD>(qwKeep - wavefmt::kHeaderSize));
        wave.Write(trailer.constData(), static_cast<DWORD>(trailer.size()));
        // The last argument is dwBlocks × 256, the same block-to-frame factor the recording output
        // uses.
        wave.SetFormat(static_cast<WORD>(plan.nChannels), kSampleRate, 16, plan.dwBlocks * 256);
        wave.WriteHeader();
        wave.Flush();
        wave.Close();
    } catch (const CFileException& e) {
        strError = QString::fromStdString(e.GetErrorMessage());
        return false;
    }
    return true;
}

}  // namespace cli
