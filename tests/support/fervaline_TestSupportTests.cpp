#include "fervaline_TestSupport.h"

#include <csignal>

// Tests judge programs by their exit codes: a crash must never read as success.
TEST (RunProgram, TheExitCodeSaysHowTheProgramEnded)
{
    struct Case { const char* name; juce::StringArray arguments; int timeoutMs; int exitCode; const char* output; };

    const Case cases[] = {
        { "exits with 3",          { "sh", "-c", "echo out; echo err >&2; exit 3" }, 10000, 3, "out\nerr\n" },
        { "exits with 0",          { "sh", "-c", "echo fine" },                      10000, 0, "fine\n" },
        { "killed by a signal",    { "sh", "-c", "kill -SEGV $$" },                  10000, 128 + SIGSEGV, "" },
        { "hangs past its time",   { "sleep", "30" },                                300,   -1, "" },
        { "not there",             { "/nonexistent/fervaline-program" },             10000, -1, "" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        int exitCode = -2;
        const auto started = juce::Time::getMillisecondCounterHiRes();
        const auto output = fervaline_test::runProgram (c.arguments, exitCode, c.timeoutMs);
        EXPECT_EQ (exitCode, c.exitCode);
        EXPECT_EQ (output, c.output);
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 10000.0);
    }
}
