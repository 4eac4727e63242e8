#pragma once

#include "../StandardDialogueBox.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <atomic>

//==============================================================================
/**
    The recording synchronisation test: with the output looped back into an input, "Run Test"
    plays a test signal, finds it in what comes back and shows the delay beyond the device's own
    reported latencies; "Apply" stores it as the recording offset of every wave input device.

    Made by its opener and shown with launch; it deletes itself when closed. Message thread,
    apart from the tester's audio callback.
*/
class RecordSyncDialogue  : public StandardDialogueBox
{
public:
    RecordSyncDialogue();
    ~RecordSyncDialogue() override;

    /** What "Run Test" answers when nothing was found. */
    static constexpr double noResult = -100000.0;

    /** Rebuilds the text row and the buttons from the current state. */
    void refresh();

    /** A test ended with a delay in samples, or LatencyTestSignal::notFound. */
    void handleTestResult (int samples);

    /** The offset a measured loop gives: (samples - the device's own latency) / rate in
        milliseconds, rounded to a tenth with ties to the even tenth. */
    static double computeResultMs (int samples, int deviceLatencySamples, double sampleRate);

    double getResultMs() const noexcept                     { return resultMs; }
    const juce::String& getMessage() const noexcept         { return message; }

    class LatencyTester;
    LatencyTester& getTester() noexcept                     { return *tester; }

    //==============================================================================
    juce::StringArray getButtonNames() override;
    void buttonPressed (int buttonIndex) override;
    void setProperty (const juce::String&, const juce::var&) override  {}
    juce::var getProperty (const juce::String& propertyName) override;
    void closeButtonPressed() override;

private:
    juce::String message;
    double resultMs = noResult;
    bool warnedOfLoudSignal = false;
    std::unique_ptr<LatencyTester> tester;

    static bool hasOpenDevice();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RecordSyncDialogue)
};

//==============================================================================
/**
    Plays the test signal on every output channel while summing every input channel into a
    recording of 1.5 seconds, then finds the signal in both and hands the difference to the
    dialog. Registered as a callback of the engine's audio device while it lives.

    Audio thread: the callback never waits; when the message thread holds the buffers (a test
    starting) it outputs silence for that block.
*/
class RecordSyncDialogue::LatencyTester  : public juce::AudioIODeviceCallback,
                                           private juce::Timer
{
public:
    explicit LatencyTester (RecordSyncDialogue&);
    ~LatencyTester() override;

    /** Plays the signal from its start and records anew. */
    void beginTest();

    bool isTestRunning() const noexcept                     { return testRunning.load(); }

    /** Leaves the device's callbacks and drops a running test; the dialog calls it as it closes. */
    void stopListening();

    /** The device's rate and latencies: what a device start sets, in a form tests can call. */
    void prepare (double sampleRate, int inputLatencySamples, int outputLatencySamples);

    /** Ends a running test once the recording is full (or the device stopped); the timer
        calls it every 50 ms. */
    void checkForEndOfTest();

    /** What a test start holds while it swaps the buffers; the callback only tries it. */
    const juce::CriticalSection& getLock() const noexcept   { return lock; }

    int getRecordingLength() const noexcept                 { return recorded.getNumSamples(); }
    int getTestSignalLength() const noexcept                { return testSound.getNumSamples(); }

    //==============================================================================
    void audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputChannels,
                                           float* const* outputs, int numOutputChannels, int numSamples,
                                           const juce::AudioIODeviceCallbackContext&) override;
    void audioDeviceAboutToStart (juce::AudioIODevice*) override;
    void audioDeviceStopped() override;

private:
    RecordSyncDialogue& owner;
    juce::AudioBuffer<float> testSound, recorded;
    juce::Array<int> spikePositions;
    int playingSampleNum = 0;
    std::atomic<int> recordedSampleNum { 0 };
    std::atomic<bool> testRunning { false }, deviceStopped { false };
    juce::CriticalSection lock;
    double sampleRate = 44100.0;
    int inputLatency = 0, outputLatency = 0;

    void timerCallback() override                           { checkForEndOfTest(); }
    int findLatency() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LatencyTester)
};
