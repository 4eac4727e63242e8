/*
 * Feeds each block's audio and MIDI to a level measurer on the audio thread, while a timer on the
 * message thread reads the level back as a gain and passes it to the external controllers. The
 * filter is itself a client of its measurer, from construction to destruction. Preparing for
 * playback looks up the track's number, which decides whether the timer runs.
 */
#include "fervaline_LevelMeterFilter.h"
#include "fervaline_FilterStateCopy.h"
#include "../control_surfaces/fervaline_ExternalControllerManager.h"
#include "../model/edit/fervaline_Edit.h"
#include "../model/tracks/fervaline_Track.h"
#include "../playback/audionodes/fervaline_NodeRenderContext.h"
#include "../utilities/fervaline_Identifiers.h"
#include "../utilities/fervaline_LevelHelpers.h"

namespace fervaline_engine
{

LevelMeterFilter::LevelMeterFilter (const FilterCreationInfo& info)
    : AudioFilter (info)
{
    showMidi.referTo (state, IDs::showMidi, &edit.getUndoManager(), false);
    showMidiForPlayback.follow (showMidi);
    measurer.clear();
    measurer.setShowMidi (showMidi.get());
    measurer.addClient (*this);
}

LevelMeterFilter::~LevelMeterFilter()
{
    // The timer goes first: its callback reads the measurer, from which this client is about to be
    // removed.
    stopTimer();
    measurer.removeClient (*this);
}

juce::ValueTree LevelMeterFilter::createState()
{
    juce::ValueTree v (IDs::FILTER);
    v.setProperty (IDs::type, getPluginName(), nullptr);
    return v;
}

void LevelMeterFilter::restorePluginStateFromValueTree (const juce::ValueTree& v)
{
    copyPropertiesToCachedValues (v, showMidi);
}

//==============================================================================
void LevelMeterFilter::initialiseFilter (const NodePrepareInfo& info)
{
    measurer.clear();
    reinitialiseFilter (info);
}

void LevelMeterFilter::reinitialiseFilter (const NodePrepareInfo&)
{
    // The lookup comes first, since the timer's start hangs on its result; a filter taken off a
    // track stops reporting at the next preparation.
    findControllerChannel();

    if (controllerChannel >= 0)
        startTimer (20);
    else
        stopTimer();
}

void LevelMeterFilter::deinitialiseFilter()
{
    measurer.clear();
    stopTimer();
}

void LevelMeterFilter::findControllerChannel()
{
    controllerChannel = -1;
    auto* track = edit.findTrackFor (this);

    if (track == nullptr)
        return;

    int index = 0;

    edit.forEachTrack ([&] (Track& t)
    {
        if (&t == track)
        {
            // The index counts the tracks visited before this one, so the third track visited gets
            // 2.
            controllerChannel = index;
            return false;
        }

        ++index;
        return true;
    });
}

void LevelMeterFilter::sendLevelToController()
{
    if (controllerChannel < 0)
        return;

    // Sending a level creates no manager, and the number means a place in this Edit, so nothing is
    // sent while the manager has another one.
    if (auto* ecm = ExternalControllerManager::getInstanceWithoutCreating())
        if (ecm->getCurrentEdit() == &edit)
            ecm->channelLevelChanged (decibelsToGain (measurer.getOverallLevelDb()), controllerChannel);
}

//==============================================================================
void LevelMeterFilter::applyToBuffer (const NodeRenderContext& rc)
{
    if (rc.destBuffer != nullptr)
    {
        if (rc.destBuffer->getNumChannels() > 2)
            rc.setNumChannels (2);

        measurer.processBuffer (*rc.destBuffer, rc.bufferStartSample, rc.bufferNumSamples);
    }

    if (rc.midiBuffer != nullptr)
    {
        measurer.setShowMidi (showMidiForPlayback.get());
        measurer.processMidi (*rc.midiBuffer);
    }
}

} // namespace fervaline_engine
