#pragma once

#include "InsertFilterSelectableClass.h"
#include "../StandardDialogueBox.h"

#include <fervaline_engine/plugins/fervaline_InsertFilter.h>

#include <juce_audio_devices/juce_audio_devices.h>

#include <atomic>
#include <functional>

namespace fervaline_engine { class Edit; }

//==============================================================================
/**
    "Device Latency Test": measures the round trip of an insert's send and return devices and
    offers it as the insert's time adjustment. With an audio send the test signal goes out of
    the send pair and is found again in what the return pair records; with a MIDI send a note
    goes out through a temporary Edit and the first sound back is timed.

    The measured round trip is what "Apply" stores: the insert adds the block that its hand-off
    to the device's graph takes by itself (InsertFilter reports manualAdjustMs plus one block
    as its latency), so the dialog does not add it a second time.

    Made by InsertFilterSelectableClass::startLatencyTest and shown with launch; it deletes
    itself when closed. Message thread, apart from the tester's audio callback.
*/
class InsertFilterSelectableClass::AutoLatencyTester  : public StandardDialogueBox
{
public:
    /** One side of the insert: its device kind and name, and the device's channel pair (-1 for
        none: a mono device has no right channel). */
    struct Side
    {
        fervaline_engine::InsertFilter::InsertDeviceType type = fervaline_engine::InsertFilter::noDevice;
        juce::String deviceName;
        int leftChannel = -1, rightChannel = -1;
    };

    /** Stores a result into the insert; called only when a result exists. */
    using ApplyFunction = std::function<void (double milliseconds)>;

    AutoLatencyTester (const Side& returnSide, const Side& sendSide, ApplyFunction);
    ~AutoLatencyTester() override;

    /** What there is before a test found something. */
    static constexpr double noResult = -100000.0;

    /** The sides of an insert as the devices now are: the send pair among the engine's output
        devices, the return pair among the input devices of the insert's Edit. */
    static Side findSendSide (const fervaline_engine::InsertFilter&);
    static Side findReturnSide (const fervaline_engine::InsertFilter&);

    /** A round trip in samples as milliseconds rounded to a tenth. */
    static double samplesToMs (int samples, double sampleRate);

    /** A test ended: the round trip in samples, or LatencyTestSignal::notFound. */
    void handleTestResult (int samples);

    /** The device stopped (or stalled) before the recording was full. */
    void handleDeviceStopped();

    /** Rebuilds the text row and the buttons from the current state. */
    void refresh();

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
    ApplyFunction applyResult;
    Side returnSide, sendSide;
    std::unique_ptr<LatencyTester> tester;

    static juce::AudioIODevice* getOpenDevice();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AutoLatencyTester)
};

//==============================================================================
/**
    The measuring engine of the latency test, registered as a callback of the engine's audio
    device while it lives. A test plays the signal (LatencyTestSignal) out of the send pair
    while the return pair is summed into a recording of 1.5 seconds; the 50 ms timer ends the
    test when the recording is full, and finds the signal in a copy of it on the message thread.
    For a MIDI send the note goes out through a temporary single-track Edit routed to the send
    device, and the time until the first returned sample above 0.001 is the result.

    Audio thread: the callback writes every output channel of every block (silence but for the
    send pair while testing: JUCE hands later callbacks a buffer that is not cleared), never
    waits (it only tries the lock, which the message thread holds while a test starts or ends)
    and never allocates.
*/
class InsertFilterSelectableClass::AutoLatencyTester::LatencyTester  : public juce::AudioIODeviceCallback,
                                                                      private juce::Timer
{
public:
    /** How a test ended. */
    using ResultFunction = std::function<void (int samples)>;
    using StoppedFunction = std::function<void()>;

    LatencyTester (const Side& returnSide, const Side& sendSide, ResultFunction, StoppedFunction);
    ~LatencyTester() override;

    /** Plays the signal from its start and records anew; for a MIDI send plays the note. */
    void beginTest();

    bool isTestRunning() const noexcept                     { return testRunning.load(); }

    /** Leaves the device's callbacks and drops a running test; the dialog calls it as it closes. */
    void stopListening();

    /** The device's rate: what a device start sets, in a form tests can call. */
    void prepare (double sampleRate);

    /** Ends a running test when the recording is full, or when the device stopped or gave no
        samples for stallTimeoutMs; the timer calls it with the current time. */
    void checkForEndOfTest (double nowMs);

    static constexpr double stallTimeoutMs = 3000.0;

    int getRecordingLength() const noexcept                 { return recorded.getNumSamples(); }
    int getTestSignalLength() const noexcept                { return testSound.getNumSamples(); }

    /** The temporary Edit of a MIDI send, or null. */
    fervaline_engine::Edit* getMidiEdit() const noexcept    { return midiEdit.get(); }

    //==============================================================================
    void audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputChannels,
                                           float* const* outputs, int numOutputChannels, int numSamples,
                                           const juce::AudioIODeviceCallbackContext&) override;
    void audioDeviceAboutToStart (juce::AudioIODevice*) override;
    void audioDeviceStopped() override;

private:
    const Side returnSide, sendSide;
    ResultFunction onResult;
    StoppedFunction onStopped;

    juce::AudioBuffer<float> testSound, recorded, analysed;
    juce::Array<int> spikePositions;
    int playingSampleNum = 0;
    std::atomic<int> recordedSampleNum { 0 };
    std::atomic<bool> testRunning { false }, deviceStopped { false };
    juce::CriticalSection lock;
    double sampleRate = 44100.0;

    int lastProgress = 0;
    double lastProgressMs = 0.0;

    // The MIDI method: times in high-resolution milliseconds, -1 while unset.
    std::unique_ptr<fervaline_engine::Edit> midiEdit;
    double noteSentMs = -1.0, firstArrivalMs = -1.0;

    bool isMidiSend() const noexcept    { return sendSide.type == fervaline_engine::InsertFilter::midiDevice; }
    void createMidiEdit();
    void sendNote (bool noteOn);
    int computeResult();
    void endTest (bool stopped);
    void timerCallback() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LatencyTester)
};
