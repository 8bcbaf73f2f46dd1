/*
 * Implements CFakeBus, which plays a driver call table from vectors of chips and single devices
 * that the test fills in. Because the table holds plain function pointers, each bus registers
 * itself in one of two global slots and CALLS<S> gives every slot its own set of static functions
 * that find the bus by slot. Each dual-channel chip takes two consecutive device indices (channel
 * A, then B), single devices follow after all chips, and handles encode slot and index so IndexOf
 * can turn them back. Opens are logged in m_opens, writes gathered per index in m_written, and
 * m_nOpenHandles counts successful opens minus closes.
 */
#include "tests/instrument/fakes/FakeBus.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

using namespace d2xx;

namespace {

// One bus per slot; the CALLS<S> functions reach it through Bus(S), and the constructor refuses a
// slot already taken.
CFakeBus* g_pBus[2] = {nullptr, nullptr};

// Handles are kHandleBase + 0x100 × slot + index, so slot 1's handles start 0x100 above slot 0's
// and never fall in its range.
constexpr std::uintptr_t kHandleBase = 0xB0500;

// A driver call made while the slot is empty throws std::logic_error instead of touching a missing
// bus.
CFakeBus& Bus(int nSlot)
{
    if (!g_pBus[nSlot])
        throw std::logic_error("no fake bus in this slot");
    return *g_pBus[nSlot];
}

// Zero-fills the whole field and copies at most nSize - 1 bytes, so the text stays terminated and
// longer texts are cut; a null destination is skipped as an unwanted output.
void Put(const std::string& str, void* pDest, std::size_t nSize)
{
    if (!pDest)
        return;
    std::memset(pDest, 0, nSize);
    std::memcpy(pDest, str.data(), std::min(str.size(), nSize - 1));
}

// Each chip counts as two devices, then the singles: 2 chips and 1 single give 5.
int Count(const CFakeBus& bus)
{
    return static_cast<int>(bus.m_chips.size() * 2 + bus.m_singles.size());
}

// The chip of a device index, or null for a single-channel device.
const FAKECHIP* ChipOf(const CFakeBus& bus, int nIndex)
{
    // Chip k owns indices 2k and 2k + 1; with 2 chips, index 3 is chip 1 channel B and index 4
    // lies past the chips, giving null.
    return nIndex >= 0 && nIndex / 2 < static_cast<int>(bus.m_chips.size()) ? &bus.m_chips[nIndex / 2] : nullptr;
}

// S is the bus slot, fixed at compile time, so each of the two buses gets its own set of static
// functions.
template <int S>
struct CALLS {
    static FT_STATUS CreateDeviceInfoList(std::uint32_t* pNum)
    {
        *pNum = static_cast<std::uint32_t>(Count(Bus(S)));
        return FT_OK;
    }
    static FT_STATUS GetDeviceInfoDetail(std::uint32_t nIndex, std::uint32_t* pFlags, std::uint32_t* pType,
                                         std::uint32_t* pId, std::uint32_t* pLocId, void* pSerial, void* pDescription,
                                         FT_HANDLE* pHandle)
    {
        CFakeBus& bus = Bus(S);
        const int n = static_cast<int>(nIndex);
        // Indices beyond the chips and singles answer FT_DEVICE_NOT_FOUND.
        if (n >= Count(bus))
            return FT_DEVICE_NOT_FOUND;
        std::string strSerial, strDescription;
        // Singles report flags 2; chips report their own nFlags.
        std::uint32_t nFlags = 2;
        if (const FAKECHIP* pChip = ChipOf(bus, n)) {
            const bool bB = n % 2 != 0;
            // A chip with an empty serial reports an empty serial and description for both
            // channels, even when its product is set.
            strSerial = pChip->strSerial.empty() ? std::string() : pChip->strSerial + (bB ? "B" : "A");
            strDescription = pChip->strSerial.empty() ? std::string() : pChip->strProduct + (bB ? " B" : " A");
            nFlags = pChip->nFlags;
        } else {
            // Single indices follow the chips: with 2 chips, index 4 is m_singles[0].
            const auto& single = bus.m_singles[static_cast<std::size_t>(n) - bus.m_chips.size() * 2];
            strSerial = single.first;
            strDescription = single.second;
        }
        if (pFlags)
            *pFlags = nFlags;
        if (pType)
            *pType = 0;
        if (pId)
            *pId = 0;
        // The location ID is the device index itself.
        if (pLocId)
            *pLocId = nIndex;
        if (pHandle)
            *pHandle = nullptr;
        // Sizes 16 and 64 limit serial and description to 15 and 63 characters.
        Put(strSerial, pSerial, 16);
        Put(strDescription, pDescription, 64);
        return FT_OK;
    }
    static FT_STATUS OpenIndex(int nIndex, FT_HANDLE* pHandle)
    {
        CFakeBus& bus = Bus(S);
        if (nIndex < 0 || nIndex >= Count(bus))
            return FT_DEVICE_NOT_FOUND;
        // A chip's ftOpen refuses both its channels; singles always open.
        if (const FAKECHIP* pChip = ChipOf(bus, nIndex); pChip && pChip->ftOpen != FT_OK)
            return pChip->ftOpen;
        *pHandle = bus.HandleOf(nIndex);
        // Counted only on success; Close lowers it again.
        ++bus.m_nOpenHandles;
        return FT_OK;
    }
    static FT_STATUS Open(int nIndex, FT_HANDLE* pHandle)
    {
        // Logged before the attempt, so failed opens are listed too.
        Bus(S).m_opens.push_back("Open(" + std::to_string(nIndex) + ")");
        return OpenIndex(nIndex, pHandle);
    }
    static FT_STATUS OpenEx(void* pArg, std::uint32_t nFlags, FT_HANDLE* pHandle)
    {
        CFakeBus& bus = Bus(S);
        const std::string strWanted = static_cast<const char*>(pArg);
        bus.m_opens.push_back("OpenEx(" + strWanted + "," + std::to_string(nFlags) + ")");
        // Only chip channels are searched, so singles cannot be opened this way.
        for (int i = 0; i < static_cast<int>(bus.m_chips.size()) * 2; ++i) {
            const FAKECHIP& chip = bus.m_chips[static_cast<std::size_t>(i / 2)];
            if (chip.strSerial.empty())
                continue;
            const bool bB = i % 2 != 0;
            // Matches the serial plus "A"/"B" when nFlags is FT_OPEN_BY_SERIAL_NUMBER, otherwise
            // the product plus " A"/" B"; a chip with serial "VDL0001" opens index 1 for
            // "VDL0001B".
            const std::string strText = nFlags == FT_OPEN_BY_SERIAL_NUMBER ? chip.strSerial + (bB ? "B" : "A")
                                                                           : chip.strProduct + (bB ? " B" : " A");
            if (strText == strWanted)
                return OpenIndex(i, pHandle);
        }
        return FT_DEVICE_NOT_FOUND;
    }
    static FT_STATUS Close(FT_HANDLE h)
    {
        CFakeBus& bus = Bus(S);
        // Any handle in this slot's range passes, opened or not, and each close lowers the count
        // by one.
        if (bus.IndexOf(h) < 0)
            return FT_INVALID_HANDLE;
        --bus.m_nOpenHandles;
        return FT_OK;
    }
    // Accept only checks that the handle belongs to this bus; the setup calls below have no other
    // effect.
    static FT_STATUS Accept(FT_HANDLE h) { return Bus(S).IndexOf(h) >= 0 ? FT_OK : FT_INVALID_HANDLE; }
    static FT_STATUS SetUSBParameters(FT_HANDLE h, std::uint32_t, std::uint32_t) { return Accept(h); }
    static FT_STATUS SetLatencyTimer(FT_HANDLE h, std::uint8_t) { return Accept(h); }
    static FT_STATUS SetDataCharacteristics(FT_HANDLE h, std::uint8_t, std::uint8_t, std::uint8_t) { return Accept(h); }
    static FT_STATUS SetTimeouts(FT_HANDLE h, std::uint32_t, std::uint32_t) { return Accept(h); }
    static FT_STATUS SetFlowControl(FT_HANDLE h, std::uint16_t, std::uint8_t, std::uint8_t) { return Accept(h); }
    static FT_STATUS SetBaudRate(FT_HANDLE h, std::uint32_t)
    {
        // A chip channel answers its ftBaud; a single gets FT_OK and a foreign handle
        // FT_INVALID_HANDLE through Accept, since IndexOf's -1 makes ChipOf return null.
        const FAKECHIP* pChip = ChipOf(Bus(S), Bus(S).IndexOf(h));
        return pChip ? pChip->ftBaud : Accept(h);
    }
    static FT_STATUS Purge(FT_HANDLE h, std::uint32_t) { return Accept(h); }
    // Reads never deliver data: zero bytes and the handle's status.
    static FT_STATUS Read(FT_HANDLE h, void*, std::uint32_t, std::uint32_t* pRead)
    {
        *pRead = 0;
        return Accept(h);
    }
    static FT_STATUS Write(FT_HANDLE h, void* pBuffer, std::uint32_t nCount, std::uint32_t* pWritten)
    {
        CFakeBus& bus = Bus(S);
        const int nIndex = bus.IndexOf(h);
        if (nIndex < 0)
            return FT_INVALID_HANDLE;
        // Grows the per-index log to reach nIndex, leaving lower indices as empty strings.
        bus.m_written.resize(std::max<std::size_t>(bus.m_written.size(), static_cast<std::size_t>(nIndex) + 1));
        bus.m_written[static_cast<std::size_t>(nIndex)].append(static_cast<const char*>(pBuffer), nCount);
        *pWritten = nCount;
        return FT_OK;
    }
    static FT_STATUS GetQueueStatus(FT_HANDLE h, std::uint32_t* pQueued)
    {
        // The count is stored before the handle check: a chip channel gets its chip's nQueued,
        // anything else 0.
        const FAKECHIP* pChip = ChipOf(Bus(S), Bus(S).IndexOf(h));
        *pQueued = pChip ? pChip->nQueued : 0;
        return Accept(h);
    }
    static FT_STATUS SetRts(FT_HANDLE h) { return Accept(h); }

