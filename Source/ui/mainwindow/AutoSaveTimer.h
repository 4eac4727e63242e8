#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace fervaline_engine { class Edit; }
class EditTab;

//==============================================================================
/**
    Asks its Edit tab to autosave one autosave interval ("autoSaveInterval", minutes, at most 60,
    0 or less: off) after it first noticed an unsaved change that can be undone; never while a
    mouse button is held, the window runs a task behind its progress bar, or the Edit plays or
    records. A save in between returns it to idle; every autosave is followed by reset(), so an
    Edit left unsaved is autosaved once an interval.

    Owned by its Edit tab. Message thread only.
*/
struct AutoSaveTimer  : public juce::Timer
{
    explicit AutoSaveTimer (EditTab& owner);
    ~AutoSaveTimer() override;

    static constexpr int tickIntervalMs = 3000;
    static constexpr int holdOffSeconds = 5;

    void timerCallback() override;

    /** One tick's test for this Edit. */
    void attemptAutoSave (fervaline_engine::Edit&);

    /** Back to idle, with no autosave within the next 5 seconds. */
    void reset();

    /** No autosave within the next 5 seconds (the transport asks this while it runs). */
    void postpone();

    /** The interval in minutes, as the user set it. */
    static double getAutoSaveInterval();

    /** The time the ticks read (the system's by default; tests move their own). */
    using Clock = std::function<juce::Time()>;
    void setClock (Clock);
    juce::Time now() const;

    EditTab& owner;
    juce::Time nextAllowedTime;
    juce::Time lastChangeTime;      // 0: no change noted

private:
    Clock clock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AutoSaveTimer)
};
