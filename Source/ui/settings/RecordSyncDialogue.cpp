/*
 * Measures how late a looped-back test signal returns and turns that into a recording offset. The
 * tester, registered with the audio device, plays and records in the audio callback; a
 * message-thread timer notices when the recording is full, searches it and passes the delay to
 * handleTestResult, which sets the message and the result and rebuilds the box. The two threads
 * share the sample buffers under a lock that the callback only tries, plus a few atomics. Which
 * buttons exist depends on the open device and the last result, so the box is rebuilt after each
 * outcome.
 */
#include "RecordSyncDialogue.h"
#include "LatencyTestSignal.h"

#include <fervaline_engine/playback/devices/fervaline_DeviceManager.h>
#include <fervaline_engine/playback/devices/fervaline_WaveInputDevice.h>
#include <fervaline_engine/playback/fervaline_TransportControl.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

using namespace fervaline_engine;

namespace
{
    const PropertyId helpRow ("Help");

    juce::AudioIODevice* getOpenDevice()
    {
        // A missing manager and a closed device both give null, so callers need a single check.
        if (auto* dm = DeviceManager::getInstanceWithoutCreating())
            return dm->getAudioDeviceManager().getCurrentAudioDevice();

        return nullptr;
    }
}

//==============================================================================
RecordSyncDialogue::RecordSyncDialogue()
    : StandardDialogueBox (TRANS ("Recording Synchronisation Test"), 12, 7, 50)
{
    TransportControl::stopAllTransports (false);
    tester = std::make_unique<LatencyTester> (*this);

    message = TRANS ("Make sure your audio system is setup to loop the output from the device below into the input device.")
                + "\n\n"
                + TRANS ("Then click the button below, which will play a test signal several times and measure the time it takes to loop back in.");
    refresh();
}

RecordSyncDialogue::~RecordSyncDialogue()
{
    // The tester leaves the device's callbacks here, while the dialog members it reaches through
    // its owner reference still exist.
    tester = nullptr;
}

bool RecordSyncDialogue::hasOpenDevice()
{
    return getOpenDevice() != nullptr;
}

void RecordSyncDialogue::refresh()
{
    auto& set = getPropertySet();
    set.clear();
    set.addStringProperty (helpRow, {}, 0, 0, 12, 7, true, true, 0.0f);

    // With no device open this replaces the text set before, even a test result.
    if (! hasOpenDevice())
        message = TRANS ("This process requires at least one active audio output device");

    createContent();
}

juce::StringArray RecordSyncDialogue::getButtonNames()
{
    juce::StringArray names { TRANS ("Cancel") };

    if (hasOpenDevice())
        names.add (TRANS ("Run Test"));

    // A negative result counts as well: -3.2 ms is above the -100000 marker and brings up the
    // button.
    if (resultMs > noResult)
        names.add (TRANS ("Apply"));

    return names;
}

void RecordSyncDialogue::buttonPressed (int buttonIndex)
{
    // The index alone is ambiguous: once there is a result, 1 is "Run Test" and 2 is "Apply" with
    // a device open, but 1 is "Apply" without one. An index out of range gives an empty name and
    // just closes the box.
    auto names = getButtonNames();
    auto name = names[buttonIndex];

    if (name == TRANS ("Run Test"))
    {
        // The signal is loud: the first run of each dialog says so before it plays.
        if (! warnedOfLoudSignal)
        {
            // Cancelling here keeps the dialog open and the flag unset, so the next press asks
            // again.
            if (! GlobalFunctions::showOkCancelBox (TRANS ("Run Test"),
                                                    TRANS ("The test plays a loud signal on every output of the device. Turn down your speakers or headphones before it starts."),
                                                    TRANS ("Run Test"), TRANS ("Cancel")))
                return;

            warnedOfLoudSignal = true;
        }

        tester->beginTest();
        return;
    }

    if (name == TRANS ("Apply") && resultMs > noResult)
        if (auto* dm = DeviceManager::getInstanceWithoutCreating())
            for (int i = 0; i < dm->getNumWaveInputDevices(); ++i)
                dm->getWaveInputDevice (i)->setRecordAdjustmentMs (resultMs);

    closeButtonPressed();
}

juce::var RecordSyncDialogue::getProperty (const juce::String& propertyName)
{
    if (propertyName == helpRow.getDisplayText())
        return message;

    return propertyName;
}

