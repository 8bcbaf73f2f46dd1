// vadel-probe's one look at the box: what it prints when the stream arrives whole, when the
// box stops answering and when bytes were lost on the way in.
#include "tools/probe/Probe.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

std::string Contents(std::FILE* f)
{
    std::string str;
    std::rewind(f);
    char buffer[4096];
    while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, f))
        str.append(buffer, n);
    return str;
}

TEST(Probe, SaysWhetherTheStreamArrivedWholeAndWhyNot)
{
    struct Case {
        const char* pszOptions;
        int nExit;
        const char* pszOut;  // in the summary
        const char* pszErr;  // the whole of the error output
    };
    const Case cases[] = {
        {"fast", 0, "Stream: 100 blocks, 307400 bytes, mask 63, 6 channel(s)\n", ""},
        {"fast,stall=40", 1, "Sensors: ", "Serial port exception\nRead error after 40 of 100 blocks\n"},
        {"fast,overrun=30", 1, "Sensors: ",
         "Data lost after 30 of 100 blocks\nThe USB chip's receive buffer overflowed: the computer did not "
         "fetch the stream in time.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszOptions);
        PROBESETTINGS settings;
        settings.strSimulate = c.pszOptions;
        settings.nBlocks = 100;
        std::FILE* out = std::tmpfile();
        std::FILE* err = std::tmpfile();
        ASSERT_TRUE(out && err);
        EXPECT_EQ(RunProbe(settings, out, err), c.nExit);
        const std::string strOut = Contents(out);
        EXPECT_NE(strOut.find(c.pszOut), std::string::npos) << strOut;
        EXPECT_EQ(Contents(err), c.pszErr);
        std::fclose(out);
        std::fclose(err);
    }
}

}  // namespace
