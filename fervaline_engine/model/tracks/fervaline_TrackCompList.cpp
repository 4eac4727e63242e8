/*
 * Builds one reference-counted group for each TRACKCOMP child and ties its lifetime to the list:
 * createNewObject takes the reference that deleteObject gives back.
 */
#include "fervaline_TrackCompList.h"
#include "../../utilities/fervaline_Identifiers.h"

namespace fervaline_engine
{

TrackCompManager::TrackCompList::TrackCompList (Edit& e, const juce::ValueTree& v)
    : ValueTreeObjectList<TrackComp> (v), edit (e)
{
    rebuildObjects();
}

TrackCompManager::TrackCompList::~TrackCompList()
{
    // Has to run here: in the base destructor the virtual deleteObject would no longer reach this
    // class.
    freeObjects();
}

bool TrackCompManager::TrackCompList::isSuitableType (const juce::ValueTree& v) const
{
    return v.hasType (IDs::TRACKCOMP);
}

TrackCompManager::TrackComp* TrackCompManager::TrackCompList::createNewObject (const juce::ValueTree& v)
{
    auto* c = new TrackComp (edit, v);
    c->incReferenceCount();
    return c;
}

void TrackCompManager::TrackCompList::deleteObject (TrackComp* c)
{
    c->decReferenceCount();
}

} // namespace fervaline_engine
