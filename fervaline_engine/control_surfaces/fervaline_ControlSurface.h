#pragma once

#include "../selection/fervaline_Selectable.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <functional>

namespace fervaline_engine
{

class Edit;
class EditViewState;
class ExternalController;
class ExternalControllerManager;
class SelectionManager;
class TransportControl;
class Track;

//==============================================================================
/** One parameter as a device shows it: a label, its value as text, and the value mapped to
    0..1. The texts are NUL-terminated UTF-8 that never ends inside a character. */
struct ParameterSetting
{
    ParameterSetting() noexcept     { label[0] = 0; valueText[0] = 0; }

    char label[32];
    char valueText[32];
    float value = 0.0f;
};

/** One marker as a device shows it. */
struct MarkerSetting
{
    MarkerSetting() noexcept        { label[0] = 0; }

    char label[32];
    int number = 0;
    bool syncFlag = false;      // true for a marker synced to absolute time
};

//==============================================================================
/**
    The driver of one kind of hardware controller: it turns the device's MIDI into actions on
    the Edit the surfaces follow, and shows the state of that Edit on the device.

    The base holds the device's fixed description (each type sets it in its constructor), the
    notifications through which its controller and the manager tell the device what changed
    (the virtual operations below, in their fixed order), and the user actions that a device
    type calls when one of its controls moves. Every user action does nothing while the
    surface's transport records in safe-record mode, unless its doc says otherwise, and
    tolerates a missing Edit, transport, track or parameter by doing nothing.

    Fader positions are 0..1: a position p is 20 ln (p) + 6 dB; pan is -1..1. Channels and
    slots are relative to the controller's banks.

    Owned by exactly one ExternalController, which deletes it; the surface keeps plain pointers
    back to its controller and the manager. Message thread, apart from wantsMessage (the MIDI
    input's thread).
*/
class ControlSurface  : public Selectable
{
public:
    explicit ControlSurface (ExternalControllerManager&);

    /** Tells the selectable listeners that the surface goes away. */
    ~ControlSurface() override;

    //==============================================================================
    juce::String getDescription() override          { return deviceDescription; }
    void selectedStateChanged (bool isNowSelected) override     { Selectable::selectedStateChanged (isNowSelected); }
    void markChanged() override                     { Selectable::markChanged(); }

    /** Sent when the controller is made and whenever its ports or enable state change; true
        while the controller counts as enabled. The device starts up or switches itself off. */
    virtual void initialiseDevice (bool isOnline) = 0;

    /** Sent by the controller's destructor before the surface is deleted. */
    virtual void shutDownDevice() = 0;

    /** Lights that follow settings no other notification covers; sent after every full refresh. */
    virtual void updateMiscFeatures() = 0;

    /** One message from the device, on the message thread in arrival order. */
    virtual void acceptMidiMessage (const juce::MidiMessage&) = 0;

    virtual void moveFader (int channel, float position) = 0;
    virtual void moveMasterLevelFader (float left, float right) = 0;
    virtual void movePanPot (int channel, float pan) = 0;

    /** The channel's send on the current aux bank: its (shortened) bus name and level. */
    virtual void moveAux (int channel, const char* busName, float position) = 0;

    /** The channel has no send on the current aux bank. */
    virtual void clearAux (int /*channel*/)         {}

    /** flags: the track's mute and solo bits (AudioTrack::getMuteSoloStateFlags). isBright is
        the blink phase for the states set through a parent track; a full refresh sends true. */
    virtual void updateSoloAndMute (int channel, int flags, bool isBright) = 0;
    virtual void soloCountChanged (bool anySoloTracks) = 0;
    virtual void playStateChanged (bool isPlaying) = 0;
    virtual void recordStateChanged (bool isRecording) = 0;
    virtual void automationReadModeChanged (bool isReading) = 0;
    virtual void automationWriteModeChanged (bool isWriting) = 0;

    /** The bank's first channel and one (shortened) name per channel of the bank, empty where
        there is no track. */
    virtual void faderBankChanged (int newStartChannel, const juce::StringArray& trackNames) = 0;
    virtual void channelLevelChanged (int channel, float level) = 0;
    virtual void trackSelectionChanged (int channel, bool isSelected) = 0;

    /** Whether any input of the channel's track is armed. */
    virtual void trackRecordEnabled (int channel, bool isEnabled) = 0;
    virtual void masterLevelsChanged (float left, float right) = 0;

