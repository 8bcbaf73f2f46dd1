// vadel-emu: runs a command on a bus of emulated chips with the box behind them.
#include "tools/emu/CEmuBus.h"
#include "tools/emu/EmuOptions.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// Also returned when fork fails; a command that cannot be run exits with 127 instead.
constexpr int kExitNoBus = 125;
constexpr int kNice = -10;
constexpr const char* kPreload = "libumockdev-preload.so.0";
constexpr const char* kDenyPreload = "libvadel-emu-deny.so";

// The command's pid, read by the signal handler and by the stop trigger on the chip model's
// thread; 0 means no command is running, and those signals are then dropped.
std::atomic<pid_t> g_nChild{0};

// Forwards SIGINT, SIGTERM and SIGHUP to the command, so the emulator itself survives them and
// stays until the command ends.
extern "C" void PassOn(int nSignal)
{
    if (const pid_t nChild = g_nChild.load())
        kill(nChild, nSignal);
}

std::string Directory(const std::string& strPath)
{
    const std::size_t n = strPath.rfind('/');
    return n == std::string::npos ? std::string(".") : strPath.substr(0, n);
}

// The running program's directory, where the deny library is looked for; "." when /proc/self/exe
// cannot be read. readlink does not add a terminator, hence the string built from the returned
// length.
std::string SelfDirectory()
{
    char sz[4096];
    const ssize_t n = readlink("/proc/self/exe", sz, sizeof sz - 1);
    return n > 0 ? Directory(std::string(sz, static_cast<std::size_t>(n))) : std::string(".");
}

// The command's environment: umockdev's preload (and the one that refuses nodes) ahead of any
// other, and AddressSanitizer told that it does not come first.
void PrepareEnvironment(const emu::CEmuBus& bus)
{
    std::string strPreload = kPreload;
    const std::string strDenied = bus.DeniedNodes();
    if (!strDenied.empty()) {
        // The deny library comes first so its open() is found ahead of umockdev's, which its
        // RTLD_NEXT lookup then reaches; VADEL_EMU_DENY carries the colon-separated node paths it
        // refuses.
        strPreload = SelfDirectory() + "/" + kDenyPreload + ":" + strPreload;
        setenv("VADEL_EMU_DENY", strDenied.c_str(), 1);
    }
    // A preload the caller already set goes after ours.
    if (const char* psz = std::getenv("LD_PRELOAD"); psz && *psz)
        strPreload += std::string(":") + psz;
    setenv("LD_PRELOAD", strPreload.c_str(), 1);
    const char* pszAsan = std::getenv("ASAN_OPTIONS");
    // verify_asan_link_order=0 is appended to any ASAN_OPTIONS already set, with a ':' only when
    // they are non-empty.
    const std::string strAsan = std::string(pszAsan ? pszAsan : "") + (pszAsan && *pszAsan ? ":" : "") +
                                "verify_asan_link_order=0";
    setenv("ASAN_OPTIONS", strAsan.c_str(), 1);
}

// Writes one key=value line per figure, keyed chipK.name with a .a or .b suffix for the two
// channels. Each chip's figures and its backlog maximum are read while its mutex is held, as
// BacklogMax requires.
void WriteReport(const std::string& strPath, emu::CEmuBus& bus, long long nStoppedMs, const rusage& usage)
{
    std::ofstream out(strPath);
    for (std::size_t k = 0; k < bus.Count(); ++k) {
        emu::CEmuChip& chip = bus.Chip(k);
        std::lock_guard lock(chip.Mutex());
        const emu::CHIPSTATS s = chip.Stats();
        const std::string c = "chip" + std::to_string(k) + ".";
        out << c << "serial=" << chip.Spec().strSerial << "\n";
        for (int i = 0; i < 2; ++i) {
            const std::string ch = i ? ".b" : ".a";
            out << c << "in_urbs" << ch << "=" << s.nInUrbs[i] << "\n"
                << c << "to_host" << ch << "=" << s.nToHost[i] << "\n"
                << c << "lost" << ch << "=" << s.nLost[i] << "\n"
                << c << "overruns" << ch << "=" << s.nOverruns[i] << "\n"
                << c << "baud" << ch << "=" << s.nBaud[i] << "\n"
                << c << "latency_ms" << ch << "=" << s.nLatencyMs[i] << "\n";
        }
        out << c << "command_bytes=" << s.nCommandBytes << "\n"
            << c << "blocks=" << s.nBlocks << "\n"
            << c << "breaches=" << s.nBreaches << "\n"
            << c << "backlog_max=" << bus.Device(k).BacklogMax() << "\n"
            << c << "unplugged=" << (s.bUnplugged ? 1 : 0) << "\n";
    }
    out << "host.stopped_ms=" << nStoppedMs << "\n";
    // The command's own processor time, the emulator's not included.
    out << "host.cpu_ms="
        << (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000LL + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000
        << "\n";
}

}  // namespace

