#include "fervaline_TrackCompManager.h"

namespace fervaline_engine
{

TrackCompManager::TrackCompManager (Edit& e) : edit (e) {}
TrackCompManager::~TrackCompManager() = default;

void TrackCompManager::initialise (const juce::ValueTree& v)
{
    juce::ignoreUnused (edit);
    state = v;
}

} // namespace fervaline_engine
