#include "support/fervaline_LogCapture.h"
#include "support/fervaline_TestSupport.h"
#include "../support/WindowTest.h"

#include "ui/propertypanels/AutoLatencyTester.h"
#include "ui/propertypanels/PropertyPanelClasses.h"
#include "ui/settings/LatencyTestSignal.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/model/tracks/fervaline_TrackOutput.h>
#include <fervaline_engine/playback/devices/fervaline_DeviceManager.h>
#include <fervaline_engine/playback/devices/fervaline_MidiOutputDevice.h>
#include <fervaline_engine/playback/devices/fervaline_PhysicalMidiInputDevice.h>
#include <fervaline_engine/playback/devices/fervaline_WaveInputDevice.h>
#include <fervaline_engine/playback/devices/fervaline_WaveOutputDevice.h>
#include <fervaline_engine/playback/devices/ports/fervaline_LoopbackMidiPortBackend.h>
#include <fervaline_engine/plugins/fervaline_AudioFilterList.h>

namespace fervaline_test
{

using namespace fervaline_engine;
using AutoLatencyTester = InsertFilterSelectableClass::AutoLatencyTester;

//==============================================================================
/** The latency test without a sound card: its callback driven by hand through a delay line, on
    a device list of the test's own (wave output "Out 3/4" on channels 2 and 3, wave input
    "In 3/4" on the same, a MIDI output "Synth" and a MIDI input "Loop"). */
class InsertLatencyTestTest  : public WindowTest
{
protected:
    static constexpr int numChannels = 6;

    void SetUp() override
    {
        WindowTest::SetUp();
        registerPropertyPanelClasses (registrations);
        // A fresh manager: one that an earlier test opened on a server rescans its lists.
        DeviceManager::resetForTests();
        devices = DeviceManager::getInstance();
        devices->clearAllDevices();
        devices->setCurrentAudioDeviceTypeName ("JACK");
        devices->addWaveOutputDevice (std::make_unique<WaveOutputDevice> ("Out 3/4", "JACK", 2, 3, true));
        devices->addMidiOutputDevice (std::make_unique<MidiOutputDevice> ("Synth", 0, &midiPorts))->setEnabled (true);
        devices->addWaveInputDevice (std::make_unique<WaveInputDevice> ("in34", "In 3/4", InputDevice::waveDevice, 2, 3))->setEnabled (true);
        devices->addMidiInputDevice (std::make_unique<PhysicalMidiInputDevice> ("Loop", 0, &midiPorts))->setEnabled (true);
    }

    void TearDown() override
    {
        if (dialog != nullptr)
            delete dialog.getComponent();

        devices->clearAllDevices();
        WindowTest::TearDown();
    }

    InsertFilter& openInsert (const juce::String& out, const juce::String& in, double ms = 0.0)
    {
        auto& e = openEditFromXml ("<EDIT><TRACK mediaId=\"1/1\"><FILTER type=\"insert\" outputDevice=\"" + out
                                   + "\" inputDevice=\"" + in + "\" manualAdjustMs=\"" + juce::String (ms) + "\"/></TRACK></EDIT>");
        auto* insert = dynamic_cast<InsertFilter*> (collectAudioTracks (e).getFirst()->getPluginList().getFilters().getFirst());

        if (insert == nullptr)
            throw std::runtime_error ("no insert");

        return *insert;
    }

    static AutoLatencyTester::Side audioPair()     { return { InsertFilter::audioDevice, "In 3/4", 2, 3 }; }
    static AutoLatencyTester::Side sendPair()      { return { InsertFilter::audioDevice, "Out 3/4", 2, 3 }; }

