#pragma once

#include "TrackComponent.h"

#include <fervaline_engine/selection/fervaline_SelectableListener.h>

namespace fervaline_engine
{
    class ClipTrack;
}

//==============================================================================
/**
    A translucent layer over an audio track's lane that draws the clips of the track's ghost
    tracks, through their existing components, in the lane's visible range. Ignores the mouse.

    Owned by the track row while its track has ghost tracks. Message thread only.
*/
class TrackComponent::GhostTrackContainer  : public juce::Component,
                                             public fervaline_engine::SelectableListener
{
public:
    explicit GhostTrackContainer (TrackItemHolder& lane);
    ~GhostTrackContainer() override;

    /** Leaves the old tracks, listens to the new ones, repaints. */
    void setGhostTracks (const juce::Array<fervaline_engine::ClipTrack*>&);
    const juce::Array<fervaline_engine::ClipTrack*>& getGhostTracks() const noexcept  { return ghostTracks; }

    /** The number of item components the last paint drew. */
    int getNumItemsLastPainted() const noexcept             { return numItemsLastPainted; }

    /** @internal */
    void paint (juce::Graphics&) override;
    /** @internal */
    void selectableObjectChanged (fervaline_engine::Selectable*) override     {}
    /** @internal */
    void selectableObjectAboutToBeDeleted (fervaline_engine::Selectable*) override;

private:
    TrackItemHolder& lane;
    juce::Array<fervaline_engine::ClipTrack*> ghostTracks;
    int numItemsLastPainted = 0;

    void listenToTracks (bool shouldListen);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GhostTrackContainer)
};
