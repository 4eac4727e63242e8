#pragma once

#include <fervaline_engine/model/automation/fervaline_AutomatableParameter.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace fervaline_engine { class ExternalController; class CustomControlSurface; }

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

    /** A control whose boxes lie on another background (the overlay's rows). */
    explicit MidiLearnControl (juce::Colour overlayColour);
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

        /** The surface's controller; the name alone may be another's. */
        const fervaline_engine::ExternalController* device = nullptr;
    };

    /** The surfaces' mappings of the action (those on channel 0, or with neither note nor
        controller, left out), then the parameter's own mapping. */
    juce::Array<Mapping> getAllMappings() const;

    void drawAssignments (juce::Graphics&, juce::Rectangle<int> area);
    bool pointContainsAssignment (juce::Rectangle<int> area, int x, int y) const;

    /** Removes the mapping under the point; true when one went, and only then is every MIDI-learn
        listener told of a removal. A click that hits no box asks every listener to repaint. */
    bool removeAssignmentAtPoint (juce::Rectangle<int> area, int x, int y);

    /** "channel/what": a note's name ("2/C4"), a controller ("1/7", an NRPN "1/NRPN #258", an
        RPN "1/RPN #5") or channel pressure ("1/CP"). Controller ids as the MIDI controller
        parser makes them: below 0x20000 plain, 0x20000 + NRPN, 0x30000 + RPN, 0x40000 pressure. */
    static juce::String getMappingLabel (const Mapping&);
    static juce::String getControllerText (int controller);

    /** The boxes of the grid for that many mappings, in order; fewer when the area is full. */
    static juce::Array<juce::Rectangle<int>> getBoxes (juce::Rectangle<int> area, int count);

    static constexpr int boxWidth = 34, boxHeight = 18;

private:
    int actionId = -1;
    fervaline_engine::AutomatableParameter::Ptr parameter;
    juce::Colour overlayColour;

    /** The custom surface of the record's controller, while it is one of the manager's. */
    static fervaline_engine::CustomControlSurface* findSurface (const Mapping&);

    JUCE_DECLARE_NON_COPYABLE (MidiLearnControl)
};

/** Tells every MIDI-learn listener that an assignment was made (0), removed (1), or that they
    should repaint (2). */
void handleMidiLearnEvent (int state);
