// vadel-cli list: every dual-channel chip the back ends see, whether it can be opened now,
// and which one is the box in use.
#include "acquisition/CSettingsStore.h"
#include "instrument/BoxChoice.h"
#include "instrument/BoxReasons.h"
#include "instrument/BoxSurvey.h"
#include "instrument/d2xx/D2xxBackends.h"
#include "tools/cli/CliBox.h"
#include "tools/cli/CliCommand.h"

#include <algorithm>

namespace cli {

namespace {

// The box in use and where the choice came from. An empty strDevice means no choice, and strSource
// then stays empty as well.
struct CHOICE {
    std::string strDevice;  // empty: device indices 0 and 1
    QString strSource;      // "--device", "VADEL_DEVICE", "the window's choice"
};

// An override from box::DeviceOverride comes before the device kept in the settings, and
// box::DeviceOverrideSource names its source.
CHOICE CurrentChoice()
{
    CHOICE choice;
    if (const std::optional<std::string> override = box::DeviceOverride()) {
        choice.strDevice = *override;
        choice.strSource = QString::fromStdString(box::DeviceOverrideSource());
        return choice;
    }
    SETTINGS settings;
    // The saved settings are read through a temporary store, only for their device.
    CSettingsStore(true).Load(settings);
    choice.strDevice = settings.strDevice.toStdString();
    if (!choice.strDevice.empty())
        choice.strSource = QStringLiteral("the choice kept by the window");
    return choice;
}

// Pads every column but the last to its widest cell plus two spaces; rows of different lengths
// grow the widths to the longest row. Cells "BACK END" (8) and "d2xx" (4) give that column a width
// of 10.
void PrintTable(const std::vector<QStringList>& rows, QTextStream& out)
{
    std::vector<qsizetype> widths;
    for (const QStringList& row : rows) {
        widths.resize(std::max<std::size_t>(widths.size(), static_cast<std::size_t>(row.size())));
        for (qsizetype c = 0; c < row.size(); ++c)
            widths[static_cast<std::size_t>(c)] = std::max(widths[static_cast<std::size_t>(c)], row[c].size());
    }
    for (const QStringList& row : rows) {
        QString strLine;
        for (qsizetype c = 0; c < row.size(); ++c)
            strLine += c + 1 < row.size() ? row[c].leftJustified(widths[static_cast<std::size_t>(c)] + 2) : row[c];
        out << strLine << "\n";
    }
}

}  // namespace

int RunList(const QStringList& args, QTextStream& out, QTextStream& err)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Lists every dual-channel USB chip the drivers see: the driver (back end), its device "
                       "indices, serial and product string, and whether it can be opened now. The box in use "
                       "is marked with *."));
    if (const int nExit = ParseArguments(parser, args, out, err); nExit >= 0)
        return nExit;
    if (const int nExit = RefuseArguments(parser, args, err); nExit >= 0)
        return nExit;
    if (!SelectBox(err))
        return kExitFailure;

    const std::vector<box::CHIPSURVEY> survey = box::SurveyChips();
    // With no chips, the driver's problem text is printed only when the sole candidate is the
    // no-backend entry and a problem text exists. Otherwise the general no-box text is printed.
    // Both cases exit with kExitFailure.
    if (survey.empty()) {
        const std::vector<const d2xx::D2XX_API*> candidates = d2xx::D2xxCandidates();
        const std::string strProblem = d2xx::D2xxSelectionProblem();
        const bool bNoDriver = candidates.size() == 1 && d2xx::D2xxIsNoBackend(*candidates.front());
        out << QString::fromStdString(bNoDriver && !strProblem.empty() ? strProblem
                                                                       : box::NoBoxText(d2xx::UnsearchedChips()))
            << "\n";
        return kExitFailure;
    }

    const CHOICE choice = CurrentChoice();
    std::vector<QStringList> rows{{QStringLiteral(" "), QStringLiteral("BACK END"), QStringLiteral("INDICES"),
                                   QStringLiteral("SERIAL"), QStringLiteral("PRODUCT"), QStringLiteral("STATE")}};
    // Counts the chips matching the choice, so a choice that matches none can be reported below.
    int nChosen = 0;
    for (const box::CHIPSURVEY& entry : survey) {
        const bool bChosen = box::IsChosen(entry.chip, choice.strDevice);
        nChosen += bChosen ? 1 : 0;
        rows.push_back(
            {bChosen ? QStringLiteral("*") : QStringLiteral(" "), QString::fromUtf8(entry.strBackend.c_str()),
             QStringLiteral("%1, %2").arg(entry.chip.nIndexA).arg(entry.chip.nIndexB),
             entry.chip.strSerial.empty() ? QStringLiteral("?") : QString::fromStdString(entry.chip.strSerial),
             entry.chip.strProduct.empty() ? QStringLiteral("?") : QString::fromStdString(entry.chip.strProduct),
             QString::fromStdString(entry.strState)});
    }
    PrintTable(rows, out);

    out << "\n";
    // Three outcomes: no choice means the first chip; a choice that matched no chip is reported as
    // such; a matched choice is named with its source.
    if (choice.strDevice.empty()) {
        out << "* The box in use: the first chip (device indices 0 and 1). Choose another with --device SERIAL, "
               "VADEL_DEVICE or in the window.\n";
    } else if (nChosen == 0) {
        out << "The box chosen, \"" << QString::fromStdString(choice.strDevice) << "\" (" << choice.strSource
            << "), is none of these.\n";
    } else {
        out << "* The box in use: \"" << QString::fromStdString(choice.strDevice) << "\" (" << choice.strSource
            << ").\n";
    }
    return kExitOk;
}

}  // namespace cli
