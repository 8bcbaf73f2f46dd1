/*
 * Checks the folder helpers. FolderOf takes the part of a path before its last slash, and
 * FreeDiskSpace and SyncFolderOf act on that folder, so they can be asked about a file not yet
 * created. SetFreeDiskSpaceHook replaces the free-space answer until it is reset with nullptr.
 */
#include "platform/file/DiskSpace.h"
#include "tests/wavefile/TestFiles.h"

#include <gtest/gtest.h>

TEST(DiskSpaceTest, FolderOfAPath)
{
    const std::pair<const char*, const char*> cases[] = {
        {"data.wav", "."}, {"/data.wav", "/"}, {"/a/b/data.wav", "/a/b"}, {"rel/data.wav", "rel"}};
    for (const auto& [pszPath, pszFolder] : cases)
        EXPECT_EQ(platform::FolderOf(pszPath), pszFolder) << pszPath;
}

TEST(DiskSpaceTest, FreeSpaceOfAFileToBeOrNoneWhereNoFolderIs)
{
    testfiles::TempDir dir;
    // A file not yet created answers for its folder's file system.
    const std::optional<std::uint64_t> free = platform::FreeDiskSpace(dir.File("new.wav"));
    ASSERT_TRUE(free.has_value());
    EXPECT_GT(*free, 0u);
    // A missing folder gives an empty optional here, and false from SyncFolderOf.
    EXPECT_FALSE(platform::FreeDiskSpace(dir.File("no/such/folder/new.wav")).has_value());
    EXPECT_TRUE(platform::SyncFolderOf(dir.File("new.wav")));
    EXPECT_FALSE(platform::SyncFolderOf(dir.File("no/such/folder/new.wav")));

    platform::SetFreeDiskSpaceHook([](const std::string&) { return std::optional<std::uint64_t>(42); });
    EXPECT_EQ(platform::FreeDiskSpace(dir.File("new.wav")), 42u);
    platform::SetFreeDiskSpaceHook(nullptr);
    // With the hook cleared, the answer comes from the file system again.
    EXPECT_EQ(platform::FreeDiskSpace(dir.File("new.wav")).has_value(), true);
}
