#include "../support/WindowTest.h"
#include "support/fervaline_JackToolCommand.h"
#include "support/fervaline_KillIfRunning.h"
#include "support/fervaline_JackTestServer.h"
#include "support/fervaline_TestSupport.h"

#include "ui/StandardDialogueBoxSelectableClass.h"
#include "ui/settings/RecordSyncDialogue.h"
#include "ui/settings/SettingsPanel.h"

#include <fervaline_engine/playback/devices/fervaline_DeviceManager.h>

#include <iostream>

namespace fervaline_test
{

namespace
{
    bool jackConnect (const juce::String& from, const juce::String& to)
    {
        int exitCode = -1;
        runProgram (fervaline_test::jackToolCommand ("jack_connect", { from, to }), exitCode, 10000);
        return exitCode == 0;
    }

    /** jack_iodelay on a loop of its own: the total round trip in frames it settles on, or -1
        (its ports report no latency of their own, so total is what the wire adds). */
    int measureWithIoDelay()
    {
        juce::ChildProcess iodelay;

        // Unbuffered: it prints a few short lines a second into a pipe.
        if (! iodelay.start (juce::StringArray { "stdbuf", "-o0", "jack_iodelay" }))
            return -1;

        juce::String output;
        int frames = -1;
        bool connected = false;
        const auto until = juce::Time::getMillisecondCounter() + 15000;

        while (juce::Time::getMillisecondCounter() < until && frames < 0)
        {
            if (! connected)
                connected = jackConnect ("jack_delay:out", "jack_delay:in");

            char buffer[512] = {};
            const int n = iodelay.readProcessOutput (buffer, sizeof (buffer) - 1);

            if (n > 0)
                output += juce::String::fromUTF8 (buffer, n);

            // "   256.000 frames      5.333 ms total roundtrip latency", one a measurement once the
            // signal comes back; the third is settled.
            juce::StringArray lines;
            lines.addLines (output);
            int seen = 0;

            for (auto& line : lines)
                if (line.contains ("total roundtrip latency") && ++seen == 3)
                    frames = juce::roundToInt (line.trim().getDoubleValue());
        }

        killIfRunning (iodelay);
        return frames;
    }
}

//==============================================================================
/** The dialog on a real device: a dummy JACK server of the test's own, with the program's
    first output wired straight into its first input. */
class RecordSyncDialogueJackTest  : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        SettingsPanel::registerSelectableClasses (registrations);
        StandardDialogueBoxSelectableClass::registerWith (registrations);
    }

    void TearDown() override
    {
        if (dialog != nullptr)
            delete dialog.getComponent();

        closeDeviceManager();
        server = nullptr;
        WindowTest::TearDown();
    }

    bool startDevices()
    {
        fervaline_engine::DeviceManager::resetForTests();

        server = nullptr;
        server = startOwnJackServer();
        return server != nullptr && openDeviceManagerOnTestServer();
    }

    /** Presses "Run Test" (the loud-signal question answered OK) and waits for the answer. */
    void runTest()
    {
        const auto before = dialog->getMessage();
        services.addAnswer (1);     // the loud-signal question, asked before the first run only
        dialog->buttonPressed (dialog->getButtonNames().indexOf ("Run Test"));
        ASSERT_TRUE (dialog->getTester().isTestRunning());
        ASSERT_TRUE (pumpUntil ([&] { return ! dialog->getTester().isTestRunning(); }, 15000));
        ASSERT_NE (dialog->getMessage(), before);
    }

    fervaline_engine::SelectableClass::Registrations registrations;
    std::unique_ptr<OwnJackServer> server;
    juce::Component::SafePointer<RecordSyncDialogue> dialog;
};

TEST_F (RecordSyncDialogueJackTest, AWiredLoopMeasuresWithinATenthOfAMillisecondOfJackIoDelayJack)
{
    ASSERT_TRUE (startDevices());
    auto* device = fervaline_engine::DeviceManager::getInstance()->getAudioDeviceManager().getCurrentAudioDevice();
    ASSERT_NE (device, nullptr);
    const auto rate = device->getCurrentSampleRate();

    dialog = new RecordSyncDialogue();
    EXPECT_EQ (dialog->getButtonNames(), juce::StringArray ({ "Cancel", "Run Test" }));

    // Control: nothing wired back, nothing found (the dummy capture is silent).
    runTest();
    EXPECT_TRUE (dialog->getMessage().startsWith ("Couldn't detect the test signal.")) << dialog->getMessage();
    EXPECT_EQ (dialog->getResultMs(), RecordSyncDialogue::noResult);
    EXPECT_FALSE (dialog->getButtonNames().contains ("Apply"));

    // The loud-signal question comes once per dialog.
    int questions = 0;

    for (auto& item : services.getShownItems())
        if (item.kind == "okCancel")
            ++questions;

    EXPECT_EQ (questions, 1);

    ASSERT_TRUE (jackConnect ("Fervaline:out_1", "Fervaline:in_1"));
    runTest();
    EXPECT_TRUE (dialog->getMessage().startsWith ("A delay of ")) << dialog->getMessage();
    ASSERT_GT (dialog->getResultMs(), RecordSyncDialogue::noResult);
    EXPECT_TRUE (dialog->getButtonNames().contains ("Apply"));

    const int reference = measureWithIoDelay();
    ASSERT_GE (reference, 0) << "jack_iodelay gave no measurement";

    // The dialog shows the delay beyond what the device reports of its ports; jack_iodelay's own
    // ports report nothing, so its round trip less the device's reported latency is what the
    // dialog should show, within a tenth of a millisecond.
    const int reported = device->getInputLatencyInSamples() + device->getOutputLatencyInSamples();
    const double expectedMs = (reference - reported) * 1000.0 / rate;
    const double dialogFrames = dialog->getResultMs() * rate / 1000.0 + reported;
    EXPECT_LE (std::abs (dialog->getResultMs() - expectedMs), 0.1)
        << "dialog " << dialog->getResultMs() << " ms + " << reported << " reported = " << dialogFrames
        << " frames, jack_iodelay " << reference << " frames (" << expectedMs << " ms beyond the reported)";

    std::cout << "[ loop     ] dialog " << dialogFrames << " frames (" << dialog->getResultMs() << " ms beyond "
              << reported << " reported), jack_iodelay " << reference << " frames" << std::endl;
}

} // namespace fervaline_test
