/*
 * Exercises CFile on temporary files, a named pipe and /dev/full: opening with create, read and
 * share flags, writing, seeking, positioned reads, truncation, and the lock one open file holds
 * against another. Open reports failure by its return value and an optional CFileException
 * out-parameter. Write, Read, Seek, SetLength and GetPosition throw CFileException instead, and
 * the tests check its cause, OS error and file name. The last test checks the sentences the
 * exceptions carry, including CMemoryException seen through its CException base.
 */
#include "platform/file/CFile.h"
#include "platform/file/CMemoryException.h"
#include "tests/wavefile/TestFiles.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/resource.h>
#include <sys/stat.h>

using testfiles::Bytes;
using testfiles::ReadAll;
using testfiles::TempDir;
using testfiles::WriteAll;

namespace {

// modeCreate empties an existing file on open (see CreateTruncatesAnExistingFile). With no share
// flag, an open with these flags refuses a second writer or exclusive reader of the same file.
constexpr UINT kWriteFlags = CFile::modeCreate | CFile::modeWrite | CFile::typeBinary |
                             CFile::osRandomAccess;
// Reads with these flags are exclusive too; adding CFile::shareDenyNone lets them open beside a
// writer.
constexpr UINT kReadFlags = CFile::modeRead | CFile::typeBinary | CFile::osRandomAccess;

}  // namespace

TEST(CFileTest, WritesSeeksAndReadsBack)
{
    TempDir dir;
    const std::string strPath = dir.File("a.bin");
    {
        CFile file;
        ASSERT_TRUE(file.Open(strPath, kWriteFlags));
        file.Write("0123456789", 10);
        EXPECT_EQ(file.GetPosition(), 10u);
        EXPECT_EQ(file.Seek(2, CFile::begin), 2u);
        file.Write("ab", 2);
        // After "ab" overwrites bytes 2 and 3 the position is 4, so seeking 3 from there lands on
        // 7. "Z" then replaces '7', giving "01ab456Z89" with the length still 10.
        EXPECT_EQ(file.Seek(3, CFile::current), 7u);
        file.Write("Z", 1);
        EXPECT_EQ(file.GetLength(), 10u);
        file.Close();
        EXPECT_FALSE(file.IsOpen());
    }
    // Reopening checks that the overwrites reached the file itself.
    CFile file;
    ASSERT_TRUE(file.Open(strPath, kReadFlags));
    char buf[16] = {};
    EXPECT_EQ(file.Read(buf, sizeof buf), 10u);  // short at the end of the file
    EXPECT_EQ(std::string(buf, 10), "01ab456Z89");
    // At the end of the file Read returns 0 rather than throwing.
    EXPECT_EQ(file.Read(buf, 4), 0u);
    // Seeking beyond the end is allowed and reads nothing there.
    EXPECT_EQ(file.Seek(100, CFile::begin), 100u);
    EXPECT_EQ(file.Read(buf, 4), 0u);
    // A positioned read leaves the position where it was and is short at the end.
    EXPECT_EQ(file.ReadAt(8, buf, 4), 2u);
    EXPECT_EQ(std::string(buf, 2), "89");
    // Returns bytes 2 to 4 of the rewritten content.
    EXPECT_EQ(file.ReadAt(2, buf, 3), 3u);
    EXPECT_EQ(std::string(buf, 3), "ab4");
    EXPECT_EQ(file.GetPosition(), 100u);
}

TEST(CFileTest, SetLengthCutsThroughTheLockedDescriptor)
{
    TempDir dir;
    const std::string strPath = dir.File("cut.bin");
    CFile file;
    ASSERT_TRUE(file.Open(strPath, kWriteFlags));
    file.Write("0123456789", 10);
    // The position is not moved, so it may lie past the new end: 10 against a length of 4.
    file.SetLength(4);
    EXPECT_EQ(file.GetLength(), 4u);
    EXPECT_EQ(file.GetPosition(), 10u) << "the position stays";
    file.Close();
    EXPECT_EQ(ReadAll(strPath), Bytes({'0', '1', '2', '3'}));
    // SetLength on a closed file throws rather than returning a failure.
    EXPECT_THROW(file.SetLength(0), CFileException) << "closed";
}

