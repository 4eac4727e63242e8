#include "fervaline_TestSupport.h"

#include <atomic>
#include <cstdlib>
#include <memory>
#include <thread>
#include <time.h>

namespace fervaline_test
{

bool pumpUntil (std::function<bool()> condition, int timeoutMs)
{
    auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() >= end)
            return condition();

        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }

    return true;
}

double getThreadCpuMilliseconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec * 1000.0 + (double) t.tv_nsec / 1.0e6;
}

void pumpFor (int milliseconds)
{
    auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;

    while (juce::Time::getMillisecondCounter() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
}

bool deliverPendingMessages (int timeoutMs)
{
    // The queue is first in, first out: once a marker arrives, all before it have too. A message
    // posted while those ran is behind it, so the next marker waits for that one.
    auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    for (int level = 0; level < 3; ++level)
    {
        auto delivered = std::make_shared<std::atomic<bool>> (false);
        juce::MessageManager::callAsync ([delivered] { *delivered = true; });

        auto left = (int) end - (int) juce::Time::getMillisecondCounter();

        if (! pumpUntil ([delivered] { return delivered->load(); }, juce::jmax (0, left)))
            return false;
    }

    return true;
}

juce::File getHelperProgram (const juce::String& name)
{
    return juce::File (FERVALINE_TEST_BINARY_DIR).getChildFile ("helpers").getChildFile (name);
}

juce::File getTestSourceFolder()
{
    return juce::File (FERVALINE_TEST_SOURCE_DIR);
}

juce::String runProgram (const juce::StringArray& arguments, int& exitCode, int timeoutMs)
{
    juce::ChildProcess process;
    exitCode = -1;

    if (! process.start (arguments, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return {};

    // Reading waits for the end of the output, which a hung program never gives: a watchdog
    // ends it at the deadline, and the exit code stays -1.
    juce::WaitableEvent finished;
    std::atomic<bool> killed { false };
    std::thread watchdog ([&]
    {
        if (! finished.wait (timeoutMs))
        {
            killed = true;
            process.kill();
        }
    });

    auto output = process.readAllProcessOutput();
    const bool ended = process.waitForProcessToFinish (killed ? 5000 : timeoutMs);
    finished.signal();
    watchdog.join();

    if (ended && ! killed)
        exitCode = (int) process.getExitCode();
    else
        process.kill();

    return output;
}

bool runSox (const juce::StringArray& arguments)
{
    auto all = arguments;
    all.insert (0, "sox");
    int exitCode = -1;
    runProgram (all, exitCode);
    return exitCode == 0;
}

//==============================================================================
void ScratchAppDataTest::SetUp()
{
    previousValue = juce::SystemStats::getEnvironmentVariable ("FERVALINE_APPDATA", {});
    hadPreviousValue = previousValue.isNotEmpty();

    appDataFolder = juce::File::createTempFile ("fervaline_appdata");
    ASSERT_TRUE (appDataFolder.createDirectory());
    ::setenv ("FERVALINE_APPDATA", appDataFolder.getFullPathName().toRawUTF8(), 1);
}

void ScratchAppDataTest::TearDown()
{
    if (hadPreviousValue)
        ::setenv ("FERVALINE_APPDATA", previousValue.toRawUTF8(), 1);
    else
        ::unsetenv ("FERVALINE_APPDATA");

    appDataFolder.deleteRecursively();
}

bool isPromisedRun()
{
    return juce::SystemStats::getEnvironmentVariable ("FERVALINE_TESTS", {}).isNotEmpty()
        || juce::SystemStats::getEnvironmentVariable ("CI", {}).isNotEmpty();
}

} // namespace fervaline_test
