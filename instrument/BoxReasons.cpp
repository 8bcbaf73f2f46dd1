/*
 * Turns the outcomes of chip discovery and opening into sentences that name a cause and a remedy.
 * AccessText maps each open fault to its text. The no-box and not-found texts list the chips that
 * are present, and ForeignText appends any look-alike chips with other USB ids, together with the
 * VADEL_USB_IDS value that would include them. Ambiguity, a refused baud rate and a stream that
 * will not stop each have their own sentence.
 */
#include "instrument/BoxReasons.h"

#include <cstdio>

using d2xx::OPENFAULT;

namespace box {
namespace {

std::string UsbIds(int nVendor, int nProduct)
{
    char sz[16];
    // Masking to 16 bits keeps each id to four hex digits, so the nine characters and the
    // terminator fit in sz; 0x1234 and 0xabcd give "1234:abcd".
    std::snprintf(sz, sizeof sz, "%04x:%04x", nVendor & 0xFFFF, nProduct & 0xFFFF);
    return sz;
}

std::string ForeignText(const std::vector<d2xx::FOREIGNCHIP>& foreign)
{
    // Empty when there are none, so callers can append the result unconditionally.
    if (foreign.empty())
        return std::string();
    std::string strList, strIds;
    for (std::size_t i = 0; i < foreign.size(); ++i) {
        const std::string strId = UsbIds(foreign[i].nVendor, foreign[i].nProduct);
        // The readable list gets the product string in quotes, while the id list stays
        // comma-joined without spaces, e.g. "1234:abcd,1234:abce", so it can be pasted as the
        // variable's value.
        strList +=
            (i ? ", " : "") + strId + (foreign[i].strProduct.empty() ? "" : " \"" + foreign[i].strProduct + "\"");
        strIds += (i ? "," : "") + strId;
    }
    return std::string(foreign.size() == 1 ? " A USB device looks like the box's chip but has USB ids that are not "
                                             "searched for: "
                                           : " USB devices look like the box's chip but have USB ids that are not "
                                             "searched for: ") +
        strList + ". If the box is among them, set VADEL_USB_IDS=" + strIds + ".";
}

}  // namespace

std::string AccessText(const d2xx::CHIPACCESS& access, const std::string& strBackend)
{
    // A default driver name is used in the rmmod advice when the access check reported none.
    const std::string strDriver = access.strDriver.empty() ? std::string("ftdi_sio") : access.strDriver;
    switch (access.nFault) {
    case OPENFAULT::None:
        return std::string();
    case OPENFAULT::NotFound:
        return "The box's chip went away while it was being opened (unplugged?).";
    case OPENFAULT::PermissionDenied:
        return "Permission denied" + (access.strNode.empty() ? std::string() : " on " + access.strNode) +
            ": this user may not open the box's chip; " + kUdevHint + " and plug the box in again.";
    case OPENFAULT::InUse:
        return "The box's chip is in use by another program; end that program (or its connection to the box) "
               "and try again.";
    case OPENFAULT::KernelDriver:
        return "The kernel's serial driver (" + strDriver +
            ") holds the box's chip, and the vendor's library cannot take it over; unload the driver "
            "(sudo rmmod " +
            strDriver + ") or let Vadel use libftdi1.";
    case OPENFAULT::InUseOrKernel:
        return "The box's chip is held by another program or by the kernel's serial driver; end the other "
               "program, or unload the driver (sudo rmmod ftdi_sio).";
    case OPENFAULT::Refused:
        // Refused, and any value not handled above, ends in the generic text carrying the driver's
        // numeric status.
        break;
    }
    return "The USB driver (" + strBackend + ") refused to open the box's chip (status " +
        std::to_string(access.ftStatus) + ").";
}

std::string NoBoxText(const std::vector<d2xx::FOREIGNCHIP>& foreign)
{
    return "No box found: no dual-channel USB chip is connected." + ForeignText(foreign);
}

std::string NotFoundText(const std::string& strChoice, const std::vector<CHIPENTRY>& chips,
                         const std::vector<d2xx::FOREIGNCHIP>& foreign)
{
    if (chips.empty())
        return "No box \"" + strChoice + "\" found: no dual-channel USB chip is connected." + ForeignText(foreign);
    return "No box \"" + strChoice + "\" found: it is neither the serial nor the product string of the chip" +
        (chips.size() == 1 ? std::string(" connected, ") : std::string("s connected: ")) + ChipList(chips) + "." +
        ForeignText(foreign);
}

std::string AmbiguousText(const std::string& strChoice, const std::vector<CHIPENTRY>& chips, const CHIPMATCH& match)
{
    std::vector<CHIPENTRY> named;
    // match.vecChips holds positions in chips, so it must come from MatchChips on this same list.
    for (const std::size_t k : match.vecChips)
        named.push_back(chips[k]);
    return std::to_string(named.size()) + " chips answer to \"" + strChoice + "\" (" + ChipList(named) +
        "): choose the box by its serial.";
}

std::string BaudRefusedText(const CHIPENTRY& chip)
{
    return "The chip " + ChipText(chip) +
        " refuses 6000000 baud, the box's rate (chips of the 2232C/D class go no faster than 3000000): it is "
        "not the box's chip.";
}

std::string EndlessStreamText()
{
    return "What answers on the data channel keeps sending after the stop byte: it is not the box, or the box is "
           "not working as it should.";
}

}  // namespace box