    /** Blocks of blockSize through the tester until it ends: the send pair's output comes back
        into the return pair `delay` samples later (0.5 of each), every other output is filled
        with 1 before each block so that a channel the tester leaves alone shows. Answers the
        number of samples the test took; untouched channels found count in dirtyBlocks. */
    int runLoop (AutoLatencyTester::LatencyTester& tester, int delay, int blockSize = 30, int maxBlocks = 10000)
    {
        jassert (delay >= blockSize);   // what a block sends comes back in a later block
        std::vector<float> sent;
        juce::AudioBuffer<float> in (numChannels, blockSize), out (numChannels, blockSize);
        int samples = 0;

        for (int block = 0; block < maxBlocks && tester.isTestRunning(); ++block)
        {
            in.clear();

            for (int i = 0; i < blockSize; ++i)
                if (const int source = samples + i - delay; source >= 0)
                    for (int ch : { 2, 3 })
                        in.setSample (ch, i, 0.5f * sent[(size_t) source]);

            for (int ch = 0; ch < numChannels; ++ch)
                juce::FloatVectorOperations::fill (out.getWritePointer (ch), 1.0f, blockSize);

            tester.audioDeviceIOCallbackWithContext (in.getArrayOfReadPointers(), numChannels, out.getArrayOfWritePointers(),
                                                     numChannels, blockSize, {});
            samples += blockSize;

            for (int ch : { 0, 1, 4, 5 })
                if (out.getMagnitude (ch, 0, blockSize) != 0.0f)
                    ++dirtyBlocks;

            for (int i = 0; i < blockSize; ++i)
                sent.push_back (out.getSample (2, i));

            tester.checkForEndOfTest (juce::Time::getMillisecondCounterHiRes());
        }

        return samples;
    }

    /** A dialog on the two sides that records what "Apply" is given. */
    AutoLatencyTester& makeDialog (AutoLatencyTester::Side returns = audioPair(), AutoLatencyTester::Side sends = sendPair())
    {
        dialog = new AutoLatencyTester (returns, sends, [this] (double ms) { applied.add (ms); });
        dialog->getTester().prepare (44100.0);
        return *dialog;
    }

    SelectableClass::Registrations registrations;
    DeviceManager* devices = nullptr;
    LoopbackMidiPortBackend midiPorts { { "Loop" }, { "Synth" } };
    juce::Component::SafePointer<AutoLatencyTester> dialog;
    juce::Array<double> applied;
    int dirtyBlocks = 0;
};

//==============================================================================
// The whole road of an audio test at 44100 Hz: the recording is 66150 samples and the test ends
// at the first check after the last of them; the loop's delay is found exactly and shown as
// milliseconds; the outputs beside the send pair stay silent in every block.
TEST_F (InsertLatencyTestTest, ALoopedSendPairIsMeasuredAndTheOtherOutputsStaySilent)
{
    auto& d = makeDialog();
    auto& tester = d.getTester();
    ASSERT_EQ (tester.getRecordingLength(), 66150);

    struct Case { int delay; double expectedMs; };
    const Case cases[] = { { 37, 0.8 }, { 441, 10.0 }, { 4000, 90.7 } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.delay);
        LogCapture log;
        dirtyBlocks = 0;
        tester.beginTest();
        EXPECT_EQ (tester.getTestSignalLength(), 11025);

        // 66150 samples are 2205 blocks of 30: no sooner, no later.
        EXPECT_EQ (runLoop (tester, c.delay), 66150);
        ASSERT_FALSE (tester.isTestRunning());
        EXPECT_EQ (dirtyBlocks, 0);
        EXPECT_TRUE (log.contains ("Rec sync result = " + juce::String (c.delay)));
        EXPECT_DOUBLE_EQ (d.getResultMs(), c.expectedMs);
    }

    EXPECT_TRUE (d.getButtonNames().contains ("Apply"));
}

// Idle, the tester still owns its share of the output: silence on every channel.
TEST_F (InsertLatencyTestTest, IdleTheCallbackClearsEveryOutputChannel)
{
    auto& tester = makeDialog().getTester();
    juce::AudioBuffer<float> in (numChannels, 64), out (numChannels, 64);
    in.clear();

    for (int ch = 0; ch < numChannels; ++ch)
        juce::FloatVectorOperations::fill (out.getWritePointer (ch), 0.7f, 64);

    tester.audioDeviceIOCallbackWithContext (in.getArrayOfReadPointers(), numChannels, out.getArrayOfWritePointers(), numChannels, 64, {});

    for (int ch = 0; ch < numChannels; ++ch)
        EXPECT_EQ (out.getMagnitude (ch, 0, 64), 0.0f) << ch;
}

