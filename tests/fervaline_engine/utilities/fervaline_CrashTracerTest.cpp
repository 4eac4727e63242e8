#include <fervaline_engine/utilities/fervaline_CrashTracer.h>
#include <fervaline_engine/utilities/fervaline_CrashReport.h>
#include "support/fervaline_TestSupport.h"

#include <fcntl.h>
#include <optional>
#include <unistd.h>

namespace fervaline_engine
{

namespace
{
    /** A thread that makes three nested records, then waits until it is told to unwind. */
    struct NestedTracingThread  : public juce::Thread
    {
        explicit NestedTracingThread (const char* pluginToUse)
            : juce::Thread ("tracing"), plugin (pluginToUse)
        {}

        ~NestedTracingThread() override   { release.signal(); stopThread (5000); }

        void run() override
        {
            CrashTracer outer ("/home/dev/fervaline_engine/model/fervaline_Outer.cpp", names[0], 10);
            CrashTracer middle ("C:\\src\\fervaline_Middle.cpp", names[1], 20, plugin);
            CrashTracer inner ("fervaline_Inner.cpp", names[2], -30);
            ready.signal();
            release.wait (10000);
        }

        const char* plugin;
        const char* names[3] = { "A::outer", "A::middle", "A::inner" };
        juce::WaitableEvent ready, release;
    };
}

struct Traced
{
    static juce::String call()
    {
        FERVALINE_CRASH_TRACER
        return CrashTracer::getReportLines()[1];
    }
};

TEST (CrashTracer, EmptyRegistryGivesNoLines)
{
    EXPECT_TRUE (CrashTracer::getReportLines().isEmpty());
}

TEST (CrashTracer, ReportGroupsNestedRecordsByThreadNewestThreadFirst)
{
    NestedTracingThread first (nullptr);
    first.names[0] = "First::outer"; first.names[1] = "First::middle"; first.names[2] = "First::inner";
    first.startThread();
    ASSERT_TRUE (first.ready.wait (5000));

    NestedTracingThread second ("Grand Piano");
    second.names[0] = "Second::outer"; second.names[1] = "Second::middle"; second.names[2] = "Second::inner";
    second.startThread();
    ASSERT_TRUE (second.ready.wait (5000));

    auto lines = CrashTracer::getReportLines();

    const juce::StringArray expected
    {
        "Thread 0:",
        "  0: fervaline_Inner.cpp:Second::inner:-30",
        "  ** Plugin crashed: Grand Piano",
        "  1: fervaline_Middle.cpp:Second::middle:20",
        "  2: fervaline_Outer.cpp:Second::outer:10",
        "Thread 1:",
        "  0: fervaline_Inner.cpp:First::inner:-30",
        "  1: fervaline_Middle.cpp:First::middle:20",
        "  2: fervaline_Outer.cpp:First::outer:10",
    };

    EXPECT_EQ (lines.joinIntoString ("\n"), expected.joinIntoString ("\n"));

    second.release.signal();
    second.stopThread (5000);
    first.release.signal();
    first.stopThread (5000);

    EXPECT_TRUE (CrashTracer::getReportLines().isEmpty());
}

TEST (CrashTracer, BlockRecordIsInnermostWhileTheBlockRuns)
{
    CrashTracer function ("x.cpp", "Owner::function", 1);

    {
        CrashTracer block ("x.cpp", "Owner::function", 5);
        auto lines = CrashTracer::getReportLines();
        ASSERT_EQ (lines.size(), 3);
        EXPECT_EQ (lines[1], "  0: x.cpp:Owner::function:5");
        EXPECT_EQ (lines[2], "  1: x.cpp:Owner::function:1");
    }

    auto lines = CrashTracer::getReportLines();
    ASSERT_EQ (lines.size(), 2);
    EXPECT_EQ (lines[1], "  0: x.cpp:Owner::function:1");
}

TEST (CrashTracer, RecordsPoppedOutOfOrderOrTwiceLeaveTheOthersIntact)
{
    std::optional<CrashTracer> a, b, c;
    a.emplace ("f.cpp", "T::a", 1);
    b.emplace ("f.cpp", "T::b", 2);
    c.emplace ("f.cpp", "T::c", 3);

    // The middle record leaves first, then is popped again: the others keep their order.
    CrashTracer::pop (&*b);
    CrashTracer::pop (&*b);

    auto lines = CrashTracer::getReportLines();
    ASSERT_EQ (lines.size(), 3);
    EXPECT_EQ (lines[1], "  0: f.cpp:T::c:3");
    EXPECT_EQ (lines[2], "  1: f.cpp:T::a:1");

    c.reset();
    b.reset();
    a.reset();
    EXPECT_TRUE (CrashTracer::getReportLines().isEmpty());
}

TEST (CrashTracer, MacroNamesTheFunctionAsClassAndMethod)
{
    auto line = Traced::call();
    EXPECT_TRUE (line.startsWith ("  0: fervaline_CrashTracerTest.cpp:")) << line;
    EXPECT_TRUE (line.contains (":fervaline_engine::Traced::call:")) << line;

    static constexpr CrashTracer::FunctionName n1 { "void fervaline_engine::Edit::initialise(int)" };
    static constexpr CrashTracer::FunctionName n2 { "juce::Array<int> A::B<C>::get() const" };
    static constexpr CrashTracer::FunctionName n3 { "static int* Owner::make(const char*)" };
    static constexpr CrashTracer::FunctionName n4 { "void {anonymous}::Helper::run()" };
    EXPECT_STREQ (n1.text, "fervaline_engine::Edit::initialise");
    EXPECT_STREQ (n2.text, "A::B<C>::get");
    EXPECT_STREQ (n3.text, "Owner::make");
    EXPECT_STREQ (n4.text, "Helper::run");
}

TEST (CrashTracer, FileNamesLoseTheirFolders)
{
    EXPECT_STREQ (CrashTracer::getFileNameFromPath ("/a/b/fervaline_Edit.cpp"), "fervaline_Edit.cpp");
    EXPECT_STREQ (CrashTracer::getFileNameFromPath ("C:\\a\\b.cpp"), "b.cpp");
    EXPECT_STREQ (CrashTracer::getFileNameFromPath ("plain.cpp"), "plain.cpp");
}

// The report goes straight to the log file from the signal handler, so a crash that finds
// another thread inside the logger still reports and ends. It names the signal and the thread that
// crashed (the trace records show only traced functions, and other threads' too), ends with that
// thread's native stack, and goes to the standard error as well: a test prints the output of a
// program that died, while the log may go with its folder.
TEST (CrashTracer, ACrashingProcessLeavesItsReportInTheLog)
{
    struct Case
    {
        const char* mode;
        const char* crashLine;
        const char* firstThread; // the newest trace records
    };

    const Case cases[] = {
        { "", "Crashed: SIGSEGV (signal 11) on the main thread \"", "crash_helper.cpp:CrashingWork::crashNow:" },
        { "stuckLogger", "Crashed: SIGSEGV (signal 11) on the main thread \"", "crash_helper.cpp:CrashingWork::crashNow:" },
        { "onThread", "Crashed: SIGSEGV (signal 11) on the thread \"crashing one\" (id ", "crash_helper.cpp:CrashingWork::crashNow:" },
        { "abortOnThread", "Crashed: SIGABRT (signal 6) on the thread \"crashing one\" (id ", "crash_helper.cpp:CrashingWork::abortNow:" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (*c.mode == 0 ? "plain" : c.mode);
        auto logFolder = juce::File::createTempFile ("crashlog");
        ASSERT_TRUE (logFolder.createDirectory());

        juce::StringArray arguments { fervaline_test::getHelperProgram ("crash_helper").getFullPathName(),
                                      logFolder.getFullPathName() };

        if (*c.mode != 0)
            arguments.add (c.mode);

        int exitCode = 0;
        auto output = fervaline_test::runProgram (arguments, exitCode, 20000);
        EXPECT_NE (exitCode, -1) << "the helper did not end: " << output;

        auto log = logFolder.getChildFile ("Fervaline7Log.txt").loadFileAsString();
        logFolder.deleteRecursively();

        EXPECT_TRUE (log.contains ("Fervaline " + juce::String ((int) sizeof (void*) * 8) + "-bit version: ")) << log;

        // The report's lines follow the crash line and a blank line, as they are (a signal
        // handler cannot make the local time of the other lines' stamps).
        for (auto* text : { &log, &output })
        {
            SCOPED_TRACE (text == &log ? "the log" : "the output");
            auto crashed = text->fromFirstOccurrenceOf ("\n" + juce::String (c.crashLine), true, false);
            EXPECT_TRUE (crashed.isNotEmpty()) << *text;

            auto report = crashed.fromFirstOccurrenceOf ("\n\n", false, false);
            EXPECT_TRUE (report.startsWith ("Thread 0:\n  0: " + juce::String (c.firstThread))) << *text;
            EXPECT_TRUE (report.contains ("  ** Plugin crashed: Test Synth\n  0: crash_helper.cpp:PluginCall::process:")) << *text;
            EXPECT_TRUE (report.contains ("\nThread 1:\n")) << *text;

            // The unwinder's lines name the binaries of the crashed thread's frames.
            auto stack = report.fromFirstOccurrenceOf ("\nStack of the crashed thread:\n", false, false);
            EXPECT_TRUE (stack.contains ("crash_helper(")) << *text;
        }
    }
}

// The signal handler's writer gives the same lines as the report the log dump writes.
TEST (CrashTracer, TheSignalSafeReportReadsAsTheDump)
{
    struct InsideCall  : public juce::Thread
    {
        InsideCall() : juce::Thread ("inside") {}
        void run() override
        {
            FERVALINE_CRASH_TRACER_PLUGIN ("Deep Synth")
            inside.signal();
            release.wait (10000);
        }
        juce::WaitableEvent inside, release;
    };

    InsideCall call;
    call.startThread();
    ASSERT_TRUE (call.inside.wait (5000));

    FERVALINE_CRASH_TRACER
    auto file = juce::File::createTempFile ("report");
    auto fd = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE (fd, 0);
    writeCrashReport (fd);
    ::close (fd);

    auto expected = CrashTracer::getReportLines().joinIntoString ("\n") + "\n";
    call.release.signal();
    call.stopThread (5000);

    EXPECT_EQ (file.loadFileAsString(), expected);
    EXPECT_TRUE (expected.contains ("** Plugin crashed: Deep Synth")) << "the control: both threads are in the report";
    file.deleteFile();
}

} // namespace fervaline_engine
