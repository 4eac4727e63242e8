#pragma once

#include "MidiLearnControl.h"
#include <fervaline_engine/control_surfaces/fervaline_CustomControlSurface.h>
#include <fervaline_engine/model/automation/fervaline_MidiAssignable.h>
#include <fervaline_engine/model/automation/fervaline_MidiLearn.h>

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/**
    The part of a MIDI-learnable control that knows what it learns: the control-surface action
    a MIDI message is bound to when the user assigns one in MIDI-learn mode, and the label drawn
    over the control meanwhile.

    It is the control's MidiAssignable too: the learnable actions of a control that stands for
    several (a track's mute and solo: "Mute" 1100, "Solo" 1200) are its parameters, named after
    the control's track (getTrackPrefix).

    While learning, the control's own paint lays its mappings over it (paintOverlay); the
    control-surface overlay finds the control under the mouse through findOverlayOf, so a
    control whose overlay is a member rather than a base names itself its owner. Message thread
    only.
*/
class MidiLearnOverlay  : public fervaline_engine::MidiAssignable
{
public:
    MidiLearnOverlay();
    ~MidiLearnOverlay() override;

    /** The component that shows this overlay: repainted when MIDI learn goes on or off and
        when assignments change. A row that holds its learnable as a member names itself, so
        that the control-surface overlay finds the learnable through it. Null for none. */
    void setOwnerComponent (juce::Component*);
    juce::Component* getOwnerComponent() const noexcept     { return owner.getComponent(); }

    /** The overlay of the component: the component itself when it is one, else the overlay that
        names it its owner; null for none. */
    static MidiLearnOverlay* findOverlayOf (juce::Component*);

    /** True while MIDI learn is on, the control has learnable actions and, for a control of a
        track, the track is on a fader of the custom controller's bank. */
    bool isLearnable();

    /** The size the control-surface overlay frames in place of the control's own; empty for
        the control's bounds. */
    virtual juce::Rectangle<int> getPreferredOverlaySize()  { return {}; }

    /** "Track #n: ", translated, n the audio track's number (else its place in the Edit's
        track list, from 1): what a track control's learn name begins with. */
    static juce::String getTrackPrefix (const fervaline_engine::Track&);

    /** True while MIDI learn is on and the control has learnable actions. */
    bool isAssignable() override;

    /** The assignment's name; controls of a track give their own. */
    juce::String getAssignableName() override       { return actionName; }

    /** Makes the action the control's assignment (its mapping boxes list that action's rows)
        and a learnable entry unless one has its id; an empty name takes the action's name from
        the custom surface's action list. */
    void setSingleAssignment (fervaline_engine::CustomControlSurface::ActionID, const juce::String& name = {});

    fervaline_engine::CustomControlSurface::ActionID getAssignedAction() const noexcept   { return action; }
    const juce::String& getAssignedName() const noexcept                                  { return actionName; }

    /** A click while MIDI learn is on: a control with one learnable action (its parameter, or
        its single assignment) asks the Edit to bind that action (shifted by the fader index for
        a track's control) to the next MIDI message; one with several, or one of the track or
        plug-in selection actions, offers them in a menu first. False (the click is the
        control's own) while MIDI learn is off or the control learns nothing. */
    bool triggerAssignment();

    /** While MIDI learn is on, for a control with learnable actions (or a single assignment)
        that is not a track's outside the custom controller's fader bank. */
    bool isShowingOverlay();

    /** True when a custom control surface in use maps one of the learnable actions (of this
        control's channel in the fader bank, for a track's control). */
    bool hasCustomControllerMapping();

    /** While learning, for a control that is learnable or has an assignment: the control's
        mapping boxes over a translucent fill of the area and, while the overlay shows for a
        control a custom surface maps, a yellow triangle in its top right corner. */
    void paintOverlay (juce::Graphics&, juce::Rectangle<int> area);

    /** What the control is bound to, with its mappings; no target until an assignment. */
    MidiLearnControl& getLearnControl() noexcept        { return learnControl; }

private:
    MidiLearnControl learnControl;
    fervaline_engine::CustomControlSurface::ActionID action = fervaline_engine::CustomControlSurface::none;
    juce::String actionName;
    juce::Component::SafePointer<juce::Component> owner;

    struct OwnerRepainter;
    std::unique_ptr<OwnerRepainter> repainter;

    /** The action the boxes list: a track's control adds its fader index, none outside the bank. */
    int getShownAction();

    JUCE_DECLARE_WEAK_REFERENCEABLE (MidiLearnOverlay)
    JUCE_DECLARE_NON_COPYABLE (MidiLearnOverlay)
};
