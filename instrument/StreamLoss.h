#pragma once
// Whether the stream lost bytes on its way in, as the driver reports it. One lost byte shifts
// every later word, so a reader stops at the loss and says which buffer overflowed.
class CSerialPort;

namespace box {

inline constexpr const char* kLossChipOverrun =
    "The USB chip's receive buffer overflowed: the computer did not fetch the stream in time.";
inline constexpr const char* kLossHostOverflow =
    "The driver's receive buffer overflowed: the recording did not keep up with the stream.";

// The reason, or null when nothing was lost (or the driver cannot tell).
const char* StreamLossReason(CSerialPort& data);

}  // namespace box