    static void Fill(D2XX_API& t)
    {
        t.pfnCreateDeviceInfoList = &CreateDeviceInfoList;
        t.pfnGetDeviceInfoDetail = &GetDeviceInfoDetail;
        t.pfnOpen = &Open;
        t.pfnOpenEx = &OpenEx;
        t.pfnClose = &Close;
        t.pfnSetUSBParameters = &SetUSBParameters;
        t.pfnSetLatencyTimer = &SetLatencyTimer;
        t.pfnSetDataCharacteristics = &SetDataCharacteristics;
        t.pfnSetTimeouts = &SetTimeouts;
        t.pfnSetFlowControl = &SetFlowControl;
        t.pfnSetBaudRate = &SetBaudRate;
        t.pfnPurge = &Purge;
        t.pfnRead = &Read;
        t.pfnWrite = &Write;
        t.pfnGetQueueStatus = &GetQueueStatus;
        t.pfnSetRts = &SetRts;
        // Clearing RTS answers like setting it: only the handle is checked.
        t.pfnClrRts = &SetRts;
    }
};

}  // namespace

// Claims the slot before filling the table; a slot outside 0 and 1 or one already held throws, so
// at most two buses are live at once.
CFakeBus::CFakeBus(int nSlot, const char* pszName) : m_nSlot(nSlot)
{
    if (nSlot < 0 || nSlot > 1 || g_pBus[nSlot])
        throw std::logic_error("fake bus slot taken or out of range");
    g_pBus[nSlot] = this;
    m_api.name = pszName;
    // The template argument must equal the slot, or the table's functions would look up the other
    // bus.
    if (nSlot == 0)
        CALLS<0>::Fill(m_api);
    else
        CALLS<1>::Fill(m_api);
}

CFakeBus::~CFakeBus()
{
    // Frees the slot for a later bus; calls through this table throw from then on.
    g_pBus[m_nSlot] = nullptr;
}

int CFakeBus::IndexOf(FT_HANDLE h) const
{
    const auto n = reinterpret_cast<std::uintptr_t>(h);
    const std::uintptr_t nBase = kHandleBase + 0x100 * static_cast<std::uintptr_t>(m_nSlot);
    // Each slot spans 0x100 handles, device indices 0 to 255; anything else, null or another
    // slot's handle included, gives -1.
    if (n < nBase || n >= nBase + 0x100)
        return -1;
    return static_cast<int>(n - nBase);
}

FT_HANDLE CFakeBus::HandleOf(int nIndex) const
{
    // The inverse of IndexOf: slot 1, index 3 gives kHandleBase + 0x103.
    return reinterpret_cast<FT_HANDLE>(kHandleBase + 0x100 * static_cast<std::uintptr_t>(m_nSlot) +
                                       static_cast<std::uintptr_t>(nIndex));
}
