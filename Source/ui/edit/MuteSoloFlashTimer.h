#pragma once

#include <juce_events/juce_events.h>

class MuteSoloFlasher;

//==============================================================================
/**
    The one clock of every blinking mute and solo display: every 750 ms it flips the shared
    phase and tells every registered flasher, in registration order, so that all of them blink
    in step.

    Made by the first flasher; runs until the shut-down deletes it. Message thread only.
*/
class MuteSoloFlashTimer  : private juce::Timer,
                            private juce::DeletedAtShutdown
{
public:
    /** The timer, or null before the first flasher made it (and after the shut-down). */
    static MuteSoloFlashTimer* getInstanceWithoutCreating() noexcept    { return instance; }

    bool getPhase() const noexcept                  { return phase; }
    int getNumFlashers() const noexcept             { return flashers.size(); }

    /** Flips the phase and tells every flasher: what each tick does (tests call it directly). */
    void flip();

    static constexpr int periodMs = 750;

private:
    friend class MuteSoloFlasher;

    MuteSoloFlashTimer();
    ~MuteSoloFlashTimer() override;

    static MuteSoloFlashTimer& getOrCreate();
    void timerCallback() override                   { flip(); }

    static inline MuteSoloFlashTimer* instance = nullptr;
    juce::Array<MuteSoloFlasher*> flashers;
    bool phase = false;

    JUCE_DECLARE_NON_COPYABLE (MuteSoloFlashTimer)
};