    /** The position report: bars, beats, ticks and 0, or hours, minutes, seconds and
        milliseconds or frames. */
    virtual void timecodeChanged (int barsOrHours, int beatsOrMinutes, int ticksOrSeconds,
                                  int millisecsOrFrames, bool isBarsBeats, bool isFrames) = 0;
    virtual void clickChanged (bool isClickOn) = 0;
    virtual void snapChanged (bool isSnapOn) = 0;
    virtual void loopChanged (bool isLoopOn) = 0;
    virtual void midiTimecodeSyncChanged (bool isOn) = 0;
    virtual void punchInOutChanged (bool isOn) = 0;
    virtual void undoStatusChanged (bool /*canUndo*/, bool /*canRedo*/)    {}
    virtual void parameterChanged (int slot, const ParameterSetting&) = 0;
    virtual void clearParameter (int slot) = 0;
    virtual void markerChanged (int slot, const MarkerSetting&) = 0;
    virtual void clearMarker (int slot) = 0;

    /** -1 .. 7: bank b shows the sends to bus b, -1 each track's first send. */
    virtual void auxBankChanged (int /*bank*/)      {}

    /** Asked on the MIDI input's thread for every message of the controller's input port: true
        keeps the message for this surface alone, false lets it through to the normal MIDI
        input handling. A type that answers from its own state reads it safely from there. */
    virtual bool wantsMessage (const juce::MidiMessage&)    { return true; }

    /** While true the input port attached to the controller counts as disabled to the rest of
        the program, so it is not offered to tracks. */
    virtual bool eatsAllMessages()                  { return true; }
    virtual bool canSetEatsAllMessages()            { return false; }
    virtual void setEatsAllMessages (bool)          {}

    /** When false and the controller has a plug-in already, selecting another keeps it. */
    virtual bool followsPluginSelection()           { return true; }

    /** The controller has taken a new parameter source candidate; its parameters follow. */
    virtual void selectedPluginChanged()            {}

    /** True while the device shows its controller's plug-in parameters (they are coloured). */
    virtual bool showingPluginParams()              { return false; }
    virtual bool showingMarkers()                   { return false; }

    /** Whether the channels of the bank are coloured in the track list. */
    virtual bool showingTracks()                    { return true; }

    /** The user deletes the controller; it is removed next. */
    virtual void aboutToBeDeleted()                 {}

    /** Whether the parameter source is a plug-in that is switched off. */
    virtual void pluginBypassChanged (bool /*isBypassed*/)  {}

    /** True when the device currently controls that plug-in (used for colouring). */
    virtual bool isControllingPlugin (Selectable*)  { return false; }

    /** The Edit the surfaces follow changed (both null when none). Types that override it call
        this first. */
    virtual void currentEditChanged (EditViewState*, TransportControl*);

    //==============================================================================
    /** True while the transport records in safe-record mode. */
    bool isSafeRecording() const;

    /** Runs the function unless the surface is safe-recording. */
    void performIfNotSafeRecording (const std::function<void()>&);

    //==============================================================================
    // Application commands: they act on the application's current Edit.
    void play();
    void record();
    void stopAndRestartRecording();
    void stop();
    void undo();
    void redo();
    void toggleLoop();
    void toggleClick();
    void toggleSnap();
    void togglePunch();
    void toggleMidiTimecodeSync();
    void toggleEndToEnd();
    void toggleScrollWhenPlaying();
    void toggleVideo();
    void armAllInputs();
    void insertTempoChange();
    void insertTimeSignatureChange();
    void insertPitchChange();
    void copy();
    void cut();
    void paste (bool ontoSelectedTracks);
    void deleteSelected (bool markedRegionOnly);
    void save();
    void saveAs();
    void cycleTimecodeFormat();
    void zoomIn();
    void zoomOut();
    void scrollLeft();
    void scrollRight();

    /** The track list's top moves by +30 (up) and -30 (down) pixels. */
    void scrollTracksUp();
    void scrollTracksDown();
    void shrinkTracks();
    void enlargeTracks();
    void zoomToEdit();
    void fitTracks();
    void nudgeLeft();
    void nudgeRight();
    void jumpToPreviousMarker();
    void jumpToNextMarker();
    void jumpToPreviousClipEdge();
    void jumpToNextClipEdge();
    void jumpToSelectionStart();
    void jumpToSelectionEnd();

    /** To the earlier (the later) of the view's mark-in and mark-out. */
    void jumpToMarkIn();
    void jumpToMarkOut();
    void setMarkIn();
    void setMarkOut();

    //==============================================================================
    // Transport actions on the surface's own Edit.

    /** Stops a playing or recording transport; a stopped one goes back to 0. */
    void userPressedStop();
    void userPressedRewind (bool isButtonDown);
    void userPressedFastForward (bool isButtonDown);
    void userScrubbed (float amount);
    void toggleAutomationReading();
    void toggleAutomationWriting();

