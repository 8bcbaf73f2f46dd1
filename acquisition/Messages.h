#pragma once
// The fixed texts the operator sees in message boxes.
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
inline constexpr const char* kLossChipOverrun =
    "The USB chip's receive buffer overflowed: the computer did not fetch the stream in time.";
inline constexpr const char* kLossHostOverflow =
    "The driver's receive buffer overflowed: the recording did not keep up with the stream.";

// The form's own validation of the time field.
inline constexpr const char* kMsgEnterInteger = "Please enter an integer.";
inline constexpr const char* kMsgEnterTimeRange = "Please enter an integer between 1 and 1500.";
inline constexpr int kMinTime = 1;
inline constexpr int kMaxTime = 1500;

}  // namespace acq
