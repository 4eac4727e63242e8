#include "fervaline_AudioFilterList.h"
#include "fervaline_AudioFilterCache.h"
#include "fervaline_VolumeAndPanFilter.h"
#include "../model/edit/fervaline_Edit.h"
#include "../utilities/fervaline_ValueTreeObjectList.h"

namespace fervaline_engine
{

struct AudioFilterList::ObjectList  : public ValueTreeObjectList<AudioFilter>
{
    ObjectList (Edit& e, const juce::ValueTree& v)
        : ValueTreeObjectList<AudioFilter> (v), edit (e)
    {
        rebuildObjects();
    }

    ~ObjectList() override
    {
        freeObjects();
    }

    bool isSuitableType (const juce::ValueTree& v) const override   { return v.hasType (IDs::FILTER); }

    AudioFilter* createNewObject (const juce::ValueTree& v) override
    {
        if (auto f = edit.getPluginCache().getOrCreateFilterFor (v))
        {
            f->incReferenceCount();
            return f.get();
        }

        return nullptr;
    }

    void deleteObject (AudioFilter* f) override     { f->decReferenceCount(); }
    void newObjectAdded (AudioFilter*) override     {}
    void objectRemoved (AudioFilter*) override      {}
    void objectOrderChanged() override              {}

    Edit& edit;
};

//==============================================================================
AudioFilterList::AudioFilterList (Edit& e) : edit (e) {}
AudioFilterList::~AudioFilterList() = default;

void AudioFilterList::initialise (const juce::ValueTree& v)
{
    list.reset();
    state = v;

    if (state.isValid())
        list = std::make_unique<ObjectList> (edit, state);
}

juce::Array<AudioFilter*> AudioFilterList::getFilters() const
{
    if (list == nullptr)
        return {};

    return list->objects;
}

int AudioFilterList::size() const
{
    return list != nullptr ? list->objects.size() : 0;
}

void AudioFilterList::addFiltersTo (juce::ReferenceCountedArray<AudioFilter>& dest) const
{
    for (auto* f : getFilters())
        dest.add (f);
}

bool AudioFilterList::contains (const AudioFilter* f) const
{
    return getFilters().contains (const_cast<AudioFilter*> (f));
}

VolumeAndPanFilter* AudioFilterList::getVolumeAndPanFilter() const
{
    for (auto* f : getFilters())
        if (auto* v = dynamic_cast<VolumeAndPanFilter*> (f))
            return v;

    return nullptr;
}

AudioFilter* AudioFilterList::insertFilter (const juce::ValueTree& filterState, int index)
{
    if (! state.isValid() || ! filterState.hasType (IDs::FILTER) || filterState.getParent().isValid())
        return nullptr;

    state.addChild (filterState, index, &edit.getUndoManager());

    for (auto* f : getFilters())
        if (f->state == filterState)
            return f;

    return nullptr;
}

} // namespace fervaline_engine