int main(int argc, char* argv[])
{
    emu::EMUOPTIONS options;
    std::string error;
    // Exit status 2 for a wrong command line, before any bus is made.
    if (!emu::ParseEmuOptions(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
        std::fprintf(stderr, "vadel-emu: %s\n", error.c_str());
        return 2;
    }
    if (options.bHelp) {
        std::fputs(emu::EmuUsage().c_str(), stdout);
        return 0;
    }

    // The chip stands for hardware that never waits for a processor: where allowed, the
    // emulator (and the command, which inherits it) goes ahead of the machine's other work.
    setpriority(PRIO_PROCESS, 0, kNice);
    emu::CEmuBus bus(options.chips);
    if (!bus.IsReady()) {
        std::fprintf(stderr, "vadel-emu: %s\n", bus.Error().c_str());
        return kExitNoBus;
    }
    PrepareEnvironment(bus);

    // The host is stopped from within the chip's model, at a point of the stream; it goes on
    // after the given time, whatever happens meanwhile.
    std::atomic<long long> nStoppedMs{0};
    std::mutex stopMutex;
    std::thread resumer;
    // The trigger goes on the first chip with a box only (break); chips without one are skipped.
    if (options.nStopAfterBlocks >= 0) {
        for (std::size_t k = 0; k < bus.Count(); ++k) {
            if (!bus.Chip(k).Spec().bBox)
                continue;
            std::lock_guard lock(bus.Chip(k).Mutex());
            // Runs on the chip model's side. The command is stopped at most once: after the first
            // stop resumer is joinable and later firings return. It also returns when no command
            // runs yet or SIGSTOP cannot be sent. stopMutex keeps this apart from main's join.
            bus.Chip(k).SetBlockTrigger(options.nStopAfterBlocks, [&, nMs = options.nStopForMs] {
                const pid_t nChild = g_nChild.load();
                std::lock_guard stopLock(stopMutex);
                if (nChild <= 0 || resumer.joinable() || kill(nChild, SIGSTOP) != 0)
                    return;
                // Sleeps the given time, continues the command and records how long it was
                // actually held; it refers to nStoppedMs by reference, which is safe only because
                // main joins it before leaving.
                resumer = std::thread([&, nChild, nMs] {
                    const auto start = std::chrono::steady_clock::now();
                    std::this_thread::sleep_for(std::chrono::milliseconds(nMs));
                    kill(nChild, SIGCONT);
                    nStoppedMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now() - start)
                                     .count();
                });
            });
            break;
        }
    }

    struct sigaction sa = {};
    sa.sa_handler = &PassOn;
    sigemptyset(&sa.sa_mask);
    for (int nSignal : {SIGINT, SIGTERM, SIGHUP})
        sigaction(nSignal, &sa, nullptr);

    // The pointers point into options.command, which outlives the exec; the null pointer ends the
    // list execvp needs.
    std::vector<char*> argvChild;
    for (std::string& str : options.command)
        argvChild.push_back(str.data());
    argvChild.push_back(nullptr);
    const pid_t nChild = fork();
    if (nChild < 0) {
        std::perror("vadel-emu: fork");
        return kExitNoBus;
    }
    if (nChild == 0) {
        // Between fork and exec the child would otherwise run PassOn, which sees g_nChild 0 in the
        // child and drops the signal.
        for (int nSignal : {SIGINT, SIGTERM, SIGHUP})
            signal(nSignal, SIG_DFL);
        execvp(argvChild[0], argvChild.data());
        std::fprintf(stderr, "vadel-emu: cannot run %s: %s\n", argvChild[0], std::strerror(errno));
        // _exit keeps the child from running the parent's exit handlers and static destructors.
        _exit(127);
    }
    // Set only after fork, so signals arriving earlier are dropped rather than sent to a wrong
    // pid.
    g_nChild = nChild;

    int nStatus = 0;
    rusage usage{};
    // A forwarded signal can interrupt wait4 with EINTR; it is retried until the command ends.
    // usage receives the command's resource use only.
    while (wait4(nChild, &nStatus, 0, &usage) < 0 && errno == EINTR) {
    }
    // Cleared so neither the handler nor a late trigger signals a pid that has been reaped.
    g_nChild = 0;
    {
        std::lock_guard stopLock(stopMutex);
        // If the command ended while stopped, the join waits out the rest of the stop time so
        // nStoppedMs is final for the report.
        if (resumer.joinable())
            resumer.join();
    }
    if (!options.strReport.empty())
        WriteReport(options.strReport, bus, nStoppedMs.load(), usage);
    // Death by a signal maps to 128 + its number; a normal exit passes its status through, and
    // anything else gives 1.
    if (WIFSIGNALED(nStatus))
        return 128 + WTERMSIG(nStatus);
    return WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : 1;
}
