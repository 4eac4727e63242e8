#include "support/fervaline_LogCapture.h"
#include "support/fervaline_TestSupport.h"
#include "../support/WindowTest.h"

#include "ui/StandardDialogueBoxSelectableClass.h"
#include "ui/settings/LatencyTestSignal.h"
#include "ui/settings/RecordSyncDialogue.h"
#include "ui/settings/SettingsPanel.h"

#include <fervaline_engine/playback/devices/fervaline_DeviceManager.h>
#include <fervaline_engine/playback/devices/fervaline_WaveInputDevice.h>

#include <thread>

namespace fervaline_test
{

namespace
{
    constexpr double rate = 48000.0;

    struct TestSignal
    {
        TestSignal()
        {
            juce::Random random (1234);
            LatencyTestSignal::create (buffer, spikes, rate, random);
        }

        juce::AudioBuffer<float> buffer;
        juce::Array<int> spikes;
    };

    /** The signal as a loop would bring it back: delayed, scaled, with noise at a level. */
    std::vector<float> makeRecording (const TestSignal& s, int delay, float gain, float noiseLevel, int length = 72000)
    {
        std::vector<float> rec ((size_t) length, 0.0f);
        juce::Random random (99);

        for (int i = 0; i < length; ++i)
        {
            const int source = i - delay;
            float v = source >= 0 && source < s.buffer.getNumSamples() ? gain * s.buffer.getSample (0, source) : 0.0f;
            v += noiseLevel * (random.nextFloat() * 2.0f - 1.0f);
            rec[(size_t) i] = juce::jlimit (-1.0f, 1.0f, v);
        }

        return rec;
    }
}

//==============================================================================
TEST (LatencyTestSignalTest, TheSignalIsAQuarterSecondOfSoftNoiseWithWideningSpikePairs)
{
    juce::AudioBuffer<float> signal;
    juce::Array<int> spikes;
    juce::Random random (7);
    LatencyTestSignal::create (signal, spikes, 44100.0, random);

    ASSERT_EQ (signal.getNumSamples(), 11025);
    ASSERT_GT (spikes.size(), 10);
    EXPECT_EQ (spikes[0], 0);
    EXPECT_EQ (spikes[1], 50);

    for (int i = 0; i < spikes.size(); ++i)
    {
        EXPECT_EQ (signal.getSample (0, spikes[i]), 0.99f);
        EXPECT_EQ (signal.getSample (0, spikes[i] + 1), -0.99f);

        if (i > 1)
            EXPECT_GT (spikes[i] - spikes[i - 1], spikes[i - 1] - spikes[i - 2]);
    }

    // The bed between the spikes stays within 0.06 x 2 of silence.
    EXPECT_LE (std::abs (signal.getSample (0, 25)), 0.12f);
}

TEST (LatencyTestSignalTest, TheSpikeSearchFindsTheExactDelayOrSaysNotFound)
{
    TestSignal s;

    struct Case { const char* what; int delay; float gain, noise; int expected; };

    const Case cases[] =
    {
        { "clean loop of 480",          480, 1.0f,  0.0f,     480 },
        { "noise at -30 dB",            480, 1.0f,  0.0316f,  480 },
        { "quiet loop (-20 dB)",        1234, 0.1f, 0.0f,     1234 },
        { "clipped (gain 4)",           700, 4.0f,  0.0f,     700 },
        { "no delay at all",            0,   1.0f,  0.0f,     0 },
        { "silence",                    0,   0.0f,  0.0f,     LatencyTestSignal::notFound },
        { "noise alone",                0,   0.0f,  0.3f,     LatencyTestSignal::notFound },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto rec = makeRecording (s, c.delay, c.gain, c.noise);
        EXPECT_EQ (LatencyTestSignal::findOffset (s.spikes, rec.data(), (int) rec.size()), c.expected);
    }

    // The signal itself: its first spike sits at 0, where the detector cannot see it.
    EXPECT_EQ (LatencyTestSignal::findOffset (s.spikes, s.buffer.getReadPointer (0), s.buffer.getNumSamples() + 0), 0);

    // Control: a third of the spikes kept is still found, fewer is not.
    auto rec = makeRecording (s, 300, 1.0f, 0.0f);

    for (int i = s.spikes.size() / 3 - 1; i < s.spikes.size(); ++i)
        for (int k = 0; k < 2; ++k)
            rec[(size_t) (s.spikes[i] + 300 + k)] = 0.0f;

    EXPECT_EQ (LatencyTestSignal::findOffset (s.spikes, rec.data(), (int) rec.size()), LatencyTestSignal::notFound);
}

//==============================================================================
/** The dialog and its tester over a device manager without an open device: the tests play the
    audio callback themselves, through a delay line from outputs to inputs. */
class RecordSyncDialogueTest  : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        SettingsPanel::registerSelectableClasses (registrations);
        StandardDialogueBoxSelectableClass::registerWith (registrations);
        devices = fervaline_engine::DeviceManager::getInstance();
        devices->clearAllDevices();
    }

    void TearDown() override
    {
        if (dialog != nullptr)
            delete dialog.getComponent();

        devices->clearAllDevices();
        WindowTest::TearDown();
    }

    /** Runs blocks of 256 through the tester, the output coming back `delay` (at least 256)
        samples later, until the test ends. */
    void runLoop (RecordSyncDialogue::LatencyTester& tester, int delay, int maxBlocks = 1000)
    {
        jassert (delay >= 256);
        std::vector<float> line ((size_t) delay, 0.0f);
        float in[256], out[256];
        const float* inputs[] = { in };
        float* outputs[] = { out };

        for (int block = 0; block < maxBlocks && tester.isTestRunning(); ++block)
        {
            for (int i = 0; i < 256; ++i)
                in[i] = line[(size_t) i];

            tester.audioDeviceIOCallbackWithContext (inputs, 1, outputs, 1, 256, {});
            line.erase (line.begin(), line.begin() + 256);
            line.insert (line.end(), out, out + 256);
            tester.checkForEndOfTest();
        }
    }

    fervaline_engine::SelectableClass::Registrations registrations;
    fervaline_engine::DeviceManager* devices = nullptr;
    juce::Component::SafePointer<RecordSyncDialogue> dialog;
};

