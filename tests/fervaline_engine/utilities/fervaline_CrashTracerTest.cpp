#include <fervaline_engine/utilities/fervaline_CrashTracer.h>
#include "support/fervaline_TestSupport.h"

#include <optional>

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

TEST (CrashTracer, ACrashingProcessLeavesItsReportInTheLog)
{
    auto logFolder = juce::File::createTempFile ("crashlog");
    ASSERT_TRUE (logFolder.createDirectory());

    int exitCode = 0;
    auto output = fervaline_test::runProgram ({ fervaline_test::getHelperProgram ("crash_helper").getFullPathName(),
                                                logFolder.getFullPathName() }, exitCode);
    EXPECT_NE (exitCode, -1) << "the helper did not end: " << output;

    auto log = logFolder.getChildFile ("Fervaline7Log.txt").loadFileAsString();
    logFolder.deleteRecursively();

    EXPECT_TRUE (log.contains ("Fervaline 32-bit version: ")) << log;
    EXPECT_TRUE (log.contains ("  Crashed")) << log;

    // Each log line starts with the date and time, then two blanks, then the report's own text.
    juce::StringArray lines;
    lines.addLines (log);
    juce::StringArray reportLines;

    for (auto& l : lines)
        if (l.containsIgnoreCase ("Thread ") || l.contains ("  ** ") || l.contains (": crash_helper.cpp:"))
            reportLines.add (l.fromFirstOccurrenceOf ("  ", false, false));

    auto report = reportLines.joinIntoString ("\n");
    EXPECT_TRUE (report.contains ("Thread 0:\n  0: crash_helper.cpp:CrashingWork::crashNow:")) << report;
    EXPECT_TRUE (report.contains ("  ** Plugin crashed: Test Synth\n  0: crash_helper.cpp:PluginCall::process:")) << report;
    EXPECT_TRUE (report.contains ("Thread 1:")) << report;
}

} // namespace fervaline_engine
