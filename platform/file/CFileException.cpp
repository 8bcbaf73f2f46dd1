/*
 * Translates errno values into the framework's file-error causes and builds the sentence each
 * exception carries. The constructor composes the message from cause, errno and name before it
 * stores them. ThrowOsError and NotAFile both take their cause from OsErrorToCause, and NotAFile
 * then replaces the generated sentence with one saying what the path is instead of a file.
 */
#include "platform/file/CFileException.h"

#include <cctype>
#include <cerrno>
#include <cstring>

// Bases are initialized before members, so MakeMessage still reads the intact strFileName before
// the m_strFileName initializer moves from it.
CFileException::CFileException(int nCause, int nOsError, std::string strFileName)
    : CException(MakeMessage(nCause, nOsError, strFileName)),
      m_cause(nCause),
      m_lOsError(nOsError),
      m_strFileName(std::move(strFileName))
{
}

int CFileException::OsErrorToCause(int nOsError)
{
    // Several errno values share a cause, e.g. EROFS and EEXIST both give accessDenied, and
    // ENOSPC, EFBIG and EDQUOT all give diskFull; any errno not listed falls through to
    // genericException.
    switch (nOsError) {
    case 0: return none;
    case ENOENT: return fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return badPath;
    case EMFILE:
    case ENFILE: return tooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case EEXIST: return accessDenied;
    case EBADF: return invalidFile;
    case EBUSY: return removeCurrentDir;
    case ESPIPE:
    case EINVAL:
    case EOVERFLOW: return badSeek;
    case EIO: return hardIO;
    case EWOULDBLOCK: return sharingViolation;
    case ENOLCK: return lockViolation;
    case ENOSPC:
    case EFBIG:
    case EDQUOT: return diskFull;
    default: return genericException;
    }
}

void CFileException::ThrowOsError(int nOsError, const std::string& strFileName)
{
    throw CFileException(OsErrorToCause(nOsError), nOsError, strFileName);
}

CFileException CFileException::NotAFile(const std::string& strFileName, const char* pszWhat, int nOsError)
{
    CFileException e(OsErrorToCause(nOsError), nOsError, strFileName);
    // Only the sentence changes: m_cause and m_lOsError still come from the errno, so EISDIR keeps
    // cause accessDenied while the text says the path is a directory.
    e.m_strMessage = "'" + strFileName + "' is " + pszWhat + ", not a file.";
    return e;
}

std::string CFileException::MakeMessage(int nCause, int nOsError, const std::string& strFileName)
{
    // With an empty name the sentences read "the file", e.g. "The file was not found." once the
    // first letter is raised below.
    const std::string strName = strFileName.empty() ? std::string("the file") : "'" + strFileName + "'";
    std::string str;
    switch (nCause) {
    case none: str = "No error occurred with " + strName + "."; break;
    case fileNotFound: str = strName + " was not found."; break;
    case badPath: str = "The path of " + strName + " is invalid."; break;
    case tooManyOpenFiles: str = "Too many files are open to open " + strName + "."; break;
    case accessDenied: str = "Access to " + strName + " was denied."; break;
    case invalidFile: str = strName + " is not open."; break;
    case badSeek: str = "A seek in " + strName + " failed."; break;
    case hardIO: str = "A hardware error occurred with " + strName + "."; break;
    case sharingViolation: str = strName + " is in use by another program."; break;
    case lockViolation: str = strName + " could not be locked."; break;
    case diskFull:
        // EFBIG shares the diskFull cause but gets its own sentence, because the limit reached is
        // the file's size, not the disk's space.
        str = nOsError == EFBIG ? strName + " has reached the largest size allowed."
                                : "The disk is full while writing " + strName + ".";
        break;
    case endOfFile: str = "The end of " + strName + " was reached."; break;
    default: str = "An error occurred with " + strName + "."; break;
    }
    // Any nonzero errno appends the system's description in parentheses after the sentence.
    if (nOsError != 0)
        str += std::string(" (") + std::strerror(nOsError) + ")";
    // Raises the first letter when a sentence opens with "the file"; a quoted name opens with an
    // apostrophe, which toupper leaves as it is, and the unsigned char cast keeps toupper defined
    // for bytes above 127.
    if (!str.empty())
        str[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(str[0])));
    return str;
}
