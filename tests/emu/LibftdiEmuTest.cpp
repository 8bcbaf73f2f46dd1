// The libftdi1 back end on emulated chips under the real libusb, in this process: the three
// readings, the EEPROM's texts (also from a chip whose EEPROM has none), a chip that cannot
// run at 6 Mbaud, and a driver call that never returns. Each test makes its bus before
// anything opens a libusb context.
#include "instrument/BoxProtocol.h"
#include "instrument/CSerialPort.h"
#include "instrument/d2xx/LibftdiTable.h"
#include "instrument/d2xx/sim/SimOptions.h"

#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#if VADEL_HAVE_UMOCKDEV
#include "tools/emu/CEmuBus.h"

#include <umockdev.h>

using namespace d2xx;

namespace {

// The bus, or a skip when this process does not run under umockdev's preload library.
#define MAKE_BUS(bus, ...)                                                                            \
    emu::CEmuBus bus(std::vector<emu::CHIPSPEC>{__VA_ARGS__});                                      \
    ASSERT_TRUE(bus.IsReady()) << bus.Error();                                                      \
    if (!umockdev_in_mock_environment())                                                            \
        GTEST_SKIP() << "not under umockdev's preload library (LD_PRELOAD=libumockdev-preload.so.0)";

emu::CHIPSPEC Box(const char* pszOptions)
{
    emu::CHIPSPEC spec;
    std::string error;
    EXPECT_TRUE(sim::ParseSimOptions(pszOptions, spec.box, error)) << error;
    return spec;
}

TEST(LibftdiOnEmulatedChip, ReadingsWithoutEverReadingTheCommandChannel)
{
    MAKE_BUS(bus, Box("loop1=20,loop2=4,temp=30"));
    CSerialPort cmd(LibftdiCallTable()), data(LibftdiCallTable());
    ASSERT_EQ(cmd.OpenByIndex(box::kCommandIndex, box::kBaudRate, box::kOpenUnused), 0);
    ASSERT_EQ(data.OpenByIndex(box::kDataIndex, box::kBaudRate, box::kOpenUnused), 0);
    EXPECT_EQ(box::QuerySensor(cmd, data, box::kQuerySensor1), sim::LoopWord(20.0));
    EXPECT_EQ(box::QuerySensor(cmd, data, box::kQuerySensor2), sim::LoopWord(4.0));
    EXPECT_EQ(box::QuerySensor(cmd, data, box::kQueryBoardTemp), sim::BoardTempWord(30.0));
    const long nStatus = data.GetModemStatus();
    EXPECT_EQ(nStatus & (FT_MODEM_CTS | FT_MODEM_DSR), FT_MODEM_CTS | FT_MODEM_DSR) << nStatus;
    EXPECT_EQ(nStatus & (FT_LINE_OVERRUN | FT_HOST_OVERFLOW), 0) << nStatus;
    EXPECT_EQ(data.GetLostBytes(), 0);
    cmd.Close();
    data.Close();

    std::lock_guard lock(bus.Chip(0).Mutex());
    const emu::CHIPSTATS stats = bus.Chip(0).Stats();
    EXPECT_EQ(stats.nInUrbs[0], 0) << "the command channel carries nothing back";
    EXPECT_GT(stats.nInUrbs[1], 0);
    EXPECT_EQ(stats.nBaud[0], 6000000);
    EXPECT_EQ(stats.nBaud[1], 6000000);
    EXPECT_EQ(stats.nLatencyMs[1], 1);
    EXPECT_EQ(stats.nBreaches, 0);
}

TEST(LibftdiOnEmulatedChip, EepromTextsAlsoFromAChipThatHasNone)
{
    emu::CHIPSPEC spec = Box("");
    spec.strSerial = "SN42";
    emu::CHIPSPEC blank = spec;
    blank.strSerial = "SN43";
    blank.bEepromStrings = false;
    MAKE_BUS(bus, spec, blank);
    CSerialPort port(LibftdiCallTable());
    ASSERT_EQ(port.OpenByIndex(0, box::kBaudRate, box::kOpenUnused), 0);
    std::string strSerial, strDescription, strManufacturer, strManufacturerId = "x";
    ASSERT_EQ(port.ReadSerialNumber(strSerial), 0);
    ASSERT_EQ(port.ReadDescription(strDescription), 0);
    ASSERT_EQ(port.ReadManufacturer(strManufacturer, strManufacturerId), 0);
    EXPECT_EQ(strSerial, "SN42");
    EXPECT_EQ(strDescription, "Vadel Box");
    EXPECT_EQ(strManufacturer, "Vadel");
    EXPECT_EQ(strManufacturerId, "");

    CSerialPort other(LibftdiCallTable());
    ASSERT_EQ(other.OpenByIndex(2, box::kBaudRate, box::kOpenUnused), 0);
    strDescription = "x";
    EXPECT_EQ(other.ReadDescription(strDescription), 0) << "absent texts read as empty, not as a crash";
    EXPECT_EQ(strDescription, "");
}

TEST(LibftdiOnEmulatedChip, AFullSpeedChipRefusesSixMegabaud)
{
    emu::CHIPSPEC spec = Box("");
    spec.nClass = emu::CHIPCLASS::FullSpeed;
    MAKE_BUS(bus, spec);
    const D2XX_API& api = LibftdiCallTable();
    FT_HANDLE h = nullptr;
    ASSERT_EQ(api.pfnOpen(1, &h), FT_OK);
    EXPECT_EQ(api.pfnSetBaudRate(h, 6000000), FT_INVALID_BAUD_RATE);
    EXPECT_EQ(api.pfnSetBaudRate(h, 3000000), FT_OK);
    {
        std::lock_guard lock(bus.Chip(0).Mutex());
        // libftdi 1.5 sends a full-speed chip's divisor without the channel: it lands on A.
        const emu::CHIPSTATS stats = bus.Chip(0).Stats();
        EXPECT_EQ(std::max(stats.nBaud[0], stats.nBaud[1]), 3000000) << "never more than the chip can";
    }
    EXPECT_EQ(api.pfnClose(h), FT_OK);
}

TEST(LibftdiOnEmulatedChip, AReceiveThreadStuckInTheDriverHoldsUpNeitherReadsNorClosing)
{
    MAKE_BUS(bus, Box(""));
    emu::CUsbfsDevice& device = bus.Device(0);
    const D2XX_API& api = LibftdiCallTable();
    FT_HANDLE h = nullptr;
    ASSERT_EQ(api.pfnOpen(1, &h), FT_OK);
    ASSERT_EQ(api.pfnSetTimeouts(h, 100, 100), FT_OK);
    device.HoldReaps(true);

    // Asking what is there starts the receive thread, whose first reap gets no answer.
    std::uint32_t nQueued = 1;
    ASSERT_EQ(api.pfnGetQueueStatus(h, &nQueued), FT_OK);
    while (device.HeldReaps() == 0)
        usleep(10000);
    std::uint8_t byte = 0;
    std::uint32_t nRead = 1;
    EXPECT_EQ(api.pfnRead(h, &byte, 1, &nRead), FT_IO_ERROR);
    EXPECT_EQ(nRead, 0u);
    EXPECT_EQ(device.HeldReaps(), 1u) << "only the receive thread went into the driver";
    EXPECT_EQ(api.pfnClrRts(h), FT_IO_ERROR) << "a call that would wait behind it fails instead";
    EXPECT_EQ(api.pfnClose(h), FT_OK);
    EXPECT_EQ(api.pfnClose(h), FT_INVALID_HANDLE);

    // Answered at last, the thread takes its transfers back and ends, in the channel kept for it.
    device.HoldReaps(false);
    while (device.UrbsOut() > 0)
        usleep(10000);
    EXPECT_EQ(device.HeldReaps(), 0u);
}

}  // namespace

#else

TEST(LibftdiOnEmulatedChip, NeedsUmockdev)
{
    GTEST_SKIP() << "built without umockdev (Debian: umockdev, libumockdev-dev)";
}

#endif

int main(int argc, char** argv)
{
#if VADEL_HAVE_UMOCKDEV
    // Under umockdev's preload library, which must be there from the start of the process.
    if (!std::getenv("VADEL_EMU_PRELOADED")) {
        const char* pszPreload = std::getenv("LD_PRELOAD");
        const std::string strPreload =
            std::string("libumockdev-preload.so.0") + (pszPreload && *pszPreload ? std::string(":") + pszPreload : "");
        const char* pszAsan = std::getenv("ASAN_OPTIONS");
        const std::string strAsan = std::string(pszAsan ? pszAsan : "") + ":verify_asan_link_order=0";
        setenv("LD_PRELOAD", strPreload.c_str(), 1);
        setenv("ASAN_OPTIONS", strAsan.c_str(), 1);
        setenv("VADEL_EMU_PRELOADED", "1", 1);
        execv("/proc/self/exe", argv);
    }
#endif
    testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
