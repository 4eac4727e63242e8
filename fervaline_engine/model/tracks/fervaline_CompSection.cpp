/*
 * Caches the track and end of a section's node, read on construction and again in updateFrom,
 * which has to be told of each property change or the getters go stale.
 */
#include "fervaline_CompSection.h"
#include "../../utilities/fervaline_Identifiers.h"

namespace fervaline_engine
{

TrackCompManager::CompSection::CompSection (const juce::ValueTree& v)
    : state (v),
      trackID (readProjectItemIDProperty (v, IDs::track)),
      end (readEnd (v))
{
}

TrackCompManager::CompSection::~CompSection()
{
    // Weak references must read null before the members are destroyed.
    masterReference.clear();
}

void TrackCompManager::CompSection::updateFrom (const juce::Identifier& property)
{
    if (property == IDs::track)
        trackID = readProjectItemIDProperty (state, IDs::track);
    else if (property == IDs::end)
        end = readEnd (state);
}

double TrackCompManager::CompSection::readEnd (const juce::ValueTree& v)
{
    auto e = static_cast<double> (v.getProperty (IDs::end, 0.0));
    return std::isfinite (e) && e > 0.0 ? e : 0.0;
}

} // namespace fervaline_engine
