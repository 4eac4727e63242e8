/*
 * Runs the dialogue that measures an insert's round trip and writes the result back to it. The
 * insert is resolved into a send side and a return side, and a tester built from them joins the
 * audio device's callbacks. Pressing the run button starts a test; the audio thread plays and
 * records while a message-thread timer watches the sample count. When the test ends, a callback
 * hands the dialogue a sample count or a stop, and the dialogue rebuilds its text and buttons.
 * Audio and message threads share the buffers under one lock, with atomics for progress and state.
 */
#include "AutoLatencyTester.h"
#include "../ColourVariables.h"
#include "../PreviewVolume.h"
#include "../settings/LatencyTestSignal.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/model/tracks/fervaline_TrackOutput.h>
#include <fervaline_engine/playback/devices/fervaline_DeviceManager.h>
#include <fervaline_engine/playback/devices/fervaline_InputDeviceInstance.h>
#include <fervaline_engine/playback/devices/fervaline_WaveInputDevice.h>
#include <fervaline_engine/playback/devices/fervaline_WaveOutputDevice.h>
#include <fervaline_engine/playback/fervaline_TransportControl.h>
#include <fervaline_engine/plugins/fervaline_AudioFilterList.h>
#include <fervaline_engine/utilities/fervaline_ErrorLog.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

using namespace fervaline_engine;
using AutoLatencyTester = InsertFilterSelectableClass::AutoLatencyTester;

namespace
{
    const PropertyId helpRow ("Help");

    // A function rather than a constant, so the translation is looked up when the text is needed
    // and not during static initialisation.
    juce::String tryAgainText()     { return TRANS ("Click 'run test' to try again."); }
}

//==============================================================================
AutoLatencyTester* InsertFilterSelectableClass::startLatencyTest (InsertFilter& insert)
{
    // Only the return has to be audio, because the tester listens for sound coming back. A MIDI
    // send passes and is timed with a note instead.
    if (insert.getReturnDeviceType() != InsertFilter::audioDevice)
    {
        GlobalFunctions::showWarningMessage (TRANS ("Unable to Auto-Detect"),
                                             TRANS ("Round-trip latency can only be detected for audio return signals"));
        return nullptr;
    }

    // The insert may be deleted while the dialog is open: then "Apply" stores nothing.
    auto apply = [weak = juce::WeakReference<AudioFilter> (&insert)] (double ms)
    {
        // A plug-in taken out of its chain can still be alive through other references, so a valid
        // weak pointer is not enough: its state must also still have a parent.
        if (auto* target = dynamic_cast<InsertFilter*> (weak.get()); target != nullptr && target->state.getParent().isValid())
        {
            // Applying the value already stored changes nothing and starts no undo transaction.
            if (target->manualAdjustMs.get() != ms)
            {
                target->edit.startUndoTransactionTimer();
                target->manualAdjustMs = ms;
            }
        }
    };

    // Returns come before sends here and in both constructors. The two have the same type, so
    // swapping them would still compile.
    auto* dialog = new AutoLatencyTester (AutoLatencyTester::findReturnSide (insert), AutoLatencyTester::findSendSide (insert),
                                          std::move (apply));
    dialog->launch();
    return dialog;
}

//==============================================================================
AutoLatencyTester::AutoLatencyTester (const Side& returns, const Side& sends, ApplyFunction apply)
    : StandardDialogueBox (TRANS ("Device Latency Test"), 12, 7, 50),
      applyResult (std::move (apply)),
      returnSide (returns),
      sendSide (sends)
{
    TransportControl::stopAllTransports (false);
    tester = std::make_unique<LatencyTester> (returnSide, sendSide,
                                              [this] (int samples) { handleTestResult (samples); },
                                              [this] { handleDeviceStopped(); });

    message = TRANS ("Make sure your device is connected correctly.")
                + "\n\n"
                + TRANS ("Then click the button below, which will play a test signal several times and measure the time it takes to loop back in.")
                + "\n\n"
                + TRANS ("The test signal is loud: turn down your speakers or headphones before you run it.");
    refresh();
}

AutoLatencyTester::~AutoLatencyTester()
{
    // The tester goes first: its callbacks capture this dialogue, and its destructor leaves the
    // audio device while the other members still exist.
    tester = nullptr;
}

