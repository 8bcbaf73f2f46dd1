#pragma once
// The fixed texts the operator sees in message boxes.
#include "instrument/StreamLoss.h"

namespace acq {

inline constexpr const char* kMsgCantOpenPorts = "Can't open communication ports";
inline constexpr const char* kMsgNoOutputFile = "No output file specified";
inline constexpr const char* kMsgNoMicrophone = "No microphone selected";
inline constexpr const char* kMsgMemoryException = "Memory exception";
inline constexpr const char* kMsgFileException = "File exception";
inline constexpr const char* kMsgSerialPortException = "Serial port exception";
// Part of the stream never reached the file; the recording keeps every block before the loss.
// The reason follows on a second line.
inline constexpr const char* kMsgDataLost = "Data lost: the recording ends with the last complete block before the loss";
inline constexpr const char* kLossChipOverrun = box::kLossChipOverrun;
inline constexpr const char* kLossHostOverflow = box::kLossHostOverflow;

// The end of a run whose output path no longer names the file written (%1 the path, %2
// where the file is now).
inline constexpr const char* kMsgFileDeleted =
    "The recording file was deleted or replaced during the run: '%1' no longer names it.";
inline constexpr const char* kMsgFileMoved = "The recording file was moved during the run: it is now '%2', not '%1'.";
// %1 the metadata file, %2 the system's reason.
inline constexpr const char* kMsgMetadataFailed = "The metadata '%1' could not be written: %2";

// The form's own validation of the time field.
inline constexpr const char* kMsgEnterInteger = "Please enter an integer.";
inline constexpr const char* kMsgEnterTimeRange = "Please enter an integer between 1 and 1500.";
inline constexpr int kMinTime = 1;
inline constexpr int kMaxTime = 1500;

}  // namespace acq
