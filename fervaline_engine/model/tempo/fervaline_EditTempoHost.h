#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace fervaline_engine
{

class TempoSequence;
class Edit;

//==============================================================================
/**
    What the tempo and pitch sequences need of the Edit that owns them. The Edit implements it
    and passes itself to TempoSequence::setState and PitchSequence::setState; tests implement a
    small one of their own, so that the time base works without a whole Edit.

    Message thread only, except getProcessingLock(), whose lock the audio thread holds while it
    renders.
*/
class EditTempoHost
{
public:
    virtual ~EditTempoHost() = default;

    /** The Edit's undo manager, used for every change the sequences make; may be null. */
    virtual juce::UndoManager* getUndoManager() = 0;

    /** True while the Edit is still loading: list changes then schedule no rebuild. */
    virtual bool isLoading() const = 0;

    /** The device manager's processing lock. The new section list is swapped in under it, and
        any thread but the message thread reads the sections only while holding it. */
    virtual juce::CriticalSection& getProcessingLock() = 0;

    /** Called on the message thread after the tempo or key map changed, so that audio clips
        drop the loop data they derived from it. */
    virtual void invalidateAllLoopData() = 0;

    /** The Edit's tempo sequence (the pitch sequence converts its beats with it). */
    virtual TempoSequence& getTempoSequence() = 0;

    /** The Edit itself, whose clips, automation and views the tempo edits keep on their beats
        and whose undo-step timer they restart; null for a host that is no Edit (tests, tools),
        where the edits change the map alone. */
    virtual Edit* getEdit()                                 { return nullptr; }

    /** The Edit whose element register holds the tempo track's items (time signatures and
        key changes), so that they can be selected and found by id. The Edit gives itself; a
        host that is no Edit gives a scratch Edit of its own. */
    virtual Edit& getItemEdit() = 0;
};

} // namespace fervaline_engine
