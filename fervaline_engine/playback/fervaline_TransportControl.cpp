#include "fervaline_TransportControl.h"
#include "fervaline_PlayingTransportToken.h"
#include "../model/edit/fervaline_Edit.h"

namespace fervaline_engine
{

TransportControl::TransportControl (Edit& e, EditViewState& v)
    : edit (e), viewState (v)
{
    juce::ignoreUnused (viewState);
}

TransportControl::~TransportControl() = default;

bool TransportControl::canPlay() const
{
    return (edit.getOpenFlags() & Edit::noPlayback) == 0;
}

void TransportControl::play (bool)
{
    if (canPlay())
    {
        playing = true;

        if (playingToken == nullptr)
            playingToken = std::make_unique<PlayingTransportToken>();
    }
}

void TransportControl::record (bool)
{
    if (canPlay())
    {
        playing = recording = true;

        if (playingToken == nullptr)
            playingToken = std::make_unique<PlayingTransportToken>();
    }
}

void TransportControl::stop (bool, bool, bool, bool)
{
    playing = recording = false;
    playingToken.reset();
}

void TransportControl::updatePlaybackContext (bool)
{
    // The playback context keeps nothing of the Edit's settings yet.
}

void TransportControl::rebuildGraphIfPossible()
{
    // No playback graph is built yet: there is nothing to rebuild.
}

} // namespace fervaline_engine
