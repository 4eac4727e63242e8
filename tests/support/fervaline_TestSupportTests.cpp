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

namespace
{
    /** Gone, or a zombie that nobody reaped yet (it holds no JACK slot any more). */
    bool hasEnded (int pid)
    {
        if (::kill (pid, 0) != 0)
            return true;

        auto stat = juce::File ("/proc/" + juce::String (pid) + "/stat").loadFileAsString();
        return stat.fromLastOccurrenceOf (")", false, false).trim().startsWithChar ('Z');
    }

    juce::String readLine (juce::ChildProcess& process)
    {
        juce::String line;

        for (char c = 0; process.readProcessOutput (&c, 1) > 0 && c != '\n';)
            line += juce::String::charToString (c);

        return line;
    }
}

// A test that dies (an abort, the time-out's kill) took none of its JACK server with it: the
// server held one of JACK's eight machine-wide slots for hours. A shell stands in for the test
// process here; a server started without --die-with-parent (the control) outlives it.
TEST (JackTestServer, AServerTiedToItsStarterEndsWhenTheStarterIsKilled)
{
    const auto script = fervaline_test::getTestSourceFolder().getParentDirectory().getChildFile ("scripts/start-jack");

    for (bool tied : { true, false })
    {
        SCOPED_TRACE (tied ? "tied" : "not tied (control)");
        const auto name = "fervaline-owner-" + juce::String (juce::Time::getHighResolutionTicks());
        juce::ChildProcess owner;
        ASSERT_TRUE (owner.start (juce::StringArray { "/bin/sh", "-c", "echo $$; JACK_DEFAULT_SERVER=\"$1\" \"$2\" --wait-for-slot $3; exec sleep 600",
                                                      "sh", name, script.getFullPathName(), tied ? "--die-with-parent" : "" }));
        const int ownerPid = readLine (owner).getIntValue();
        const auto serverLine = readLine (owner);
        const int serverPid = serverLine.getIntValue();
        ASSERT_GT (ownerPid, 0);

        if (serverPid <= 0)
        {
            ::kill (ownerPid, SIGKILL);
            FERVALINE_SKIP_UNLESS_PROMISED ("needs jackd and a free JACK server slot: " + serverLine + owner.readAllProcessOutput());
        }

        ASSERT_EQ (::kill (ownerPid, SIGKILL), 0);
        owner.waitForProcessToFinish (5000);

        // The death signals travel at once, and the server's own ending takes well under a
        // second; the control waits as long before it is judged.
        const auto until = juce::Time::getMillisecondCounter() + 5000;

        while (! hasEnded (serverPid) && juce::Time::getMillisecondCounter() < until)
            juce::Thread::sleep (20);

        EXPECT_EQ (hasEnded (serverPid), tied);

        // Ended by SIGTERM, it left JACK's registry of servers; one ended by SIGKILL would keep
        // its slot there until a server of its name starts again.
        if (tied)
        {
            const auto log = juce::File (juce::SystemStats::getEnvironmentVariable ("TMPDIR", "/tmp"))
                               .getChildFile ("fervaline-jackd-" + name + ".log");
            EXPECT_TRUE (log.loadFileAsString().contains ("caught signal 15")) << log.getFullPathName();
        }

        if (! hasEnded (serverPid))
        {
            ::kill (serverPid, SIGTERM);

            for (int i = 0; i < 500 && ! hasEnded (serverPid); ++i)
                juce::Thread::sleep (10);
        }
    }
}

// A write to a pipe whose reader has gone fails with EPIPE and the program runs on, as the
// application does. The control, a child that puts the default back, dies of the same write.
TEST (TestMain, AWriteToAClosedPipeFailsAndTheProgramRunsOn)
{
    auto writeToClosedPipe = []
    {
        int fds[2];

        if (::pipe (fds) != 0)
            return -2;

        ::close (fds[0]);
        const char byte = 'x';
        const auto written = ::write (fds[1], &byte, 1);
        const auto error = errno;
        ::close (fds[1]);
        return written < 0 && error == EPIPE ? -1 : (int) written;
    };

    EXPECT_EQ (writeToClosedPipe(), -1);

    const auto child = ::fork();
    ASSERT_GE (child, 0);

    if (child == 0)
    {
        ::signal (SIGPIPE, SIG_DFL);
        writeToClosedPipe();
        ::_exit (0);
    }

    int status = 0;
    ASSERT_EQ (::waitpid (child, &status, 0), child);
    EXPECT_TRUE (WIFSIGNALED (status) && WTERMSIG (status) == SIGPIPE) << "status " << status;
}
