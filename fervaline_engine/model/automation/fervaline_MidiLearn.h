#pragma once

#include "../../utilities/fervaline_SingletonHolder.h"
#include <juce_events/juce_events.h>

namespace fervaline_engine
{

//==============================================================================
/**
    The application's MIDI-learn mode: while it is on, touching a parameter and then moving a
    MIDI controller binds the two (ParameterControlMappings), and MIDI-assignable controls offer
    menus that bind incoming MIDI to actions of the custom control surface.

    Process-wide, made on first use and deleted at shut-down. Message thread; neither the flag
    nor the listener list is locked.
*/
class MidiLearn  : private juce::DeletedAtShutdown
{
public:
    ~MidiLearn() override;

    FERVALINE_DECLARE_SINGLETON (MidiLearn, SingletonPolicy::recreatable)

    //==============================================================================
    /** Told when the mode goes on or off and when assignments change. Registers itself with
        the singleton on construction (making it when needed) and leaves on destruction. */
    class Listener
    {
    public:
        Listener();
        virtual ~Listener();

        virtual void midiLearnStatusChanged (bool isActive) = 0;

        /** The kinds of change passed to midiLearnAssignmentChanged. */
        enum ChangeType
        {
            added = 0,
            removed = 1,
            unchanged = 2       // nothing changed; what draws assignments repaints
        };

        virtual void midiLearnAssignmentChanged (int /*changeType*/) {}
    };

    //==============================================================================
    bool isActive() const noexcept          { return active; }

    /** Stores the flag, tells every listener (the last registered first) and refreshes every
        selection manager. */
    void setActive (bool shouldBeActive);

    /** Tells every listener (the last registered first) that an assignment was made (0) or
        removed (1), or asks them to repaint (2). */
    void notifyListeners (int changeType);

    int getNumListeners() const noexcept    { return listeners.size(); }

private:
    MidiLearn();

    /** Calls every listener from the last to the first; one may remove listeners (itself or
        others) meanwhile without ending the walk. */
    template <typename Callback>
    void callListeners (Callback&&);

    juce::Array<Listener*> listeners;
    bool active = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiLearn)
};

} // namespace fervaline_engine
