// The simulated box as a back end of the driver call table.
#include "instrument/d2xx/D2xxBackends.h"
#include "instrument/d2xx/sim/SimulatedBox.h"

#include <cstdint>

namespace d2xx {
namespace {

using sim::Box;

// With the option `other` a chip that is not a box comes first: its channels are device
// indices 0 and 1 and the box's follow.
constexpr std::uint32_t kDecoyChannels = sim::CSimDecoy::kChannels;

// The option is read on each call, so a Reset with new options changes the index mapping at once.
bool DecoyAhead() { return Box().Options().bOther; }
sim::CSimDecoy& Decoy() { return Box().Decoy(); }

FT_STATUS SimCreateDeviceInfoList(std::uint32_t* pNumDevs)
{
    const FT_STATUS ftStatus = Box().DeviceCount(pNumDevs);
    // The decoy's channels are added only on success with a count pointer, and on top of a box
    // count of 0 when the box is absent.
    if (ftStatus == FT_OK && pNumDevs && DecoyAhead())
        *pNumDevs += kDecoyChannels;
    return ftStatus;
}

FT_STATUS SimGetDeviceInfoDetail(std::uint32_t index, std::uint32_t* pFlags, std::uint32_t* pType, std::uint32_t* pId,
                                 std::uint32_t* pLocId, void* pSerialNumber, void* pDescription, FT_HANDLE* pHandle)
{
    if (DecoyAhead()) {
        if (index < kDecoyChannels)
            return Decoy().DeviceInfo(index, pFlags, pType, pId, pLocId, pSerialNumber, pDescription, pHandle);
        // Indices past the decoy are shifted down: with its two channels, device index 3 becomes
        // the box's index 1.
        index -= kDecoyChannels;
    }
    return Box().DeviceInfo(index, pFlags, pType, pId, pLocId, pSerialNumber, pDescription, pHandle);
}

FT_STATUS SimOpen(int index, FT_HANDLE* pHandle)
{
    if (DecoyAhead()) {
        if (index >= 0 && index < static_cast<int>(kDecoyChannels))
            return Decoy().Open(index, pHandle);
        // A negative index is not claimed by the decoy and is passed on, shifted, to the box.
        index -= static_cast<int>(kDecoyChannels);
    }
    return Box().Open(index, pHandle);
}

FT_STATUS SimOpenEx(void* pArg, std::uint32_t flags, FT_HANDLE* pHandle)
{
    if (DecoyAhead()) {
        const FT_STATUS ftStatus = Decoy().OpenEx(pArg, flags, pHandle);
        // The decoy gets the first try; only FT_DEVICE_NOT_FOUND falls through to the box, and any
        // other status from the decoy is returned as it is.
        if (ftStatus != FT_DEVICE_NOT_FOUND)
            return ftStatus;
    }
    return Box().OpenEx(pArg, flags, pHandle);
}

// Calls on an open handle are routed by who owns it, not by the option.
FT_STATUS SimClose(FT_HANDLE h) { return Decoy().Owns(h) ? Decoy().Close(h) : Box().Close(h); }
FT_STATUS SimAccept(FT_HANDLE h) { return Decoy().Owns(h) ? Decoy().Accept(h) : Box().Accept(h); }
// These settings are ignored; only the handle is checked.
FT_STATUS SimSetUSBParameters(FT_HANDLE h, std::uint32_t, std::uint32_t) { return SimAccept(h); }
FT_STATUS SimSetLatencyTimer(FT_HANDLE h, std::uint8_t) { return SimAccept(h); }
FT_STATUS SimSetDataCharacteristics(FT_HANDLE h, std::uint8_t, std::uint8_t, std::uint8_t) { return SimAccept(h); }
FT_STATUS SimSetTimeouts(FT_HANDLE h, std::uint32_t readMs, std::uint32_t writeMs)
{
    // The decoy receives only the read timeout.
    return Decoy().Owns(h) ? Decoy().SetTimeouts(h, readMs) : Box().SetTimeouts(h, readMs, writeMs);
}
FT_STATUS SimSetFlowControl(FT_HANDLE h, std::uint16_t, std::uint8_t, std::uint8_t) { return SimAccept(h); }
FT_STATUS SimSetBaudRate(FT_HANDLE h, std::uint32_t baud)
{
    return Decoy().Owns(h) ? Decoy().Accept(h) : Box().SetBaudRate(h, baud);
}
FT_STATUS SimPurge(FT_HANDLE h, std::uint32_t mask)
{
    return Decoy().Owns(h) ? Decoy().Accept(h) : Box().Purge(h, mask);
}

FT_STATUS SimRead(FT_HANDLE h, void* buffer, std::uint32_t count, std::uint32_t* pReturned)
{
    if (Decoy().Owns(h))
        return Decoy().Read(h, pReturned, Box().Clock());
    return Box().Read(h, buffer, count, pReturned);
}

FT_STATUS SimWrite(FT_HANDLE h, void* buffer, std::uint32_t count, std::uint32_t* pWritten)
{
    if (Decoy().Owns(h))
        return Decoy().Write(h, count, pWritten);
    return Box().Write(h, buffer, count, pWritten);
}

FT_STATUS SimGetQueueStatus(FT_HANDLE h, std::uint32_t* pRxBytes)
{
    return Decoy().Owns(h) ? Decoy().QueueStatus(h, pRxBytes) : Box().QueueStatus(h, pRxBytes);
}
FT_STATUS SimSetRts(FT_HANDLE h) { return Decoy().Owns(h) ? Decoy().Accept(h) : Box().SetRts(h, true); }
FT_STATUS SimClrRts(FT_HANDLE h) { return Decoy().Owns(h) ? Decoy().Accept(h) : Box().SetRts(h, false); }
FT_STATUS SimEE_Read(FT_HANDLE h, FT_PROGRAM_DATA* pData)
{
    return Decoy().Owns(h) ? Decoy().EeRead(h, pData) : Box().EeRead(h, pData);
}
// The other chip's EEPROM is read-only here.
FT_STATUS SimEE_Program(FT_HANDLE h, FT_PROGRAM_DATA* pData)
{
    // EEPROM programming and the user area are refused for the decoy rather than passed to the
    // box.
    return Decoy().Owns(h) ? FT_NOT_SUPPORTED : Box().EeProgram(h, pData);
}
FT_STATUS SimEE_UASize(FT_HANDLE h, std::uint32_t* pSize)
{
    return Decoy().Owns(h) ? FT_NOT_SUPPORTED : Box().UserAreaSize(h, pSize);
}

FT_STATUS SimEE_UARead(FT_HANDLE h, std::uint8_t* pData, std::uint32_t len, std::uint32_t* pRead)
{
    return Decoy().Owns(h) ? FT_NOT_SUPPORTED : Box().UserAreaRead(h, pData, len, pRead);
}

FT_STATUS SimEE_UAWrite(FT_HANDLE h, std::uint8_t* pData, std::uint32_t len)
{
    return Decoy().Owns(h) ? FT_NOT_SUPPORTED : Box().UserAreaWrite(h, pData, len);
}

// Modem status and lost bytes go to the box with no decoy check.
FT_STATUS SimGetModemStatus(FT_HANDLE h, std::uint32_t* pStatus) { return Box().ModemStatus(h, pStatus); }
FT_STATUS SimGetLostBytes(FT_HANDLE h, std::uint64_t* pBytes) { return Box().LostBytes(h, pBytes); }

// The texts are in effect as soon as they are programmed.
FT_STATUS SimResetPort(FT_HANDLE h) { return SimAccept(h); }

// Each entry points at one of the forwarding functions above.
D2XX_API MakeTable()
{
    D2XX_API api;
    api.name = "simulated";
    api.pfnCreateDeviceInfoList = SimCreateDeviceInfoList;
    api.pfnGetDeviceInfoDetail = SimGetDeviceInfoDetail;
    api.pfnOpen = SimOpen;
    api.pfnOpenEx = SimOpenEx;
    api.pfnClose = SimClose;
    api.pfnSetUSBParameters = SimSetUSBParameters;
    api.pfnSetLatencyTimer = SimSetLatencyTimer;
    api.pfnSetDataCharacteristics = SimSetDataCharacteristics;
    api.pfnSetTimeouts = SimSetTimeouts;
    api.pfnSetFlowControl = SimSetFlowControl;
    api.pfnSetBaudRate = SimSetBaudRate;
    api.pfnPurge = SimPurge;
    api.pfnRead = SimRead;
    api.pfnWrite = SimWrite;
    api.pfnGetQueueStatus = SimGetQueueStatus;
    api.pfnSetRts = SimSetRts;
    api.pfnClrRts = SimClrRts;
    api.pfnEE_Read = SimEE_Read;
    api.pfnEE_Program = SimEE_Program;
    api.pfnEE_UASize = SimEE_UASize;
    api.pfnEE_UARead = SimEE_UARead;
    api.pfnEE_UAWrite = SimEE_UAWrite;
    api.pfnResetPort = SimResetPort;
    api.pfnGetModemStatus = SimGetModemStatus;
    api.pfnGetLostBytes = SimGetLostBytes;
    return api;
}

}  // namespace

const D2XX_API* SimulatedBoxTable(const std::string& options, std::string& error)
{
    // Built once on first use; later calls only reset the box.
    static const D2XX_API table = MakeTable();
    // Reset is asked for no virtual clock here, so only the `fast` option gives one. A bad option
    // string returns nullptr before the box changes.
    if (!sim::Box().Reset(options, false, error))
        return nullptr;
    return &table;
}

}  // namespace d2xx
