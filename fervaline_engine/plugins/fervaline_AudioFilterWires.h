#pragma once

#include "fervaline_AudioFilter.h"
#include "../utilities/fervaline_ValueTreeObjectList.h"

#include <juce_data_structures/juce_data_structures.h>
#include <optional>
#include <utility>

namespace fervaline_engine
{

//==============================================================================
/**
    One SIDECHAINCONNECTION node: "srcChan" is added into the plug-in's input "dstChan".

    Owned by its plug-in's WireList; message thread.
*/
struct AudioFilter::Wire
{
    Wire (const juce::ValueTree&, juce::UndoManager*);

    /** Both channels when the node holds whole numbers for them (a hand-edited file may hold
        text or nothing); wires without them are left out of playback but kept in the file. */
    std::optional<std::pair<int, int>> getChannels() const;

    juce::ValueTree state;
    juce::CachedValue<int> sourceChannel, destChannel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Wire)
};

//==============================================================================
/**
    The plug-in's wires, kept in step with the children of its SIDECHAINCONNECTIONS node.

    Owned by the plug-in, which makes it when that node comes and deletes it when the node goes;
    the plug-in's own tree listener marks it changed for every wire change. Changed on the
    message thread; `objects` may be read elsewhere under `arrayLock` (the render
    nodes copy the wires when the graph is built, so the audio thread never takes it).
*/
class AudioFilter::WireList  : public ValueTreeObjectList<AudioFilter::Wire, juce::CriticalSection>
{
public:
    WireList (const juce::ValueTree& sidechainConnections, juce::UndoManager*);
    ~WireList() override;

    const juce::ValueTree& getState() const noexcept    { return parent; }

    /** The first wire with these channels, or null. */
    Wire* findWire (int sourceChannel, int destChannel) const;

private:
    juce::UndoManager* const undoManager;

    bool isSuitableType (const juce::ValueTree&) const override;
    Wire* createNewObject (const juce::ValueTree&) override;
    void deleteObject (Wire*) override;
    void newObjectAdded (Wire*) override                {}
    void objectRemoved (Wire*) override                 {}
    void objectOrderChanged() override                  {}

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WireList)
};

} // namespace fervaline_engine