TEST(CFileTest, CreateTruncatesAnExistingFile)
{
    TempDir dir;
    const std::string strPath = dir.File("old.bin");
    // The 100 bytes of value 7 make an empty length after Open provable only by the truncation
    // that modeCreate does.
    WriteAll(strPath, Bytes(100, 7));
    CFile file;
    ASSERT_TRUE(file.Open(strPath, kWriteFlags));
    EXPECT_EQ(file.GetLength(), 0u);
}

TEST(CFileTest, OpenReportsFailureByResultWithTheCause)
{
    TempDir dir;
    // One row per failing open: the path, the flags, the expected m_cause, and a phrase the
    // message must contain beside the path.
    struct Case {
        std::string strPath;
        UINT nFlags;
        int nCause;
        const char* pszSays;  // what the sentence names the path as
    } cases[] = {
        {dir.File("missing.bin"), kReadFlags, CFileException::fileNotFound, "was not found"},
        {dir.File("no/such/dir.bin"), kWriteFlags, CFileException::fileNotFound, "was not found"},
        {dir.File(""), kWriteFlags, CFileException::accessDenied, "is a directory, not a file."},
        {dir.File(""), kReadFlags, CFileException::accessDenied, "is a directory, not a file."},
        // A pipe cannot be seeked, and opening one would wait for its other end.
        {dir.File("pipe"), kReadFlags, CFileException::badSeek, "is a pipe, not a file."},
        {dir.File("pipe"), kWriteFlags, CFileException::badSeek, "is a pipe, not a file."},
    };
    // The fifo can be made after the rows, since they hold only paths. dir.File("") names the
    // temporary folder itself, which gives the directory rows.
    ASSERT_EQ(::mkfifo(dir.File("pipe").c_str(), 0600), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.strPath);
        CFile file;
        // Starting from cause none and OS error 0 makes the checks below prove that Open filled
        // the exception in.
        CFileException error(CFileException::none, 0, "");
        EXPECT_FALSE(file.Open(c.strPath, c.nFlags, &error));
        EXPECT_FALSE(file.IsOpen());
        EXPECT_EQ(error.m_cause, c.nCause);
        // Every failure also records a nonzero OS error.
        EXPECT_NE(error.m_lOsError, 0);
        EXPECT_NE(std::string(error.what()).find(c.strPath), std::string::npos);
        EXPECT_NE(std::string(error.what()).find(c.pszSays), std::string::npos) << error.what();
    }
}

TEST(CFileTest, SecondWriterIsRefusedAndLeavesTheFirstFileIntact)
{
    TempDir dir;
    const std::string strPath = dir.File("rec.wav");
    CFile first;
    ASSERT_TRUE(first.Open(strPath, kWriteFlags));
    first.Write("recording", 9);

    // The same object is reused after each refused Open, so a failed Open leaves it closed and
    // ready.
    CFile second;
    CFileException error(CFileException::none, 0, "");
    EXPECT_FALSE(second.Open(strPath, kWriteFlags, &error));
    EXPECT_EQ(error.m_cause, CFileException::sharingViolation);
    // An exclusive reader is refused as well; one that shares everything is not.
    EXPECT_FALSE(second.Open(strPath, kReadFlags));
    EXPECT_TRUE(second.Open(strPath, kReadFlags | CFile::shareDenyNone));
    second.Close();

    // The first writer still writes after the refused opens, and the file read back holds both
    // writes, 9 + 1 bytes.
    first.Write("!", 1);
    first.Close();
    const Bytes expected{'r', 'e', 'c', 'o', 'r', 'd', 'i', 'n', 'g', '!'};
    EXPECT_EQ(ReadAll(strPath), expected);
    // The lock ends with the file.
    EXPECT_TRUE(second.Open(strPath, kWriteFlags));
}

