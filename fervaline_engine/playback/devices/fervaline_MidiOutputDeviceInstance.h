#pragma once

#include "fervaline_OutputDeviceInstance.h"
#include "fervaline_MidiOutputDevice.h"
#include "../fervaline_MidiTCHandler.h"
#include "../fervaline_MidiClockHandler.h"

#include <atomic>

namespace fervaline_engine
{

class PlayHead;
class TransportControl;

//==============================================================================
/**
    A playback context's MIDI output: each block it renders its graph's MIDI, adds the device's
    timecode and clock, and hands the messages, stamped with edit times moved by the device's
    delay, to the MIDI note dispatcher.

    Owned by the playback context's device list; start and prepareToPlay on the message thread,
    renderBlock on the audio thread under the instance's lock.
*/
class MidiOutputDeviceInstance  : public OutputDeviceInstance
{
public:
    MidiOutputDeviceInstance (MidiOutputDevice&, DevicePlaybackContext*, Edit*,
                              TransportControl* = nullptr);
    ~MidiOutputDeviceInstance() override;

    MidiOutputDevice& getMidiOutput() const noexcept    { return static_cast<MidiOutputDevice&> (device); }

    /** With an open port: note-offs become pending and the delay is two blocks of the device
        (block size and rate given; 16 samples at 44100 Hz when there is no device). */
    bool start (int blockSize, double sampleRate);

    /** An error text without an open port; otherwise sends pending note-offs, takes the
        timecode's format from the Edit and becomes active. An instance that was not active
        starts its timecode (a full frame first) and clock (song position) anew; an active one (its
        graph rebuilt while playing) keeps both running. Keeps room for maxMessages. */
    juce::String prepareToPlay (bool isDefaultMidiOutput, int maxMessages = 1024);

    void sendPendingNoteOffs();

    /** Audio thread: the block's messages sorted by time, stamped with the edit time of the
        window's start plus the device delay plus their offset. The caller empties the array. */
    juce::Array<juce::MidiMessage>& renderBlock (PlayHead&, juce::Range<double> streamTime, int numSamples);

    double getDelayMs() const noexcept      { return delayMs; }

    /** Audio thread: the time stamp the last rendered block gave its first frame (a message's
        frame in that block is its stamp minus this, in stream seconds). */
    double getLastBlockTimeBase() const noexcept    { return lastBlockTimeBase; }
    bool isActive() const noexcept          { return active.load (std::memory_order_relaxed); }

    /** Stops the timecode and clock (the instance plays no more until the next prepareToPlay). */
    void setActive (bool b) noexcept        { active.store (b, std::memory_order_relaxed); }

private:
    TransportControl* const transport;
    MidiTCHandler timecode;
    MidiClockHandler clock;
    double delayMs = 0.0, lastBlockTimeBase = 0.0;
    bool noteOffsPending = false, isDefault = false;
    std::atomic<bool> active { false };     // set by the message thread, read by the audio thread
    juce::Array<juce::MidiMessage> messages;
    juce::AudioBuffer<float> scratch;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiOutputDeviceInstance)
};

} // namespace fervaline_engine
