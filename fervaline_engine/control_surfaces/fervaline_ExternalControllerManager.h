#pragma once

#include "../utilities/fervaline_SingletonHolder.h"
#include "../selection/fervaline_Selectable.h"
#include "../selection/fervaline_SelectionManager.h"
#include "fervaline_CustomControlSurface.h"

#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <vector>

namespace fervaline_engine
{

class Edit;
class EditViewState;
class SelectionManager;
class TransportControl;
class MidiOutputDevice;
class AudioFilter;
class VolumeAndPanFilter;
class VcaFilter;
class Track;
class ExternalController;
class AutomatableParameter;

//==============================================================================
/**
    The process-wide owner of the control-surface controllers and the one entry point through
    which the rest of the program reaches the surfaces.

    It follows one Edit at a time (the one the window manager names, with its view state and
    selection manager), listens to that Edit's transport and selection and watches its state
    tree, and fans every change out to the controllers. Full refreshes come at most every
    250 ms; the solo and mute lights of tracks soloed or muted through a parent blink every
    750 ms. A change message follows every change of the controller list.

    Channels are absolute: the n-th audio or folder track of the followed Edit that the view
    shows is channel n.

    Made on first use (again after deletion), filled by initialise at start-up and emptied by
    shutdown. Message thread, apart from the tree watcher's property callback.
*/
class ExternalControllerManager  : public juce::ChangeBroadcaster,
                                   private juce::ChangeListener,
                                   private juce::DeletedAtShutdown,
                                   private juce::Timer
{
public:
    ExternalControllerManager();
    ~ExternalControllerManager() override;

    FERVALINE_DECLARE_SINGLETON (ExternalControllerManager, SingletonPolicy::recreatable)

    //==============================================================================
    /** Creates the controllers, built-in device types first, then the custom surfaces saved in
        the user settings. */
    void initialise();

    /** Stops following any Edit and deletes every controller. */
    void shutdown();

    /** The Edit the surfaces follow (with its view and the selection manager of the tab that
        shows it); nulls for none. */
    void setCurrentEdit (EditViewState*, SelectionManager*);

    EditViewState* getCurrentViewState() const noexcept         { return currentEditViewState; }
    SelectionManager* getCurrentSelectionManager() const noexcept   { return currentSelectionManager.get(); }

    /** The followed Edit, or null. */
    Edit* getCurrentEdit() const noexcept;
    bool isCurrentEdit (const Edit*) const noexcept;

    /** The Edit goes: the surfaces stop following it. */
    void editAboutToBeDeleted (Edit*);

    /** The position report: the followed Edit's play position in its time format. */
    void editPositionChanged (double time, Edit*);

    /** A full refresh of every controller, at most one per 250 ms (later requests are joined
        into one at the end of the period). */
    void updateAllDevices();

    //==============================================================================
    /** The track on the channel of the followed Edit, or null. */
    Track* findTrackOnChannel (int channel) const;
    int getNumChannelTracks() const;

    /** The channel of the track at this index of the followed Edit's flat track list; -1 for
        another track, a negative index or none. */
    int getChannelForTrackIndex (int trackIndex) const;

    /** The channel of the track in the followed Edit, or -1. */
    int getChannelForTrack (const Track*) const;

    void markTrackOnChannelChanged (int channel);

    /** The mute and solo bits a surface shows for a track (AudioTrack::getMuteSoloStateFlags;
        a folder track's from its own switches). */
    static int getMuteSoloStateFlags (const Track&);

    /** The fader positions of the master's left and right gains (0 for no gain). */
    static void getMasterFaderPositions (const Edit&, float& left, float& right);

    //==============================================================================
    // Notifications, each fanned out to every controller.
    void playStateChanged (bool isPlaying);
    void recordStateChanged (bool isRecording);
    void timecodeChanged (int barsOrHours, int beatsOrMinutes, int ticksOrSeconds, int millisecsOrFrames,
                          bool isBarsBeats, bool isFrames);

    /** A track's meter level; trackIndex counts the followed Edit's flat track list. */
    void channelLevelChanged (float level, int trackIndex);
    void clickChanged (bool isClickOn);
    void snapChanged (bool isSnapOn);
    void loopChanged (bool isLoopOn);
    void automationModeChanged (bool isReading, bool isWriting);
    void punchInOutChanged();
    void updateUndoLights();
    void auxSendLevelsChanged();

    /** Every channel track's mute and solo flags; onlyBlinking sends only the states set
        through a parent track (with the blink phase). */
    void sendSoloAndMuteStates (bool onlyBlinking = false);
    void updateVolumeAndPanFilter (VolumeAndPanFilter*);
    void updateVcaFilter (VcaFilter*);

    /** Announces a new or changed plug-in to the surface that maps plug-ins, when there is one. */
    void filterChanged (AudioFilter*);

    //==============================================================================
    // User input from the surfaces, with absolute channels.

    /** Moves the track's fader; a track without one springs back to 0 dB on every surface. */
    void userMovedFader (float position, int channel);
    void userMovedPanPot (int channel, float pan);
    void userMovedAux (int channel, int bus, float position);
    void toggleAuxMute (int channel, int bus);
    void userPressedMute (int channel, bool volumeMute);
    void userPressedSolo (int channel);
    void userPressedSoloIsolate (int channel);
    void toggleTrackSelection (int channel);
    void selectFirstPluginOnChannel (int channel);
    void selectFirstClipOnChannel (int channel);
    void userMovedMasterLevelFader (float position);
    void userMovedMasterPanPot (float value);
    void userMovedQuickParam (float value);

    //==============================================================================
    /** The controllers, in creation order. */
    const juce::OwnedArray<ExternalController>& getControllers() const noexcept  { return controllers; }

    /** Appends a controller for the surface; the manager owns it from now on. */
    ExternalController* addController (std::unique_ptr<ControlSurface>);

    /** Makes a new custom MIDI surface of that name and a controller for it; false for a blank
        name or one a controller has already (a controller's settings are kept under its name). */
    bool createCustomController (const juce::String& name);

    /** Deletes a controller of the list (nothing for one that is not in it). */
    void deleteController (ExternalController*);

    juce::StringArray getAllControllerNames() const;

    /** "xtCount", read and written clamped to 0 .. 3. */
    int getXTCount() const;
    void setXTCount (int);
    void refreshXTOrder();

    /** What the extender settings need of the Mackie device types (MackieMCU::createTypes,
        installed at start-up): the MCU and its extenders are made through it, and told their
        chain positions. Without it there is no MCU, and the extender operations do nothing. */
    struct MackieTypes
    {
        std::function<std::unique_ptr<ControlSurface>()> createMcu;
        std::function<std::unique_ptr<ControlSurface> (int index)> createExtender;
        std::function<bool (const ControlSurface&)> isMcu, isExtender;

        /** Unit 0 is the MCU, 1 .. 3 the extenders; -1 for a unit "xtIndices" leaves out. */
        std::function<void (ControlSurface&, int position)> setChainPosition;
    };

    void setMackieTypes (MackieTypes t)                     { mackieTypes = std::move (t); }

    /** Makes one of the built-in device types that follow the Mackie row. */
    using SurfaceMaker = std::function<std::unique_ptr<ControlSurface>()>;

    /** Appends a device type to those initialise makes after the Mackie row, in the order
        added (the application adds them at start-up, in the program's order of devices);
        tests without them keep a list free of hardware types. */
    void addBuiltInType (SurfaceMaker maker)                { builtInTypes.push_back (std::move (maker)); }

    /** The chain position of the MCU (unit 0) and of each extender (units 1 .. xtCount) from
        an "xtIndices" text: a unit's position is the index of its first token once tokens that
        are no number, greater than xtCount or repeated are dropped; units the text leaves out
        follow in ascending order, as the order dialog shows them (a text without the main unit
        left it at position -1, whose faders then reached no track). */
    static juce::Array<int> getXTChainPositions (const juce::String& xtIndices, int xtCount);

    void midiInOutDevicesChanged();
    void updateDeviceStates();
    void updateParametersOfAll();

    /** True when a controller in use (its input port available, or enabled when it needs
        none) has the device as its MIDI output; such outputs are not offered as track
        destinations. False before the manager exists. */
    static bool isMidiOutputUsedByController (const MidiOutputDevice*);

    //==============================================================================
    /** Colouring for the track headers: each controller lays its colour over the last. */
    juce::Colour getTrackColour (int trackIndex) const;
    bool shouldTrackBeColoured (int trackIndex) const;
    bool shouldPluginBeColoured (Selectable*) const;

    /** The colour that marks a plug-in hardware is attached to: the first showing surface's
        selection colour, each further one's at 80 % over it; transparent black for none. */
    juce::Colour getSelectionColourFor (AudioFilter*) const;

    /** True when a controller in use that shows its selection has the channel of the track at
        this index (of the followed Edit's tracks) in its fader bank. */
    bool isTrackInSurfaceBank (int trackIndex) const;

    /** The selection colour of those controllers, each further one's at 80 % over the first's;
        transparent black when none shows the track. */
    juce::Colour getSurfaceColourForTrack (int trackIndex) const;

    /** The custom surfaces' rows that drive the target, over every controller in use. */
    juce::Array<CustomControlSurface::MappingRecord> getAllCustomMappings (int targetId) const;

    /** True when a selected object is a plug-in. */
    static bool selectionContainsFilter (const SelectableList&);

    //==============================================================================
    /** Watches the state tree of the followed Edit; null without one. */
    class EditTreeWatcher;
    EditTreeWatcher* getEditTreeWatcher() const noexcept    { return editTreeWatcher.get(); }

    /** The millisecond clock of the refresh throttle; tests put their own in. */
    using Clock = std::function<juce::uint32()>;
    void setClockForTesting (Clock c)                       { clock = std::move (c); }

    /** The blink phase of the lights set through a parent track. */
    bool isBlinkOn() const noexcept                         { return blinkOn; }

    //==============================================================================
    // MIDI learn: what the MIDI-assignable controls and the parameter change handler ask of
    // the surfaces.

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

    /** The first enabled controller whose surface takes MIDI-learn assignments, or null. */
    LearningController* getActiveCustomController() const;

    /** A stand-in answered before the controllers (null removes it); not owned. */
    void setActiveCustomController (LearningController* c) noexcept     { activeCustomController = c; }

    /** A surface told of every parameter the user changes (a host-side mapping client). No such
        client library exists on this platform, so none is there unless one is installed. */
    struct ParameterChangeSurface
    {
        virtual ~ParameterChangeSurface() = default;
        virtual void paramChanged (AutomatableParameter*) = 0;

        /** A plug-in was added after its Edit loaded, or changed. */
        virtual void filterChanged (AudioFilter*) {}

        /** The plug-in is being deleted. */
        virtual void removePluginMapping (AudioFilter*) {}

        /** The Edit has initialised, and is writing its live state before a save. */
        virtual void load (Edit&) {}
        virtual void save (Edit&) {}
    };

    ParameterChangeSurface* getParameterChangeSurface() const noexcept  { return parameterChangeSurface; }

    /** Not owned; null removes it. */
    void setParameterChangeSurface (ParameterChangeSurface* s) noexcept { parameterChangeSurface = s; }

private:
    //==============================================================================
    class BlinkTimer;

    std::unique_ptr<EditTreeWatcher> editTreeWatcher;
    juce::OwnedArray<ExternalController> controllers;
    juce::uint32 lastUpdateTime = 0;
    EditViewState* currentEditViewState = nullptr;
    // The tab's manager may go before the window manager names another one.
    juce::WeakReference<SelectionManager> currentSelectionManager;
    TransportControl* currentTransport = nullptr;
    std::unique_ptr<BlinkTimer> blinkTimer;
    bool blinkOn = false;
    Clock clock;
    LearningController* activeCustomController = nullptr;
    ParameterChangeSurface* parameterChangeSurface = nullptr;
    MackieTypes mackieTypes;
    std::vector<SurfaceMaker> builtInTypes;

    juce::uint32 now() const;
    void refreshAllNow();
    void toggleBlink();
    void forEachController (const std::function<void (ExternalController&)>&) const;
    bool isMackieFirst() const;
    void createBuiltInControllers();

    /** The controllers in use, showing their selection, whose bank holds the track's channel. */
    juce::Array<ExternalController*> getControllersShowingTrack (int trackIndex) const;

    /** The first controller's selection colour with each further one's at 80 % over it. */
    static juce::Colour mixSelectionColours (const juce::Array<ExternalController*>&);

    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void timerCallback() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ExternalControllerManager)
};

} // namespace fervaline_engine
