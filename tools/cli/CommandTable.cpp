// One line per subcommand; each lives in a file of its own.
#include "tools/cli/CliCommand.h"

namespace cli {

// Each command's entry point, defined in a file of its own, declared here so the table can take
// its address.
int RunInfo(const QStringList& args, QTextStream& out, QTextStream& err);
int RunSensors(const QStringList& args, QTextStream& out, QTextStream& err);
int RunCapture(const QStringList& args, QTextStream& out, QTextStream& err);
int RunRecord(const QStringList& args, QTextStream& out, QTextStream& err);
int RunRepair(const QStringList& args, QTextStream& out, QTextStream& err);
int RunList(const QStringList& args, QTextStream& out, QTextStream& err);
int RunSelftest(const QStringList& args, QTextStream& out, QTextStream& err);

namespace {

// Run lists the commands in this order and matches a name exactly against pszName, taking the
// first match.
constexpr CLICOMMAND kCommands[] = {
    {"info", "Describe a recording file: header, signal names and extension chunks.", &RunInfo},
    {"sensors", "Read the board temperature and the two current-loop sensors.", &RunSensors},
    {"capture", "Take a test capture of 256 frames of the selected microphones.", &RunCapture},
    {"record", "Record the selected microphones into a WAV file.", &RunRecord},
    {"repair", "Mend a recording that a crash or power loss left unfinished.", &RunRepair},
    {"list", "List the dual-channel USB chips, whether each can be opened, and the box in use.", &RunList},
    {"selftest", "Check the box: identity, every exchange, a stream, the loop currents, the board.", &RunSelftest},
};

}  // namespace

// A span over the static array, so it stays valid for the whole program.
std::span<const CLICOMMAND> Commands()
{
    return kCommands;
}

}  // namespace cli
