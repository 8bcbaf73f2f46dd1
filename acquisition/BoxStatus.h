#pragma once
// The box an exchange talked to, as the operator sees it: the status bar's box pane, the
// message when it could not be opened, and the identity a recording keeps.
#include "acquisition/CRecordRun.h"
#include "instrument/CBoxLink.h"

#include <QString>

namespace acq {

// "Can't open communication ports" and, on a second line, why.
QString CantOpenMessage(const box::BOXLINKINFO& info);
BOXIDENTITY IdentityOf(const box::BOXLINKINFO& info);
// "Box: VDL0001 "Vadel Box" via libftdi1", or "No box: <why>".
QString BoxPaneText(const box::BOXLINKINFO& info);
// Said once per open: other chips present with none chosen, a stream that had to be stopped.
QString LinkWarning(const box::BOXLINKINFO& info);

}  // namespace acq