void RecordSyncDialogue::closeButtonPressed()
{
    // Called from one of its own buttons: the dialog goes once that call has returned.
    tester->stopListening();
    exitModalState (0);
    setVisible (false);

    // The SafePointer turns null if something else deletes the dialog before this message arrives,
    // and the delete then does nothing.
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<RecordSyncDialogue> (this)]
    {
        delete safe.getComponent();
    });
}

void RecordSyncDialogue::handleTestResult (int samples)
{
    juce::Logger::writeToLog ("Rec sync result = " + juce::String (samples));

    if (samples == LatencyTestSignal::notFound)
    {
        // Dropping an earlier result makes refresh take "Apply" away, so a failed second run
        // cannot store the value of the first.
        resultMs = noResult;
        message = TRANS ("Couldn't detect the test signal.")
                    + "\n\n"
                    + TRANS ("This might be because the output isn't being correctly looped back, or because the signal is too quiet or noisy (if you're using a microphone or other indirect audio path).")
                    + "\n\n"
                    + TRANS ("Click 'run test' to try again.");
        refresh();
        return;
    }

    // These values stand if the device has closed since the recording ended.
    int deviceLatency = 0;
    double sampleRate = 44100.0;

    if (auto* device = getOpenDevice())
    {
        deviceLatency = device->getInputLatencyInSamples() + device->getOutputLatencyInSamples();
        sampleRate = device->getCurrentSampleRate();
    }

    // For example, 1000 samples with 559 reported by the device at 44100 Hz leave 441, which is
    // 10.0 ms.
    resultMs = computeResultMs (samples, deviceLatency, sampleRate);
    // The number goes in after translation, so a translated text must keep the literal 123.
    message = TRANS ("A delay of 123 milliseconds was detected.").replace ("123", juce::String (resultMs))
                + "\n\n"
                + TRANS ("Click 'apply' to set the input device's recording offset to this value.");
    refresh();

    TransportControl::stopAllTransports (true);
}

// Widening to 64 bits before the subtraction keeps it from overflowing. The result is negative
// when the device reports more latency than was measured.
double RecordSyncDialogue::computeResultMs (int samples, int deviceLatencySamples, double sampleRate)
{
    // Tenths of a millisecond in one division, so that a tie is exactly one (2 samples at
    // 40 kHz are 0.5 tenths), and ties go to the even tenth; "+ 0.0" makes -0 a plain 0.
    const auto tenths = (double) ((juce::int64) samples - deviceLatencySamples) * 10000.0 / sampleRate;
    // The tie rule comes from the default floating-point rounding mode: 6 samples at 40 kHz are
    // 1.5 tenths and become 0.2 ms.
    return std::nearbyint (tenths) / 10.0 + 0.0;
}

//==============================================================================
RecordSyncDialogue::LatencyTester::LatencyTester (RecordSyncDialogue& d)
    : owner (d)
{
    // With a device already open, JUCE calls audioDeviceAboutToStart from inside this call, so the
    // recording has its size before a test can begin.
    if (auto* dm = DeviceManager::getInstanceWithoutCreating())
        dm->getAudioDeviceManager().addAudioCallback (this);
}

RecordSyncDialogue::LatencyTester::~LatencyTester()
{
    stopListening();
}

// Once the callback is removed the audio thread no longer enters this object, which the destructor
// depends on. A normal close runs this twice, from the dialog and then from the destructor; the
// second pass finds nothing left to remove.
void RecordSyncDialogue::LatencyTester::stopListening()
{
    stopTimer();

    if (auto* dm = DeviceManager::getInstanceWithoutCreating())
        dm->getAudioDeviceManager().removeAudioCallback (this);

    testRunning = false;
}

void RecordSyncDialogue::LatencyTester::prepare (double rate, int inLatency, int outLatency)
{
    // Resizing can move the recording's memory, so the callback must be kept out meanwhile. At
    // 44100 Hz the recording gets 66150 samples.
    const juce::ScopedLock sl (lock);
    testRunning = false;
    deviceStopped = false;
    sampleRate = rate > 0 ? rate : 44100.0;
    inputLatency = inLatency;
    outputLatency = outLatency;
    playingSampleNum = 0;
    recordedSampleNum = 0;
    recorded.setSize (1, (int) (1.5 * sampleRate));
    recorded.clear();
}

