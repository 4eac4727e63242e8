#include <fervaline_engine/utilities/fervaline_HostingChildProcess.h>

#include <support/fervaline_TestSupport.h>

using namespace fervaline_engine;

namespace
{

struct RecordingCoordinator  : public juce::ChildProcessCoordinator
{
    void handleMessageFromWorker (const juce::MemoryBlock& message) override
    {
        const juce::ScopedLock sl (lock);
        messages.add (message.toString());
    }

    juce::StringArray getMessages()
    {
        const juce::ScopedLock sl (lock);
        return messages;
    }

    juce::CriticalSection lock;
    juce::StringArray messages;
};

TEST (HostingChildProcess, ChildRoleConnectsAndSaysItHasStarted)
{
    auto helper = fervaline_test::getHelperProgram ("fervaline_hosting_child");
    ASSERT_TRUE (helper.existsAsFile());

    RecordingCoordinator coordinator;
    ASSERT_TRUE (coordinator.launchWorkerProcess (helper, HostingChildProcess::commandLineId, 3000));

    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return coordinator.getMessages().contains ("__ipc_st"); }, 5000))
        << coordinator.getMessages().joinIntoString (",");

    coordinator.killWorkerProcess();
}

TEST (HostingChildProcess, NormalCommandLineKeepsTheNormalRole)
{
    auto helper = fervaline_test::getHelperProgram ("fervaline_hosting_child");

    struct Case { juce::StringArray arguments; };
    Case cases[] = { { {} }, { { "song.fvlnedit" } }, { { "--pluginUID:pnobodylistening" } } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.arguments.joinIntoString (" "));
        auto arguments = c.arguments;
        arguments.insert (0, helper.getFullPathName());

        int exitCode = -1;
        auto output = fervaline_test::runProgram (arguments, exitCode, 10000);
        EXPECT_EQ (exitCode, 3) << output;

        // The choice, timed by the helper itself: a loaded machine can take seconds to start a
        // process and its toolkit, but a command line without a master must not sit out the
        // wait for one.
        auto decided = output.fromFirstOccurrenceOf ("role decided in ", false, false).upToFirstOccurrenceOf (" ms", false, false);
        ASSERT_TRUE (decided.isNotEmpty() && decided.containsOnly ("0123456789")) << output;
        EXPECT_LT (decided.getIntValue(), HostingChildProcess::connectTimeoutMs) << output;
    }
}

} // namespace
