/*
 * Writes and reads the "chn ", "mark" and "umrk" chunks that follow the RIFF chunk, each an 8-byte
 * head (identifier, size) followed by fixed fields and a text. Writers append at the current
 * position. Each kind keeps its own search position. A Rewind call sets it to the RIFF chunk's
 * end, taken from the RIFF size in the header image, so that size must be loaded or set first.
 * Each successful read then moves it past the chunk just read, so repeated reads step through the
 * chunks of that kind in order.
 */
#include "wavefile/CWaveFile.h"

#include "wavefile/WaveFormat.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <functional>

using namespace wavefmt;

namespace {

// Search positions are kept in DWORDs, so the walk and the stored positions stop at this offset.
constexpr std::uint64_t kMaxSearchPos = 0xFFFFFFFFu;

DWORD TextLength(const char* pszText)
{
    // strnlen stops at kMaxChunkText, so longer texts are cut at 256 bytes; a null pointer counts
    // as an empty text.
    return pszText ? static_cast<DWORD>(::strnlen(pszText, kMaxChunkText)) : 0;
}

DWORD CapText(DWORD dwLength)
{
    // Caps the text length taken from a declared chunk size at 256, the most a reader's buffer
    // holds before its terminator.
    return std::min(dwLength, kMaxChunkText);
}

}  // namespace

int CWaveFile::WriteChannelChunk(int nInt1, double dReal1, double dReal2, double dReal3, int nInt2,
                                 int nInt3, const char* pszName)
{
    const DWORD n = TextLength(pszName);
    WriteField(kChannelChunkId, 4);
    // Counts everything after the size field: 4 bytes of nInt1, 24 of the doubles and 8 of nInt2
    // and nInt3 make 36, plus the text; a 5-byte name gives 41.
    WriteField(n + kChannelChunkFixed, 4);
    WriteField(static_cast<DWORD>(nInt1), 4);
    std::uint64_t qw;
    for (double d : {dReal1, dReal2, dReal3}) {
        // The double's bit pattern goes out as a little-endian 64-bit field, so the layout does
        // not depend on the host.
        std::memcpy(&qw, &d, sizeof qw);
        WriteField(qw, 8);
    }
    WriteField(static_cast<DWORD>(nInt2), 4);
    WriteField(static_cast<DWORD>(nInt3), 4);
    WriteText(pszName, n);
    return 0;
}

int CWaveFile::WriteMarkChunk(int nInt1, int nInt2, const char* pszText)
{
    const DWORD n = TextLength(pszText);
    WriteField(kMarkChunkId, 4);
    WriteField(n + kMarkChunkFixed, 4);
    WriteField(static_cast<DWORD>(nInt1), 4);
    WriteField(static_cast<DWORD>(nInt2), 4);
    WriteText(pszText, n);
    return 0;
}

int CWaveFile::WriteUserMarkChunk(DWORD dwCount, int nInt1, const int* pnValues,
                                  const char* pszText)
{
    static_assert(sizeof(int) == 4);
    const DWORD n = TextLength(pszText);
    WriteField(kUserMarkChunkId, 4);
    // Count and nInt1 take 8 bytes, then 4 per value, then the text: 3 values and a 10-byte text
    // give 30.
    WriteField(n + 4 * dwCount + 8, 4);
    WriteField(dwCount, 4);
    WriteField(static_cast<DWORD>(nInt1), 4);
    // On a little-endian host the int array already has the file's byte order and can be written
    // in bulk.
    if constexpr (std::endian::native == std::endian::little) {
        // The array goes out as it is, in as few writes as the byte count allows.
        constexpr DWORD kMaxPerWrite = 0x10000000;
        for (DWORD i = 0; i < dwCount;) {
            const DWORD nPart = std::min(dwCount - i, kMaxPerWrite);
            m_File.Write(pnValues + i, nPart * 4);
            i += nPart;
        }
    } else {
        for (DWORD i = 0; i < dwCount; ++i)
            WriteField(static_cast<DWORD>(pnValues[i]), 4);
    }
    WriteText(pszText, n);
    return 0;
}

int CWaveFile::SeekRiffEnd()
{
    // The RIFF size does not count its own identifier and size field, hence the 8. With 20000 data
    // bytes the RIFF size is 20036 and the chunks begin at 20044.
    m_File.Seek(std::int64_t(m_dwRiffSize) + 8, CFile::begin);
    return 0;
}

int CWaveFile::RewindChannelChunks()
{
    SeekRiffEnd();
    m_dwChannelChunkPos = static_cast<DWORD>(std::min(m_File.GetPosition(), kMaxSearchPos));
    return 0;
}

int CWaveFile::RewindMarkChunks()
{
    SeekRiffEnd();
    m_dwMarkChunkPos = static_cast<DWORD>(std::min(m_File.GetPosition(), kMaxSearchPos));
    return 0;
}

