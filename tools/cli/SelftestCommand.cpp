// vadel-cli selftest: the lab's check of its box, as a short report; exit 0 only when every
// check passes.
#include "acquisition/CSettingsStore.h"
#include "acquisition/SensorConversions.h"
#include "instrument/BoxChoice.h"
#include "tools/cli/CliBox.h"
#include "tools/cli/CliCommand.h"
#include "tools/cli/SelfTest.h"

namespace cli {

// Parses and checks --time, selects the box, runs the self-test on the device the saved settings
// name, then prints a header, one row per check line and a closing summary. It returns the usage
// exit for a bad --time, and kExitFailure when no box is selected or any check fails.
int RunSelftest(const QStringList& args, QTextStream& out, QTextStream& err)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Checks the box: its identity, every exchange (the three readings, the buzzer, the mask, a "
                       "capture of all six inputs, a stream), the stream's rate and timing, the loop currents "
                       "against the live range of a 4-20 mA loop and the board temperature. Exits with 0 only when "
                       "every check passes."));
    const QCommandLineOption time(QStringLiteral("time"),
                                  QStringLiteral("Length of the stream in seconds, 1 to 1500 (default 10)."),
                                  QStringLiteral("seconds"), QStringLiteral("10"));
    parser.addOption(time);
    // Each helper returns 0 or more when the command must end with that code, and a negative value
    // to go on.
    if (const int nExit = ParseArguments(parser, args, out, err); nExit >= 0)
        return nExit;
    if (const int nExit = RefuseArguments(parser, args, err); nExit >= 0)
        return nExit;
    int nSeconds = 0;
    // Both the parse and the range test must hold. The message gives the same 1 to 1500 range the
    // option's help states.
    if (!acq::ParseIntegerField(parser.value(time), nSeconds) || !acq::TimeInRange(nSeconds)) {
        err << args.value(0) << ": --time takes a whole number of seconds from 1 to 1500.\n";
        return kExitUsage;
    }
    if (!SelectBox(err))
        return kExitFailure;

    SETTINGS settings;
    // The settings are loaded only for the device name, which EffectiveDevice turns into what
    // RunSelfTest takes.
    CSettingsStore(true).Load(settings);
    const SELFTEST report = RunSelfTest(box::EffectiveDevice(settings.strDevice.toStdString()), nSeconds);

    out << "Self-test of the box\n"
        << "  back end  " << QString::fromStdString(report.link.strBackend) << "\n";
    // The first check is taken as the open check, so its pass decides whether the chip, indices
    // and EEPROM text mean anything. An empty check list also counts as not opened.
    const bool bOpened = !report.checks.empty() && report.checks.front().bPass;
    if (bOpened) {
        out << "  chip      " << QString::fromStdString(box::ChipText(report.link.Chip())) << ", device indices "
            << report.link.nIndexA << " and " << report.link.nIndexB << ", "
            << (report.link.bHighSpeed ? "high speed" : "full speed") << "\n"
            << "  EEPROM    " << QString::fromStdString(report.strEeprom) << "\n";
    }
    if (const std::string strNote = box::OtherChipsNote(report.link); !strNote.empty())
        out << "  note      " << QString::fromStdString(strNote) << "\n";
    out << "\n";
    for (const SELFCHECK& check : report.checks) {
        for (std::size_t i = 0; i < check.lines.size(); ++i) {
            // A check's first line is led by two spaces, "pass" or "FAIL", two spaces and the name
            // padded to 19: 2+4+2+19 = 27 columns. Later lines get 27 spaces so they line up under
            // it. A check with no lines prints nothing.
            const QString strLead = i ? QString(27, QLatin1Char(' '))
                                      : QStringLiteral("  %1  %2")
                                            .arg(check.bPass ? QStringLiteral("pass") : QStringLiteral("FAIL"),
                                                 QString::fromStdString(check.strName).leftJustified(19));
            out << strLead << QString::fromStdString(check.lines[i]) << "\n";
        }
    }
    out << "\n";
    if (report.Passed()) {
        out << "All " << report.checks.size() << " checks passed.\n";
        return kExitOk;
    }
    QStringList failed;
    for (const std::string& strName : report.Failed())
        failed << QString::fromStdString(strName);
    // When the box did not open, the failed list is not printed and only this sentence is given.
    if (!bOpened)
        out << "The box could not be opened; nothing else was checked.\n";
    else
        out << failed.size() << " of " << report.checks.size()
            << " checks failed: " << failed.join(QStringLiteral(", ")) << ".\n";
    return kExitFailure;
}

}  // namespace cli
