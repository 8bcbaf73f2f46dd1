/*
 * Turns the data channel's modem status word into a loss reason, checking the host-side overflow
 * bit before the chip's overrun bit.
 */
#include "instrument/StreamLoss.h"

#include "instrument/CSerialPort.h"
#include "instrument/d2xx/D2xxApi.h"

namespace box {

const char* StreamLossReason(CSerialPort& data)
{
    const long nStatus = data.GetModemStatus();
    if (nStatus < 0)
        return nullptr;
    if (nStatus & d2xx::FT_HOST_OVERFLOW)
        return kLossHostOverflow;
    if (nStatus & d2xx::FT_LINE_OVERRUN)
        return kLossChipOverrun;
    return nullptr;
}

}  // namespace box
