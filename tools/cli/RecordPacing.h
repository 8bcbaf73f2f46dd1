#pragma once
// When vadel-cli record updates its progress. The program follows the form's 200 ms timer
// and asks whether stderr is a terminal; tests put a pacing of their own in place, so that
// what the progress shows follows the blocks recorded, not how fast the machine records them.
class CAcquisition;

namespace cli {

class IRecordPacing {
public:
    virtual ~IRecordPacing() = default;
    // True: the progress is a bar redrawn in place; false: a line every 10 s of recording.
    virtual bool IsTerminal() = 0;
    // Once, just before the run starts.
    virtual void Prepare(CAcquisition& acq) = 0;
    // Waits a little; true when an update is due, and always once the run's thread has ended.
    virtual bool Wait(CAcquisition& acq) = 0;
};

// The pacing of the runs that follow; null puts the timer back.
void SetRecordPacing(IRecordPacing* pPacing);

}  // namespace cli