TEST_F (RecordSyncDialogueTest, ALoopIsMeasuredBeyondTheReportedLatencyAndApplyStoresItOnEveryInput)
{
    auto* mic = devices->addWaveInputDevice (std::make_unique<fervaline_engine::WaveInputDevice> ("m", "Mic", fervaline_engine::InputDevice::waveDevice, 0, 1));
    auto* line = devices->addWaveInputDevice (std::make_unique<fervaline_engine::WaveInputDevice> ("l", "Line", fervaline_engine::InputDevice::waveDevice, 2, 3));

    dialog = new RecordSyncDialogue();

    // Without an open device there is nothing to run.
    EXPECT_EQ (dialog->getButtonNames(), juce::StringArray ("Cancel"));
    EXPECT_EQ (dialog->getMessage(), "This process requires at least one active audio output device");

    // Without a device the dialog counts at 44100 Hz with nothing reported: the tester runs at
    // that rate too. 441 samples are 10 ms; 442 round to the same tenth.
    auto& tester = dialog->getTester();
    tester.prepare (44100.0, 0, 0);
    ASSERT_EQ (tester.getRecordingLength(), 66150);

    struct Case { int loop; double expectedMs; };
    const Case cases[] = { { 441, 10.0 }, { 442, 10.0 }, { 1000, 22.7 } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.loop);
        tester.prepare (44100.0, 0, 0);
        tester.beginTest();
        EXPECT_TRUE (tester.isTestRunning());
        EXPECT_EQ (tester.getTestSignalLength(), 11025);
        runLoop (tester, c.loop);
        ASSERT_FALSE (tester.isTestRunning());
        EXPECT_DOUBLE_EQ (dialog->getResultMs(), c.expectedMs);
    }

    EXPECT_TRUE (dialog->getButtonNames().contains ("Apply"));
    dialog->buttonPressed (dialog->getButtonNames().indexOf ("Apply"));
    EXPECT_DOUBLE_EQ (mic->getRecordAdjustmentMs(), 22.7);
    EXPECT_DOUBLE_EQ (line->getRecordAdjustmentMs(), 22.7);

    // The dialog goes once the button's call has returned.
    EXPECT_TRUE (pumpUntil ([&] { return dialog == nullptr; }));
}

