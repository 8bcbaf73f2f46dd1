/*
 * Wraps a CWaveFile so that however a run ends, the file on disk stays consistent. Open resets the
 * per-run state and Begin writes a header for the planned blocks. WriteBlock counts only the
 * blocks whose write returned. Finish then uses that count to cut off any partial block, append
 * the name trailer, rewrite the header to the blocks actually written, optionally flush, and
 * close. m_bDirty carries a failure in Begin or WriteBlock over to Finish, which then truncates.
 */
#include "acquisition/CRecordingFile.h"

#include "platform/file/CFileException.h"
#include "wavefile/WaveFormat.h"

#include <QByteArray>
#include <QFile>

#include <climits>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

bool CRecordingFile::Open(const QString& strPath, CFileException* pError)
{
    // Kept in the system's encoding for the stat in CheckName and for the path in exceptions.
    m_strPath = QFile::encodeName(strPath).toStdString();
    m_nBlocks = 0;
    m_bDirty = false;
    m_bTrailer = false;
    m_bDetached = false;
    m_strWhereNow.clear();
    return m_file.Open(m_strPath, pError) != FALSE;
}

void CRecordingFile::CheckName()
{
    struct stat stFile {};
    // If fstat fails or the handle is not a regular file, the file is never marked detached.
    if (::fstat(Handle(), &stFile) != 0 || !S_ISREG(stFile.st_mode))
        return;
    struct stat stPath {};
    // The same device and inode mean the path still names the open file. A deleted, renamed or
    // replaced file fails this test and the file is marked detached.
    if (::stat(m_strPath.c_str(), &stPath) == 0 && stPath.st_dev == stFile.st_dev && stPath.st_ino == stFile.st_ino)
        return;
    m_bDetached = true;
    // The system still knows where the file is now, or that it was deleted.
    char szNow[PATH_MAX];
    const std::string strLink = "/proc/self/fd/" + std::to_string(Handle());
    // readlink writes no terminator, so its length n bounds the text taken below.
    const ssize_t n = ::readlink(strLink.c_str(), szNow, sizeof szNow - 1);
    // A link count of 0 means the file was deleted; WhereNow stays empty, which CRunKeeper::End
    // reports as a deletion.
    if (n <= 0 || stFile.st_nlink == 0)
        return;
    m_strWhereNow = QFile::decodeName(QByteArray(szNow, static_cast<qsizetype>(n)));
}

void CRecordingFile::Begin(int nChannels, int nSampleRate, int nPlannedBlocks)
{
    m_nChannels = nChannels;
    m_nSampleRate = nSampleRate;
    // If SetFormat or WriteHeader raises, the flag stays set and Finish truncates.
    m_bDirty = true;  // until the header is whole
    m_file.SetFormat(static_cast<WORD>(nChannels), static_cast<DWORD>(nSampleRate), 16,
                     static_cast<DWORD>(nPlannedBlocks) * 256);
    m_file.WriteHeader();
    m_file.SeekData(0);
    m_bDirty = false;
}

void CRecordingFile::WriteBlock(const void* pSamples, DWORD dwBytes)
{
    try {
        m_file.Write(pSamples, dwBytes);
    } catch (...) {
        m_bDirty = true;  // part of the block may have reached the disk
        throw;
    }
    // Counted only after Write returns, so a block that failed partway never enters the header.
    ++m_nBlocks;
}

DWORD CRecordingFile::DataBytes() const
{
    // 256 frames of 2-byte samples per channel in each block; e.g. 10 blocks of 2 channels give 10
    // × 256 × 2 × 2 = 10240 bytes.
    return static_cast<DWORD>(m_nBlocks) * 256u * 2u * static_cast<DWORD>(m_nChannels);
}

void CRecordingFile::Truncate(std::uint64_t nLength)
{
    m_file.SetLength(nLength);
}

void CRecordingFile::WriteTrailer(const QString (&strNames)[6])
{
    static const char kZero = 0;
    for (int k = 0; k < 6; ++k) {
        const QByteArray bytes = strNames[k].toUtf8();
        if (!bytes.isEmpty())
            m_file.Write(bytes.constData(), static_cast<DWORD>(bytes.size()));
        // Each name ends in one zero byte, even when empty, so the trailer takes exactly what
        // acq::TrailerBytes counts.
        m_file.Write(&kZero, 1);
    }
}

void CRecordingFile::Finish(const QString (&strNames)[6], bool bSync)
{
    if (!IsOpen())
        return;
    // Needs the open handle, so it must run before Close.
    CheckName();
    const DWORD dwData = DataBytes();
    bool bTrailerFailed = false;
    CFileException trailerError(CFileException::none, 0, m_strPath);
    try {
        if (m_bDirty) {
            // Drops a partial block and places the trailer right after the last whole one.
            Truncate(wavefmt::kHeaderSize + static_cast<std::uint64_t>(dwData));
            m_file.SeekData(dwData);
        }
        WriteTrailer(strNames);
        m_bTrailer = true;
    } catch (const CFileException& e) {
        // Without the names the file must at least end after its last whole block.
        bTrailerFailed = true;
        trailerError = e;
        try {
            // A failure here is swallowed so that the trailer's own error is the one raised.
            Truncate(wavefmt::kHeaderSize + static_cast<std::uint64_t>(dwData));
        } catch (const CFileException&) {
        }
    }
    // The header is corrected even when the trailer failed.
    m_file.SetFormat(static_cast<WORD>(m_nChannels), static_cast<DWORD>(m_nSampleRate), 16,
                     static_cast<DWORD>(m_nBlocks) * 256);
    m_file.WriteHeader();
    // The run reports success only once the final header and the names are on the disk.
    if (!bTrailerFailed && bSync) {
        try {
            m_file.Flush();
        } catch (const CFileException&) {
            try {
                m_file.Close();
            } catch (const CFileException&) {
            }
            // The sync error is raised only after the file is closed.
            throw;
        }
    }
    m_file.Close();
    // Raised last, after the header is corrected and the file closed.
    if (bTrailerFailed)
        throw trailerError;
}
