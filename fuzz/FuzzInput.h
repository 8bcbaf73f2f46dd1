#pragma once
// The fuzz targets' input as a file reached by path, kept in memory so each input costs no
// disk traffic, and their way of reporting a broken promise.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzz {

// Writes the input through a descriptor of our own; the code under test opens the path afresh.
inline const std::string& InputFile(const std::uint8_t* pData, std::size_t nSize)
{
    static const std::string strPath = [] {
        const int nFd = ::memfd_create("vadel-fuzz", 0);
        if (nFd < 0) {
            std::perror("memfd_create");
            std::abort();
        }
        return "/proc/self/fd/" + std::to_string(nFd);
    }();
    const int nFd = ::open(strPath.c_str(), O_WRONLY | O_TRUNC);
    if (nFd < 0 || (nSize > 0 && ::write(nFd, pData, nSize) != static_cast<ssize_t>(nSize)))
        std::abort();
    ::close(nFd);
    return strPath;
}

inline void Check(bool bOk, const char* pszWhat)
{
    if (!bOk) {
        std::fprintf(stderr, "violated: %s\n", pszWhat);
        __builtin_trap();
    }
}

}  // namespace fuzz
