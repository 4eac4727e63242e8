#pragma once

#include "../utilities/fervaline_SingletonHolder.h"

#include <juce_events/juce_events.h>

namespace fervaline_engine
{

class Edit;
class EditViewState;
class MidiOutputDevice;
class AudioFilter;

//==============================================================================
/**
    Drives the control surfaces. The surfaces follow one Edit at a time; the Edit tells the
    manager when it goes and asks it to resend solo and mute states after loading.

    Process-wide (created again after deletion); message thread.
*/
class ExternalControllerManager  : private juce::DeletedAtShutdown
{
public:
    ExternalControllerManager();
    ~ExternalControllerManager() override;

    FERVALINE_DECLARE_SINGLETON (ExternalControllerManager, SingletonPolicy::recreatable)

    /** The Edit the surfaces follow (compared by identity), or null. Another Edit (or null)
        also drops the followed view state. */
    Edit* getCurrentEdit() const noexcept   { return currentEdit; }
    void setCurrentEdit (Edit*);

    /** The view the surfaces follow (compared by identity), and with it its Edit; null for none. */
    EditViewState* getCurrentViewState() const noexcept     { return currentViewState; }
    void setCurrentViewState (EditViewState*);

    /** Sends every track's solo and mute state to the surfaces. */
    void sendSoloAndMuteStates();

    /** True when an enabled surface uses the device as its MIDI output (none do until surfaces
        exist); such outputs are not offered as track destinations. */
    bool isMidiOutputUsedByController (const MidiOutputDevice*) const   { return false; }

    /** How many times the states were resent (the surfaces' bookkeeping). */
    int getNumSoloAndMuteRefreshes() const noexcept     { return numRefreshes; }

    /** Tells every surface the punch-in state and the click state of the Edit they follow. */
    void punchOnOffChanged (bool isPunching);
    void clickChanged (bool isClickOn);

    /** The last punch and click states told (false before any). */
    bool getLastPunchState() const noexcept             { return lastPunchState; }
    bool getLastClickState() const noexcept             { return lastClickState; }

    /** Lets every surface read its Edit's settings again. */
    void updateAllDevices();
    int getNumDeviceUpdates() const noexcept            { return numDeviceUpdates; }

    /** Tell every surface that the followed view's snapping or loop switch changed, or that
        the Edit's cursor moved. */
    void snapChanged (bool isSnapping);
    void loopChanged (bool isLooping);
    void editPositionChanged (Edit*);

    bool getLastSnapState() const noexcept              { return lastSnapState; }
    bool getLastLoopState() const noexcept              { return lastLoopState; }
    int getNumEditPositionChanges() const noexcept      { return numEditPositionChanges; }

    /** Announces a new or changed plug-in to the surfaces that map plug-ins. */
    void filterChanged (AudioFilter*);
    int getNumFilterChanges() const noexcept            { return numFilterChanges; }

    /** A track's meter level (a gain) for the surfaces that show levels; the channel is the
        track's place among the Edit's tracks. */
    void channelLevelChanged (int channel, float level);
    int getLastLevelChannel() const noexcept            { return lastLevelChannel; }
    float getLastChannelLevel() const noexcept          { return lastChannelLevel; }
    int getNumChannelLevelChanges() const noexcept      { return numChannelLevelChanges; }

    /** Tells every surface the automation read and write switches of an Edit. */
    void automationModeChanged (bool isReading, bool isWriting);
    bool getLastAutomationReadState() const noexcept    { return lastAutomationRead; }
    bool getLastAutomationWriteState() const noexcept   { return lastAutomationWrite; }

private:
    Edit* currentEdit = nullptr;
    int lastLevelChannel = -1, numChannelLevelChanges = 0;
    float lastChannelLevel = 0.0f;
    EditViewState* currentViewState = nullptr;
    int numRefreshes = 0, numDeviceUpdates = 0, numFilterChanges = 0, numEditPositionChanges = 0;
    bool lastPunchState = false, lastClickState = false, lastSnapState = false, lastLoopState = false;
    bool lastAutomationRead = false, lastAutomationWrite = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ExternalControllerManager)
};

} // namespace fervaline_engine
