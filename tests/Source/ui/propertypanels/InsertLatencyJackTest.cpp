/*
 * Checks the insert's latency dialog against jack_iodelay, which measures the same loop
 * independently. The test starts its own server, opens the device manager on it, finds the wave
 * devices on channel 0, loads an Edit with one insert between them and opens the dialog on that
 * insert. The dialog then runs twice: first with nothing wired, as a control that must find
 * nothing, then with the loop closed by jack_connect. The fixture holds server and dialog, so that
 * TearDown can release everything in order even when an assertion ends the test early.
 */
#include "support/fervaline_JackTestServer.h"
#include "support/fervaline_JackToolCommand.h"
#include "support/fervaline_LogCapture.h"
#include "support/fervaline_TestSupport.h"
#include "../support/WindowTest.h"

#include "ui/propertypanels/AutoLatencyTester.h"
#include "ui/propertypanels/PropertyPanelClasses.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/playback/devices/fervaline_DeviceManager.h>
#include <fervaline_engine/playback/devices/fervaline_WaveInputDevice.h>
#include <fervaline_engine/playback/devices/fervaline_WaveOutputDevice.h>
#include <fervaline_engine/plugins/fervaline_AudioFilterList.h>

#include <iostream>

namespace fervaline_test
{

using namespace fervaline_engine;
using AutoLatencyTester = InsertFilterSelectableClass::AutoLatencyTester;

//==============================================================================
/** The insert's latency test on a real device: a dummy JACK server of the test's own (48000 Hz,
    256 frames), the insert sending out of the program's first output pair and returning from
    its first input, which jack_connect wires to that output. */
class InsertLatencyJackTest  : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        registerPropertyPanelClasses (registrations);
    }

    void TearDown() override
    {
        // The SafePointer turns null when the dialog is deleted elsewhere, so this deletes only
        // one that is still open.
        if (dialog != nullptr)
            delete dialog.getComponent();

        // The Edit goes before the devices it plays through, and the device manager closes while
        // its server is still running.
        edit.reset();
        closeDeviceManager();
        server = nullptr;
        WindowTest::TearDown();
    }

    /** Presses "Run Test" and waits for the answer; the result in samples from the log. */
    int runTest()
    {
        // Capturing starts before the press, so the result line can't be logged unseen.
        LogCapture log;
        // Looked up by name because the set of buttons changes with the dialog's state.
        dialog->buttonPressed (dialog->getButtonNames().indexOf ("Run Test"));
        EXPECT_TRUE (dialog->getTester().isTestRunning());
        EXPECT_TRUE (pumpUntil ([&] { return ! dialog->getTester().isTestRunning(); }, 20000));

        // The number is what follows the last space: "Rec sync result = -100000" gives -100000.
        for (auto& line : log.getLines())
            if (line.startsWith ("Rec sync result = "))
                return line.fromLastOccurrenceOf (" ", false, false).getIntValue();

        // No result line at all gives 0, which the control run tells apart from the -100000 it
        // expects.
        return 0;
    }

    SelectableClass::Registrations registrations;
    std::unique_ptr<OwnJackServer> server;
    juce::Component::SafePointer<AutoLatencyTester> dialog;
};

TEST_F (InsertLatencyJackTest, AWiredLoopMeasuresWhatJackIoDelayMeasuresJack)
{
    if (getTestServerName().isEmpty())
        FERVALINE_SKIP_UNLESS_PROMISED ("needs the JACK server that scripts/test starts");

    DeviceManager::resetForTests();
    server = startOwnJackServer();
    ASSERT_NE (server, nullptr);
    ASSERT_TRUE (openDeviceManagerOnTestServer());
    // Fetched only after the reset above, which replaces the manager.
    auto* dm = DeviceManager::getInstance();
    ASSERT_EQ (dm->getSampleRate(), 48000.0);
    ASSERT_EQ (dm->getBlockSize(), 256);

    WaveOutputDevice* out = nullptr;
    WaveInputDevice* in = nullptr;

    // Matched by channel and not by name: channel 0 is the pair whose first port jack_connect
    // knows as out_1, and in_1 on the input side.
    for (int i = 0; i < dm->getNumWaveOutputDevices(); ++i)
        if (dm->getWaveOutputDevice (i)->getLeftChannel() == 0)
            out = dm->getWaveOutputDevice (i);

    for (int i = 0; i < dm->getNumWaveInputDevices(); ++i)
        if (dm->getWaveInputDevice (i)->getLeftChannel() == 0)
            in = dm->getWaveInputDevice (i);

    ASSERT_TRUE (out != nullptr && in != nullptr);
    out->setEnabled (true);
    in->setEnabled (true);

    openEditFromXml ("<EDIT><TRACK mediaId=\"1/1\"><FILTER type=\"insert\" outputDevice=\"" + out->getName()
                     + "\" inputDevice=\"" + in->getName() + "\"/></TRACK></EDIT>");
    auto* insert = dynamic_cast<InsertFilter*> (collectAudioTracks (*edit).getFirst()->getPluginList().getFilters().getFirst());
    ASSERT_NE (insert, nullptr);
    // The dialog opens only for an audio return, so a wrongly resolved device shows up here first.
    ASSERT_EQ (insert->getReturnDeviceType(), InsertFilter::audioDevice);

    dialog = InsertFilterSelectableClass::startLatencyTest (*insert);
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getButtonNames(), juce::StringArray ({ "Cancel", "Run Test" }));
    EXPECT_TRUE (dialog->getMessage().contains ("The test signal is loud")) << dialog->getMessage();

    // Control: nothing wired back, nothing found (the dummy capture is silent).
    EXPECT_EQ (runTest(), -100000);
    EXPECT_TRUE (dialog->getMessage().startsWith ("Couldn't detect the test signal.")) << dialog->getMessage();
    EXPECT_FALSE (dialog->getButtonNames().contains ("Apply"));

    // Starts at -1 so that a program that never ran can't pass for a success.
    int exitCode = -1;
    runProgram (fervaline_test::jackToolCommand ("jack_connect", { "Fervaline:out_1", "Fervaline:in_1" }), exitCode, 10000);
    ASSERT_EQ (exitCode, 0);

    // Made just before the run and read straight after it, so that xruns during jack_iodelay's own
    // measurement aren't counted.
    JackXrunCounter xruns;
    const int samples = runTest();
    const int xrunsDuringTest = xruns.getNumXruns();
    const double reference = measureRoundTripWithJackIoDelay();
    ASSERT_GT (reference, 0.0) << "jack_iodelay gave no measurement";

    // The tester answers in whole samples and the reference is a fraction, hence the tolerance of
    // one sample.
    EXPECT_NEAR (samples, reference, 1.0);
    // The conversion rounds to a tenth of a millisecond, so message and stored value are compared
    // with the rounded figure.
    const double expectedMs = AutoLatencyTester::samplesToMs (samples, 48000.0);
    EXPECT_EQ (dialog->getMessage().upToFirstOccurrenceOf ("\n", false, false),
               "A delay of " + juce::String (expectedMs) + " milliseconds was detected.");

    dialog->buttonPressed (dialog->getButtonNames().indexOf ("Apply"));
    EXPECT_DOUBLE_EQ (insert->manualAdjustMs.get(), expectedMs);

    // The xruns are printed and not asserted; they help to explain a run whose two figures
    // disagree.
    std::cout << "[ loop     ] tester " << samples << " frames, jack_iodelay " << reference << " frames, "
              << xrunsDuringTest << " xruns during the test" << std::endl;
}

} // namespace fervaline_test