// Null when there is no device manager or no device is open. The lookup never creates a manager.
juce::AudioIODevice* AutoLatencyTester::getOpenDevice()
{
    if (auto* dm = DeviceManager::getInstanceWithoutCreating())
        return dm->getAudioDeviceManager().getCurrentAudioDevice();

    return nullptr;
}

// For a send that is not audio, the kind and name are still returned with both channels at -1. The
// tester needs the name to route its temporary Edit. Among audio outputs with the same name, the
// one with the highest index is taken.
AutoLatencyTester::Side AutoLatencyTester::findSendSide (const InsertFilter& insert)
{
    Side side { insert.getSendDeviceType(), insert.outputDevice.get() };
    auto* dm = DeviceManager::getInstanceWithoutCreating();

    if (side.type != InsertFilter::audioDevice || dm == nullptr)
        return side;

    for (int i = dm->getNumOutputDevices(); --i >= 0;)
    {
        if (auto* d = dm->getOutputDeviceAt (i); d != nullptr && d->getName() == side.deviceName)
        {
            if (auto* wave = dynamic_cast<WaveOutputDevice*> (d))
            {
                side.leftChannel = wave->getLeftChannel();
                side.rightChannel = wave->getRightChannel();
            }

            break;
        }
    }

    return side;
}

// The Edit's first input with the matching name decides, even if it is not a wave device; the
// channels then stay at -1. The fallback list is searched only if no name matched, and there the
// last match wins.
AutoLatencyTester::Side AutoLatencyTester::findReturnSide (const InsertFilter& insert)
{
    Side side { insert.getReturnDeviceType(), insert.inputDevice.get() };

    auto take = [&side] (InputDevice& d)
    {
        if (auto* wave = dynamic_cast<WaveInputDevice*> (&d))
        {
            side.leftChannel = wave->getLeftChannel();
            side.rightChannel = wave->getRightChannel();
        }
    };

    for (auto* instance : insert.edit.getAllInputDevices())
    {
        if (instance->getInputDevice().getName() == side.deviceName)
        {
            take (instance->getInputDevice());
            return side;
        }
    }

    // An Edit that has not made its input instances yet: the device manager's own list.
    if (auto* dm = DeviceManager::getInstanceWithoutCreating())
        for (int i = 0; i < dm->getNumWaveInputDevices(); ++i)
            if (auto* d = dm->getWaveInputDevice (i); d != nullptr && d->getName() == side.deviceName)
                take (*d);

    return side;
}

double AutoLatencyTester::samplesToMs (int samples, double sampleRate)
{
    return juce::roundToInt ((double) samples / sampleRate * 1000.0 * 10.0) / 10.0;
}

// Callers set message and resultMs first, since the content is rebuilt from them. Without an open
// device, the device notice replaces whatever message the caller had set.
void AutoLatencyTester::refresh()
{
    auto& set = getPropertySet();
    set.clear();
    set.addTextProperty (helpRow, {}, 0, 0, 12, 7, 0.0f, textColour, -1.0f);

    if (getOpenDevice() == nullptr)
        message = TRANS ("This process requires at least one active audio output device");

    createContent();
}

// The list depends on the current state, so an index has no fixed meaning: "Apply" is 2 with an
// open device but 1 without one.
juce::StringArray AutoLatencyTester::getButtonNames()
{
    juce::StringArray names { TRANS ("Cancel") };

    if (getOpenDevice() != nullptr)
        names.add (TRANS ("Run Test"));

    if (resultMs > noResult)
        names.add (TRANS ("Apply"));

    return names;
}

void AutoLatencyTester::buttonPressed (int buttonIndex)
{
    // Compares names because the indices shift. An index outside the list gives an empty string,
    // which matches neither branch and closes the dialogue like "Cancel".
    const auto name = getButtonNames()[buttonIndex];

    if (name == TRANS ("Run Test"))
    {
        tester->beginTest();
        return;
    }

    if (name == TRANS ("Apply") && resultMs > noResult)
    {
        jassert (applyResult != nullptr);

        if (applyResult != nullptr)
            applyResult (resultMs);
    }

    closeButtonPressed();
}

