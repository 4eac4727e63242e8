#pragma once

#include "fervaline_ControlSurface.h"
#include "fervaline_ExternalControllerManager.h"
#include "../playback/devices/fervaline_PhysicalMidiInputDevice.h"
#include "../model/automation/fervaline_AutomatableParameter.h"
#include "../utilities/fervaline_SettingKeys.h"

#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

#include <atomic>
#include <deque>

namespace fervaline_engine
{

class MidiOutputDevice;
class AudioFilter;

//==============================================================================
/**
    One configured control-surface connection: owns its ControlSurface, binds it to a MIDI
    input port and a MIDI output port (the back channel) by name, and keeps the controller's
    settings ("externControlIn_", "externControlOut_", "externControlEnable_",
    "externControlShowSelection_" and "externControlSelectionColour_", each followed by the
    device name, in the engine settings).

    It keeps the banks that the device shows of the followed Edit (channel tracks, parameters
    of the selected plug-in, markers, aux bus), turns the Edit's state into the surface's
    notifications, and carries out the bank and parameter actions that the surface asks for.

    Channels are absolute (0 = the first channel track of the Edit) unless called surface
    channels, which are relative to the fader bank's start.

    Created, owned and deleted by the ExternalControllerManager. Message thread, apart from the
    MIDI input's calls of wantsMessage and acceptMidiMessage, which only ask the surface and
    queue the message under pendingLock.
*/
class ExternalController  : public PhysicalMidiInputDevice::ExternalController,
                            public ExternalControllerManager::LearningController,
                            private juce::AsyncUpdater,
                            private SelectableListener
{
public:
    /** Takes the surface, reads the settings, attaches the ports and starts the device. */
    explicit ExternalController (std::unique_ptr<ControlSurface>);

    /** Shuts the device down and detaches from the ports (waiting for a delivery on the way). */
    ~ExternalController() override;

    /** The surface's device description; empty without a surface. */
    juce::String getName() const;

    ControlSurface* getSurface() const noexcept         { return surface.get(); }

    //==============================================================================
    /** The enabled MIDI input (or output) ports of the device manager, after the
        getNoDeviceSelectedText entry. */
    juce::StringArray getMidiInputPorts() const;
    juce::StringArray getMidiOutputPorts() const;

    /** "<No Device Selected>", translated. */
    static juce::String getNoDeviceSelectedText();

    /** The chosen port's name while that port is available, else empty. */
    juce::String getMidiInputPort() const;
    juce::String getMidiOutputPort() const;

    /** Chooses a port by name and stores it; a port serves one controller at a time, so another
        controller holding it lets it go. */
    void setMidiInputDevice (const juce::String& name);
    void setBackChannelDevice (const juce::String& name);

    /** For a surface driven from a MIDI input: whether that port is available; otherwise the
        stored switch. */
    bool isEnabled() const;

    /** Only for a surface without a MIDI input; stores the switch and restarts the device. */
    void setEnabled (bool);

    /** Attaches to the input port of the chosen name (and leaves any other), finds the back
        channel, restarts the device and refreshes it. */
    void midiInOutDevicesChanged();

    /** The MIDI output found for the back channel, or null. */
    MidiOutputDevice* getOutputDevice() const noexcept  { return outputDevice; }

    /** The surface's switch of the same name. */
    bool eatsAllMessages() override;
    void setEatsAllMessages (bool);

    /** The followed Edit changed. */
    void currentEditChanged (EditViewState*);

    //==============================================================================
    /** The most messages, and bytes of them, the queue holds for the message thread; beyond,
        the oldest go (a message larger than the whole budget is dropped itself). */
    static constexpr int maxPendingMessages = 10000;
    static constexpr size_t maxPendingBytes = 4 * 1024 * 1024;

    /** MIDI input thread: the surface's answer, false without a surface. */
    bool wantsMessage (const juce::MidiMessage&) override;

    /** MIDI input thread: queues the message for the surface. */
    void acceptMidiMessage (const juce::MidiMessage&) override;

    /** Messages queued and not yet handed to the surface. */
    int getNumPendingMessages() const;

    //==============================================================================
    /** The full refresh: faders, pans, lights, names, transport state, auxes. */
    void updateDeviceState();

    /** The parameter bank: the list of the parameter source, and the slots shown of it. */
    void updateParamList();
    void updateParameters();
    void updateMarkers();
    void updateAuxes();
    void updateTrackRecordLights();
    void updateTrackSelectionLights();

    /** Moves the fader bank (clamped to the channel tracks); with selectFirstTrack the bank's
        first track becomes the selection. */
    void changeFaderBank (int delta, bool selectFirstTrack);
    void changeParamBank (int delta);
    void changeMarkerBank (int delta);

    /** -1 .. 7. */
    void changeAuxBank (int delta);
    int getAuxBank() const noexcept                     { return auxBank; }

    /** The surface's channel strips (0 without a surface). */
    int getNumChannels() const;

    /** The first channel of the fader bank (0 .. 127). */
    int getChannelStart() const noexcept                { return channelStart; }
    int getParamBankStart() const noexcept              { return paramBankStart; }
    int getMarkerBankStart() const noexcept             { return markerBankStart; }

    /** True when the absolute channel lies in the fader bank. */
    bool isChannelInBank (int channel) const noexcept;

    //==============================================================================
    /** The object whose parameters the device shows (a plug-in), or null. */
    Selectable* getParamSource() const noexcept         { return paramSource; }
    void setParamSource (Selectable*);

    /** The visible window of the parameter list; null entries are the name slots. */
    const juce::ReferenceCountedArray<AutomatableParameter>& getParams() const noexcept  { return params; }

    /** The parameter list entry at that position from the bank's start, or null. */
    AutomatableParameter* getParameterAtSlot (int slot) const;

    void jumpToMarker (int slot);
    void nextParameterState (int slot);
    void userMovedParameterControl (int slot, float value);
    void toggleParamSourceTrackPlugins();
    void toggleParamSourceTrackSolo();
    void toggleParamSourceBypass();
    void changeParamSourceProgram (int delta);
    void selectOtherObjects (int direction, bool selectParamSourceFirst);

    /** The manager's selection had exactly one plug-in selected. */
    void selectionChanged();

    //==============================================================================
    /** Whether the channels and plug-in the device controls are coloured, and in what. */
    bool isShowingSelection() const noexcept            { return showSelection; }
    void setShowSelection (bool);
    juce::Colour getSelectionColour() const noexcept    { return selectionColour; }
    void setSelectionColour (juce::Colour);

    bool shouldTrackBeColoured (int channel) const;

    /** Overlays the selection colour on the colour when the channel is coloured. */
    void getTrackColour (int channel, juce::Colour&) const;
    bool shouldPluginBeColoured (Selectable*) const;
    void getPluginColour (Selectable*, juce::Colour&) const;

    void redrawTracks();
    void repaintParamSource();

    //==============================================================================
    // Forwarders (absolute channels; a channel off the surface is dropped).
    void moveFader (int channel, float position);
    void movePanPot (int channel, float pan);
    void updateSoloAndMute (int channel, int flags, bool isBright);
    void channelLevelChanged (int channel, float level);
    void trackSelectionChanged (int channel, bool isSelected);
    void moveMasterFaders (float left, float right);
    void timecodeChanged (int barsOrHours, int beatsOrMinutes, int ticksOrSeconds, int millisecsOrFrames,
                          bool isBarsBeats, bool isFrames);
    void clickChanged (bool);
    void snapChanged (bool);
    void loopChanged (bool);
    void automationModeChanged (bool isReading, bool isWriting);
    void playStateChanged (bool);
    void recordStateChanged (bool);
    void soloCountChanged (bool);
    void masterLevelsChanged (float left, float right);
    void aboutToBeDeleted();
    void undoStatusChanged();
    void punchInOutChanged();

    //==============================================================================
    // What MIDI learn reads of the controller.
    bool hasSurface() const override                    { return surface != nullptr; }
    int getNumParameterControls() const override;
    int getNumFaderChannels() const override            { return getNumChannels(); }
    int getChannelOffset() const override               { return channelStart; }

private:
    //==============================================================================
    std::unique_ptr<ControlSurface> surface;
    juce::String inputDeviceName, backChannelDeviceName;
    bool enabled = false, showSelection = false;
    int channelStart = 0, paramBankStart = 0, markerBankStart = 0, auxBank = -1;
    juce::Colour selectionColour;
    Selectable* paramSource = nullptr;

    /** The parameter source as a T while it lives (asked before the cast: a source set from
        outside the selection has no listener to clear it when it goes). */
    template <class T>
    T* liveParamSource() const      { return Selectable::isSelectableValid (paramSource) ? dynamic_cast<T*> (paramSource) : nullptr; }
    Selectable* selectedObject = nullptr;
    juce::ReferenceCountedArray<AutomatableParameter> params;
    MidiOutputDevice* outputDevice = nullptr;

    std::deque<juce::MidiMessage> pendingMessages;
    size_t pendingBytes = 0;
    juce::CriticalSection pendingLock;
    std::atomic<int> numDroppedMessages { 0 };

    EngineSetting getSettingKey (const SettingKeyFamily<SettingStore::engine>&) const;
    Edit* getEdit() const;
    Track* findTrackOnChannel (int channel) const;
    int getNumChannelTracks() const;
    void startDevice();
    void attachToInputs();
    void detachFromInputs();
    void findBackChannel();
    void listenTo (Selectable*);
    void setNameSlot (int slot, int listPosition);

    void handleAsyncUpdate() override;
    void selectableObjectChanged (Selectable*) override;
    void selectableObjectAboutToBeDeleted (Selectable*) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ExternalController)
};

} // namespace fervaline_engine
