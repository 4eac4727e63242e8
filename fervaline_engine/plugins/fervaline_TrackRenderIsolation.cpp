/*
 * Isolates and unmutes a set of tracks on construction, noting by index which flags it really
 * changed, and reverses just those on destruction. The lifetime of the returned object is
 * therefore the length of the isolation.
 */
#include "fervaline_TrackRenderIsolation.h"

namespace fervaline_engine
{

TrackRenderIsolation::TrackRenderIsolation (void* o, const juce::Array<Track*>& trackList)
    : owner (o)
{
    // The array holds a reference to each track, so the indices and pointers stay valid until the
    // destructor has run.
    for (auto* t : trackList)
        tracks.add (t);

    for (int i = 0; i < tracks.size(); ++i)
    {
        auto* t = tracks.getObjectPointerUnchecked (i);

        if (! t->isSoloIsolate (false))
        {
            isolated.setBit (i);
            t->setSoloIsolate (true);
        }

        if (t->isMuted (false))
        {
            unmuted.setBit (i);
            t->setMute (false);
        }
    }
}

TrackRenderIsolation::~TrackRenderIsolation()
{
    for (int i = 0; i < tracks.size(); ++i)
    {
        auto* t = tracks.getObjectPointerUnchecked (i);

        if (isolated[i])    t->setSoloIsolate (false);
        if (unmuted[i])     t->setMute (true);
    }

    juce::ignoreUnused (owner);
}

std::unique_ptr<TrackRenderIsolation> isolateTracksForRender (void* owner, const juce::Array<Track*>& tracks)
{
    return std::make_unique<TrackRenderIsolation> (owner, tracks);
}

} // namespace fervaline_engine
