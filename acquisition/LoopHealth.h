#pragma once
// A 4–20 mA loop whose current leaves the signal range is a sensor fault, not a reading:
// at or below 3.6 mA the loop is open (a broken wire reads 0 mA), at or above 21 mA it is
// shorted.
#include <QString>

namespace acq {

enum class LOOPFAULT { None, Open, Short };

inline constexpr double kOpenLoopMilliamps = 3.6;
inline constexpr double kShortLoopMilliamps = 21.0;

LOOPFAULT JudgeLoop(double dMilliamps);
// "open loop: 0.0 mA", "short circuit: 22.0 mA"; empty when the reading word is no fault.
QString LoopFaultText(unsigned nRaw);

}  // namespace acq
