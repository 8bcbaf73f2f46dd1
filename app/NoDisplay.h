#pragma once
// Where no display can be reached, the toolkit ends the program with an abort and a page
// about platform plugins that tells a newcomer nothing. While the application object is
// made, this guard holds back the toolkit's window-system messages; if the window system
// cannot start, it says so in one line, names what works without a display, and ends the
// program with kExitNoDisplay. Otherwise the held messages go out as they would have.
#include <QString>

inline constexpr int kExitNoDisplay = 3;

class CNoDisplayGuard {
public:
    // argv may name the window system (-platform NAME) as the environment can.
    CNoDisplayGuard(int argc, char** argv);
    ~CNoDisplayGuard();
    CNoDisplayGuard(const CNoDisplayGuard&) = delete;
    CNoDisplayGuard& operator=(const CNoDisplayGuard&) = delete;
};

// The line, for the window system asked for (empty: the environment's choice).
QString NoDisplayMessage(const QString& strPlatformArg = QString());