// The help row shows the current message; any other name is returned as its own value.
juce::var AutoLatencyTester::getProperty (const juce::String& propertyName)
{
    if (propertyName == helpRow.getDisplayText())
        return message;

    return propertyName;
}

void AutoLatencyTester::closeButtonPressed()
{
    // Called from one of its own buttons: the dialog goes once that call has returned.
    tester->stopListening();
    exitModalState (0);
    setVisible (false);

    // The safe pointer turns null if something else deletes the dialogue first, and deleting null
    // does nothing.
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<AutoLatencyTester> (this)]
    {
        delete safe.getComponent();
    });
}

void AutoLatencyTester::handleTestResult (int samples)
{
    juce::Logger::writeToLog ("Rec sync result = " + juce::String (samples));

    // Must be tested before the conversion, or the marker would be turned into milliseconds as if
    // it were a measurement.
    if (samples == LatencyTestSignal::notFound)
    {
        resultMs = noResult;
        message = TRANS ("Couldn't detect the test signal.")
                    + "\n\n"
                    + TRANS ("This might be because the output isn't being correctly looped back, or because the signal is too quiet or noisy (if you're using a microphone or other indirect audio path).")
                    + "\n\n"
                    + tryAgainText();
        refresh();
        return;
    }

    auto* device = getOpenDevice();
    const double sampleRate = device != nullptr ? device->getCurrentSampleRate() : 44100.0;

    resultMs = samplesToMs (samples, sampleRate);
    // The digits 123 are a placeholder in the translated sentence, so every translation has to
    // keep them for the result to appear.
    message = TRANS ("A delay of 123 milliseconds was detected.").replace ("123", juce::String (resultMs))
                + "\n\n"
                + TRANS ("Click 'apply' to set the time adjust to this value.");
    refresh();

    TransportControl::stopAllTransports (true);
}

void AutoLatencyTester::handleDeviceStopped()
{
    logError ("The audio device stopped during the insert's latency test");
    // Also discards the result of an earlier successful test, which removes the "Apply" button.
    resultMs = noResult;
    message = TRANS ("The audio device stopped before the test was finished.") + "\n\n" + tryAgainText();
    refresh();
}

//==============================================================================
using LatencyTester = AutoLatencyTester::LatencyTester;

LatencyTester::LatencyTester (const Side& returns, const Side& sends, ResultFunction result, StoppedFunction stopped)
    : returnSide (returns), sendSide (sends), onResult (std::move (result)), onStopped (std::move (stopped))
{
    // Gives the recording a valid size before the device can call in. If a device is already open,
    // JUCE calls audioDeviceAboutToStart on registration, which prepares again at the real rate.
    prepare (44100.0);

    if (isMidiSend())
        createMidiEdit();

    if (auto* dm = DeviceManager::getInstanceWithoutCreating())
        dm->getAudioDeviceManager().addAudioCallback (this);
}

LatencyTester::~LatencyTester()
{
    // The playback context is released before the Edit that owns the transport is destroyed.
    if (midiEdit != nullptr)
        midiEdit->getTransport().freePlaybackContext();

    stopListening();
    midiEdit = nullptr;
}

void LatencyTester::createMidiEdit()
{
    midiEdit = Edit::createSingleTrackEdit();

    if (auto* track = collectAudioTracks (*midiEdit).getFirst())
    {
        track->getPluginList().insertFilter (PreviewVolume::createFilterState (0), 0);
        // The clip gets no notes here; the test note is injected live by sendNote.
        track->insertNewClip (TrackItem::Type::midi, { 0.0, 30.0 }, nullptr);
        track->getOutput().setOutputByName (sendSide.deviceName);
    }

    midiEdit->getTransport().updatePlaybackContext (false);
}

void LatencyTester::sendNote (bool noteOn)
{
    if (midiEdit != nullptr)
        if (auto* track = collectAudioTracks (*midiEdit).getFirst())
            track->injectLiveMidiMessage (noteOn ? juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100)
                                                 : juce::MidiMessage::noteOff (1, 60));
}

