#pragma once

#include "fervaline_ReWireEvents.h"
#include "../../playback/audionodes/fervaline_NodeRenderContext.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <bitset>
#include <vector>

namespace fervaline_engine
{

class Edit;
class TempoPosition;
struct TempoSection;

//==============================================================================
/**
    One opened ReWire device (another program's panel), shared by every ReWire plug-in that
    names it; they count themselves in its user count. Made by the ReWireSystem on the first
    request for its name, closed and deleted with the system at shut-down.

    Owns the two drive records and what they point at. The first plug-in to render in a block
    drives the device; with several users their MIDI goes to the device with the next drive.
    A 50 ms timer passes the device's requests (play, stop, move, tempo, signature, loop) to the
    Edit's transport and, while no audio flows, drives the device idly.

    Construction, prepareToPlay and the timer: message thread. updateTempoAndPosition and
    process: audio thread; process and the idle drive hold the device's lock.
*/
class ReWireDevice  : private juce::Timer
{
public:
    /** Reads the device's channel names; a failed read is logged and leaves them empty. */
    ReWireDevice (ReWireLibrary&, ReWireLibrary::Handle, const juce::String& name, int index);
    ~ReWireDevice() override;

    const juce::String& getName() const noexcept                { return name; }
    int getIndex() const noexcept                               { return index; }
    const juce::StringArray& getChannelNames() const noexcept   { return channelNames; }
    ReWireLibrary::Handle getHandle() const noexcept            { return handle; }
    ReWireLibrary& getLibrary() const noexcept                  { return library; }

    int getUserCount() const noexcept                           { return userCount; }
    void addUser() noexcept                                     { ++userCount; }
    void removeUser() noexcept                                  { userCount = juce::jmax (0, userCount - 1); }

    /** True when the device's program says it runs. */
    bool isPanelAppLaunched() const;
    void quitPanelApp();

    /** Closes the device when its program lets it go; true when closed (or never open). */
    bool closeIfPossible();

    //==============================================================================
    /** Adds the two channels (when 0 or more) to the requested ones, sizes the buffers and
        sends the audio info; a refusal is logged and shown as "Couldn't start ReWire plugin: "
        with the library's text, and gives false. */
    bool prepareToPlay (int blockSize, int leftChannel, int rightChannel, Edit*, double sampleRate);

    /** Tempo, signature and position for the next drive, from the section at the cursor. */
    void updateTempoAndPosition (const TempoPosition&) noexcept;
    void updateTempoAndPosition (const TempoSection&, double quarterNotes) noexcept;

    /** Drives the device when this is the first user of the block, passes the context's MIDI
        on, puts the device's MIDI into it and copies the two channels into its buffer. */
    void process (const NodeRenderContext&, int leftChannel, int rightChannel, int bus, int channel);

    /** A plug-in stopped playing: no channels requested, no MIDI waiting. */
    void clearRequestedChannelsAndPendingEvents();

    //==============================================================================
    /** The drive records as the last drive left them; for tests. */
    const ReWireRecords::DriveInput& getDriveInput() const noexcept     { return input; }
    const juce::BigInteger& getRequestedChannels() const noexcept       { return requestedChannels; }

    /** Runs one timer tick now; for tests. */
    void relayRequestsNow()                                             { timerCallback(); }

    /** The most MIDI events a drive takes, and the most that several users may queue for it. */
    static constexpr int maxInputEvents = 200, maxPendingEvents = 1024;

    /** Milliseconds without a drive from the audio thread after which the timer drives. */
    static constexpr juce::uint32 idleDriveAfterMs = 400;

private:
    ReWireLibrary& library;
    ReWireLibrary::Handle handle;
    bool open = true;
    const juce::String name;
    const int index;
    juce::StringArray channelNames;
    int userCount = 0;

    ReWireRecords::DriveInput input;
    ReWireRecords::DriveOutput output;
    ReWireRecords::Event inputEvents[maxInputEvents];
    std::vector<ReWireRecords::Event> outputEvents, pendingEvents;
    int maxOutputEvents = 32;

    juce::AudioBuffer<float> audioBuffer { 2, 128 };
    uint16_t channelMap[256] = {};
    juce::BigInteger requestedChannels;

    // The notes sent and not yet released, by bus, channel and note, so that a stop can release them.
    std::bitset<256 * 16 * 128> soundingNotes;
    bool hasSoundingNotes = false, releasePending = false;

    std::atomic<juce::uint32> lastDriveTime { 0 };
    std::atomic<int> blockCounter { 0 };
    double sampleRate = 44100.0, lastPlayPosition = 0.0, jumpWindow = 0.06;
    bool wasPlaying = false;
    Edit* edit = nullptr;

    // Set for the next drive by updateTempoAndPosition.
    std::atomic<int32_t> nextTempo { 120000 }, nextNumerator { 4 }, nextDenominator { 4 }, nextPosition { 0 };

    // Loop state as the device sees it, in 1/15360 quarter notes.
    std::atomic<int32_t> loopStart { 0 }, loopEnd { 0 };
    std::atomic<bool> loopOn { false };

    // Requests from the drive (audio thread or idle drive) to the timer: each value is stored
    // before its flag (release), and read after taking the flag (acquire).
    std::atomic<double> requestedPosition { 0.0 };
    std::atomic<int> requestedTempo { 120000 }, requestedNumerator { 4 }, requestedDenominator { 4 };
    std::atomic<int32_t> requestedLoopStart { 0 }, requestedLoopEnd { 0 };
    std::atomic<bool> requestedLoopOn { false };
    std::atomic<bool> signatureRequested { false }, tempoRequested { false }, loopRequested { false },
                      moveRequested { false }, playRequested { false }, stopRequested { false };

    juce::CriticalSection lock;

    void resetRecords();
    void readDeviceInfo (bool keepChannelNames);
    void setEventList (ReWireRecords::EventList&, ReWireRecords::Event*, int capacity) noexcept;
    void drive() noexcept;
    void prepareDriveFields (int numSamples, int playMode, bool rendering) noexcept;
    void addInputEvent (const ReWireRecords::Event&) noexcept;
    void appendPendingEvents() noexcept;
    void releaseSoundingNotes() noexcept;
    void noteSent (const ReWireRecords::Event&) noexcept;
    int getPlayMode (const NodeRenderContext&) noexcept;
    void handleOutputEvents (juce::Array<juce::MidiMessage>*) noexcept;
    void readLoopFromEdit();
    void timerCallback() override;

    JUCE_DECLARE_NON_COPYABLE (ReWireDevice)
};

} // namespace fervaline_engine