TEST (RecordSyncDialogueResultTest, TheLoopLessTheDevicesLatencyIsRoundedToATenthWithTiesToEven)
{
    struct Case { int samples; int latency; double rate; double expectedMs; };

    const Case cases[] = {
        { 480,     0,   48000.0, 10.0 },
        { 481,     0,   48000.0, 10.0 },    // 10.02
        { 483,     0,   48000.0, 10.1 },    // 10.0625
        { 512,     512, 48000.0, 0.0 },     // exactly the device's own latency
        { 100,     512, 48000.0, -8.6 },    // shorter than the latency: a negative offset
        { 2,       0,   40000.0, 0.0 },     // 0.05 ms: a tie, to the even tenth
        { 6,       0,   40000.0, 0.2 },     // 0.15 ms
        { 10,      0,   40000.0, 0.2 },     // 0.25 ms
        { -2,      0,   40000.0, 0.0 },
        { 441,     0,   44100.0, 10.0 },
        { 1 << 30, 0,   44100.0, 24347887.2 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.samples) + " - " + juce::String (c.latency) + " at " + juce::String (c.rate));
        const auto ms = RecordSyncDialogue::computeResultMs (c.samples, c.latency, c.rate);
        EXPECT_DOUBLE_EQ (ms, c.expectedMs);
        EXPECT_FALSE (std::signbit (ms) && ms == 0.0);
    }
}

TEST_F (RecordSyncDialogueTest, AResultIsLoggedAndWithoutAnOpenDeviceCountsAt44kWithNoLatency)
{
    dialog = new RecordSyncDialogue();
    fervaline_test::LogCapture log;

    dialog->handleTestResult (882);
    EXPECT_DOUBLE_EQ (dialog->getResultMs(), 20.0);
    EXPECT_TRUE (dialog->getButtonNames().contains ("Apply"));
    EXPECT_TRUE (log.contains ("Rec sync result = 882"));

    // Without a device the text asks for one whatever the result says.
    EXPECT_EQ (dialog->getMessage(), "This process requires at least one active audio output device");

    dialog->handleTestResult (LatencyTestSignal::notFound);
    EXPECT_EQ (dialog->getResultMs(), RecordSyncDialogue::noResult);
    EXPECT_FALSE (dialog->getButtonNames().contains ("Apply"));
    EXPECT_TRUE (log.contains ("Rec sync result = -100000"));
}

TEST_F (RecordSyncDialogueTest, SilenceOrADeviceStoppingGivesTheFailureTextAndNoApply)
{
    dialog = new RecordSyncDialogue();
    auto& tester = dialog->getTester();

    // A result first, so that the failure has an Apply to take away.
    tester.prepare (rate, 0, 0);
    tester.beginTest();
    runLoop (tester, 480);
    ASSERT_GT (dialog->getResultMs(), RecordSyncDialogue::noResult);

    // Nothing comes back: the recording fills with silence and the search fails.
    tester.beginTest();
    float silence[256] = {}, out[256];
    const float* inputs[] = { silence };
    float* outputs[] = { out };

    for (int block = 0; block < 400 && tester.isTestRunning(); ++block)
    {
        tester.audioDeviceIOCallbackWithContext (inputs, 1, outputs, 1, 256, {});
        tester.checkForEndOfTest();
    }

    ASSERT_FALSE (tester.isTestRunning());
    EXPECT_EQ (dialog->getResultMs(), RecordSyncDialogue::noResult);
    EXPECT_FALSE (dialog->getButtonNames().contains ("Apply"));

    // The device stops a few blocks into a test: the test ends at the next check, failed.
    tester.beginTest();
    tester.audioDeviceIOCallbackWithContext (inputs, 1, outputs, 1, 256, {});
    tester.checkForEndOfTest();
    EXPECT_TRUE (tester.isTestRunning());
    tester.audioDeviceStopped();
    tester.checkForEndOfTest();
    EXPECT_FALSE (tester.isTestRunning());
    EXPECT_EQ (dialog->getResultMs(), RecordSyncDialogue::noResult);
}

TEST_F (RecordSyncDialogueTest, WhileTheBuffersAreHeldTheCallbackPlaysSilence)
{
    dialog = new RecordSyncDialogue();
    auto& tester = dialog->getTester();
    tester.prepare (rate, 0, 0);
    tester.beginTest();

    float in[256] = {}, out[256];
    const float* inputs[] = { in };
    float* outputs[] = { out };

    // Control: running, the first block starts with the signal's first spike.
    tester.audioDeviceIOCallbackWithContext (inputs, 1, outputs, 1, 256, {});
    EXPECT_EQ (out[0], 0.99f);

    // The message thread holds the buffers (a test starting) while the audio thread calls.
    std::fill (std::begin (out), std::end (out), 1.0f);
    {
        const juce::ScopedLock sl (tester.getLock());
        std::thread audio ([&] { tester.audioDeviceIOCallbackWithContext (inputs, 1, outputs, 1, 256, {}); });
        audio.join();
    }

    for (auto v : out)
        ASSERT_EQ (v, 0.0f);
}

} // namespace fervaline_test
