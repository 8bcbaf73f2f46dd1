#pragma once
// What the simulated box is told to be: its option text, and the words and samples it
// sends, so that a recording can be checked against them.
#include <cstdint>
#include <string>

namespace sim {

struct SIMOPTIONS {
    bool bFast = false;            // stream as fast as the reader takes it (virtual clock)
    bool bSilent = false;          // the box answers nothing
    bool bAbsent = false;          // no chip: neither channel exists
    bool bStreaming = false;       // still streaming all six inputs from an earlier session at power-on
    bool bOther = false;           // another dual-channel chip, not a box, ahead of the box on the bus
    long long nStallBlocks = -1;   // the stream stops after this many blocks; -1 never
    long long nOverrunBlocks = -1; // the chip loses bytes inside this block of a stream; -1 never
    double dLoop1mA = 12.0;
    double dLoop2mA = 8.0;
    double dBoardTempC = 25.0;
    // Sine amplitude of the input with mask bit i, in counts; -1 the usual 4000 (i + 1).
    // Beyond 32767 the input clips at the 16-bit limits; 0 is a silent input.
    int nAmplitude[6] = {-1, -1, -1, -1, -1, -1};
};

inline constexpr int kMaxAmplitude = 1000000;

// The option names for the programs' --help texts.
inline constexpr const char* kSimOptionNames =
    "fast, silent, absent, streaming, other, stall=K, overrun=K, loop1=MA, loop2=MA, temp=C, micK=AMPLITUDE";

// Comma-separated options: fast, silent, absent, streaming, other, stall=K, overrun=K,
// loop1=MA, loop2=MA, temp=C, micK=AMPLITUDE (K the caption number 1 to 6).
// Empty text gives the defaults. On failure `error` says what is wrong and `options` is
// left unchanged.
bool ParseSimOptions(const std::string& strText, SIMOPTIONS& options, std::string& error);

// Reading words as the box reports them: the host's conversions inverted and rounded.
// Out-of-range values are clamped to 0...65535 (the parser refuses them).
std::uint16_t LoopWord(double dMilliamps);
std::uint16_t BoardTempWord(double dCelsius);
// The exact (unclamped) word value, for range checks.
double LoopWordValue(double dMilliamps);
double BoardTempWordValue(double dCelsius);

// Sample of the input with mask bit nBit (0...5) at frame nFrame of a capture or stream:
// round(A sin(2 pi 1000 (i+1) n / 31250)), A = 4000 (i+1) unless nAmplitude (counts) is 0
// or more, limited to -32768...32767.
int SampleValue(int nBit, long long nFrame, int nAmplitude = -1);

// Every input's sine repeats after this many frames (31250 / gcd(31250, 1000 (i+1))
// divides it for i = 0...5).
inline constexpr int kSignalPeriodFrames = 125;

}  // namespace sim
