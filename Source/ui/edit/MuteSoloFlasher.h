#pragma once

//==============================================================================
/**
    Mixed into every component that shows a track's mute and solo state: registered with the
    shared MuteSoloFlashTimer for its lifetime, it is told each new blink phase, so that indirect
    states blink in step across all windows.

    Message thread only.
*/
class MuteSoloFlasher
{
public:
    MuteSoloFlasher();
    virtual ~MuteSoloFlasher();

    /** The new phase, every 750 ms. */
    virtual void setFlashState (bool flashOn) = 0;

    /** The phase now (false before the clock exists), so a new display starts in step. */
    static bool getCurrentFlashState() noexcept;
};
