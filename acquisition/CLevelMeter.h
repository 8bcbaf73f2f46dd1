#pragma once
// What a channel's level meter shows, advanced once per update-timer tick: the peak of the
// last ~200 ms in dBFS, a held peak that stays a few seconds and then falls, and a clip mark
// that stays lit until the meter is reset (the next "Start"). Counted in ticks, not in
// wall-clock time.
#include <QString>

namespace acq {

// 20 log10(level / 32768) for a level in counts (a peak, an RMS), not below kFloorDb (a
// silent input).
double Dbfs(double dCounts);
inline double PeakDbfs(int nPeak) { return Dbfs(nPeak); }
// "-12.3"; the floor reads "-inf".
QString FormatDb(double dDb);
// "-12.3 dBFS"; the floor reads "-inf dBFS".
QString FormatDbfs(double dDb);

inline constexpr double kFloorDb = -96.0;

}  // namespace acq

class CLevelMeter {
public:
    static constexpr int kHoldTicks = 15;          // 3 s at 200 ms
    static constexpr double kFallDbPerTick = 4.0;  // 20 dB/s once the hold has run out

    void Reset();
    // One tick: the window's peak and the clipped samples counted since the run started.
    void Update(int nWindowPeak, long long nClips);

    double PeakDb() const { return m_dPeakDb; }
    double HeldDb() const { return m_dHeldDb; }
    bool Clipped() const { return m_bClip; }

private:
    double m_dPeakDb = acq::kFloorDb;
    double m_dHeldDb = acq::kFloorDb;
    int m_nHoldLeft = 0;
    bool m_bClip = false;
};
