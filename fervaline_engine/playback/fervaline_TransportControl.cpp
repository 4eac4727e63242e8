#include "fervaline_TransportControl.h"
#include "fervaline_PlayingTransportToken.h"
#include "fervaline_EditPlaybackContext.h"
#include "../model/edit/fervaline_Edit.h"

namespace fervaline_engine
{

namespace
{
    juce::CriticalSection allTransportsLock;
    juce::Array<TransportControl*> allTransports;
}

TransportControl::TransportControl (Edit& e, EditViewState& v)
    : edit (e), viewState (v)
{
    juce::ignoreUnused (viewState);

    const juce::ScopedLock sl (allTransportsLock);
    allTransports.add (this);
}

TransportControl::~TransportControl()
{
    playbackContext.reset();

    const juce::ScopedLock sl (allTransportsLock);
    allTransports.removeAllInstancesOf (this);
}

juce::Array<TransportControl*> TransportControl::getAllTransports()
{
    const juce::ScopedLock sl (allTransportsLock);
    return allTransports;
}

void TransportControl::stopAllTransports (bool releaseGraph)
{
    for (auto* t : getAllTransports())
        t->stop (false, releaseGraph, true, false);
}

void TransportControl::restartAllTransports (bool restartPlaying)
{
    for (auto* t : getAllTransports())
    {
        auto wasPlaying = restartPlaying && t->isPlaying();

        if (restartPlaying)
            t->stop ({ .clearDevices = true, .canSendMMCStop = true });
        else if (t->isRecording())
            t->stop ({ .canSendMMCStop = true });

        t->edit.requestGraphRebuild();

        if (wasPlaying)
            t->play (false);
    }
}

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

void TransportControl::stop (StopOptions)
{
    playing = recording = false;
    playingToken.reset();
}

void TransportControl::stop (bool discardRecordings, bool clearDevices, bool canSendMMCStop,
                             bool invertReturnToStartPosSelection)
{
    stop (StopOptions { discardRecordings, clearDevices, canSendMMCStop, invertReturnToStartPosSelection });
}

void TransportControl::freePlaybackContext()
{
    playing = recording = false;
    playbackContext.reset();
}

void TransportControl::updatePlaybackContext (bool)
{
    if (edit.isLoading() || ! canPlay())
        return;

    // The device manager's changes reach a live context through its own rebuilds.
    if (playbackContext == nullptr)
    {
        playbackContext = std::make_unique<EditPlaybackContext> (edit.getViewState());
        edit.updateInputDevicesFromEdit();
    }
}

void TransportControl::rebuildGraphIfPossible()
{
    // No playback graph is built yet: there is nothing to rebuild.
}

} // namespace fervaline_engine
