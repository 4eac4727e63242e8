#pragma once

#include "fervaline_PitchSetting.h"

namespace fervaline_engine
{

class EditTempoHost;

//==============================================================================
/**
    The Edit's key map: a view onto its `PITCHSEQUENCE` node, with one PitchSetting per `PITCH`
    child, kept sorted by start beat. Changes make audio clips rebuild their loop data.

    Owned by the Edit, which binds it with setState after binding its tempo sequence; message
    thread only.
*/
class PitchSequence
{
public:
    PitchSequence();
    ~PitchSequence();

    //==============================================================================
    /** Binds the sequence; an empty node gets C (60) at beat 0. */
    void setState (EditTempoHost&, const juce::ValueTree& pitchSequenceNode);

    /** Makes this node a copy of the other's (properties and children), without undo. */
    void copyFrom (const PitchSequence& other);

    /** Removes every change and puts the first one's key back at beat 0. */
    void clear();

    void sortItems();

    //==============================================================================
    int getNumPitches() const noexcept;
    PitchSetting* getPitch (int index) const noexcept;

    /** Adds a change at a beat, or changes the one already there; a pitch below 0 copies the
        key in force. */
    PitchSetting* insertPitch (double beat, int pitch);
    PitchSetting* insertPitchAtTime (double time);

    int indexOfPitchAt (double time) const;
    PitchSetting* getPitchAt (double time) const;
    PitchSetting* getPitchAtBeat (double beat) const noexcept;

    juce::UndoManager* getUndoManager() const;
    EditTempoHost* getHost() const noexcept             { return host; }
    const juce::ValueTree& getState() const noexcept    { return state; }

private:
    //==============================================================================
    class PitchList;

    EditTempoHost* host = nullptr;
    juce::ValueTree state;
    std::unique_ptr<PitchList> list;

    int indexOfPitchAtOrBefore (double beat) const noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PitchSequence)
};

} // namespace fervaline_engine
