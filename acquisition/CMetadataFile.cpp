/*
 * Writes a recording's metadata JSON beside it by writing a temporary file and renaming it over
 * the target, so the file holds either the old or the new complete content. Reserve can
 * preallocate the temporary file ahead of time. Write reuses that descriptor, cuts it to the
 * JSON's size, syncs it, renames it and syncs the folder so the rename persists. The destructor
 * removes a reservation that Write never took.
 */
#include "acquisition/CMetadataFile.h"

#include "platform/file/DiskSpace.h"

#include <QFile>
#include <QJsonDocument>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace meta {

namespace {

QString SystemError(const char* pszWhat, int nErr)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(pszWhat), QString::fromLocal8Bit(std::strerror(nErr)));
}

bool WriteAll(int nFd, const QByteArray& bytes)
{
    qint64 nDone = 0;
    while (nDone < bytes.size()) {
        // pwrite at offset nDone does not depend on the descriptor's file position; short writes
        // loop until everything is written.
        const ssize_t n = ::pwrite(nFd, bytes.constData() + nDone, static_cast<size_t>(bytes.size() - nDone), nDone);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A zero-byte write would loop forever, so it is reported as a full disk.
            if (n == 0)
                errno = ENOSPC;
            return false;
        }
        nDone += n;
    }
    return true;
}

}  // namespace

CMetadataFile::CMetadataFile(const QString& strRecording)
    : m_strPath(MetadataPath(strRecording)),
      m_strNative(QFile::encodeName(m_strPath).toStdString()),
      m_strTemp(m_strNative + ".tmp")
{
}

CMetadataFile::~CMetadataFile()
{
    DropReservation();
}

void CMetadataFile::DropReservation()
{
    if (m_nReservedFd < 0)
        return;
    ::close(m_nReservedFd);
    m_nReservedFd = -1;
    ::unlink(m_strTemp.c_str());
}

bool CMetadataFile::Reserve(std::uint64_t nBytes)
{
    DropReservation();
    const int nFd = ::open(m_strTemp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (nFd < 0)
        return false;
    // The space is claimed up front, so a full disk fails here instead of in Write.
    if (::posix_fallocate(nFd, 0, static_cast<off_t>(nBytes)) != 0) {
        ::close(nFd);
        ::unlink(m_strTemp.c_str());
        return false;
    }
    m_nReservedFd = nFd;
    return true;
}

bool CMetadataFile::Write(const QJsonObject& obj, QString& strError)
{
    const QByteArray bytes = QJsonDocument(obj).toJson(QJsonDocument::Indented);
    int nFd = m_nReservedFd;
    // Taken over from the reservation so the destructor does not close or unlink it again.
    m_nReservedFd = -1;
    if (nFd < 0)
        nFd = ::open(m_strTemp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (nFd < 0) {
        strError = SystemError("cannot create the temporary file", errno);
        return false;
    }
    // The reserved room is given back only by the cut after the write.
    const bool bWritten = WriteAll(nFd, bytes) && ::ftruncate(nFd, bytes.size()) == 0 && ::fdatasync(nFd) == 0;
    // errno is saved before close can overwrite it.
    const int nErr = errno;
    if (::close(nFd) != 0 || !bWritten) {
        // If the writing succeeded, only close failed, so close's errno is reported.
        strError = SystemError("cannot write the temporary file", bWritten ? errno : nErr);
        ::unlink(m_strTemp.c_str());
        return false;
    }
    // On one filesystem rename replaces the target in a single step, so readers never see a
    // partial file.
    if (::rename(m_strTemp.c_str(), m_strNative.c_str()) != 0) {
        strError = SystemError("cannot replace the file", errno);
        ::unlink(m_strTemp.c_str());
        return false;
    }
    platform::SyncFolderOf(m_strNative);
    return true;
}

}  // namespace meta
