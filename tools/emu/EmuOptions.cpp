/*
 * Turns vadel-emu's arguments into EMUOPTIONS. Arguments are read left to right until "--" or the
 * first one that does not start with '-'; everything from there on is the command. Chip options
 * change the chip the latest --chip started, or an implicit first chip when they come before any
 * --chip. Host options (--stop-after, --stop-for, --report) apply to the whole run. `options` is
 * replaced only when the whole line parses; otherwise `error` gets one sentence.
 */
#include "tools/emu/EmuOptions.h"

#include <charconv>

namespace emu {
namespace {

// Only a whole, non-empty decimal that fits long long and is 0 or more passes: "12" does, "12x",
// "" and "-1" do not ("-1" parses but fails the sign test), and an out-of-range value fails
// through ec.
bool ToNumber(const std::string& str, long long& n)
{
    const auto [end, ec] = std::from_chars(str.data(), str.data() + str.size(), n);
    return !str.empty() && ec == std::errc() && end == str.data() + str.size() && n >= 0;
}

// Two hexadecimal halves around the first colon: "0403:6010" gives 0x0403 and 0x6010. A missing
// colon, an empty half, trailing characters (so "1:2:3" fails on the second colon) or a half above
// 0xFFFF fails, and then neither output is written.
bool ToUsbId(const std::string& str, std::uint16_t& nVendor, std::uint16_t& nProduct)
{
    unsigned v = 0, p = 0;
    const std::size_t nColon = str.find(':');
    if (nColon == std::string::npos)
        return false;
    const std::string a = str.substr(0, nColon), b = str.substr(nColon + 1);
    const auto ra = std::from_chars(a.data(), a.data() + a.size(), v, 16);
    const auto rb = std::from_chars(b.data(), b.data() + b.size(), p, 16);
    if (a.empty() || b.empty() || ra.ptr != a.data() + a.size() || rb.ptr != b.data() + b.size() || v > 0xFFFF ||
        p > 0xFFFF)
        return false;
    nVendor = static_cast<std::uint16_t>(v);
    nProduct = static_cast<std::uint16_t>(p);
    return true;
}

// Serials count by position from 1: the third chip (nBefore 2) gets VDL0003; from the tenth on the
// prefix keeps its three zeros, so VDL00010.
CHIPSPEC NewChip(std::size_t nBefore)
{
    CHIPSPEC spec;
    spec.strSerial = "VDL000" + std::to_string(nBefore + 1);
    return spec;
}

}  // namespace

std::string EmuUsage()
{
    return "Usage: vadel-emu [CHIP]... [--stop-after N [--stop-for MS]] [--report FILE] [--] COMMAND [ARGUMENT]...\n"
           "\n"
           "Runs COMMAND on an emulated USB bus: dual-channel chips with the box behind them,\n"
           "reached through the real libusb and libftdi1, so vadel, vadel-cli and vadel-probe\n"
           "run as on a real box. Without a chip described, one chip with the box is there.\n"
           "\n"
           "A chip: --chip starts one; the options after it describe it.\n"
           "  --chip                 another dual-channel chip on the bus\n"
           "  --serial TEXT          its serial number (VDL0001, VDL0002, ... by default)\n"
           "  --product TEXT         its product string (default \"Vadel Box\")\n"
           "  --manufacturer TEXT    its manufacturer string (default \"Vadel\")\n"
           "  --ids VVVV:PPPP        its USB vendor and product ids (default 0403:6010)\n"
           "  --type 2232h|2232d     its class: 2232d is a full-speed chip that tops out at\n"
           "                         3 Mbaud (default 2232h)\n"
           "  --box OPTIONS          the box behind it, with the simulated box's options: fast,\n"
           "                         silent, stall=K, overrun=K, loop1=MA, loop2=MA, temp=C\n"
           "  --no-box               nothing behind the chip (another board with the same chip)\n"
           "  --blank-eeprom         the chip's EEPROM holds no texts\n"
           "  --deny                 opening the chip fails: permission denied\n"
           "  --unplug-after N       the chip is unplugged once the box has streamed N blocks\n"
           "  --unplug-on-read       and then exactly as the host's next read reaches it (the\n"
           "                         race of an unplug with a submitted transfer, every time)\n"
           "  --hang-after N         the chip's receiving side hangs once the box has streamed N\n"
           "                         blocks: read transfers never end, cancelling them does\n"
           "                         nothing (a host controller that hung)\n"
           "\n"
           "The host:\n"
           "  --stop-after N         COMMAND is stopped (SIGSTOP) once a box has streamed N blocks\n"
           "  --stop-for MS          and continued after MS milliseconds (default 1000)\n"
           "  --report FILE          writes what each chip did and COMMAND's processor time\n"
           "                         (key=value lines) when COMMAND ends\n"
           "\n"
           "The exit status is COMMAND's (128 + the signal that ended it); 125 when the bus could\n"
           "not be made. SIGINT, SIGTERM and SIGHUP are passed on to COMMAND.\n"
           "Example: vadel-emu --chip --no-box --serial FPGA1 --chip --serial BOX7 --\n"
           "         vadel-cli record --time 2 --mics 2,6\n";
}

bool ParseEmuOptions(const std::vector<std::string>& args, EMUOPTIONS& options, std::string& error)
{
    EMUOPTIONS parsed;
    // Lets chip options before any --chip describe a first chip made on demand, so "--serial X
    // cmd" and "--chip --serial X cmd" both give one chip with serial X; a --chip after such
    // options starts the second chip, VDL0002.
    auto current = [&]() -> CHIPSPEC& {
        if (parsed.chips.empty())
            parsed.chips.push_back(NewChip(0));
        return parsed.chips.back();
    };
    std::size_t i = 0;
    // Takes the next argument and advances i past it, so the loop does not read it as an option;
    // fails when the option is the last argument.
    auto value = [&](const std::string& strName, std::string& str) {
        if (i + 1 >= args.size()) {
            error = strName + " needs a value.";
            return false;
        }
        str = args[++i];
        return true;
    };
    for (; i < args.size(); ++i) {
        const std::string& arg = args[i];
        std::string str;
        long long n = 0;
        // The command starts after the "--", which is why i moves past it before leaving the loop.
        if (arg == "--") {
            ++i;
            break;
        }
        // An empty argument or one without '-' is the command's first word; i stays on it so it is
        // kept.
        if (arg.empty() || arg[0] != '-')
            break;
        // Help is noted and parsing goes on, so a later bad option still fails; with help a
        // command is not required.
        if (arg == "--help" || arg == "-h") {
            parsed.bHelp = true;
        } else if (arg == "--chip") {
            parsed.chips.push_back(NewChip(parsed.chips.size()));
        } else if (arg == "--serial" || arg == "--product" || arg == "--manufacturer") {
            if (!value(arg, str))
                return false;
            (arg == "--serial" ? current().strSerial : arg == "--product" ? current().strProduct
                                                                          : current().strManufacturer) = str;
        } else if (arg == "--ids") {
            if (!value(arg, str))
                return false;
            if (!ToUsbId(str, current().nVendor, current().nProduct)) {
                error = "--ids needs VVVV:PPPP in hexadecimal, not '" + str + "'.";
                return false;
            }
        } else if (arg == "--type") {
            if (!value(arg, str))
                return false;
            if (str != "2232h" && str != "2232d") {
                error = "--type is 2232h or 2232d, not '" + str + "'.";
                return false;
            }
            current().nClass = str == "2232h" ? CHIPCLASS::HighSpeed : CHIPCLASS::FullSpeed;
        } else if (arg == "--box") {
            if (!value(arg, str))
                return false;
            // A fresh SIMOPTIONS per --box, so a later --box replaces an earlier one entirely. The
            // last of --box and --no-box wins: "--no-box --box fast" turns the box back on unless
            // the options mark it absent.
            sim::SIMOPTIONS box;
            if (!sim::ParseSimOptions(str, box, error))
                return false;
            current().box = box;
            current().bBox = !box.bAbsent;
        } else if (arg == "--no-box") {
            current().bBox = false;
        } else if (arg == "--blank-eeprom") {
            current().bEepromStrings = false;
        } else if (arg == "--deny") {
            current().bDenied = true;
        } else if (arg == "--unplug-on-read") {
            current().bUnplugOnRead = true;
        } else if (arg == "--unplug-after" || arg == "--hang-after" || arg == "--stop-after" || arg == "--stop-for") {
            if (!value(arg, str))
                return false;
            if (!ToNumber(str, n)) {
                error = arg + " needs a number, 0 or more, not '" + str + "'.";
                return false;
            }
            if (arg == "--unplug-after")
                current().nUnplugAfterBlocks = n;
            else if (arg == "--hang-after")
                current().nHangAfterBlocks = n;
            else if (arg == "--stop-after")
                parsed.nStopAfterBlocks = n;
            else
                parsed.nStopForMs = static_cast<int>(n);
        } else if (arg == "--report") {
            if (!value(arg, parsed.strReport))
                return false;
        } else {
            error = "Unknown option '" + arg + "'. See vadel-emu --help.";
            return false;
        }
    }
    // i is at most args.size() here (a trailing "--" leaves it exactly there, giving an empty
    // command); the min keeps the iterator in range.
    parsed.command.assign(args.begin() + static_cast<std::ptrdiff_t>(std::min(i, args.size())), args.end());
    if (parsed.command.empty() && !parsed.bHelp) {
        error = "No command to run. See vadel-emu --help.";
        return false;
    }
    // A line with no chip option still gets one default chip, serial VDL0001.
    if (parsed.chips.empty())
        parsed.chips.push_back(NewChip(0));
    options = std::move(parsed);
    return true;
}

}  // namespace emu
