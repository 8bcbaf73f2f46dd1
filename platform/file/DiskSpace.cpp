#include "platform/file/DiskSpace.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace platform {

namespace {

PFNFREEDISKSPACE& Hook()
{
    static PFNFREEDISKSPACE hook;
    return hook;
}

}  // namespace

std::string FolderOf(const std::string& strPath)
{
    const std::string::size_type nSlash = strPath.find_last_of('/');
    if (nSlash == std::string::npos)
        return ".";
    return nSlash == 0 ? "/" : strPath.substr(0, nSlash);
}

std::optional<std::uint64_t> FreeDiskSpace(const std::string& strPath)
{
    if (const PFNFREEDISKSPACE& hook = Hook())
        return hook(strPath);
    struct statvfs st {};
    if (::statvfs(strPath.c_str(), &st) != 0 && ::statvfs(FolderOf(strPath).c_str(), &st) != 0)
        return std::nullopt;
    // f_bavail, not f_bfree: the blocks kept for root are not ours to count on.
    return std::uint64_t(st.f_bavail) * st.f_frsize;
}

PFNFREEDISKSPACE SetFreeDiskSpaceHook(PFNFREEDISKSPACE hook)
{
    PFNFREEDISKSPACE old = std::move(Hook());
    Hook() = std::move(hook);
    return old;
}

bool SyncFolderOf(const std::string& strPath)
{
    const int nFd = ::open(FolderOf(strPath).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (nFd < 0)
        return false;
    // Some file systems cannot sync a folder (EINVAL); their entries are as durable as they get.
    const bool bOk = ::fsync(nFd) == 0 || errno == EINVAL;
    ::close(nFd);
    return bOk;
}

}  // namespace platform
