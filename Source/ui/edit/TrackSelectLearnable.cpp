/*
 * Offers one command, track selection, as both the single assignment and a named parameter, and
 * works out its name and overlay size on request.
 */
#include "TrackSelectLearnable.h"

TrackSelectLearnable::TrackSelectLearnable (fervaline_engine::Track& t)
    : track (t)
{
    setSingleAssignment (fervaline_engine::CustomControlSurface::selectTrack, TRANS ("Select"));
    addParameter (TRANS ("Select"), fervaline_engine::CustomControlSurface::selectTrack);
}

juce::String TrackSelectLearnable::getAssignableName()
{
    return getTrackPrefix (track) + TRANS ("Select");
}

juce::Rectangle<int> TrackSelectLearnable::getPreferredOverlaySize()
{
    auto* row = getOwnerComponent();

    // Calling an empty std::function throws, so the callback is tested first; without it or an
    // owner the size is empty.
    if (row == nullptr || getHeaderWidth == nullptr)
        return {};

    return { getHeaderWidth(), row->getHeight() };
}
