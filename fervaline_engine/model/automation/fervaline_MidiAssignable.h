#pragma once

#include <juce_core/juce_core.h>

namespace fervaline_engine
{

class Track;
class MenuModel;

//==============================================================================
/**
    Mixed into user-interface controls (buttons, faders, mute and solo buttons, transport
    controls) that MIDI learn can assign to actions of the custom control surface. Each control
    registers the actions it stands for, by name and action id ("Mute" 1100, "Solo" 1200,
    "Volume" 1800, 1700 for pan, "Quick control parameter" 24, "Automatable parameters" 1600).

    Part of its control; message thread.
*/
class MidiAssignable
{
public:
    MidiAssignable();
    virtual ~MidiAssignable();

    /** The custom surface's action ids that the menus treat apart. */
    enum ActionIDs
    {
        automatableParametersAction = 1600,
        selectClipInTrackAction     = 1900,
        selectFilterInTrackAction   = 2000
    };

    struct Entry
    {
        juce::String name;
        int actionID = 0;
    };

    //==============================================================================
    /** Whether the control can take an assignment now. */
    virtual bool isAssignable() = 0;

    /** The name the control shows for its assignment. */
    virtual juce::String getAssignableName() = 0;

    /** The track the control belongs to; none in the base. */
    virtual Track* getTrack()                   { return nullptr; }

    //==============================================================================
    /** Appends an entry unless one with the same action id is there already. */
    void addParameter (const juce::String& name, int actionID);

    const juce::Array<Entry>& getEntries() const noexcept   { return entries; }

    /** One item per entry. The parameter and the track-selection actions become sub-menus of
        one item per control of the active custom controller's surface ("Parameter #1" ...,
        ids from the action id up), and are left out without such a controller; any other
        action is one item whose id is the action id, plus the fader index for a control of a
        track. */
    void buildMenu (MenuModel&);

    /** While MIDI learn is on and there is an active Edit, a chosen item (> 0) becomes the
        action that the custom surface binds the next incoming MIDI message to. */
    void handleMenuResult (int result);

    /** The control's track's channel within the active custom controller's fader bank, or -1
        (no track, no such controller or surface, or outside the bank). */
    int getFaderIndex();

private:
    juce::Array<Entry> entries;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiAssignable)
};

} // namespace fervaline_engine
