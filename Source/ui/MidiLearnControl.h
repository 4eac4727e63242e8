#pragma once

#include <fervaline_engine/model/automation/fervaline_AutomatableParameter.h>

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/**
    What a learnable control is bound to (a custom control surface's action, or an automatable
    parameter), with that target's MIDI mappings drawn as a grid of small labelled boxes, right
    to left from the area's top-right corner; a click on a box removes that mapping.

    A mix-in of controls. Message thread only.
*/
class MidiLearnControl
{
public:
    MidiLearnControl();
    virtual ~MidiLearnControl();

    virtual void setAction (int actionId);
    virtual void setParameter (fervaline_engine::AutomatableParameter*);

    int getAction() const noexcept          { return actionId; }

    /** One mapping of the target. */
    struct Mapping
    {
        juce::Colour colour;
        int channel = 0, note = -1, controller = -1;
        fervaline_engine::AutomatableParameter::Ptr parameter;   // a parameter's own mapping
        juce::String deviceName;                                 // the surface's, for a surface mapping
    };

    /** The surfaces' mappings of the action (those on channel 0, or with neither note nor
        controller, left out), then the parameter's own mapping. */
    juce::Array<Mapping> getAllMappings() const;

    void drawAssignments (juce::Graphics&, juce::Rectangle<int> area);
    bool pointContainsAssignment (juce::Rectangle<int> area, int x, int y) const;

    /** Removes the mapping under the point; true when one went. Every MIDI-learn listener is
        told either way, so that the overlays repaint. */
    bool removeAssignmentAtPoint (juce::Rectangle<int> area, int x, int y);

    /** "channel/what": a note's name ("2/C4"), a controller ("1/7", "1/RPN #5", "1/NRPN #258")
        or channel pressure ("1/CP"). */
    static juce::String getMappingLabel (const Mapping&);
    static juce::String getControllerText (int controller);

    /** The boxes of the grid for that many mappings, in order; fewer when the area is full. */
    static juce::Array<juce::Rectangle<int>> getBoxes (juce::Rectangle<int> area, int count);

    static constexpr int boxWidth = 34, boxHeight = 18;

private:
    int actionId = -1;
    fervaline_engine::AutomatableParameter::Ptr parameter;
    juce::Colour overlayColour;

    JUCE_DECLARE_NON_COPYABLE (MidiLearnControl)
};
