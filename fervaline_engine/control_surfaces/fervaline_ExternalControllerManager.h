#pragma once

#include "../utilities/fervaline_SingletonHolder.h"
#include "../selection/fervaline_Selectable.h"
#include "fervaline_CustomControlSurface.h"

#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

namespace fervaline_engine
{

class Edit;
class EditViewState;
class MidiOutputDevice;
class AudioFilter;
class ExternalController;
class AutomatableParameter;

//==============================================================================
/**
    Drives the control surfaces: owns the ExternalControllers, answers what they attach to
    (MIDI outputs, plug-in colours, custom mappings) and watches the state tree of the Edit they
    follow. The surfaces follow one Edit at a time; the Edit tells the manager when it goes and
    asks it to resend solo and mute states after loading. A change message follows every change
    of the controller list.

    Process-wide (created again after deletion); message thread.
*/
class ExternalControllerManager  : public juce::ChangeBroadcaster,
                                   private juce::DeletedAtShutdown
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

    //==============================================================================
    /** The controllers, in creation order. */
    const juce::OwnedArray<ExternalController>& getControllers() const noexcept  { return controllers; }

    /** Appends a controller for the surface; the manager owns it from now on. */
    ExternalController* addController (std::unique_ptr<ControlSurface>);

    /** Makes a new custom MIDI surface of that name and a controller for it. */
    bool createCustomController (const juce::String& name);

    /** Deletes a controller of the list (nothing for one that is not in it). */
    void deleteController (ExternalController*);

    /** True when a controller in use (its input port available, or enabled when it needs
        none) has the device as its MIDI output; such outputs are not offered as track
        destinations. False before the manager exists. */
    static bool isMidiOutputUsedByController (const MidiOutputDevice*);

    /** The colour that marks a plug-in hardware is attached to: the first showing surface's
        selection colour, each further one's at 80 % over it; transparent black for none. */
    juce::Colour getSelectionColourFor (AudioFilter*) const;

    /** The custom surfaces' rows that drive the target, over every controller in use. */
    juce::Array<CustomControlSurface::MappingRecord> getAllCustomMappings (int targetId) const;

    /** True when a selected object is a plug-in. */
    static bool selectionContainsFilter (const SelectableList&);

    /** Watches the state tree of the Edit the surfaces follow; null without one. */
    class EditTreeWatcher;
    EditTreeWatcher* getEditTreeWatcher() const noexcept    { return editTreeWatcher.get(); }

    //==============================================================================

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

    /** Makes every controller look up its MIDI devices again (a MIDI input or output was
        switched on or off). */
    void midiInOutDevicesChanged();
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

    //==============================================================================
    // MIDI learn: what the MIDI-assignable controls and the parameter change handler ask of
    // the surfaces. The surfaces register here once they exist; until then there are none.

    /** A controller whose surface takes MIDI-learn assignments, as the learn menus see it. */
    struct LearningController
    {
        virtual ~LearningController() = default;

        /** False while the controller has no surface. */
        virtual bool hasSurface() const = 0;
        virtual int getNumParameterControls() const = 0;
        virtual int getNumFaderChannels() const = 0;

        /** The first channel of the controller's current fader bank. */
        virtual int getChannelOffset() const = 0;
    };

    /** The first enabled controller (with its MIDI input present when it needs one) whose
        surface takes MIDI-learn assignments, or null. */
    LearningController* getActiveCustomController() const noexcept     { return activeCustomController; }

    /** The custom control surface registers itself (null when it goes). Not owned. */
    void setActiveCustomController (LearningController* c) noexcept     { activeCustomController = c; }

    /** The surface channel of the track at this index of the current Edit's track list: its
        place among the audio and folder tracks that are shown; -1 for another track or index. */
    int getChannelForTrackIndex (int trackIndex) const;

    /** True when a controller in use that shows its selection has the channel of the track at
        this index (of the current Edit's tracks) in its fader bank. */
    bool isTrackInSurfaceBank (int trackIndex) const;

    /** The selection colour of those controllers, each further one's at 80 % over the first's;
        transparent black when none shows the track. */
    juce::Colour getSurfaceColourForTrack (int trackIndex) const;

    /** A surface told of every parameter the user changes (a host-side mapping client). No such
        client library exists on this platform, so none is there unless one is installed. */
    struct ParameterChangeSurface
    {
        virtual ~ParameterChangeSurface() = default;
        virtual void paramChanged (AutomatableParameter*) = 0;
    };

    ParameterChangeSurface* getParameterChangeSurface() const noexcept  { return parameterChangeSurface; }

    /** Not owned; null removes it. */
    void setParameterChangeSurface (ParameterChangeSurface* s) noexcept { parameterChangeSurface = s; }

private:
    juce::OwnedArray<ExternalController> controllers;
    std::unique_ptr<EditTreeWatcher> editTreeWatcher;
    Edit* currentEdit = nullptr;
    int lastLevelChannel = -1, numChannelLevelChanges = 0;
    float lastChannelLevel = 0.0f;
    EditViewState* currentViewState = nullptr;
    int numRefreshes = 0, numDeviceUpdates = 0, numFilterChanges = 0, numEditPositionChanges = 0;
    bool lastPunchState = false, lastClickState = false, lastSnapState = false, lastLoopState = false;
    bool lastAutomationRead = false, lastAutomationWrite = false;
    LearningController* activeCustomController = nullptr;
    ParameterChangeSurface* parameterChangeSurface = nullptr;

    void followEdit (Edit*);

    /** The controllers in use, showing their selection, whose bank holds the track's channel. */
    juce::Array<ExternalController*> getControllersShowingTrack (int trackIndex) const;

    /** The first controller's selection colour with each further one's at 80 % over it. */
    static juce::Colour mixSelectionColours (const juce::Array<ExternalController*>&);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ExternalControllerManager)
};

} // namespace fervaline_engine