TEST(CFileTest, DestructorReleasesTheLock)
{
    TempDir dir;
    const std::string strPath = dir.File("x.bin");
    {
        CFile file;
        // The file leaves scope without Close, so the open below succeeds only if the destructor
        // dropped the lock.
        ASSERT_TRUE(file.Open(strPath, kWriteFlags));
    }
    CFile again;
    EXPECT_TRUE(again.Open(strPath, kWriteFlags));
}

TEST(CFileTest, WriteToAFullDeviceRaisesDiskFull)
{
    CFile file;
    // On Linux, /dev/full accepts the open but every write to it fails with ENOSPC. Write reports
    // this as diskFull, naming the path it was opened with.
    ASSERT_TRUE(file.Open("/dev/full", kWriteFlags));
    try {
        file.Write("abcd", 4);
        // Reached only if Write returned normally.
        FAIL() << "no exception";
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_cause, CFileException::diskFull);
        EXPECT_EQ(e.m_lOsError, ENOSPC);
        EXPECT_EQ(e.m_strFileName, "/dev/full");
    }
}

TEST(CFileTest, WriteStoringFewerBytesThanAskedRaisesDiskFull)
{
    TempDir dir;
    const std::string strPath = dir.File("limited.bin");
    CFile file;
    ASSERT_TRUE(file.Open(strPath, kWriteFlags));

    // A file size limit makes the system store only part of the write.
    rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // Ignoring SIGXFSZ keeps the process alive when a write crosses the limit. The system then
    // stores the first 100 bytes, and Write sees a short count.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = old;
    limited.rlim_cur = 100;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    // Stays -1 if Write returns without throwing.
    int nCause = -1;
    try {
        const Bytes block(300, 1);
        file.Write(block.data(), static_cast<UINT>(block.size()));
    } catch (const CFileException& e) {
        nCause = e.m_cause;
    }
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(nCause, CFileException::diskFull);
    // Of the 300 bytes asked for, the 100 stored before the limit remain in the file.
    EXPECT_EQ(file.GetLength(), 100u);
}

TEST(CFileTest, FailedOperationsRaiseWithTheSystemError)
{
    TempDir dir;
    const std::string strPath = dir.File("w.bin");
    CFile file;
    ASSERT_TRUE(file.Open(strPath, kWriteFlags));
    char buf[4];
    // Runs op and returns the cause of the CFileException it throws, or -1 when it returns
    // normally.
    auto causeOf = [](auto&& op) {
        try {
            op();
        } catch (const CFileException& e) {
            return e.m_cause;
        }
        return -1;
    };
    // A negative absolute offset fails as badSeek; reading a file opened write-only fails as
    // invalidFile.
    EXPECT_EQ(causeOf([&] { file.Seek(-1, CFile::begin); }), CFileException::badSeek);
    EXPECT_EQ(causeOf([&] { file.Read(buf, 4); }), CFileException::invalidFile);  // write-only
    file.Close();
    // Closing an already closed file is accepted without an exception.
    EXPECT_NO_THROW(file.Close());
    // After Close, operations throw invalidFile.
    EXPECT_EQ(causeOf([&] { file.Write(buf, 4); }), CFileException::invalidFile);
    EXPECT_EQ(causeOf([&] { file.GetPosition(); }), CFileException::invalidFile);
}

TEST(CFileTest, ExceptionsCarryASentence)
{
    // The sentence names the path in quotes and ends with the system's text for the OS error, in
    // parentheses.
    const CFileException e(CFileException::diskFull, ENOSPC, "/data/r.wav");
    EXPECT_STREQ(e.what(), ("The disk is full while writing '/data/r.wav'. (" +
                            std::string(std::strerror(ENOSPC)) + ")")
                               .c_str());
    // The same cause, diskFull, gives a different sentence for EFBIG, so the wording also follows
    // the OS error.
    const CFileException limit(CFileException::diskFull, EFBIG, "r.wav");
    EXPECT_STREQ(limit.what(), ("'r.wav' has reached the largest size allowed. (" + std::string(std::strerror(EFBIG)) + ")")
                                   .c_str());
    // Binding the temporary to a const reference extends its life; what() through the base still
    // gives the memory message.
    const CException& base = CMemoryException();
    EXPECT_STREQ(base.what(), "Out of memory.");
}
