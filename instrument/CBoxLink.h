#pragma once
// The two channels of the chosen box, opened together: on the first back end that can open
// the chip, with a stream left running stopped, and with the reason in words when none can.
#include "instrument/BoxChips.h"
#include "instrument/CSerialPort.h"
#include "instrument/d2xx/ChipAccess.h"

#include <optional>
#include <string>
#include <vector>

namespace box {

// What opening found out: which chip on which back end, or why none.
struct BOXLINKINFO {
    std::string strBackend;  // the table used, or the last one tried
    std::string strSerial;   // the chip's, without channel letters; empty when unknown
    std::string strProduct;
    int nIndexA = -1;
    int nIndexB = -1;
    bool bHighSpeed = false;
    std::string strChoice;          // what named the box; empty: device indices 0 and 1
    std::vector<CHIPENTRY> others;  // with nothing chosen: the chips present besides the one used
    bool bStreamStopped = false;    // the box was still streaming and was stopped first
    std::string strReason;          // why the box could not be opened; empty once it is

    // The chip used, as far as known.
    CHIPENTRY Chip() const
    {
        CHIPENTRY chip;
        chip.nIndexA = nIndexA;
        chip.nIndexB = nIndexB;
        chip.strSerial = strSerial;
        chip.strProduct = strProduct;
        return chip;
    }
};

// "Using the first chip, ... (device indices 0 and 1); N other chips are present: ...", when
// nothing was chosen and more chips than one are connected; else empty.
std::string OtherChipsNote(const BOXLINKINFO& info);
// "VDL0001 "Vadel Box" via libftdi1", as far as known.
std::string LinkText(const BOXLINKINFO& info);

class CBoxLink {
public:
    // Tries D2xxCandidates() in turn.
    CBoxLink();
    explicit CBoxLink(std::vector<const d2xx::D2XX_API*> candidates);
    CBoxLink(const CBoxLink&) = delete;
    CBoxLink& operator=(const CBoxLink&) = delete;

    // Opens both channels of the box that strDevice names (a serial or a product string;
    // empty: device indices 0 and 1) at the box's rate. False with Info().strReason set.
    bool Open(const std::string& strDevice);
    void Close();

    CSerialPort& Cmd() { return *m_cmd; }
    CSerialPort& Data() { return *m_data; }
    const BOXLINKINFO& Info() const { return m_info; }

private:
    struct ATTEMPT {
        bool bChipSeen = false;  // the back end saw the chip that was asked for
        std::string strReason;
    };
    bool TryOpen(const d2xx::D2XX_API& api, const std::string& strDevice, ATTEMPT& attempt);
    bool OpenPorts(const d2xx::D2XX_API& api, const CHIPENTRY& chip, bool bByIndex, bool bBySerial,
                   ATTEMPT& attempt);
    std::vector<d2xx::FOREIGNCHIP> Foreign() const;

    std::vector<const d2xx::D2XX_API*> m_candidates;
    std::optional<CSerialPort> m_cmd;
    std::optional<CSerialPort> m_data;
    BOXLINKINFO m_info;
};

}  // namespace box