void RecordSyncDialogue::LatencyTester::beginTest()
{
    startTimer (50);

    juce::Random random;
    // The buffers, both positions and the running flag change under one lock, so the callback
    // cannot play a half-made signal or mix old positions with new buffers.
    const juce::ScopedLock sl (lock);
    LatencyTestSignal::create (testSound, spikePositions, sampleRate, random);
    recorded.clear();
    playingSampleNum = 0;
    recordedSampleNum = 0;
    testRunning = true;
}

void RecordSyncDialogue::LatencyTester::checkForEndOfTest()
{
    if (! testRunning)
        return;

    // Read once, so that the decision to end and the choice of result below agree even if the
    // device stops in between.
    const bool stopped = deviceStopped.load();

    if (recordedSampleNum.load() < recorded.getNumSamples() && ! stopped)
        return;

    testRunning = false;
    stopTimer();

    // A device that stopped part-way left a recording that says nothing.
    owner.handleTestResult (stopped ? LatencyTestSignal::notFound : findLatency());
}

// The played signal is searched too, and its own offset subtracted: 1300 in the recording and 200
// in the signal make a delay of 1100 samples. A negative offset from either search counts as not
// found.
int RecordSyncDialogue::LatencyTester::findLatency() const
{
    const auto sent = LatencyTestSignal::findOffset (spikePositions, testSound.getReadPointer (0), testSound.getNumSamples());
    const auto back = LatencyTestSignal::findOffset (spikePositions, recorded.getReadPointer (0), recorded.getNumSamples());

    if (back < 0 || sent < 0)
        return LatencyTestSignal::notFound;

    return back - sent;
}

void RecordSyncDialogue::LatencyTester::audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputChannels,
                                                                          float* const* outputs, int numOutputChannels, int numSamples,
                                                                          const juce::AudioIODeviceCallbackContext&)
{
    const juce::ScopedTryLock sl (lock);

    if (! sl.isLocked() || ! testRunning.load (std::memory_order_relaxed))
    {
        // JUCE does not promise cleared output buffers, so a block without a test must still be
        // written.
        for (int ch = 0; ch < numOutputChannels; ++ch)
            if (outputs[ch] != nullptr)
                juce::FloatVectorOperations::clear (outputs[ch], numSamples);

        return;
    }

    const int recordLength = recorded.getNumSamples(), testLength = testSound.getNumSamples();
    auto* rec = recorded.getWritePointer (0);
    auto* test = testSound.getReadPointer (0);
    int recordedNum = recordedSampleNum.load (std::memory_order_relaxed);

    // Both positions start at zero and advance together, so sample n of the recording was taken as
    // sample n of the signal went out. That is what makes the difference of the two offsets the
    // round trip.
    for (int i = 0; i < numSamples; ++i)
    {
        if (recordedNum < recordLength)
        {
            float sum = 0.0f;

            // Summing lets the loop come back on whichever input it is wired to; inactive channels
            // can be null.
            for (int ch = 0; ch < numInputChannels; ++ch)
                if (inputs[ch] != nullptr)
                    sum += inputs[ch][i];

            rec[recordedNum] = sum;
        }

        // The count runs on past the end: with blocks of 512, a recording of 66150 samples
        // finishes at 66560. The end check therefore tests for "less than", not for equality.
        ++recordedNum;

        const float out = playingSampleNum < testLength ? test[playingSampleNum] : 0.0f;

        for (int ch = 0; ch < numOutputChannels; ++ch)
            if (outputs[ch] != nullptr)
                outputs[ch][i] = out;

        ++playingSampleNum;
    }

    // Published once per block, after its samples are written: a reader that sees the full count
    // also sees the whole recording.
    recordedSampleNum.store (recordedNum, std::memory_order_release);
}

void RecordSyncDialogue::LatencyTester::audioDeviceAboutToStart (juce::AudioIODevice* device)
{
    if (device != nullptr)
        prepare (device->getCurrentSampleRate(), device->getInputLatencyInSamples(), device->getOutputLatencyInSamples());
}

void RecordSyncDialogue::LatencyTester::audioDeviceStopped()
{
    // Only leaves a mark; the next timer check ends a running test on the message thread.
    deviceStopped = true;
}
