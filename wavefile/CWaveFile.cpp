/*
 * Keeps an in-memory image of the 44-byte RIFF/WAVE header and moves it between memory and the
 * file through CFile. SetFormat fills in the derived sizes, WriteHeader writes the image at offset
 * 0, and ReadHeader loads it back and derives the frame count. Samples start right after the
 * header: SeekData positions within them, and Write and Read pass bytes straight through without
 * touching the header image. The sizes on disk are therefore those of the last SetFormat before
 * the last WriteHeader.
 */
#include "wavefile/CWaveFile.h"

#include <algorithm>
#include <cstdint>

#include "wavefile/WaveFormat.h"

using namespace wavefmt;

CWaveFile::CWaveFile()
    : m_dwRiffId(kRiffId),
      m_dwRiffSize(0),
      m_dwWaveId(kWaveId),
      m_dwFmtId(kFmtId),
      m_dwFmtSize(kFmtChunkSize),
      m_wFormatTag(kFormatPcm),
      m_wChannels(1),
      m_dwSampleRate(1000),
      m_dwByteRate(0),
      m_wBlockAlign(0),
      m_wBitsPerSample(16),
      m_dwDataId(kDataId),
      m_dwDataSize(0),
      m_dwFrames(0),
      m_dwChannelChunkPos(0),
      m_dwMarkChunkPos(0),
      m_dwUserMarkChunkPos(0)
{
    // From the defaults: 1 channel × 1000 Hz × 16 bits / 8 = 2000 bytes per second, and a block
    // align of 2.
    m_dwByteRate = (DWORD(m_wChannels) * m_dwSampleRate * m_wBitsPerSample) >> 3;
    m_wBlockAlign = static_cast<WORD>(m_wChannels * m_wBitsPerSample / 8);
}

CWaveFile::~CWaveFile()
{
    // Closes whatever is open without writing the header, so the size fields on disk keep what the
    // last WriteHeader put there.
    m_File.Abort();
}

BOOL CWaveFile::Open(const std::string& strPath, CFileException* pError)
{
    return m_File.Open(strPath, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary |
                                    CFile::osRandomAccess, pError)
               ? TRUE
               : FALSE;
}

BOOL CWaveFile::OpenRead(const std::string& strPath, CFileException* pError)
{
    return m_File.Open(strPath, CFile::modeRead | CFile::typeBinary | CFile::osRandomAccess, pError)
               ? TRUE
               : FALSE;
}

BOOL CWaveFile::OpenReadWrite(const std::string& strPath, CFileException* pError)
{
    return m_File.Open(strPath, CFile::modeReadWrite | CFile::typeBinary | CFile::osRandomAccess, pError)
               ? TRUE
               : FALSE;
}

int CWaveFile::SetFormat(WORD wChannels, DWORD dwSampleRate, WORD wBitsPerSample, DWORD dwFrames)
{
    m_wChannels = wChannels;
    m_dwSampleRate = dwSampleRate;
    m_wBitsPerSample = wBitsPerSample;
    m_dwFrames = dwFrames;
    // The products are taken in 64 bits: in 32 bits a six-channel recording of more than
    // about 1431 s would wrap and declare a fraction of its samples. A size the fields
    // cannot hold is stored as the largest they can.
    constexpr std::uint64_t kMax = 0xFFFFFFFFu;
    // Example: 6 channels at 48000 Hz and 16 bits give 576000 bytes per second, and 10,000,000
    // frames give 120,000,000 data bytes.
    const std::uint64_t qwByteRate = (std::uint64_t(wChannels) * dwSampleRate * wBitsPerSample) >> 3;
    const std::uint64_t qwDataSize = (std::uint64_t(wChannels) * dwFrames * wBitsPerSample) >> 3;
    // Everything the RIFF size counts besides the samples: the 4-byte WAVE id, the fmt chunk's
    // 8-byte head and body, and the data chunk's 8-byte head. With a 16-byte fmt body that is 36.
    const std::uint64_t qwOverhead = std::uint64_t(m_dwFmtSize) + 20;
    m_dwByteRate = static_cast<DWORD>(std::min(qwByteRate, kMax));
    m_wBlockAlign = static_cast<WORD>(DWORD(wChannels) * wBitsPerSample / 8);
    // Capped so the RIFF size below still fits in 32 bits: at most 4294967295 − 36 = 4294967259
    // data bytes.
    m_dwDataSize = static_cast<DWORD>(std::min(qwDataSize, qwOverhead < kMax ? kMax - qwOverhead : 0));
    m_dwRiffSize = static_cast<DWORD>(std::min(qwOverhead + m_dwDataSize, kMax));
    return 0;
}