    /** A marker at the view's cursor, only while the surface's Edit is the application's. */
    void insertMarker();

    /** Moves the play position to the marker of that slot of the marker bank. */
    void jumpToMarker (int slot);

    //==============================================================================
    // Channel actions (channel relative to the fader bank).
    void userMovedFader (int channel, float position);

    /** |pan| up to 0.005 sets the centre exactly. */
    void userMovedPanPot (int channel, float pan);
    void userMovedAux (int channel, float position);
    void toggleAuxMute (int channel);

    /** volumeMute mutes the volume-and-pan plug-in instead of the track. */
    void userPressedMute (int channel, bool volumeMute);
    void userPressedSolo (int channel);
    void userPressedSoloIsolate (int channel);

    /** Only while the surface's Edit is the application's. toggleMonitoring flips the inputs'
        end-to-end monitoring instead of their arming. */
    void userPressedRecordArm (int channel, bool toggleMonitoring);
    void toggleTrackSelection (int channel);
    void selectFirstClipOnChannel (int channel);
    void selectFirstPluginOnChannel (int channel);

    /** Only while the surface's Edit is the application's. */
    void unmuteAllTracks();
    void unsoloAllTracks();

    /** Moves the selection (0 up, 1 down, 2 left, 3 right), with the flag first selecting the
        controller's parameter source. Not guarded. */
    void selectOtherObjects (int direction, bool selectParamSourceFirst);

    //==============================================================================
    // Master and plug-in actions.
    void userMovedMasterLevelFader (float position);

    /** value 0..1 becomes pan -1..1. */
    void userMovedMasterPanPot (float value);

    /** The quick-control parameter of the first selected plug-in, value 0..1 over its range. */
    void userMovedQuickParam (float value);

    //==============================================================================
    // Bank and parameter actions, carried out by the controller.
    void changeFaderBank (int delta);
    void changeParamBank (int delta);
    void changeMarkerBank (int delta);
    void changeAuxBank (int delta);
    void userMovedParameterControl (int slot, float value);
    void nextParameterState (int slot);

    /** Not guarded from here on. */
    void toggleParamSourceTrackPlugins();
    void refreshDeviceState();
    void redrawTracks();
    void repaintParamSource();

    //==============================================================================
    /** Sends the message at once through the controller's back channel, when it has one. */
    void sendMidiCommandToController (const juce::MidiMessage&);
    void sendMidiBytes (const void* data, int numBytes);

    /** The selection manager of the surface's Edit, or null. */
    SelectionManager* getSelectionManager() const;

    /** The surface's Edit while it is the application's current Edit, else null. */
    Edit* getEditIfFocused() const;

    /** The surface's Edit, or null. */
    Edit* getEdit() const;

    //==============================================================================
    /** The device's name: shown to the user and appended to the controller's setting keys, so
        unique among surfaces. */
    juce::String deviceDescription;

    /** Driven from a MIDI input port: the controller is enabled exactly while that port exists. */
    bool needsMidiInput = true;

    /** Has a MIDI output port setting (the back channel). */
    bool needsMidiBackChannel = false;

    /** Its output device should also send MIDI clock. */
    bool wantsMidiClock = false;

    /** Takes MIDI-learn assignments (the custom surface). */
    bool acceptsMidiLearn = false;

    /** Channel strips (the width of the fader bank) and the characters of a track name. */
    int numFaderChannels = 0, trackNameWidth = 0;

    /** Parameter controls (the width of the parameter bank) and the characters of a label. */
    int numParameterControls = 0, parameterLabelWidth = 0;

    /** Markers shown at once, the characters of a marker label and of an aux bus name. */
    int numMarkerSlots = 0, markerLabelWidth = 0, auxLabelWidth = 0;

    /** The controller starts on aux bank 0 rather than -1. */
    bool startsOnAuxBankZero = false;

    /** Moving the bank selects its first track, and selecting a track moves the bank to it. */
    bool followsTrackSelection = false;

    ExternalControllerManager& manager;

    /** Set by the controller that wraps the surface, in its constructor. */
    ExternalController* controller = nullptr;

    /** The Edit the surfaces follow, or null. */
    EditViewState* editViewState = nullptr;
    TransportControl* transport = nullptr;

protected:
    /** The track on the surface channel (the bank's offset added), or null. */
    Track* findTrackOnChannel (int channel) const;
    int toAbsoluteChannel (int channel) const;

private:
    /** Runs the application command unless safe-recording. */
    void runCommand (void (*command)());

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ControlSurface)
};

} // namespace fervaline_engine