// Can be called twice, as happens when the dialogue closes and the tester is then destroyed. JUCE
// calls audioDeviceStopped when a callback leaves an open device; with the timer stopped and
// testRunning cleared, that is not reported as a failed test.
void LatencyTester::stopListening()
{
    stopTimer();

    if (auto* dm = DeviceManager::getInstanceWithoutCreating())
        dm->getAudioDeviceManager().removeAudioCallback (this);

    const juce::ScopedLock sl (lock);
    testRunning = false;
}

void LatencyTester::prepare (double rate)
{
    // Resizing may reallocate the recording, so the lock keeps the audio callback out; it outputs
    // silence meanwhile.
    const juce::ScopedLock sl (lock);

    // A device that restarts during a test ends that test as stopped.
    deviceStopped = testRunning.load();
    sampleRate = rate > 0.0 ? rate : 44100.0;
    playingSampleNum = 0;
    recordedSampleNum = 0;
    // 1.5 seconds at the current rate: 66150 samples at 44100 Hz, 72000 at 48000 Hz.
    recorded.setSize (1, (int) (1.5 * sampleRate));
    recorded.clear();
}

void LatencyTester::beginTest()
{
    juce::AudioBuffer<float> signal;
    juce::Array<int> spikes;
    juce::Random random;
    // The signal is built in locals and only swapped in under the lock. The old buffers are freed
    // when the function returns, after the lock is released.
    LatencyTestSignal::create (signal, spikes, sampleRate, random);

    {
        const juce::ScopedLock sl (lock);
        std::swap (testSound, signal);
        spikePositions.swapWith (spikes);
        recorded.clear();
        playingSampleNum = 0;
        recordedSampleNum = 0;
        deviceStopped = false;
        firstArrivalMs = -1.0;
        noteSentMs = juce::Time::getMillisecondCounterHiRes();
        testRunning = true;
    }

    // Sent only once testRunning is set, so the recording is already active when the note sounds.
    if (isMidiSend())
        sendNote (true);

    // Restarts the stall clock. Left at its initial 0, lastProgressMs would make a first test look
    // stalled if no block had arrived by the first tick.
    lastProgress = 0;
    lastProgressMs = juce::Time::getMillisecondCounterHiRes();
    startTimer (50);
}

void LatencyTester::timerCallback()
{
    checkForEndOfTest (juce::Time::getMillisecondCounterHiRes());
}

void LatencyTester::checkForEndOfTest (double nowMs)
{
    if (! testRunning)
        return;

    const int progress = recordedSampleNum.load();

    if (progress != lastProgress)
    {
        lastProgress = progress;
        lastProgressMs = nowMs;
    }

    // The stop comes first, so a device that stops just after filling the recording still counts
    // as stopped. A count unchanged since 10000 ms ends the test at the first tick after 13000 ms.
    if (deviceStopped.load() || nowMs - lastProgressMs > stallTimeoutMs)
        endTest (true);
    else if (progress >= recorded.getNumSamples())
        endTest (false);
}

void LatencyTester::endTest (bool stopped)
{
    stopTimer();

    {
        const juce::ScopedLock sl (lock);
        // From here the callback writes only silence and leaves the recording alone, so the result
        // is computed from settled data.
        testRunning = false;
    }

    if (isMidiSend())
        sendNote (false);

    if (stopped)
    {
        if (onStopped != nullptr)
            onStopped();
    }
    else if (onResult != nullptr)
    {
        onResult (computeResult());
    }
}

int LatencyTester::computeResult()
{
    if (isMidiSend())
    {
        double sent, arrived;

        {
            const juce::ScopedLock sl (lock);
            sent = noteSentMs;
            arrived = firstArrivalMs;
        }

        if (sent < 0.0 || arrived < 0.0)
            return LatencyTestSignal::notFound;

        auto* dm = DeviceManager::getInstanceWithoutCreating();
        auto* device = dm != nullptr ? dm->getAudioDeviceManager().getCurrentAudioDevice() : nullptr;
        const double rate = device != nullptr ? device->getCurrentSampleRate() : 44100.0;
        // Converted to samples so that both methods report the same unit: 12.5 ms at 48000 Hz
        // gives 600 samples, which samplesToMs turns back into 12.5.
        return juce::roundToInt ((arrived - sent) / 1000.0 * rate);
    }

    // The search takes a while: it runs over a copy, with the lock free for the device.
    analysed.setSize (1, recorded.getNumSamples(), false, false, true);

    {
        const juce::ScopedLock sl (lock);
        // The buffer was sized before the lock was taken, so this copy does not allocate while
        // holding it.
        analysed.makeCopyOf (recorded, true);
    }

    // The same search runs on the clean signal and on the recording, so the signal's own offset
    // cancels out: 100 and 1124 give a round trip of 1024 samples.
    const auto sent = LatencyTestSignal::findOffset (spikePositions, testSound.getReadPointer (0), testSound.getNumSamples());
    const auto back = LatencyTestSignal::findOffset (spikePositions, analysed.getReadPointer (0), analysed.getNumSamples());

    if (sent < 0 || back < 0)
        return LatencyTestSignal::notFound;

    return back - sent;
}

