#pragma once

#include <fervaline_engine/utilities/fervaline_SingletonHolder.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class LevelMeterComponent;

//==============================================================================
/**
    The one timer that refreshes every level meter of the process, 30 times a second, in the
    order the meters were made. Meters register themselves; the timer runs only while one exists.

    It also holds the process's playing flag (the transport's play state, which a new meter copies)
    and the operations that reach every meter: setting all modes and resetting all overload
    indicators. Created on first use, deleted at shut-down. Message thread only.
*/
class LevelMeterComponentManager  : public juce::DeletedAtShutdown,
                                    private juce::Timer
{
public:
    FERVALINE_DECLARE_SINGLETON (LevelMeterComponentManager, fervaline_engine::SingletonPolicy::recreatable)
    ~LevelMeterComponentManager() override;

    /** Refreshes every registered meter (the timer's tick). */
    void refreshAllMeters();

    /** Stores the play state and, when it changed, tells every meter. Safe to call before any
        meter exists (no manager is made for it). */
    static void setPlaying (bool isPlaying);
    static bool isPlaying() noexcept;

    /** Clears every meter's measurer, stores the mode there, refreshes the meters, then asks the
        selection managers to refresh (property rows that show the mode). Modes outside 0..2 are
        ignored. */
    static void setAllMeterModes (int mode);

    /** Sets the reset flag of every client of every meter's measurer: the overload indicators
        clear at the next refresh. */
    static void resetAllOverloadIndicators();

    int getNumMeters() const noexcept                   { return meters.size(); }
    int getRefreshRate() const noexcept                 { return refreshRate; }

    /** Ticks per second; a rate below 1 stops the timer. */
    void setRefreshRate (int timesPerSecond);

    //==============================================================================
    /** The millisecond counter the meters' ballistics read (the toolkit's approximate counter);
        tests replace it. */
    static juce::uint32 now();
    static void setClockForTests (std::function<juce::uint32()>);

    /** @internal */
    void addMeter (LevelMeterComponent&);
    /** @internal */
    void removeMeter (LevelMeterComponent&);

private:
    //==============================================================================
    LevelMeterComponentManager() = default;

    juce::Array<LevelMeterComponent*> meters;
    int refreshRate = 30;

    void startRefreshing();
    void timerCallback() override                       { refreshAllMeters(); }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LevelMeterComponentManager)
};
