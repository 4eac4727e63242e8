#pragma once

#include <fervaline_engine/control_surfaces/fervaline_CustomControlSurface.h>

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/**
    The part of a MIDI-learnable control that knows what it learns: the control-surface action
    a MIDI message is bound to when the user assigns one in MIDI-learn mode, and the label drawn
    over the control meanwhile.

    The least the transport needs: one assignment per control, its name shown while learning.
    Message thread only.
*/
class MidiLearnOverlay
{
public:
    MidiLearnOverlay() = default;
    virtual ~MidiLearnOverlay() = default;

    /** Makes the action the control's only assignment; an empty name takes the action's name
        from the custom surface's action list. */
    void setSingleAssignment (fervaline_engine::CustomControlSurface::ActionID, const juce::String& name = {});

    fervaline_engine::CustomControlSurface::ActionID getAssignedAction() const noexcept   { return action; }
    const juce::String& getAssignedName() const noexcept                                  { return actionName; }

    /** While MIDI learn is on, a translucent box with the assignment's name over the area. */
    void paintOverlay (juce::Graphics&, juce::Rectangle<int> area) const;

private:
    fervaline_engine::CustomControlSurface::ActionID action = fervaline_engine::CustomControlSurface::none;
    juce::String actionName;

    JUCE_DECLARE_NON_COPYABLE (MidiLearnOverlay)
};
