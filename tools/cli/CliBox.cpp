/*
 * Keeps the box choices taken from the command line in file-scope optionals, which SelectBox later
 * hands to the driver selection and the device option, so TakeBoxOptions has to run before
 * SelectBox. CStopSignals installs one shared handler for SIGINT, SIGTERM and, unless it is
 * ignored, SIGHUP. The handler only sets a flag, which Requested reads. Instances are counted, so
 * nested ones install the handler once, and the saved handlers come back when the last one goes.
 */
#include "tools/cli/CliBox.h"

#include "instrument/BoxChoice.h"
#include "instrument/d2xx/D2xxBackends.h"

#include <atomic>
#include <csignal>

namespace cli {

namespace {

std::optional<std::string> g_simulate;
std::optional<std::string> g_device;
// Written only by the handler, by Raise and by the constructor's reset; read by Requested.
volatile std::sig_atomic_t g_nStopSignal = 0;
// Counts the live CStopSignals objects: only the first installs the handler and only the last
// restores the old ones.
std::atomic<int> g_nInstalled{0};

extern "C" void OnStopSignal(int)
{
    g_nStopSignal = 1;
}

}  // namespace

QStringList TakeBoxOptions(const QStringList& args)
{
    // Each command line chooses afresh.
    g_simulate.reset();
    g_device.reset();
    QStringList rest;
    bool bBeforeCommand = true;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        // Options are taken only after the program name and before the first argument not starting
        // with '-', which is the command name. In "vadel-cli --device=AB record --simulate" the
        // trailing --simulate stays in rest for the command.
        if (i > 0 && bBeforeCommand) {
            if (arg == QLatin1String("--simulate")) {
                g_simulate = std::string();
                continue;
            }
            if (arg.startsWith(QLatin1String("--simulate="))) {
                // mid(11) drops the 11 characters of "--simulate=", and mid(9) below drops the 9
                // of "--device=".
                g_simulate = arg.mid(11).toStdString();
                continue;
            }
            if (arg == QLatin1String("--device") && i + 1 < args.size()) {
                g_device = args[++i].trimmed().toStdString();
                continue;
            }
            if (arg.startsWith(QLatin1String("--device="))) {
                g_device = arg.mid(9).trimmed().toStdString();
                continue;
            }
            if (!arg.startsWith(QLatin1Char('-')))
                bBeforeCommand = false;
        }
        rest << arg;
    }
    return rest;
}

bool SelectBox(QTextStream& err)
{
    std::string error;
    if (!d2xx::D2xxSelect(g_simulate, error)) {
        err << QString::fromStdString(error) << "\n";
        err.flush();
        return false;
    }
    box::SetDeviceOption(g_device);
    return true;
}

namespace {
struct sigaction g_oldInt;
struct sigaction g_oldTerm;
struct sigaction g_oldHup;
}  // namespace

CStopSignals::CStopSignals()
{
    g_nStopSignal = 0;
    // Post-increment, so only the instance that finds the count at zero installs the handler.
    if (g_nInstalled++ == 0) {
        struct sigaction sa = {};
        sa.sa_handler = &OnStopSignal;
        // With SA_RESTART, system calls interrupted by the signal resume instead of failing.
        sa.sa_flags = SA_RESTART;
        sigemptyset(&sa.sa_mask);
        sigaction(SIGINT, &sa, &g_oldInt);
        sigaction(SIGTERM, &sa, &g_oldTerm);
        // A closed terminal ends the run like Ctrl+C, unless the user asked to survive it (nohup).
        sigaction(SIGHUP, nullptr, &g_oldHup);
        if (g_oldHup.sa_handler != SIG_IGN)
            sigaction(SIGHUP, &sa, nullptr);
    }
}

CStopSignals::~CStopSignals()
{
    if (--g_nInstalled == 0) {
        sigaction(SIGINT, &g_oldInt, nullptr);
        sigaction(SIGTERM, &g_oldTerm, nullptr);
        sigaction(SIGHUP, &g_oldHup, nullptr);
    }
}

bool CStopSignals::Requested()
{
    return g_nStopSignal != 0;
}

void CStopSignals::Raise()
{
    g_nStopSignal = 1;
}

}  // namespace cli
