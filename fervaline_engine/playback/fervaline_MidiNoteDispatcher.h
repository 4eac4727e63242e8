#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <vector>

namespace fervaline_engine
{

class MidiOutputDeviceInstance;
class PlayHead;

//==============================================================================
/**
    Sends the MIDI that a playback context's graphs render, a block ahead, to its MIDI outputs
    at the moment it is due: one queue per output instance, filled on the audio thread, emptied
    by a 1 ms high-resolution timer against a clock anchored to the start of every block. The
    timer's thread asks for real-time scheduling on its first tick (and logs a refusal once).

    Nothing is sent before the first anchor: until a block has said when it starts, the clock
    has no time to compare the messages with.

    An output whose port takes its MIDI from the audio blocks (a JACK port beside a JACK audio
    device, MidiOutputPort::isClockedByAudioBlocks) gets each block's messages on the audio
    thread at their frames in the block instead, and its queue stays for what the message
    thread sends (a stop's flush).

    A one-byte 0xFD in a queue flushes it (it is sent, which makes the device send note-offs,
    and everything behind it is dropped); a message due more than 0.2 s ahead belongs to a
    timeline that has been left and is dropped. Messages are sent outside the queue lock.

    Owned by a playback context. setMidiDeviceList on the message thread, updateAnchor and
    renderDeviceBlocks on the audio thread, the sending on the timer's thread.
*/
class MidiNoteDispatcher  : private juce::HighResolutionTimer
{
public:
    /** Whether the timer sends the messages; without it they go when dispatchPendingMessages is
        called, and the clock stands at the last anchor (tests that step the clock by hand). */
    enum class Ticking { byTimer, byHand };

    explicit MidiNoteDispatcher (Ticking = Ticking::byTimer);
    ~MidiNoteDispatcher() override;

    /** A fresh empty queue per instance (in order); the timer (byTimer) runs while there are some. */
    void setMidiDeviceList (const juce::Array<MidiOutputDeviceInstance*>&);

    /** The block starting at that stream time starts now. */
    void updateAnchor (const PlayHead&, double streamTime);
    void setAnchor (double editTime, double hiResMs);

    /** The edit time now: the anchor's plus the time since it was taken (stepped by hand: the
        anchor's). */
    double getCurrentDispatchTime() const;

    /** True once an anchor has been set. */
    bool hasAnchor() const noexcept     { return anchored.load(); }

    /** Audio thread: every instance renders the block (moved earlier by its device's delay) and
        its messages join its queue, or its port's frames of this block. */
    void renderDeviceBlocks (PlayHead&, juce::Range<double> streamTime, int numSamples);

    /** Appends messages (time stamps in edit seconds) to the queue of an instance. */
    void addMessagesToQueue (MidiOutputDeviceInstance&, const juce::Array<juce::MidiMessage>&);

    /** What the context's level meter takes of each block's messages (the note-on velocities);
        called on the audio thread. */
    std::function<void (const juce::Array<juce::MidiMessage>&)> onBlockMessages;

    /** Where messages go; by default the instance's device's sendMessageNow. Tests replace it. */
    std::function<void (MidiOutputDeviceInstance&, const juce::MidiMessage&)> sendMessage;

    /** One tick of the timer (tests call it directly). */
    void dispatchPendingMessages();

    bool isDispatching() const          { return isTimerRunning(); }
    int getNumQueued() const;

    /** Room kept in each queue so that the audio thread rarely grows it. */
    static constexpr int queueCapacity = 4096;

private:
    struct Entry
    {
        MidiOutputDeviceInstance* instance;
        std::vector<juce::MidiMessage> queue;
        size_t head = 0;
    };

    std::vector<std::unique_ptr<Entry>> devices;
    const Ticking ticking;
    // listLock (the queues): the audio thread fills them, the timer's thread empties them, the
    // message thread swaps the list. timeLock (the anchor): the audio thread sets it, the timer's
    // thread reads it, also while it holds listLock: listLock first, then timeLock.
    juce::CriticalSection timeLock, listLock;
    double anchorEditTime = 0.0, anchorHiResMs = 0.0;
    std::atomic<bool> anchored { false };
    bool askedForRealtime = false;      // timer thread
    std::vector<std::pair<MidiOutputDeviceInstance*, juce::MidiMessage>> toSend;

    void hiResTimerCallback() override;
    static void append (Entry&, const juce::MidiMessage&);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiNoteDispatcher)
};

} // namespace fervaline_engine
