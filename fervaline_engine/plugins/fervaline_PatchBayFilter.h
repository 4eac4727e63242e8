#pragma once

#include "fervaline_AudioFilter.h"
#include "../utilities/fervaline_AudioThreadValue.h"
#include "../utilities/fervaline_ValueTreeObjectList.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>
#include <memory>

namespace fervaline_engine
{

//==============================================================================
/**
    The audio patch bay (type "patchbay"): each wire (a CONNECTION child of its node) adds one
    input channel, scaled by its gain in decibels, into output 0 or 1. The output always has two
    channels; an input channel no wire takes is dropped, MIDI passes untouched. A new bay wires
    0 to 0 and 1 to 1.

    Owned by the Edit's plug-in cache. The wire list follows the CONNECTION children on the
    message thread; the audio thread walks it under the list's lock and reads each wire's values
    through atomic copies, so a wire drawn or moved while playing is heard from the next block.
*/
class PatchBayFilter  : public AudioFilter
{
public:
    explicit PatchBayFilter (const FilterCreationInfo&);
    ~PatchBayFilter() override;

    static const char* getPluginName()      { return "patchbay"; }

    //==============================================================================
    /** One CONNECTION node: input srcChan into output dstChan at gainDb. */
    struct Wire
    {
        Wire (const juce::ValueTree&, juce::UndoManager*);

        juce::ValueTree state;
        juce::CachedValue<int> sourceChannel, destChannel;
        juce::CachedValue<float> gainDb;
        AudioThreadValue<int> sourceForPlayback, destForPlayback;
        AudioThreadValue<float> gainDbForPlayback;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Wire)
    };

    //==============================================================================
    juce::String getName() const override                           { return TRANS ("Patch Bay Plugin"); }
    juce::String getShortName (int) const override                  { return TRANS ("Patch"); }
    juce::String getPluginType() const override                     { return getPluginName(); }
    juce::String getDescription() override                          { return TRANS ("Patch Bay Plugin"); }

    void initialiseFilter (const NodePrepareInfo&) override         {}
    void deinitialiseFilter() override                              {}
    void applyToBuffer (const NodeRenderContext&) override;

    /** Inputs named after the output names of the plug-in before, outputs after the input names
        of the plug-in after ("Left", "Right" at a chain's end, or when two bays would ask each
        other without end). */
    void getChannelNames (juce::StringArray* ins, juce::StringArray* outs) const override;

    bool allowedOnClips() const override                            { return false; }
    bool allowedInRacks() const override                            { return false; }
    bool requiresFixedBlockSize() const override                    { return false; }
    bool canBeDisabled() const override                             { return false; }

    //==============================================================================
    /** The wire with this source and destination when there is one (left as it is); otherwise a
        new CONNECTION child at the end. */
    Wire* addWire (int sourceChannel, int destChannel, float gainDb, juce::UndoManager*);

    /** Removes the first wire with this source and destination (with undo). */
    void removeWire (int sourceChannel, int destChannel);

    Wire* getWire (int index) const;
    int getNumWires() const;

private:
    //==============================================================================
    class WireList;

    std::unique_ptr<WireList> wires;
    mutable bool inGetChannelNames = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PatchBayFilter)
};

} // namespace fervaline_engine