TEST_F (InsertLatencyTestTest, SilenceOrPlainNoiseFailsWithTheDetectionMessageAndNoApply)
{
    auto& d = makeDialog();
    auto& tester = d.getTester();

    // A result first, so that a failure has an "Apply" to take away.
    tester.beginTest();
    runLoop (tester, 300);
    ASSERT_DOUBLE_EQ (d.getResultMs(), 6.8);

    struct Case { const char* name; float noise; };
    const Case cases[] = { { "silence", 0.0f }, { "noise", 0.5f } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        LogCapture log;
        tester.beginTest();
        juce::Random random (5);
        juce::AudioBuffer<float> in (numChannels, 64), out (numChannels, 64);

        for (int block = 0; block < 2000 && tester.isTestRunning(); ++block)
        {
            for (int ch = 0; ch < numChannels; ++ch)
                for (int i = 0; i < 64; ++i)
                    in.setSample (ch, i, c.noise * (random.nextFloat() * 2.0f - 1.0f));

            tester.audioDeviceIOCallbackWithContext (in.getArrayOfReadPointers(), numChannels, out.getArrayOfWritePointers(), numChannels, 64, {});
            tester.checkForEndOfTest (juce::Time::getMillisecondCounterHiRes());
        }

        ASSERT_FALSE (tester.isTestRunning());
        EXPECT_TRUE (log.contains ("Rec sync result = -100000"));
        EXPECT_EQ (d.getResultMs(), AutoLatencyTester::noResult);
        EXPECT_FALSE (d.getButtonNames().contains ("Apply"));
    }
}

TEST_F (InsertLatencyTestTest, TheResultReadsInMillisecondsToATenthAndOffersApply)
{
    auto& d = makeDialog();

    struct Case { int samples; double ms; const char* text; };
    const Case cases[] = {
        { 0,    0.0,  "A delay of 0 milliseconds was detected." },
        { 512,  11.6, "A delay of 11.6 milliseconds was detected." },
        { 4410, 100.0, "A delay of 100 milliseconds was detected." },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.samples);
        d.handleTestResult (c.samples);
        EXPECT_DOUBLE_EQ (d.getResultMs(), c.ms);
        EXPECT_EQ (d.getButtonNames(), juce::StringArray ({ "Cancel", "Apply" }));
    }

    // Without a device the text asks for one, whatever a result says; there is no "Run Test".
    EXPECT_EQ (d.getMessage(), "This process requires at least one active audio output device");
}

TEST_F (InsertLatencyTestTest, ADeviceThatStopsOrStallsEndsTheTestWithItsOwnMessage)
{
    auto& d = makeDialog();
    auto& tester = d.getTester();
    juce::AudioBuffer<float> in (numChannels, 64), out (numChannels, 64);
    in.clear();

    auto block = [&] { tester.audioDeviceIOCallbackWithContext (in.getArrayOfReadPointers(), numChannels, out.getArrayOfWritePointers(), numChannels, 64, {}); };

    struct Case { const char* name; std::function<void()> interrupt; double checkAfterMs; };
    const Case cases[] = {
        { "stopped",   [&] { tester.audioDeviceStopped(); }, 0.0 },
        { "restarted", [&] { tester.prepare (48000.0); }, 0.0 },
        { "stalled",   [] {}, AutoLatencyTester::LatencyTester::stallTimeoutMs + 200.0 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        LogCapture log;
        tester.prepare (44100.0);
        tester.beginTest();
        block();

        // Control: a test that is getting samples goes on.
        tester.checkForEndOfTest (juce::Time::getMillisecondCounterHiRes() + 100.0);
        ASSERT_TRUE (tester.isTestRunning());

        c.interrupt();
        tester.checkForEndOfTest (juce::Time::getMillisecondCounterHiRes() + c.checkAfterMs);
        EXPECT_FALSE (tester.isTestRunning());
        EXPECT_TRUE (log.contains ("*** ERROR: The audio device stopped during the insert's latency test"));
        EXPECT_FALSE (d.getButtonNames().contains ("Apply"));
    }
}

//==============================================================================
TEST_F (InsertLatencyTestTest, ApplyStoresTheResultWhileTheInsertIsThereAndNothingOnceItIsGone)
{
    enum class Gone { no, removedFromItsTrack, editClosed };

    struct Case { const char* name; Gone gone; };
    const Case cases[] = { { "kept", Gone::no }, { "removed", Gone::removedFromItsTrack }, { "Edit closed", Gone::editClosed } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto& insert = openInsert ("Out 3/4", "In 3/4", 1.0);
        ASSERT_EQ (insert.getReturnDeviceType(), InsertFilter::audioDevice);
        AudioFilter::Ptr keep (&insert);

        dialog = InsertFilterSelectableClass::startLatencyTest (insert);
        ASSERT_NE (dialog, nullptr);
        dialog->handleTestResult (441);

        if (c.gone == Gone::removedFromItsTrack)
            insert.removeFromParent();

        if (c.gone == Gone::editClosed)
        {
            keep = nullptr;
            edit.reset();
        }

        dialog->buttonPressed (dialog->getButtonNames().indexOf ("Apply"));
        EXPECT_TRUE (pumpUntil ([&] { return dialog == nullptr; }));

        if (c.gone != Gone::editClosed)
        {
            EXPECT_DOUBLE_EQ (insert.manualAdjustMs.get(), c.gone == Gone::no ? 10.0 : 1.0);
        }
    }
}

TEST_F (InsertLatencyTestTest, AReturnThatIsNotAudioGetsTheWarningBoxAndNoDialog)
{
    struct Case { const char* in; bool opens; };
    const Case cases[] = { { "In 3/4", true }, { "Loop", false }, { "", false } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.in);
        services.clearShownItems();
        auto& insert = openInsert ("Out 3/4", c.in);
        dialog = InsertFilterSelectableClass::startLatencyTest (insert);
        EXPECT_EQ (dialog != nullptr, c.opens);

        bool warned = false;

        for (auto& item : services.getShownItems())
            warned = warned || (item.kind == "warning" && item.title == "Unable to Auto-Detect"
                                  && item.text == "Round-trip latency can only be detected for audio return signals");

        EXPECT_EQ (warned, ! c.opens);

        if (dialog != nullptr)
        {
            // The pairs were found: the send among the outputs, the return among the inputs.
            auto& tester = dialog->getTester();
            tester.beginTest();
            EXPECT_EQ (runLoop (tester, 100), 66150);
            EXPECT_DOUBLE_EQ (dialog->getResultMs(), 2.3);
            delete dialog.getComponent();
        }
    }
}

