#pragma once
// A monotonic clock for measuring the box (stream rates, block arrival). A simulated box on a
// virtual clock redirects it, as it does the waits, so measurements run on its time.
#include <cstdint>
#include <functional>

namespace platform {

// Microseconds since an arbitrary start.
std::int64_t SteadyMicroseconds();
// Replaces the clock; an empty function restores the real one. Returns the previous hook.
std::function<std::int64_t()> SetClockHook(std::function<std::int64_t()> hook);

}  // namespace platform
