#pragma once

#include "../selection/fervaline_Selectable.h"

namespace fervaline_engine
{

class ExternalController;
class ExternalControllerManager;

//==============================================================================
/**
    The driver of one kind of hardware controller: it turns the device's MIDI into actions and
    shows the state of the Edit on the device. This base holds the device's fixed description
    (name, whether it is driven from a MIDI input port, its back channel, clock and MIDI-learn
    flags) and the questions the controller and the manager ask of every device type; each type
    sets the description in its constructor.

    Owned by exactly one ExternalController, which deletes it; the surface keeps plain pointers
    back to its controller and the manager. Message thread.
*/
class ControlSurface  : public Selectable
{
public:
    explicit ControlSurface (ExternalControllerManager&);
    ~ControlSurface() override;

    //==============================================================================
    juce::String getDescription() override          { return deviceDescription; }

    /** True when the device currently controls that plug-in (it is shown as attached to it). */
    virtual bool isControllingPlugin (Selectable*)  { return false; }

    /** True while the device shows the parameters of its controller's current plug-in. */
    virtual bool showingPluginParams()              { return false; }

    /** When false and the controller already has a plug-in, selecting another does not
        replace it. */
    virtual bool followsPluginSelection()           { return true; }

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

    /** Channel strips (the width of the controller's fader bank) and parameter controls. */
    int numFaderChannels = 0, numParameterControls = 0;

    ExternalControllerManager& manager;

    /** Set by the controller that wraps the surface, in its constructor. */
    ExternalController* controller = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ControlSurface)
};

} // namespace fervaline_engine
