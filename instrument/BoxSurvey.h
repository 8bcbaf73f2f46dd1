#pragma once
// Every dual-channel chip each back end sees, and whether it can be opened now.
#include "instrument/BoxChips.h"
#include "instrument/d2xx/ChipAccess.h"

#include <string>
#include <vector>

namespace box {

struct CHIPSURVEY {
    std::string strBackend;
    CHIPENTRY chip;
    d2xx::CHIPACCESS access;
    std::string strState;  // "can be opened", or "cannot be opened: <why>"
};

// Looks at every chip without keeping it; a chip held by this process shows as in use.
std::vector<CHIPSURVEY> SurveyChips(const std::vector<const d2xx::D2XX_API*>& candidates);
std::vector<CHIPSURVEY> SurveyChips();  // the candidates of the exchanges

// Whether the chip is the box strChoice names (empty: device indices 0 and 1).
bool IsChosen(const CHIPENTRY& chip, const std::string& strChoice);

}  // namespace box
