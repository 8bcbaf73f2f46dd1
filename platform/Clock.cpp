/*
 * Returns steady-clock microseconds, or the installed hook's value when one is set; the hook is
 * swapped and read under one mutex.
 */
#include "platform/Clock.h"

#include <chrono>
#include <mutex>

namespace platform {
namespace {
std::mutex g_hookMutex;
std::function<std::int64_t()> g_hook;
}  // namespace

std::int64_t SteadyMicroseconds()
{
    std::function<std::int64_t()> hook;
    {
        std::lock_guard lock(g_hookMutex);
        // Copied under the lock and called outside it, so a hook may itself call SetClockHook.
        hook = g_hook;
    }
    if (hook)
        return hook();
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::function<std::int64_t()> SetClockHook(std::function<std::int64_t()> hook)
{
    std::lock_guard lock(g_hookMutex);
    std::swap(g_hook, hook);
    return hook;
}

}  // namespace platform
