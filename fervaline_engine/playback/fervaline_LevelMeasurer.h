#pragma once

#include "devices/fervaline_OutputLevelMeter.h"
#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

namespace fervaline_engine
{

//==============================================================================
/**
    Turns audio blocks and MIDI messages into the peak or RMS levels that meters show.

    Embedded in its owner (a playback context, an input or output device, a track's meter).
    Meters register a Client and read the newest level of each channel, with the time it was
    reached, from that record. The audio thread measures and writes the records; the message
    thread reads them and resets `changed`. No lock: every field of a record is an atomic word
    read and written relaxed, and a meter that sees a level with a slightly older time is fine.

    addClient and removeClient run on the message thread, also while blocks are measured (a meter
    appears while playing): the client list is guarded by a spin lock that the audio thread only
    tries, so a block that meets a change measures nothing and never waits.
*/
class LevelMeasurer  : public OutputLevelMeter
{
public:
    /** What processBuffer measures. */
    enum Mode
    {
        peakMode            = 0,
        rmsMode             = 1,
        averageAndSpread    = 2
    };

    /** Decibels below or at this stand for silence. */
    static constexpr float minusInfinityDb = -100.0f;

    //==============================================================================
    /**
        The levels one meter reads: two channel records (time and level in dB), two clip flags,
        the MIDI level with its time, and a `changed` flag the meter resets once it has drawn.

        Owned by the meter; must be removed from its measurer before it is destroyed.
    */
    class Client
    {
    public:
        Client() = default;
        virtual ~Client() = default;

        /** Called when the measurer the client is registered with is destroyed. */
        virtual void levelMeasurerDeleted (LevelMeasurer&) {}

        struct ChannelLevel
        {
            std::atomic<juce::uint32> time { 0 };           ///< approximate millisecond counter
            std::atomic<float> levelDb { minusInfinityDb };
        };

        ChannelLevel levels[2];
        std::atomic<bool> clip[2] { false, false };
        std::atomic<juce::uint32> midiTime { 0 };
        std::atomic<float> midiLevelDb { minusInfinityDb };
        std::atomic<bool> changed { true };

        /** Levels to -100 dB, times to 0, clip flags off; marks the record changed. */
        void reset() noexcept;

    private:
        JUCE_DECLARE_NON_COPYABLE (Client)
    };

    //==============================================================================
    /** Peak mode, MIDI levels off, every level cleared. */
    LevelMeasurer();

    /** Tells every client it is going away. */
    ~LevelMeasurer();

    void setMode (Mode m) noexcept                      { mode.store (m, std::memory_order_relaxed); }
    Mode getMode() const noexcept                       { return mode.load (std::memory_order_relaxed); }

    /** MIDI levels are measured only while this is on. */
    void setShowMidi (bool shouldShow) noexcept         { showMidi.store (shouldShow, std::memory_order_relaxed); }
    bool isShowingMidi() const noexcept                 { return showMidi.load (std::memory_order_relaxed); }

    //==============================================================================
    void addClient (Client&);

    /** Removes the first occurrence. */
    void removeClient (Client&);

    int getNumClients() const noexcept;

    /** Resets every client's record and the overall level. */
    void clear() noexcept;

    /** Sets `changed` on every client. */
    void markClientsChanged() noexcept;

    //==============================================================================
    /** Measures up to the first two channels of a block. Audio thread: no allocation, no wait.
        A non-finite sample reads as the largest float: it clips, and no record ever holds NaN. */
    void processBuffer (const juce::AudioBuffer<float>&, int startSample, int numSamples) noexcept override;

    /** Raises the clients' MIDI level to the loudest note-on of the block (velocity / 127). */
    void processMidi (const juce::Array<juce::MidiMessage>&) noexcept;

    /** Raises the clients' MIDI level to a gain. */
    void addMidiLevel (float gain) noexcept;

    float getOverallLevelDb() const noexcept            { return overallLevelDb.load (std::memory_order_relaxed); }
    bool haveLevelsChanged() const noexcept             { return levelsChanged.load (std::memory_order_relaxed) != 0; }

private:
    //==============================================================================
    std::atomic<Mode> mode { peakMode };                    // written by the message thread
    std::atomic<int> levelsChanged { 1 };                   // written by clear() only
    std::atomic<bool> showMidi { false };                   // written by the message thread
    std::atomic<float> overallLevelDb { minusInfinityDb };  // written by clear() only
    juce::Array<Client*> clients;
    mutable juce::SpinLock clientLock;

    void raiseChannelLevel (int channel, float gain, juce::uint32 now) noexcept;
    void raiseMidiLevel (float gain) noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LevelMeasurer)
};

} // namespace fervaline_engine
