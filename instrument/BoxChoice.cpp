/*
 * Keeps the process-wide --device choice under a mutex and resolves which box to use. The option
 * wins, then VADEL_DEVICE (read afresh on every call), then the saved setting.
 */
#include "instrument/BoxChoice.h"

#include <cstdlib>
#include <mutex>

namespace box {
namespace {

std::mutex g_mutex;
// Never holds an empty string: SetDeviceOption stores nullopt instead.
std::optional<std::string> g_option;

std::optional<std::string> FromEnvironment()
{
    const char* psz = std::getenv("VADEL_DEVICE");
    if (!psz || !*psz)
        return std::nullopt;
    return std::string(psz);
}

}  // namespace

void SetDeviceOption(std::optional<std::string> strDevice)
{
    std::lock_guard lock(g_mutex);
    // An empty --device means "no choice", like an empty VADEL_DEVICE.
    g_option = strDevice && !strDevice->empty() ? std::move(strDevice) : std::nullopt;
}

std::optional<std::string> DeviceOverride()
{
    {
        std::lock_guard lock(g_mutex);
        if (g_option)
            return g_option;
    }
    // The environment is read after the lock is released; it touches none of the guarded state.
    return FromEnvironment();
}

std::string DeviceOverrideSource()
{
    {
        std::lock_guard lock(g_mutex);
        if (g_option)
            return "--device";
    }
    // Gives an empty string when neither the option nor a non-empty VADEL_DEVICE is present,
    // matching DeviceOverride's nullopt.
    return FromEnvironment() ? "VADEL_DEVICE" : "";
}

std::string EffectiveDevice(const std::string& strSaved)
{
    return DeviceOverride().value_or(strSaved);
}

}  // namespace box
