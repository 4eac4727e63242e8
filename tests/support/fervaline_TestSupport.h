#pragma once

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <functional>

namespace fervaline_test
{

/** Runs the message loop until the condition holds or the time-out passes; returns the condition. */
bool pumpUntil (std::function<bool()> condition, int timeoutMs = 5000);

/** Runs the message loop for a fixed time, delivering whatever is posted meanwhile. */
void pumpFor (int milliseconds);

/** Runs the message loop until every message posted before the call has been delivered (an
    asynchronous update, a change message), and what those post in turn, a few levels deep;
    false if that took longer than the time-out. */
bool deliverPendingMessages (int timeoutMs = 5000);

/** Milliseconds of processor time the calling thread has used. A budget that guards against
    runaway work (a quadratic read of a hostile file) is measured with it: on a loaded machine the
    wall clock also counts the time other programs run. */
double getThreadCpuMilliseconds();

/** A folder of the test binary's build tree for helper programs (tests/helpers). */
juce::File getHelperProgram (const juce::String& name);

/** The source folder of the tests (fixtures live under it). */
juce::File getTestSourceFolder();

/** The build folder of the tests (helper programs, fake libraries). */
juce::File getTestBinaryFolder();

/** Runs a program with arguments, waits up to the time-out and returns its output; the exit
    code goes to exitCode (-1 when it did not finish). */
juce::String runProgram (const juce::StringArray& arguments, int& exitCode, int timeoutMs = 60000);

/** Runs sox with the arguments; true when it succeeded. */
bool runSox (const juce::StringArray& arguments);

/** Stores in the engine settings of an application-data folder (as FERVALINE_APPDATA names it)
    that this version's set-up wizard has been completed, so that a launched program starts
    straight into its main window. False when the settings could not be written. */
bool markFirstRunSetupDone (const juce::File& appDataFolder);

/** True when the test script promised every tool, server and display the tests need (it sets
    FERVALINE_TESTS; CI machines set CI): a missing one is then a failure, not a skip. */
bool isPromisedRun();

//==============================================================================
/**
    A fixture that points FERVALINE_APPDATA at a fresh scratch folder for each test, so that
    nothing a test writes reaches the user's own folders, and removes it afterwards.
*/
class ScratchAppDataTest  : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    juce::File appDataFolder;

private:
    juce::String previousValue;
    bool hadPreviousValue = false;
};

} // namespace fervaline_test

/** Skips the test in a developer's own run when something it needs is missing; fails it in the
    test script's run, which promised it. */
#define FERVALINE_SKIP_UNLESS_PROMISED(reason) \
    do { if (fervaline_test::isPromisedRun()) { FAIL() << reason << " (the test run promised it)"; } \
         else { GTEST_SKIP() << reason; } } while (false)