// The MIDI method times the first returned sample above 0.001 after the note went out through
// a temporary Edit routed to the send device.
TEST_F (InsertLatencyTestTest, AMidiSendTimesTheFirstSoundThatComesBack)
{
    auto& d = makeDialog (audioPair(), { InsertFilter::midiDevice, "Synth", -1, -1 });
    auto& tester = d.getTester();
    auto* midiEdit = tester.getMidiEdit();
    ASSERT_NE (midiEdit, nullptr);
    auto* track = collectAudioTracks (*midiEdit).getFirst();
    ASSERT_NE (track, nullptr);
    EXPECT_EQ (track->getOutput().getOutputName(), "Synth");

    juce::AudioBuffer<float> in (numChannels, 64), out (numChannels, 64);
    auto block = [&] (float level)
    {
        in.clear();
        in.setSample (2, 10, level);
        tester.audioDeviceIOCallbackWithContext (in.getArrayOfReadPointers(), numChannels, out.getArrayOfWritePointers(), numChannels, 64, {});
    };

    const double beforeStart = juce::Time::getMillisecondCounterHiRes();
    tester.beginTest();
    const double afterStart = juce::Time::getMillisecondCounterHiRes();

    // Quieter than 0.001 is not the sound yet; let the clock move on before the sound comes.
    block (0.0009f);
    pumpUntil ([&] { return juce::Time::getMillisecondCounterHiRes() > afterStart + 30.0; });
    const double beforeSound = juce::Time::getMillisecondCounterHiRes();
    block (0.25f);
    const double afterSound = juce::Time::getMillisecondCounterHiRes();

    LogCapture log;

    while (tester.isTestRunning())
    {
        block (0.0f);
        tester.checkForEndOfTest (juce::Time::getMillisecondCounterHiRes());
    }

    int samples = -1;

    for (auto& line : log.getLines())
        if (line.startsWith ("Rec sync result = "))
            samples = line.fromLastOccurrenceOf (" ", false, false).getIntValue();

    EXPECT_GE (samples, (int) std::floor ((beforeSound - afterStart) * 44.1));
    EXPECT_LE (samples, (int) std::ceil ((afterSound - beforeStart) * 44.1));
    EXPECT_GT (d.getResultMs(), AutoLatencyTester::noResult);

    // Nothing comes back: no arrival, no result.
    tester.beginTest();

    while (tester.isTestRunning())
    {
        block (0.0f);
        tester.checkForEndOfTest (juce::Time::getMillisecondCounterHiRes());
    }

    EXPECT_EQ (d.getResultMs(), AutoLatencyTester::noResult);
}

} // namespace fervaline_test
