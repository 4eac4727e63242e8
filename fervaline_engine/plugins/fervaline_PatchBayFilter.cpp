/*
 * Mixes a block's input channels into two outputs along wires kept as child nodes of the plug-in's
 * state. Edits go to the tree: addWire and removeWire change a child, WireList makes or deletes
 * the matching Wire in response, and an asynchronous update then marks the plug-in changed.
 * applyToBuffer sums into a scratch buffer under the list's lock and copies the result back once
 * the inputs have been read. getChannelNames asks the neighbours in the chain, with a flag that
 * stops endless recursion.
 */
#include "fervaline_PatchBayFilter.h"
#include "../model/edit/fervaline_Edit.h"
#include "../playback/audionodes/fervaline_NodeRenderContext.h"
#include "../utilities/fervaline_AudioScratchBuffer.h"
#include "../utilities/fervaline_Identifiers.h"
#include "../utilities/fervaline_LevelHelpers.h"

namespace fervaline_engine
{

PatchBayFilter::Wire::Wire (const juce::ValueTree& v, juce::UndoManager* um)
    : state (v)
{
    // A property the node lacks reads as its default, so a bare CONNECTION is a wire from 0 to 0
    // at 0 dB.
    sourceChannel.referTo (state, IDs::srcChan, um, 0);
    destChannel.referTo (state, IDs::dstChan, um, 0);
    gainDb.referTo (state, IDs::gainDb, um, 0.0f);
    sourceForPlayback.follow (sourceChannel);
    destForPlayback.follow (destChannel);
    gainDbForPlayback.follow (gainDb);
}

//==============================================================================
/** The wires over the CONNECTION children; every change of them marks the bay changed, later,
    on the message thread. */
class PatchBayFilter::WireList  : public ValueTreeObjectList<PatchBayFilter::Wire, juce::CriticalSection>,
                                  private juce::AsyncUpdater
{
public:
    WireList (PatchBayFilter& o, const juce::ValueTree& v)  : ValueTreeObjectList (v), owner (o)
    {
        // Called here and not by the base constructor, which could not reach the createNewObject
        // override; that override also needs owner to be set.
        rebuildObjects();
    }

    ~WireList() override
    {
        // The pending callback goes first, as it would call into owner. The objects are freed here
        // because the deleteObject override is gone once the base destructor runs.
        cancelPendingUpdate();
        freeObjects();
    }

private:
    PatchBayFilter& owner;

    bool isSuitableType (const juce::ValueTree& v) const override   { return v.hasType (IDs::CONNECTION); }
    Wire* createNewObject (const juce::ValueTree& v) override       { return new Wire (v, &owner.edit.getUndoManager()); }
    void deleteObject (Wire* w) override                            { delete w; }
    void newObjectAdded (Wire*) override                            { triggerAsyncUpdate(); }
    void objectRemoved (Wire*) override                             { triggerAsyncUpdate(); }
    void objectOrderChanged() override                              { triggerAsyncUpdate(); }

    void valueTreePropertyChanged (juce::ValueTree& v, const juce::Identifier& id) override
    {
        ValueTreeObjectList::valueTreePropertyChanged (v, id);

        if (v.hasType (IDs::CONNECTION))
            triggerAsyncUpdate();
    }

    // Triggers that pile up before the message loop gets here end in one call, so altering three
    // properties in a row marks the bay once.
    void handleAsyncUpdate() override                               { owner.markChanged(); }
};

//==============================================================================
PatchBayFilter::PatchBayFilter (const FilterCreationInfo& info)
    : AudioFilter (info)
{
    wires = std::make_unique<WireList> (*this, state);

    if (info.isNewFilter && getNumWires() == 0)
    {
        // Added without an undo manager, so undo cannot take the default wires away. A bay that is
        // not new stays empty when its state holds no wires.
        addWire (0, 0, 0.0f, nullptr);
        addWire (1, 1, 0.0f, nullptr);
    }
}

PatchBayFilter::~PatchBayFilter()
{
    wires = nullptr;
    deleteAutomatableParameters();
}

//==============================================================================
PatchBayFilter::Wire* PatchBayFilter::addWire (int sourceChannel, int destChannel, float gainDb, juce::UndoManager* um)
{
    // A second wire of the same pair would add the same input twice, doubling its level at equal
    // gain.
    for (auto* w : wires->objects)
        if (w->sourceChannel.get() == sourceChannel && w->destChannel.get() == destChannel)
            return w;

    juce::ValueTree v (IDs::CONNECTION);
    v.setProperty (IDs::srcChan, sourceChannel, nullptr);
    v.setProperty (IDs::dstChan, destChannel, nullptr);
    v.setProperty (IDs::gainDb, (double) gainDb, nullptr);
    // The properties are already set, so the Wire is built with its final values. The list's
    // listener runs inside this call, which is why the scan below can find the new object.
    state.addChild (v, -1, um);

    // ValueTree equality compares the node itself, not its contents, so this finds exactly the
    // child just added.
    for (auto* w : wires->objects)
        if (w->state == v)
            return w;

    return nullptr;
}

void PatchBayFilter::removeWire (int sourceChannel, int destChannel)
{
    for (auto* w : wires->objects)
    {
        if (w->sourceChannel.get() == sourceChannel && w->destChannel.get() == destChannel)
        {
            state.removeChild (w->state, getUndoManager());
            // The removal has altered the array this loop walks, so the loop must not go on.
            return;
        }
    }
}

PatchBayFilter::Wire* PatchBayFilter::getWire (int index) const    { return wires->objects[index]; }
int PatchBayFilter::getNumWires() const                           { return wires->objects.size(); }

//==============================================================================
void PatchBayFilter::getChannelNames (juce::StringArray* ins, juce::StringArray* outs) const
{
    auto namesFrom = [this] (AudioFilter* neighbour, bool askForOutputs, juce::StringArray& names)
    {
        // With bays A then B, B's inputs ask for A's outputs, which ask for B's inputs again; B's
        // flag is set by then, so that inner call answers "Left", "Right" and the chain of calls
        // ends.
        if (neighbour == nullptr || inGetChannelNames)
        {
            names.add (TRANS ("Left"));
            names.add (TRANS ("Right"));
            return;
        }

        inGetChannelNames = true;
        neighbour->getChannelNames (askForOutputs ? nullptr : &names, askForOutputs ? &names : nullptr);
        inGetChannelNames = false;
    };

    if (ins != nullptr)
        namesFrom (getPreviousFilterInChain().get(), true, *ins);

    if (outs != nullptr)
        namesFrom (getNextFilterInChain().get(), false, *outs);
}

void PatchBayFilter::applyToBuffer (const NodeRenderContext& rc)
{
    if (rc.destBuffer == nullptr)
        return;

    const int n = rc.bufferNumSamples;

    if (n <= 0)
        return;

    // The mix needs its own buffer: with 0 wired to 1 and 1 to 0, writing in place would overwrite
    // an input before the other wire had read it.
    AudioScratchBuffer scratch (2, n);
    scratch.buffer.clear();
    bool received[2] = { false, false };

    {
        const juce::ScopedLock sl (wires->arrayLock);
        const int numInputs = rc.destBuffer->getNumChannels();

        for (auto* w : wires->objects)
        {
            // Read once each, so the numbers checked are the numbers used even if the wire is
            // moved meanwhile.
            const int src = w->sourceForPlayback.get(), dst = w->destForPlayback.get();

            // A wire from a channel the block lacks, or to a third output, plays nothing.
            if (! juce::isPositiveAndBelow (dst, 2) || ! juce::isPositiveAndBelow (src, numInputs))
                continue;

            // Wires to one output add up: at unity gain, samples of 0.3 and 0.2 give 0.5, with no
            // limit applied here.
            scratch.buffer.addFrom (dst, 0, *rc.destBuffer, src, rc.bufferStartSample, n,
                                    decibelsToGain (w->gainDbForPlayback.get()));
            received[dst] = true;
        }
    }

    // Two outputs whatever came in; without room to grow, the outputs the block has.
    if (rc.destBuffer->getNumChannels() != 2)
        rc.setNumChannels (2);

    auto& dest = *rc.destBuffer;

    for (int c = juce::jmin (2, dest.getNumChannels()); --c >= 0;)
    {
        // An output no wire reached may still hold input audio, so it is cleared rather than left
        // alone.
        if (received[c])
            dest.copyFrom (c, rc.bufferStartSample, scratch.buffer, c, 0, n);
        else
            dest.clear (c, rc.bufferStartSample, n);
    }
}

} // namespace fervaline_engine
