#pragma once

// The object lists of RackFilterType, shared by its model and render sources only.

#include "fervaline_RackFilterType.h"
#include "../fervaline_AudioFilterCache.h"
#include "../../model/edit/fervaline_Edit.h"
#include "../../utilities/fervaline_BlockingFunction.h"

namespace fervaline_engine
{

//==============================================================================
// Both lists change on the message thread; the audio thread reads them under arrayLock when it
// rebuilds the render graph. Each asks the rack for a new graph once it holds a change.
struct RackFilterType::FilterList  : public ValueTreeObjectList<FilterInfo, juce::CriticalSection>
{
    FilterList (RackFilterType& r, const juce::ValueTree& parentTree)
        : ValueTreeObjectList<FilterInfo, juce::CriticalSection> (parentTree), rack (r)
    {
        // Plug-ins are made on the message thread, also when a rack loads elsewhere.
        callOnMessageThreadBlocking ([this] { rebuildObjects(); });
    }

    ~FilterList() override      { freeObjects(); }

    bool isSuitableType (const juce::ValueTree& v) const override   { return v.hasType (IDs::FILTERINSTANCE); }

    FilterInfo* createNewObject (const juce::ValueTree& v) override
    {
        auto filterState = v.getChild (0);

        if (! filterState.hasType (IDs::FILTER))
            return nullptr;

        auto f = rack.edit.getPluginCache().getOrCreateFilterFor (filterState);

        if (f == nullptr)
            return nullptr;

        return new FilterInfo { f, v };
    }

    void deleteObject (FilterInfo* info) override   { delete info; }
    void newObjectAdded (FilterInfo*) override      { rack.triggerUpdate(); }
    void objectRemoved (FilterInfo*) override       { rack.triggerUpdate(); }
    void objectOrderChanged() override              {}

    RackFilterType& rack;
};

struct RackFilterType::ConnectionList  : public ValueTreeObjectList<RackFilterConnection, juce::CriticalSection>
{
    ConnectionList (RackFilterType& r, const juce::ValueTree& parentTree)
        : ValueTreeObjectList<RackFilterConnection, juce::CriticalSection> (parentTree), rack (r)
    {
        rebuildObjects();
    }

    ~ConnectionList() override  { freeObjects(); }

    bool isSuitableType (const juce::ValueTree& v) const override   { return v.hasType (IDs::FILTERCONNECTION); }

    RackFilterConnection* createNewObject (const juce::ValueTree& v) override
    {
        return new RackFilterConnection (v, &rack.edit.getUndoManager());
    }

    void deleteObject (RackFilterConnection* c) override    { delete c; }
    void newObjectAdded (RackFilterConnection*) override    { rack.triggerUpdate(); }
    void objectRemoved (RackFilterConnection*) override     { rack.triggerUpdate(); }
    void objectOrderChanged() override                      {}

    RackFilterType& rack;
};

} // namespace fervaline_engine
