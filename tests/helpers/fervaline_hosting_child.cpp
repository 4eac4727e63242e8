// Starts as the program does: tries the hosting-child role with its own command line.
// Exit 3: normal role. Exit 0: served as a child until the master went away.
// Prints "role decided in <ms> ms": how long the choice itself took, apart from the start of the
// process and the toolkit (which a loaded machine can stretch to many seconds).
#include <fervaline_engine/utilities/fervaline_HostingChildProcess.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>

namespace
{
    std::atomic<bool> masterGone { false };

    struct TestHostingChild  : public fervaline_engine::HostingChildProcess
    {
        void handleConnectionLost() override    { masterGone = true; }
    };
}

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    juce::StringArray arguments;

    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    const auto decisionStart = juce::Time::getMillisecondCounterHiRes();
    const auto isChild = fervaline_engine::startPluginSlaveProcess (arguments.joinIntoString (" "), std::make_unique<TestHostingChild>());
    std::printf ("role decided in %d ms\n", juce::roundToInt (juce::Time::getMillisecondCounterHiRes() - decisionStart));
    std::fflush (stdout);

    if (! isChild)
        return 3;

    auto end = juce::Time::getMillisecondCounter() + 20000;

    while (! masterGone && juce::Time::getMillisecondCounter() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

    juce::DeletedAtShutdown::deleteAll();
    return masterGone ? 0 : 4;
}