int CWaveFile::WriteHeader()
{
    // Always written from offset 0 whatever the current position; afterwards the file stands at
    // byte 44, the first sample.
    m_File.Seek(0, CFile::begin);
    WriteField(m_dwRiffId, 4);
    WriteField(m_dwRiffSize, 4);
    WriteField(m_dwWaveId, 4);
    WriteField(m_dwFmtId, 4);
    WriteField(m_dwFmtSize, 4);
    WriteField(m_wFormatTag, 2);
    WriteField(m_wChannels, 2);
    WriteField(m_dwSampleRate, 4);
    WriteField(m_dwByteRate, 4);
    WriteField(m_wBlockAlign, 2);
    WriteField(m_wBitsPerSample, 2);
    WriteField(m_dwDataId, 4);
    WriteField(m_dwDataSize, 4);
    return 0;
}

int CWaveFile::ReadHeader()
{
    m_File.Seek(0, CFile::begin);
    UINT nRead = 0;
    nRead += ReadField(m_dwRiffId);
    nRead += ReadField(m_dwRiffSize);
    nRead += ReadField(m_dwWaveId);
    nRead += ReadField(m_dwFmtId);
    nRead += ReadField(m_dwFmtSize);
    nRead += ReadField(m_wFormatTag);
    nRead += ReadField(m_wChannels);
    nRead += ReadField(m_dwSampleRate);
    nRead += ReadField(m_dwByteRate);
    nRead += ReadField(m_wBlockAlign);
    nRead += ReadField(m_wBitsPerSample);
    nRead += ReadField(m_dwDataId);
    nRead += ReadField(m_dwDataSize);

    // Frame size comes from channels and bits, not from the stored block align. A zero (no
    // channels or under 8 bits) gives 0 frames. Example: 2 channels at 16 bits with 40000 data
    // bytes give 10000 frames.
    const DWORD dwFrameBytes = DWORD(m_wChannels) * m_wBitsPerSample / 8;
    m_dwFrames = dwFrameBytes == 0 ? 0 : m_dwDataSize / dwFrameBytes;
    // Each ReadField adds the bytes that arrived, so the sum is 44 only when the whole header was
    // read.
    return nRead == kHeaderSize ? 0 : 1;
}

int CWaveFile::SeekData(DWORD dwOffset)
{
    // Offsets count from the first sample byte; the sum is taken in 64 bits, so 44 plus a large
    // DWORD offset does not wrap.
    m_File.Seek(std::int64_t(kHeaderSize) + dwOffset, CFile::begin);
    return 0;
}

int CWaveFile::Write(const void* pData, DWORD dwCount)
{
    m_File.Write(pData, dwCount);
    return 0;
}

int CWaveFile::Read(void* pBuffer, DWORD dwCount, DWORD* pdwRead)
{
    // A short count at the end of the file is not treated as an error; the caller learns of it
    // only through pdwRead.
    const UINT nRead = m_File.Read(pBuffer, dwCount);
    if (pdwRead)
        *pdwRead = nRead;
    return 0;
}

int CWaveFile::Close()
{
    m_File.Close();
    return 0;
}

int CWaveFile::Flush()
{
    m_File.Flush();
    return 0;
}
