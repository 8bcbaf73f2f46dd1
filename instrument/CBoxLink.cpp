/*
 * Opens the box's command and data ports through the first back end that succeeds, and records in
 * m_info what was opened or why not. Open tries the candidates in order. TryOpen picks the chip,
 * by index 0 when no choice is given, else through MatchChips. OpenPorts then opens both channels
 * and checks the baud rate. After a success, a stream left running by an earlier session is
 * stopped. On failure, the reason kept is that of the last back end that saw a chip.
 */
#include "instrument/CBoxLink.h"

#include "instrument/BoxProtocol.h"
#include "instrument/BoxReasons.h"
#include "instrument/d2xx/D2xxBackends.h"

#include <algorithm>
#include <cstring>

using namespace d2xx;

namespace box {

std::string LinkText(const BOXLINKINFO& info)
{
    std::string str;
    // Names the chip by its strings when known, else by its indices, else by the choice.
    if (!info.strSerial.empty() || !info.strProduct.empty())
        str = ChipText(info.Chip());
    else if (info.nIndexA >= 0)
        str = "device indices " + std::to_string(info.nIndexA) + " and " + std::to_string(info.nIndexB);
    else
        str = info.strChoice.empty() ? std::string("device indices 0 and 1") : "\"" + info.strChoice + "\"";
    return str + " via " + info.strBackend;
}

std::string OtherChipsNote(const BOXLINKINFO& info)
{
    // The note appears only when no choice was given and other chips were found beside the one at
    // index 0.
    if (!info.strChoice.empty() || info.others.empty())
        return std::string();
    return "Using the first dual-channel chip (device indices 0 and 1), " + ChipText(info.Chip()) + "; " +
           (info.others.size() == 1 ? std::string("another chip is present: ")
                                    : std::to_string(info.others.size()) + " other chips are present: ") +
           ChipList(info.others) + ". Choose the box by its serial (vadel-cli list shows every chip).";
}

CBoxLink::CBoxLink() : CBoxLink(D2xxCandidates()) {}

CBoxLink::CBoxLink(std::vector<const D2XX_API*> candidates) : m_candidates(std::move(candidates))
{
    // Null entries are removed and the active back end is added when nothing remains, so
    // m_candidates.front() is always valid.
    m_candidates.erase(std::remove(m_candidates.begin(), m_candidates.end(), nullptr), m_candidates.end());
    if (m_candidates.empty())
        m_candidates.push_back(&D2xxActive());
    // Ports exist from construction on, so Close can be called before any Open.
    m_cmd.emplace(*m_candidates.front());
    m_data.emplace(*m_candidates.front());
}

void CBoxLink::Close()
{
    m_cmd->Close();
    m_data->Close();
}

std::vector<FOREIGNCHIP> CBoxLink::Foreign() const
{
    // Only the real buses can hold a look-alike.
    const bool bReal = std::any_of(m_candidates.begin(), m_candidates.end(), [](const D2XX_API* pApi) {
        return std::strcmp(pApi->name, "libftdi1") == 0 || std::strcmp(pApi->name, "vendor") == 0;
    });
    return bReal ? UnsearchedChips() : std::vector<FOREIGNCHIP>();
}

bool CBoxLink::Open(const std::string& strDevice)
{
    // Closing first makes a repeated Open start from closed ports.
    Close();
    std::optional<BOXLINKINFO> seen;  // the last back end that saw the chip says best why not
    for (const D2XX_API* pApi : m_candidates) {
        ATTEMPT attempt;
        // m_info is reset for each back end, so the other chips and reasons of an earlier attempt
        // do not carry over.
        m_info = BOXLINKINFO();
        m_info.strBackend = pApi->name;
        m_info.strChoice = strDevice;
        if (TryOpen(*pApi, strDevice, attempt)) {
            bool bStopped = false;
            // A stream that will not stop fails the whole Open at once, without trying the
            // remaining back ends.
            if (!StopStaleStream(*m_cmd, *m_data, bStopped)) {
                Close();
                m_info.strReason = EndlessStreamText();
                return false;
            }
            m_info.bStreamStopped = bStopped;
            return true;
        }
        m_info.strReason = attempt.strReason;
        // A later back end that saw a chip replaces an earlier one's record.
        if (attempt.bChipSeen)
            seen = m_info;
    }
    if (seen)
        m_info = std::move(*seen);
    // When the only candidate is one D2xxIsNoBackend reports, a non-empty selection problem
    // replaces whatever reason was recorded.
    if (m_candidates.size() == 1 && D2xxIsNoBackend(*m_candidates.front())) {
        const std::string strProblem = D2xxSelectionProblem();
        if (!strProblem.empty())
            m_info.strReason = strProblem;
    }
    return false;
}

bool CBoxLink::TryOpen(const D2XX_API& api, const std::string& strDevice, ATTEMPT& attempt)
{
    const std::vector<CHIPENTRY> chips = ListChips(api);
    // Without a choice, indices 0 and 1 are opened even when no pair starts at 0; bChipSeen is set
    // only when one does, and every other pair is kept for OtherChipsNote.
    if (strDevice.empty()) {
        CHIPENTRY chip;
        chip.nIndexA = kCommandIndex;
        chip.nIndexB = kDataIndex;
        for (const CHIPENTRY& entry : chips) {
            if (entry.nIndexA == kCommandIndex) {
                chip = entry;
                attempt.bChipSeen = true;
            } else {
                m_info.others.push_back(entry);
            }
        }
        return OpenPorts(api, chip, true, false, attempt);
    }

    const CHIPMATCH match = MatchChips(chips, strDevice);
    if (match.vecChips.empty()) {
        // A chip whose strings could not be read may be the one asked for: say why it could not.
        for (const CHIPENTRY& chip : chips) {
            // Only chips without a readable serial are checked here.
            if (!chip.strSerial.empty())
                continue;
            const CHIPACCESS access = CheckChipAccess(api, chip.nIndexA, chip.nIndexB);
            if (access.nFault != OPENFAULT::None) {
                attempt.bChipSeen = true;
                attempt.strReason = "A chip whose serial cannot be read may be the box \"" + strDevice + "\". " +
                                    AccessText(access, api.name);
                return false;
            }
        }
        attempt.strReason = NotFoundText(strDevice, chips, Foreign());
        return false;
    }
    attempt.bChipSeen = true;
    // Several matches count as a seen chip but are refused as ambiguous.
    if (match.vecChips.size() > 1) {
        attempt.strReason = AmbiguousText(strDevice, chips, match);
        return false;
    }
    return OpenPorts(api, chips[match.vecChips.front()], false, match.bBySerial, attempt);
}

bool CBoxLink::OpenPorts(const D2XX_API& api, const CHIPENTRY& chip, bool bByIndex, bool bBySerial,
                         ATTEMPT& attempt)
{
    m_info.strSerial = chip.strSerial;
    m_info.strProduct = chip.strProduct;
    m_info.nIndexA = chip.nIndexA;
    m_info.nIndexB = chip.nIndexB;
    // The speed flag comes from channel A, as ListChips copies it.
    m_info.bHighSpeed = (chip.nFlags & d2xx::FT_FLAGS_HISPEED) != 0;

    // Fresh ports are built on this back end, replacing those of an earlier candidate.
    m_cmd.emplace(api);
    m_data.emplace(api);
    int nResult = 0;
    // By serial, serial "S" opens "SA" and "SB"; by description, product "P" opens "P A" and "P
    // B".
    auto open = [&](CSerialPort& port, int nIndex, const char* pszLetter) {
        if (bByIndex)
            return port.OpenByIndex(nIndex, kBaudRate, kOpenUnused);
        if (bBySerial)
            return port.OpenBySerialNumber((chip.strSerial + pszLetter).c_str(), kBaudRate, kOpenUnused);
        return port.OpenByDescription((chip.strProduct + " " + pszLetter).c_str(), kBaudRate, kOpenUnused);
    };
    nResult = open(*m_cmd, chip.nIndexA, "A");
    // The data channel is opened only when the command channel opened.
    if (nResult == 0)
        nResult = open(*m_data, chip.nIndexB, "B");
    if (nResult != 0) {
        Close();
        // OpenByIndex answers 1 only when the driver has no such device.
        if (bByIndex && nResult == 1 && !attempt.bChipSeen) {
            // This is the only path that reports that no box is present; every other failure
            // counts the chip as seen.
            attempt.strReason = NoBoxText(Foreign());
            return false;
        }
        attempt.bChipSeen = true;
        CHIPACCESS access = CheckChipAccess(api, chip.nIndexA, chip.nIndexB);
        if (access.nFault == OPENFAULT::None) {
            // It opened when looked at again: it was busy for a moment, or went and came back.
            access.nFault = OPENFAULT::InUseOrKernel;
        }
        attempt.strReason = AccessText(access, api.name);
        return false;
    }
    // The ports opened, but a rate rejected by either one means the chip is not the box's, and
    // both are closed.
    if (m_cmd->BaudRateStatus() == FT_INVALID_BAUD_RATE || m_data->BaudRateStatus() == FT_INVALID_BAUD_RATE) {
        Close();
        attempt.bChipSeen = true;
        attempt.strReason = BaudRefusedText(chip);
        return false;
    }
    return true;
}

}  // namespace box
