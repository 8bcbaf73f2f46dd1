/*
 * Lists every dual-channel chip each back end sees, with an access check and a state sentence for
 * each, and decides whether a chip is the one a choice names. A chip seen through two back ends
 * appears once for each.
 */
#include "instrument/BoxSurvey.h"

#include "instrument/BoxProtocol.h"
#include "instrument/BoxReasons.h"
#include "instrument/d2xx/D2xxBackends.h"

namespace box {

std::vector<CHIPSURVEY> SurveyChips(const std::vector<const d2xx::D2XX_API*>& candidates)
{
    std::vector<CHIPSURVEY> survey;
    for (const d2xx::D2XX_API* pApi : candidates) {
        // Null candidates are skipped.
        if (!pApi)
            continue;
        for (const CHIPENTRY& chip : ListChips(*pApi)) {
            CHIPSURVEY entry;
            entry.strBackend = pApi->name;
            entry.chip = chip;
            entry.access = d2xx::CheckChipAccess(*pApi, chip.nIndexA, chip.nIndexB);
            // A chip opened by taking it from a kernel driver counts as openable, but the driver
            // is named.
            if (entry.access.nFault != d2xx::OPENFAULT::None)
                entry.strState = "cannot be opened: " + AccessText(entry.access, entry.strBackend);
            else if (!entry.access.strDriver.empty())
                entry.strState = "can be opened (taken from the kernel driver " + entry.access.strDriver +
                                 " while in use)";
            else
                entry.strState = "can be opened";
            survey.push_back(entry);
        }
    }
    return survey;
}

std::vector<CHIPSURVEY> SurveyChips()
{
    return SurveyChips(d2xx::D2xxCandidates());
}

bool IsChosen(const CHIPENTRY& chip, const std::string& strChoice)
{
    // An empty choice selects the chip whose channel A is at index 0, the same default CBoxLink
    // opens.
    if (strChoice.empty())
        return chip.nIndexA == kCommandIndex;
    // Matching against a one-element list means any stage of MatchChips that names this chip
    // counts.
    return !MatchChips({chip}, strChoice).vecChips.empty();
}

}  // namespace box
