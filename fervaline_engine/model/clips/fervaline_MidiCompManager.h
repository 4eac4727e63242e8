#pragma once

#include "fervaline_CompManager.h"

namespace fervaline_engine
{

class MidiClip;
class MidiList;

//==============================================================================
/**
    The comp manager of a MidiClip. Its take tree is the clip's "COMPS": one TAKE per take list,
    in the same order, section ends in beats. A comp is built at once, on the message thread, by
    copying into the comp's own take list the notes, controllers and sysex each section selects
    from the other takes; so a comp plays like any take.

    Made through CompFactory when the clip first asks; message thread only.
*/
class MidiCompManager  : public CompManager
{
public:
    explicit MidiCompManager (MidiClip&);
    ~MidiCompManager() override;

    /** Gives "COMPS" exactly one TAKE per take list, then follows the current take (building
        its comp when it is one). */
    void initialise() override;

    juce::int64 getBaseTakeHash (int takeIndex) const override;
    double getTakeLength (int takeIndex) const override;
    double getOffset() const override               { return 0.0; }
    double getLoopLength() const override           { return getTakeLength (0); }
    bool isAutoTempo() const override               { return false; }
    double getSourceTempo() const override          { return 1.0; }
    void discardCachedData() override;

    /** Builds the current comp when its hash changed, then makes it current. */
    void triggerCompRender() override;

    /** Keeps only the take at takeIndex (asking the user first). */
    void flattenTake (EditViewState&, int takeIndex, bool deleteSourceFiles) override;

    /** A new empty comp take (one silent section), made current. */
    juce::ValueTree addNewComp() override;

    //==============================================================================
    /** Take list i, or its repetition over the clip's loop while the clip loops (cached);
        null when there is no take list i. */
    const MidiList* getLoopedTake (int takeIndex);

    /** Writes the comp's sections into the take list at lastCompTakeIndex, with undo. An
        invalid tree shows "There was a problem creating the MIDI comp" and changes nothing. */
    void createComp (const juce::ValueTree& comp);

private:
    MidiClip& midiClip;
    juce::ValueTree clipTakes;
    juce::OwnedArray<MidiList> loopedTakes;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiCompManager)
};

} // namespace fervaline_engine
