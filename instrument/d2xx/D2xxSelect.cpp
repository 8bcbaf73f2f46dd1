/*
 * Holds the process-wide choice of driver call table and makes that choice lazily on first use.
 * D2xxActive reads g_pActive without a lock once a table is installed; until then it takes
 * g_selectMutex, runs Choose without a simulation request and installs the result, or the refusing
 * table together with the reason. D2xxSelect and D2xxUse replace the choice under the same mutex.
 * Each writer stores the fallback before the active table, so a reader that sees a new active
 * table also sees its fallback or a later one.
 */
#include "instrument/d2xx/D2xxBackends.h"

#include <atomic>
#include <cstdlib>
#include <mutex>

namespace d2xx {
namespace {

// Null means nothing is chosen yet; the next D2xxActive call then makes the choice.
std::atomic<const D2XX_API*> g_pActive{nullptr};
// Null when only one table is in use: the simulated box, libftdi1 alone, an installed table
// without a fallback, or the refusing table.
std::atomic<const D2XX_API*> g_pFallback{nullptr};
std::mutex g_selectMutex;
// Empty after a successful D2xxSelect.
std::string g_strProblem;  // guarded by g_selectMutex

// What the port sees when no back end works: no devices, every call refused.
FT_STATUS NoDevices(std::uint32_t* pNumDevs)
{
    if (pNumDevs)
        *pNumDevs = 0;
    return FT_OK;
}
// Takes and ignores any arguments, so one instance fits whatever signature the slot has.
template <class... A>
FT_STATUS NotFound(A...)
{
    return FT_DEVICE_NOT_FOUND;
}
template <class... A>
FT_STATUS NotSupported(A...)
{
    return FT_NOT_SUPPORTED;
}
// The slot is taken by reference to its function pointer, so A... is deduced from the slot's own
// type; a slot taking (int, void*) gets NotFound<int, void*> or NotSupported<int, void*>.
template <class... A>
void Refuse(FT_STATUS (*&slot)(A...), bool bNotFound)
{
    slot = bNotFound ? &NotFound<A...> : &NotSupported<A...>;
}

// Built once on first use. D2xxIsNoBackend compares against this object's address, so callers must
// keep the reference and not a copy.
const D2XX_API& NoBackendTable()
{
    static const D2XX_API api = [] {
        D2XX_API t;
        t.name = "none";
        t.pfnCreateDeviceInfoList = &NoDevices;
        // Lookups and opens report that no device is found; every call that needs an open handle
        // reports that it is not supported.
        Refuse(t.pfnGetDeviceInfoDetail, true);
        Refuse(t.pfnOpen, true);
        Refuse(t.pfnOpenEx, true);
        Refuse(t.pfnClose, false);
        Refuse(t.pfnSetUSBParameters, false);
        Refuse(t.pfnSetLatencyTimer, false);
        Refuse(t.pfnSetDataCharacteristics, false);
        Refuse(t.pfnSetTimeouts, false);
        Refuse(t.pfnSetFlowControl, false);
        Refuse(t.pfnSetBaudRate, false);
        Refuse(t.pfnPurge, false);
        Refuse(t.pfnRead, false);
        Refuse(t.pfnWrite, false);
        Refuse(t.pfnGetQueueStatus, false);
        Refuse(t.pfnSetRts, false);
        Refuse(t.pfnClrRts, false);
        Refuse(t.pfnEE_Read, false);
        Refuse(t.pfnEE_Program, false);
        Refuse(t.pfnEE_UASize, false);
        Refuse(t.pfnEE_UARead, false);
        Refuse(t.pfnEE_UAWrite, false);
        Refuse(t.pfnResetPort, false);
        Refuse(t.pfnGetModemStatus, false);
        Refuse(t.pfnGetLostBytes, false);
        return t;
    }();
    return api;
}

// pApi is null when nothing is usable. pFallback is set only when the vendor library is chosen and
// libftdi1 also loaded.
struct CHOICE {
    const D2XX_API* pApi = nullptr;
    const D2XX_API* pFallback = nullptr;
};

// Explicit options win over the environment. Only the presence of the optional is tested, so an
// empty string still selects the simulated box. When simulating, SimulatedBoxTable writes `error`
// itself.
CHOICE Choose(const std::optional<std::string>& simulateOptions, std::string& error)
{
    std::optional<std::string> options = simulateOptions ? simulateOptions : SimulateOptionsFromEnvironment();
    if (options)
        return {SimulatedBoxTable(*options, error), nullptr};

    std::string vendorError;
    std::string libftdiError;
    const D2XX_API* pVendor = VendorLibraryTable(vendorError);
    // libftdi1 is probed even when the vendor library loads, so that it can stand behind it as the
    // fallback.
    const D2XX_API* pLibftdi = LibftdiTable(libftdiError);
    if (pVendor)
        return {pVendor, pLibftdi};
    if (pLibftdi)
        return {pLibftdi, nullptr};
    // Both back ends' sentences are joined into one message, the vendor library's reason first.
    error = "No USB driver could be used. " + vendorError + " " + libftdiError;
    return {};
}

}  // namespace

// Double-checked: the lock-free load serves every call after the first selection.
const D2XX_API& D2xxActive()
{
    if (const D2XX_API* pApi = g_pActive.load(std::memory_order_acquire))
        return *pApi;
    std::lock_guard lock(g_selectMutex);
    // Checked again under the lock, because another thread may have installed a table while this
    // one waited.
    if (const D2XX_API* pApi = g_pActive.load(std::memory_order_acquire))
        return *pApi;
    std::string error;
    CHOICE choice = Choose(std::nullopt, error);
    // The lazy selection never fails: it installs the refusing table and records why for
    // D2xxSelectionProblem.
    if (!choice.pApi) {
        choice.pApi = &NoBackendTable();
        g_strProblem = error;
    }
    // The fallback goes first so that a reader acquiring the new active table also finds its
    // fallback.
    g_pFallback.store(choice.pFallback, std::memory_order_release);
    g_pActive.store(choice.pApi, std::memory_order_release);
    return *choice.pApi;
}

// Leaves g_strProblem alone. Installing null returns to the unchosen state, so the next D2xxActive
// call selects again.
const D2XX_API* D2xxUse(const D2XX_API* pApi, const D2XX_API* pFallback)
{
    std::lock_guard lock(g_selectMutex);
    g_pFallback.store(pFallback, std::memory_order_release);
    return g_pActive.exchange(pApi, std::memory_order_acq_rel);
}

std::vector<const D2XX_API*> D2xxCandidates()
{
    // Calling D2xxActive first makes sure a selection has run; the active table always comes
    // first.
    std::vector<const D2XX_API*> candidates{&D2xxActive()};
    if (const D2XX_API* pFallback = g_pFallback.load(std::memory_order_acquire))
        candidates.push_back(pFallback);
    return candidates;
}

std::string D2xxSelectionProblem()
{
    // Runs outside the lock because D2xxActive takes the same non-recursive mutex. It makes sure
    // any lazy selection, which can set the problem, has happened.
    D2xxActive();
    std::lock_guard lock(g_selectMutex);
    return g_strProblem;
}

bool D2xxSelect(const std::optional<std::string>& simulateOptions, std::string& error)
{
    std::lock_guard lock(g_selectMutex);
    std::string why;
    const CHOICE choice = Choose(simulateOptions, why);
    if (!choice.pApi) {
        // A back end that fails without giving a reason still yields a sentence.
        error = why.empty() ? std::string("The USB driver could not be loaded.") : why;
        // Remembered for the exchanges, which then say why there is no box.
        if (!simulateOptions && !SimulateOptionsFromEnvironment())
            g_strProblem = error;
        return false;
    }
    // On failure the installed tables stay as they were; only success replaces them and clears the
    // problem.
    g_strProblem.clear();
    g_pFallback.store(choice.pFallback, std::memory_order_release);
    g_pActive.store(choice.pApi, std::memory_order_release);
    return true;
}

std::optional<std::string> SimulateOptionsFromEnvironment()
{
    const char* psz = std::getenv("VADEL_SIMULATE");
    if (!psz)
        return std::nullopt;
    // An empty variable still counts as set and selects the simulated box with its defaults.
    return std::string(psz);
}

bool D2xxIsNoBackend(const D2XX_API& api)
{
    // Identity by address, so only the table from NoBackendTable matches.
    return &api == &NoBackendTable();
}

}  // namespace d2xx