void LatencyTester::audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputChannels,
                                                      float* const* outputs, int numOutputChannels, int numSamples,
                                                      const juce::AudioIODeviceCallbackContext&)
{
    // Every channel, every block: a later callback's buffer holds what the one before left.
    for (int ch = 0; ch < numOutputChannels; ++ch)
        if (outputs[ch] != nullptr)
            juce::FloatVectorOperations::clear (outputs[ch], numSamples);

    const juce::ScopedTryLock sl (lock);

    // Leaving here is harmless to the output, which has already been cleared.
    if (! sl.isLocked() || ! testRunning.load (std::memory_order_relaxed))
        return;

    auto input = [&] (int ch) -> const float*   { return ch >= 0 && ch < numInputChannels ? inputs[ch] : nullptr; };
    auto output = [&] (int ch) -> float*        { return ch >= 0 && ch < numOutputChannels ? outputs[ch] : nullptr; };

    const float* inLeft = input (returnSide.leftChannel);
    // When both sides name the same channel, the right one is dropped; otherwise that input would
    // be summed twice.
    const float* inRight = returnSide.rightChannel != returnSide.leftChannel ? input (returnSide.rightChannel) : nullptr;
    // A MIDI send has both channels at -1, so neither pointer is set and the test signal is not
    // played.
    float* outLeft = output (sendSide.leftChannel);
    float* outRight = sendSide.rightChannel != sendSide.leftChannel ? output (sendSide.rightChannel) : nullptr;

    const int recordLength = recorded.getNumSamples(), testLength = testSound.getNumSamples();
    auto* rec = recorded.getWritePointer (0);
    auto* test = testSound.getNumChannels() > 0 ? testSound.getReadPointer (0) : nullptr;
    const bool timesArrival = isMidiSend();
    int recordedNum = recordedSampleNum.load (std::memory_order_relaxed);

    for (int i = 0; i < numSamples; ++i)
    {
        if (recordedNum < recordLength)
        {
            const float sample = (inLeft != nullptr ? inLeft[i] : 0.0f) + (inRight != nullptr ? inRight[i] : 0.0f);
            rec[recordedNum] = sample;

            // Only the first sample above the threshold sets the time; later ones find
            // firstArrivalMs no longer negative.
            if (timesArrival && firstArrivalMs < 0.0 && std::abs (sample) > 1.0e-3f)
                firstArrivalMs = juce::Time::getMillisecondCounterHiRes();
        }

        // Keeps counting after the recording is full, while the check above stops writes past its
        // end.
        ++recordedNum;

        const float out = test != nullptr && playingSampleNum < testLength ? test[playingSampleNum] : 0.0f;

        if (outLeft != nullptr)     outLeft[i] = out;
        if (outRight != nullptr)    outRight[i] = out;

        ++playingSampleNum;
    }

    // Published once per block, after the samples are written, so a message thread that reads a
    // full count also sees the recorded data.
    recordedSampleNum.store (recordedNum, std::memory_order_release);
}

void LatencyTester::audioDeviceAboutToStart (juce::AudioIODevice* device)
{
    if (device != nullptr)
        prepare (device->getCurrentSampleRate());
}

void LatencyTester::audioDeviceStopped()
{
    // Only raises a flag, leaving the timer to end the test on the message thread. Outside a test
    // it has no effect, and beginTest clears it.
    deviceStopped = true;
}
