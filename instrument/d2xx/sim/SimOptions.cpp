/*
 * Turns comma-separated option text into a SIMOPTIONS. It also supplies the conversions the
 * simulated box uses to report values: loop currents and board temperature as 16-bit reading
 * words, and the sine sample of each input. Parsing fills a local copy and commits it only after
 * every item has passed. Range checks run on the unclamped word value, so a value that would clamp
 * is refused instead.
 */
#include "instrument/d2xx/sim/SimOptions.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>
#include <string_view>

namespace sim {
namespace {

// Only spaces and tabs are stripped.
std::string_view Trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// from_chars rather than strtod: a Qt program runs under the user's numeric locale.
bool ToDouble(std::string_view s, double& d)
{
    // One leading '+' is dropped because from_chars accepts none. The whole text must be consumed
    // and the result finite, so "12mA" and "inf" fail.
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), d);
    return !s.empty() && ec == std::errc() && end == s.data() + s.size() && std::isfinite(d);
}

bool ToCount(std::string_view s, long long& n)
{
    // A '+' or a negative count fails, as does an empty value from "stall=" or a bare "stall".
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
    return !s.empty() && ec == std::errc() && end == s.data() + s.size() && n >= 0;
}

bool InWordRange(double dRaw) { return std::lround(dRaw) >= 0 && std::lround(dRaw) <= 65535; }

std::string Quote(std::string_view s) { return "'" + std::string(s) + "'"; }

}  // namespace

// 12 mA gives 1200 times 65536 / 2430, about 32363.46, which is reported as 32363.
double LoopWordValue(double dMilliamps) { return dMilliamps * 100.0 * 65536.0 / 2430.0; }

// 25 degrees C gives 847.5 times 65536 / 2430, about 22856.7, which is reported as 22857.
double BoardTempWordValue(double dCelsius) { return (dCelsius * 2.86 + 776.0) * 65536.0 / 2430.0; }

static std::uint16_t ClampWord(double dRaw)
{
    // -3 becomes 0 and 70000 becomes 65535.
    const long n = std::lround(dRaw);
    return static_cast<std::uint16_t>(n < 0 ? 0 : n > 65535 ? 65535 : n);
}

std::uint16_t LoopWord(double dMilliamps) { return ClampWord(LoopWordValue(dMilliamps)); }

std::uint16_t BoardTempWord(double dCelsius) { return ClampWord(BoardTempWordValue(dCelsius)); }

int SampleValue(int nBit, long long nFrame, int nAmplitude)
{
    // Reduced to one period first: the phase then stays exact however long the stream runs.
    const long long n = nFrame % kSignalPeriodFrames;
    // The usual amplitude grows with the bit: 4000 for bit 0, 24000 for bit 5.
    const double dAmplitude = nAmplitude >= 0 ? nAmplitude : 4000.0 * (nBit + 1);
    const long nValue = std::lround(
        dAmplitude * std::sin(2.0 * std::numbers::pi * 1000.0 * (nBit + 1) * static_cast<double>(n) / 31250.0));
    // An amplitude of 40000 swings past the 16-bit range and is cut to -32768...32767.
    return static_cast<int>(std::clamp(nValue, -32768L, 32767L));
}

bool ParseSimOptions(const std::string& strText, SIMOPTIONS& options, std::string& error)
{
    SIMOPTIONS parsed;
    // Items between commas are taken in turn and empty ones are skipped, so empty text,
    // "fast,,silent" and a trailing comma all pass.
    std::string_view rest(strText);
    while (true) {
        // For the last item nComma is npos, so substr takes the rest and the loop ends after it.
        const size_t nComma = rest.find(',');
        const std::string_view item = Trim(rest.substr(0, nComma));
        if (!item.empty()) {
            const size_t nEq = item.find('=');
            const std::string_view name = Trim(item.substr(0, nEq));
            const bool bHasValue = nEq != std::string_view::npos;
            const std::string_view value = bHasValue ? Trim(item.substr(nEq + 1)) : std::string_view();

            if (bool* pFlag = name == "fast"        ? &parsed.bFast
                              : name == "silent"    ? &parsed.bSilent
                              : name == "absent"    ? &parsed.bAbsent
                              : name == "streaming" ? &parsed.bStreaming
                              : name == "other"     ? &parsed.bOther
                                                    : nullptr) {
                // Even an empty value, as in "fast=", is refused; repeating a flag does no harm.
                if (bHasValue) {
                    error = "Simulated box option " + Quote(name) + " takes no value.";
                    return false;
                }
                *pFlag = true;
            } else if (name == "stall") {
                if (!ToCount(value, parsed.nStallBlocks)) {
                    error = "Simulated box option " + Quote(item) +
                            ": stall needs a number of blocks, 0 or more (e.g. stall=100).";
                    return false;
                }
            } else if (name == "overrun") {
                if (!ToCount(value, parsed.nOverrunBlocks)) {
                    error = "Simulated box option " + Quote(item) +
                            ": overrun needs a block number, 0 or more (e.g. overrun=100).";
                    return false;
                }
            } else if (name == "loop1" || name == "loop2") {
                double d = 0;
                // The limit comes from the word: loop1=25 would give about 67423 and is refused.
                if (!ToDouble(value, d) || !InWordRange(LoopWordValue(d))) {
                    error = "Simulated box option " + Quote(item) + ": " + std::string(name) +
                            " needs a loop current in mA from 0 to 24.29 (e.g. " + std::string(name) + "=12).";
                    return false;
                }
                (name == "loop1" ? parsed.dLoop1mA : parsed.dLoop2mA) = d;
            } else if (name.size() == 4 && name.substr(0, 3) == "mic" && name[3] >= '1' && name[3] <= '6') {
                long long n = 0;
                if (!ToCount(value, n) || n > kMaxAmplitude) {
                    error = "Simulated box option " + Quote(item) + ": " + std::string(name) +
                            " needs a sine amplitude in counts from 0 to 1000000; above 32767 it clips (e.g. " +
                            std::string(name) + "=40000).";
                    return false;
                }
                // Caption number K maps to mask bit 6 - K, so mic1 sets nAmplitude[5] and mic6
                // sets nAmplitude[0].
                parsed.nAmplitude[6 - (name[3] - '0')] = static_cast<int>(n);
            } else if (name == "temp") {
                double d = 0;
                if (!ToDouble(value, d) || !InWordRange(BoardTempWordValue(d))) {
                    error = "Simulated box option " + Quote(item) +
                            ": temp needs a board temperature in degrees C from -271.3 to 578.3 (e.g. temp=25).";
                    return false;
                }
                // A later item for the same option overrides an earlier one.
                parsed.dBoardTempC = d;
            } else {
                error = "Unknown simulated box option " + Quote(item) +
                        " (known: " + kSimOptionNames + ").";
                return false;
            }
        }
        if (nComma == std::string_view::npos)
            break;
        rest.remove_prefix(nComma + 1);
    }
    options = parsed;
    return true;
}

}  // namespace sim
