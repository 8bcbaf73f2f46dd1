// vadel-cli sensors: the three slow inputs, as "Go" shows them.
#include "acquisition/CAcquisition.h"
#include "tools/cli/CCliHost.h"
#include "tools/cli/CliBox.h"
#include "tools/cli/CliCommand.h"

namespace cli {

// Builds an acquisition on a command-line host and calls OnGo once, then prints the three readings
// it formatted. It fails as soon as the host collected any message.
int RunSensors(const QStringList& args, QTextStream& out, QTextStream& err)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Reads the board temperature and the two current-loop sensors once, "
                       "scaled with the per-user settings."));
    if (const int nExit = ParseArguments(parser, args, out, err); nExit >= 0)
        return nExit;
    if (const int nExit = RefuseArguments(parser, args, err); nExit >= 0)
        return nExit;
    if (!SelectBox(err))
        return kExitFailure;

    CCliHost host(err);
    CSettingsStore store(true);
    CAcquisition acq(host, &store);
    host.Attach(&acq);
    acq.OnGo();
    // Any message means failure. Warnings are only copied to err, which is flushed before the
    // readings are written to out.
    if (!host.m_messages.isEmpty())
        return kExitFailure;
    for (const QString& strWarning : host.TakeWarnings())
        err << strWarning << "\n";
    err.flush();
    out << "Board temperature: " << acq.m_strBoardTemp << "\n"
        << "Sensor 1: " << acq.m_strSensor1 << "\n"
        << "Sensor 2: " << acq.m_strSensor2 << "\n";
    return kExitOk;
}

}  // namespace cli
