/*
 * RunSelfTest opens the box link and records the result as the first check; if the open fails, the
 * report holds only that check. It then reads the EEPROM strings and turns on exceptions on both
 * ports, so each later port failure throws an int that Exchange catches. The fixed sequence
 * follows: the two loop inputs, board temperature, buzzer on then off, the mask, a capture and a
 * timed stream. Each yields a SELFCHECK with a name, a pass flag and text lines. Passed needs at
 * least one check and every check passing.
 */
#include "tools/cli/SelfTest.h"

#include "acquisition/BoxStatus.h"
#include "acquisition/LoopHealth.h"
#include "acquisition/SensorConversions.h"
#include "instrument/BoxProtocol.h"
#include "instrument/StreamLoss.h"
#include "platform/Clock.h"
#include "platform/Sleep.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <numeric>

namespace cli {

namespace {

// Six mask bits, one per input.
constexpr int kAllInputs = 0x3F;
// Long enough for a lab to hear it.
constexpr int kBuzzerMs = 500;

// The output is cut to what fits in 256 bytes including the terminator.
std::string Format(const char* pszFormat, auto... args)
{
    char sz[256];
    std::snprintf(sz, sizeof sz, pszFormat, args...);
    return sz;
}

// One exchange: a byte that gets no answer ends it as a failure, and whatever the box still
// sends is dropped before the next one.
SELFCHECK Exchange(box::CBoxLink& link, const char* pszName, const std::function<void(SELFCHECK&)>& body)
{
    SELFCHECK check;
    check.strName = pszName;
    try {
        body(check);
    } catch (int nError) {
        check.bPass = false;
        // The failure reason goes first, ahead of any lines the body added before it threw.
        check.lines.insert(check.lines.begin(), "no answer from the box (" + CSerialPort::ErrorText(nError) + ")");
        // The data port's leftover bytes are dropped so the next exchange does not read them as
        // its answer.
        link.Data().Purge();
    }
    return check;
}

void JudgeLoop(SELFCHECK& check, unsigned nRaw)
{
    // The window's and the recording's limits, so a box the self-test passes shows no fault there.
    const double dMilliamps = acq::LoopCurrent(nRaw);
    // Only LOOPFAULT::None sets bPass; the two fault cases only add a line.
    switch (acq::JudgeLoop(dMilliamps)) {
    case acq::LOOPFAULT::Open:
        check.lines.push_back(
            Format("%.2f mA: open loop (at or below %.1f mA)", dMilliamps, acq::kOpenLoopMilliamps));
        break;
    case acq::LOOPFAULT::Short:
        check.lines.push_back(
            Format("%.2f mA: short circuit (at or above %.0f mA)", dMilliamps, acq::kShortLoopMilliamps));
        break;
    case acq::LOOPFAULT::None:
        check.bPass = true;
        check.lines.push_back(Format("%.2f mA, in the live range of a 4-20 mA loop", dMilliamps));
        break;
    }
}

void JudgeBoard(SELFCHECK& check, unsigned nRaw)
{
    const double dCelsius = acq::BoardTemperature(nRaw);
    // Both limits are inclusive.
    check.bPass = dCelsius >= kBoardMinCelsius && dCelsius <= kBoardMaxCelsius;
    check.lines.push_back(Format("%.1f C, %s (%.0f to %.0f C)", dCelsius, check.bPass ? "plausible" : "not plausible",
                                 kBoardMinCelsius, kBoardMaxCelsius));
}

void Capture(box::CBoxLink& link, SELFCHECK& check)
{
    CSerialPort& cmd = link.Cmd();
    CSerialPort& data = link.Data();
    int nMin[box::kMics], nMax[box::kMics];
    // Minimum and maximum start at the opposite int16 extremes, so the first sample sets both.
    std::fill(nMin, nMin + box::kMics, 32767);
    std::fill(nMax, nMax + box::kMics, -32768);
    box::CaptureBegin(cmd, data, false, kAllInputs);
    for (int f = 0; f < box::kCaptureFrames; ++f) {
        for (int j = 0; j < box::kMics; ++j) {
            // The word's 16 bits are taken as a signed sample.
            const int n = static_cast<std::int16_t>(box::ReadWord(data));
            nMin[j] = std::min(nMin[j], n);
            nMax[j] = std::max(nMax[j], n);
        }
    }
    box::CaptureEnd(cmd, data);
    check.bPass = true;
    check.lines.push_back(Format("%d frames of all six inputs", box::kCaptureFrames));
    // Frame position j holds mask bit j, whose box is captioned "Mic(6 - j)".
    std::string strRanges;
    for (int j = 0; j < box::kMics; ++j)
        strRanges += Format("%sMic%d %d..%d", j ? ", " : "", box::kMics - j, nMin[j], nMax[j]);
    check.lines.push_back(strRanges);
}

struct STREAMFIGURES {
    int nBlocks = 0;
    std::vector<std::int64_t> arrivals;  // microseconds
    // -1 marks that no queue level has been taken yet; the first read replaces it.
    int nQueuedMin = -1;
    int nQueuedMax = 0;
    long long nQueuedSum = 0;
};

void Stream(box::CBoxLink& link, int nPlanned, SELFCHECK& check)
{
    CSerialPort& cmd = link.Cmd();
    CSerialPort& data = link.Data();
    const int nBlockBytes = box::BlockBytes(box::kMics);
    std::vector<std::uint16_t> block(static_cast<std::size_t>(nBlockBytes) / 2);
    STREAMFIGURES figures;
    figures.arrivals.reserve(static_cast<std::size_t>(nPlanned));

    const char* pszLoss = nullptr;
    try {
        box::StreamStart(cmd, data, false, kAllInputs);
        for (int b = 0; b < nPlanned; ++b) {
            // The queue level is taken before each block read, giving how much had arrived ahead
            // of the reader.
            const int nQueued = data.GetQueueStatus();
            figures.nQueuedMin = figures.nQueuedMin < 0 ? nQueued : std::min(figures.nQueuedMin, nQueued);
            figures.nQueuedMax = std::max(figures.nQueuedMax, nQueued);
            figures.nQueuedSum += nQueued;
            data.ReadBlock(block.data(), nBlockBytes);
            // The driver may report a loss only once the bytes after it have come: not a whole block.
            if ((pszLoss = box::StreamLossReason(data)) != nullptr)
                break;
            figures.arrivals.push_back(platform::SteadyMicroseconds());
            figures.nBlocks = b + 1;
        }
    } catch (int nError) {
        // Asked before the stream is stopped: the purge that follows forgets a loss.
        pszLoss = box::StreamLossReason(data);
        // The stream is aborted, left time to settle, and then the data port is purged so no
        // stream bytes are left for later reads.
        box::StreamAbort(cmd, data);
        platform::Sleep(box::kStreamSettleMs);
        data.Purge();
        check.lines.push_back(Format("stopped after %d of %d blocks: ", figures.nBlocks, nPlanned) +
                              (pszLoss ? std::string(pszLoss)
                                       : CSerialPort::ErrorText(nError) + " (the box stopped sending)"));
        return;
    }
    if (pszLoss) {
        // The lost-byte count is read before StreamStop.
        const long long nLost = data.GetLostBytes();
        box::StreamStop(cmd, data);
        check.lines.push_back(Format("stopped after %d of %d blocks: ", figures.nBlocks, nPlanned) + pszLoss +
                              (nLost > 0 ? Format(" (%lld bytes lost)", nLost) : std::string()));
        return;
    }
    box::StreamStop(cmd, data);

    // The rate counts nBlocks - 1 intervals between the first and last arrival. Example: 11 blocks
    // over 90 ms give 10 × kFramesPerBlock frames per 0.09 s.
    const double dSpanUs =
        figures.nBlocks > 1 ? static_cast<double>(figures.arrivals.back() - figures.arrivals.front()) : 0;
    const double dRate = dSpanUs > 0 ? (figures.nBlocks - 1) * double(box::kFramesPerBlock) * 1e6 / dSpanUs : 0;
    const double dShare = dRate / box::kSampleRate;
    // The check passes when the measured rate is within kRateTolerance of the box's rate, as a
    // fraction of it.
    check.bPass = std::fabs(dShare - 1.0) <= kRateTolerance;
    check.lines.push_back(Format("%d blocks, %lld frames: %.1f frames/s, %.2f %% of %d%s", figures.nBlocks,
                                 static_cast<long long>(figures.nBlocks) * box::kFramesPerBlock, dRate, 100 * dShare,
                                 box::kSampleRate, check.bPass ? "" : " (too far from the box's rate)"));
    std::vector<double> gaps;
    for (std::size_t i = 1; i < figures.arrivals.size(); ++i)
        gaps.push_back(static_cast<double>(figures.arrivals[i] - figures.arrivals[i - 1]) / 1000.0);
    // The mean and jitter are in milliseconds; jitter is the population standard deviation of the
    // gaps.
    const double dMean = gaps.empty() ? 0 : std::accumulate(gaps.begin(), gaps.end(), 0.0) / gaps.size();
    double dSquares = 0;
    for (const double d : gaps)
        dSquares += (d - dMean) * (d - dMean);
    const double dJitter = gaps.empty() ? 0 : std::sqrt(dSquares / gaps.size());
    const double dLongest = gaps.empty() ? 0 : *std::max_element(gaps.begin(), gaps.end());
    check.lines.push_back(Format("block arrival: every %.2f ms on average, jitter %.2f ms, longest gap %.2f ms", dMean,
                                 dJitter, dLongest));
    check.lines.push_back(
        Format("bytes waiting at each read: %d to %d, %.0f on average (USB transfers of up to %u bytes)",
               std::max(figures.nQueuedMin, 0), figures.nQueuedMax,
               figures.nBlocks ? double(figures.nQueuedSum) / figures.nBlocks : 0.0,
               static_cast<unsigned>(CSerialPort::kUsbTransferSize)));
    // This line is reached only when no loss and no port error stopped the stream.
    check.lines.push_back("overruns: none, every block arrived whole");
}

std::string Eeprom(CSerialPort& port)
{
    std::string strManufacturer, strManufacturerId, strDescription, strSerial;
    // If any of the three reads returns nonzero, none of the strings is shown.
    if (port.ReadManufacturer(strManufacturer, strManufacturerId) != 0 || port.ReadDescription(strDescription) != 0 ||
        port.ReadSerialNumber(strSerial) != 0)
        return "could not be read";
    return "manufacturer \"" + strManufacturer + "\", product \"" + strDescription + "\", serial \"" + strSerial + "\"";
}

}  // namespace

bool SELFTEST::Passed() const
{
    // An empty report does not count as passed.
    return !checks.empty() && std::all_of(checks.begin(), checks.end(), [](const SELFCHECK& c) { return c.bPass; });
}

std::vector<std::string> SELFTEST::Failed() const
{
    std::vector<std::string> names;
    for (const SELFCHECK& check : checks) {
        if (!check.bPass)
            names.push_back(check.strName);
    }
    return names;
}

SELFTEST RunSelfTest(const std::string& strDevice, int nStreamSeconds)
{
    SELFTEST report;
    box::CBoxLink link;
    const bool bOpen = link.Open(strDevice);
    report.link = link.Info();
    SELFCHECK open;
    open.strName = "open";
    open.bPass = bOpen;
    open.lines.push_back(bOpen ? Format("both channels at %d baud", box::kBaudRate) : report.link.strReason);
    report.checks.push_back(open);
    // Without an open link, "open" is the only check, so Passed is false and Failed lists it.
    if (!bOpen)
        return report;
    report.strEeprom = Eeprom(link.Cmd());

    CSerialPort& cmd = link.Cmd();
    CSerialPort& data = link.Data();
    cmd.EnableExceptions();
    data.EnableExceptions();
    report.checks.push_back(Exchange(link, "input 1", [&](SELFCHECK& check) {
        JudgeLoop(check, box::QuerySensor(cmd, data, box::kQuerySensor1));
    }));
    report.checks.push_back(Exchange(link, "input 2", [&](SELFCHECK& check) {
        JudgeLoop(check, box::QuerySensor(cmd, data, box::kQuerySensor2));
    }));
    report.checks.push_back(Exchange(link, "board temperature", [&](SELFCHECK& check) {
        JudgeBoard(check, box::QuerySensor(cmd, data, box::kQueryBoardTemp));
    }));
    // Each exchange runs whether or not earlier ones passed; the buzzer sounds for kBuzzerMs
    // before the off command.
    report.checks.push_back(Exchange(link, "buzzer on", [&](SELFCHECK& check) {
        box::SendCommand(cmd, data, box::kBuzzerOn);
        platform::Sleep(kBuzzerMs);
        check.bPass = true;
        check.lines.push_back("answered");
    }));
    report.checks.push_back(Exchange(link, "buzzer off", [&](SELFCHECK& check) {
        box::SendCommand(cmd, data, box::kBuzzerOff);
        check.bPass = true;
        check.lines.push_back("answered");
    }));
    report.checks.push_back(Exchange(link, "mask", [&](SELFCHECK& check) {
        box::SendCommand(cmd, data, box::kSelectMask);
        box::SendByte(cmd, data, static_cast<char>(kAllInputs));
        check.bPass = true;
        check.lines.push_back(Format("%d (all six inputs), answered", kAllInputs));
    }));
    report.checks.push_back(Exchange(link, "capture", [&](SELFCHECK& check) { Capture(link, check); }));
    // The stream length comes from the requested seconds at the box's sample rate.
    const int nPlanned = acq::PlannedBlocks(nStreamSeconds, box::kSampleRate);
    report.checks.push_back(Exchange(link, "stream", [&](SELFCHECK& check) { Stream(link, nPlanned, check); }));
    return report;
}

}  // namespace cli
