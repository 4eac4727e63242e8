#pragma once

#include "fervaline_ControlSurface.h"
#include "../utilities/fervaline_SettingKeys.h"

#include <juce_graphics/juce_graphics.h>

namespace fervaline_engine
{

class MidiOutputDevice;

//==============================================================================
/**
    One configured control-surface connection: owns its ControlSurface, binds it to a MIDI
    input port and a MIDI output port (the back channel) by name, and keeps the controller's
    settings ("externControlIn_", "externControlOut_", "externControlEnable_",
    "externControlShowSelection_" and "externControlSelectionColour_", each followed by the
    device name, in the engine settings).

    Created, owned and deleted by the ExternalControllerManager. Message thread.
*/
class ExternalController
{
public:
    /** Takes the surface, reads the settings and looks the ports up. */
    explicit ExternalController (std::unique_ptr<ControlSurface>);
    ~ExternalController();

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

    /** Chooses a port by name and stores it; an input port serves one controller at a time,
        so another controller holding it lets it go. */
    void setMidiInputDevice (const juce::String& name);
    void setBackChannelDevice (const juce::String& name);

    /** For a surface driven from a MIDI input: whether that port is available; otherwise the
        stored switch. */
    bool isEnabled() const;

    /** Only for a surface without a MIDI input; stores the switch. */
    void setEnabled (bool);

    /** Looks the output port up again by name and passes the clock wish on to it. */
    void midiInOutDevicesChanged();

    /** The MIDI output found for the back channel, or null. */
    MidiOutputDevice* getOutputDevice() const noexcept  { return outputDevice; }

    //==============================================================================
    /** Whether the channels and plug-in the device controls are coloured, and in what. */
    bool isShowingSelection() const noexcept            { return showSelection; }
    void setShowSelection (bool);
    juce::Colour getSelectionColour() const noexcept    { return selectionColour; }
    void setSelectionColour (juce::Colour);

    /** The object whose parameters the device shows (a plug-in), or null; the parameter bank
        sets it. */
    Selectable* getParamSource() const noexcept         { return paramSource; }
    void setParamSource (Selectable* s) noexcept        { paramSource = s; }

    /** The first channel of the fader bank (0 .. 127): the bank shows the channels from it for
        as many as the surface has strips. */
    int getChannelStart() const noexcept                { return channelStart; }

    /** True when the surface channel lies in the fader bank. */
    bool isChannelInBank (int channel) const noexcept;

private:
    std::unique_ptr<ControlSurface> surface;
    juce::String inputDeviceName, backChannelDeviceName;
    bool enabled = false, showSelection = false;
    int channelStart = 0;
    juce::Colour selectionColour;
    Selectable* paramSource = nullptr;
    MidiOutputDevice* outputDevice = nullptr;

    EngineSetting getSettingKey (const SettingKeyFamily<SettingStore::engine>&) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ExternalController)
};

} // namespace fervaline_engine
