#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <memory>

namespace fervaline_engine
{

class Edit;
class PlayHead;
class TransportControl;
class PhysicalMidiInputDevice;

//==============================================================================
/**
    Lets an Edit follow an outside machine: chases incoming MIDI timecode with the Edit's
    transport (playing while quarter frames come, jumping when the code is more than 2 s away,
    nudging the device speed by ±1 % against a steady drift) and obeys MIDI machine control.

    Owned by a physical MIDI input's instance. The parsing runs on the MIDI thread and writes
    only atomics; every change to the transport is posted and made on the message thread (the
    posted messages and the timer), so the MIDI thread never waits for it.
*/
class MidiTimecodeReader  : private juce::MessageListener,
                            private juce::Timer
{
public:
    /** What the reader asks of the transport; TransportControl's forms by default. */
    struct Transport
    {
        virtual ~Transport() = default;
        virtual bool isPlaying() = 0;
        virtual void play() = 0;
        virtual void record() = 0;
        /** Stops with every stop option off. */
        virtual void stop() = 0;
        virtual void setPosition (double editTime) = 0;
        virtual void fastForwardOneStep() = 0;
        virtual void rewindOneStep() = 0;

        /** The Edit's transport through its public calls. */
        static std::unique_ptr<Transport> forTransportControl (TransportControl&);
    };

    /** The play head is the one the Edit plays with (its context's); the device gives the
        ignore-hours flag. */
    MidiTimecodeReader (Edit&, PlayHead&, std::unique_ptr<Transport>, const PhysicalMidiInputDevice* = nullptr);
    ~MidiTimecodeReader() override;

    //==============================================================================
    /** MIDI thread: true when the message was a full or quarter frame and was used. */
    bool handleMTCMessage (const juce::MidiMessage&);

    /** MIDI thread: an MMC command byte, or a locate. */
    void handleMMCCommand (int command);
    void handleMMCGoto (int hours, int minutes, int seconds, int frames);

    /** Reads the Edit's "midiTimecodeOffset" and ignore-hours setting again (message thread);
        done when made and with each message. */
    void refreshSettings();

    //==============================================================================
    double getLastTime() const noexcept         { return lastTime.load(); }
    double getLastEditTime() const noexcept     { return lastEditTime.load(); }
    double getAverageDrift() const noexcept     { return averageDrift.load(); }
    int getDriftCount() const noexcept          { return driftCount.load(); }

    /** The speed compensation of the last completed cycle (also given to the device manager). */
    int getSpeedCompensation() const noexcept   { return speedCompensation.load(); }

    /** The silence after which playback stops: 100 ms, or 200 ms just after it started. */
    void runTimerCheckForTests()                { timerCallback(); }

    /** The clock the silence is measured on (tests give their own; set before any message). */
    std::function<double()> getMillisecondCounter = [] { return juce::Time::getMillisecondCounterHiRes(); };

    //==============================================================================
    /** A change for the message thread: 1 stop at the last code, 2 play, 3 move to the last
        code, 10 an MMC command, 11 an MMC locate. */
    struct TCMessage  : public juce::Message
    {
        TCMessage (int t, int a = 0, int b = 0, int c = 0, int d = 0)  : type (t), values { a, b, c, d } {}
        const int type;
        const int values[4];
    };

private:
    void handleMessage (const juce::Message&) override;
    void handleTCMessage (const TCMessage&);
    void timerCallback() override;

    void post (int type, int a = 0, int b = 0, int c = 0, int d = 0);
    double codeSeconds (int h, int m, int s, int f, int rateType) const noexcept;
    void completeQuarterFrameCycle();
    void stopAtLastTime();
    void zeroDrift() noexcept   { driftResetRequested = true; }

    Edit& edit;
    PlayHead& playHead;
    std::unique_ptr<Transport> transport;
    const PhysicalMidiInputDevice* device;

    // Assembled on the MIDI thread only.
    int hours = 0, minutes = 0, seconds = 0, frames = 0, rateType = 0;
    double drift = 0.0;
    int cycles = 0;

    // Written by the MIDI thread as it parses: the code's times, the drift and its count and
    // compensation; relocating is set there and cleared by the message thread once the jump is made.
    std::atomic<double> lastTime { 0.0 }, lastEditTime { 0.0 }, averageDrift { 0.0 };
    std::atomic<int> driftCount { 0 }, speedCompensation { 0 };
    std::atomic<bool> relocating { false };

    // Written by the message thread: the Edit's offset, the transport's state, a drift reset
    // (taken by the MIDI thread).
    std::atomic<double> offset { 0.0 };
    std::atomic<bool> driftResetRequested { false }, transportPlaying { false };

    // Written by both: the MIDI thread on each quarter frame, the message thread when it locks on.
    std::atomic<double> lastQuarterFrameMs { 0.0 }, silenceLimitMs { 100.0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiTimecodeReader)
};

} // namespace fervaline_engine