int CWaveFile::RewindUserMarkChunks()
{
    SeekRiffEnd();
    m_dwUserMarkChunkPos = static_cast<DWORD>(std::min(m_File.GetPosition(), kMaxSearchPos));
    return 0;
}

void CWaveFile::ForEachChunkHead(std::uint64_t qwFrom, const std::function<bool(std::uint64_t, DWORD, DWORD)>& visit)
{
    // Heads are read a window at a time: a run of empty chunks (zeros) steps 8 bytes at a
    // time, and a system call per step made a 16 MiB file take seconds.
    unsigned char window[4096];
    std::uint64_t qwWindow = 0;
    DWORD dwWindow = 0;
    const std::uint64_t qwLength = m_File.GetLength();
    // Every step moves on by at least the 8 bytes of a chunk head, so the walk ends at the
    // end of the file whatever the sizes say.
    for (std::uint64_t qwPos = qwFrom; qwPos < qwLength && qwPos <= kMaxSearchPos;) {
        // Refills when the 8-byte head does not lie wholly inside the current window; the empty
        // starting window forces the first read.
        if (qwPos < qwWindow || qwPos + 8 > qwWindow + dwWindow) {
            qwWindow = qwPos;
            dwWindow = m_File.ReadAt(qwPos, window, sizeof window);
            // Fewer than 8 bytes means no whole head remains, so the walk stops.
            if (dwWindow < 8)
                return;
        }
        const unsigned char* p = window + (qwPos - qwWindow);
        const DWORD dwSize = wavefmt::LoadDword(p + 4);
        if (!visit(qwPos, wavefmt::LoadDword(p), dwSize))
            return;
        // Example: a head at 20044 declaring 41 bytes puts the next head at 20093; the 64-bit sum
        // cannot wrap even for a size of 0xFFFFFFFF.
        qwPos += 8 + std::uint64_t(dwSize);
    }
}

bool CWaveFile::FindChunk(DWORD dwId, DWORD dwPos, DWORD& dwSize)
{
    bool bFound = false;
    ForEachChunkHead(dwPos, [&](std::uint64_t qwPos, DWORD dwReadId, DWORD dwReadSize) {
        if (dwReadId != dwId)
            return true;
        // The chunk's fields start here, and the Read*Chunk methods read on from this position.
        m_File.Seek(static_cast<std::int64_t>(qwPos + 8), CFile::begin);
        dwSize = dwReadSize;
        bFound = true;
        return false;
    });
    return bFound;
}

bool CWaveFile::StoreSearchPosition(DWORD& dwPos)
{
    const std::uint64_t qwPos = m_File.GetPosition();
    // The fields have already been read, yet the caller gets 1, because the next search could not
    // start from here.
    if (qwPos > kMaxSearchPos)
        return false;
    dwPos = static_cast<DWORD>(qwPos);
    return true;
}

int CWaveFile::ReadChannelChunk(int& nInt1, double& dReal1, double& dReal2, double& dReal3,
                                int& nInt2, int& nInt3, char* pszName)
{
    DWORD dwSize;
    if (!FindChunk(kChannelChunkId, m_dwChannelChunkPos, dwSize))
        return 1;
    ReadField(nInt1);
    ReadField(dReal1);
    ReadField(dReal2);
    ReadField(dReal3);
    ReadField(nInt2);
    ReadField(nInt3);
    // The declared size less the 36 fixed bytes, capped at 256.
    ReadText(pszName, CapText(dwSize - kChannelChunkFixed));
    return StoreSearchPosition(m_dwChannelChunkPos) ? 0 : 1;
}

int CWaveFile::ReadMarkChunk(int& nInt1, int& nInt2, char* pszText)
{
    DWORD dwSize;
    if (!FindChunk(kMarkChunkId, m_dwMarkChunkPos, dwSize))
        return 1;
    ReadField(nInt1);
    ReadField(nInt2);
    ReadText(pszText, CapText(dwSize - kMarkChunkFixed));
    return StoreSearchPosition(m_dwMarkChunkPos) ? 0 : 1;
}

int CWaveFile::ReadUserMarkChunk(DWORD& dwCount, int& nInt1, int& nValue, char* pszText)
{
    DWORD dwSize;
    if (!FindChunk(kUserMarkChunkId, m_dwUserMarkChunkPos, dwSize))
        return 1;
    ReadField(dwCount);
    ReadField(nInt1);
    if (dwCount == 0) {
        nValue = 0;
    } else {
        ReadField(nValue);
        // Skips the values after the first, 4 bytes each: a count of 3 moves on 8 bytes to reach
        // the text.
        if (dwCount > 1)
            m_File.Seek(4 * (std::int64_t(dwCount) - 1), CFile::current);
    }
    // The text follows all the values; for one value this is size - 12 as the layout says.
    ReadText(pszText, CapText(dwSize - 8 - 4 * dwCount));
    return StoreSearchPosition(m_dwUserMarkChunkPos) ? 0 : 1;
}
