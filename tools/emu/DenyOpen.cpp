// Preloaded ahead of umockdev's library by vadel-emu for chips described with --deny: opening
// their device nodes fails as it does without the udev rule's permission.
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>

namespace {

bool Denied(const char* pszPath)
{
    const char* pszList = std::getenv("VADEL_EMU_DENY");
    if (!pszPath || !pszList)
        return false;
    const std::size_t nPath = std::strlen(pszPath);
    for (const char* p = pszList; *p;) {
        const char* pEnd = std::strchr(p, ':');
        const std::size_t n = pEnd ? static_cast<std::size_t>(pEnd - p) : std::strlen(p);
        if (n == nPath && std::strncmp(p, pszPath, n) == 0)
            return true;
        p += n + (pEnd ? 1 : 0);
    }
    return false;
}

template <class F>
F Next(const char* pszName)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, pszName));
}

mode_t ModeOf(int nFlags, va_list& args)
{
    return (nFlags & O_CREAT) || (nFlags & O_TMPFILE) == O_TMPFILE ? static_cast<mode_t>(va_arg(args, int)) : 0;
}

// open and open64 take the mode only with O_CREAT or O_TMPFILE.
int Open(const char* pszName, const char* pszPath, int nFlags, va_list& args)
{
    const mode_t nMode = ModeOf(nFlags, args);
    if (Denied(pszPath)) {
        errno = EACCES;
        return -1;
    }
    return Next<int (*)(const char*, int, ...)>(pszName)(pszPath, nFlags, nMode);
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int open(const char* pszPath, int nFlags, ...)
{
    va_list args;
    va_start(args, nFlags);
    const int fd = Open("open", pszPath, nFlags, args);
    va_end(args);
    return fd;
}

__attribute__((visibility("default"))) int open64(const char* pszPath, int nFlags, ...)
{
    va_list args;
    va_start(args, nFlags);
    const int fd = Open("open64", pszPath, nFlags, args);
    va_end(args);
    return fd;
}

__attribute__((visibility("default"))) int __open_2(const char* pszPath, int nFlags)
{
    if (Denied(pszPath)) {
        errno = EACCES;
        return -1;
    }
    return Next<int (*)(const char*, int)>("__open_2")(pszPath, nFlags);
}

}  // extern "C"
