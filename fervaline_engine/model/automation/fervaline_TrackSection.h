#pragma once

#include "fervaline_AutomationCurve.h"
#include "fervaline_AutomatableParameter.h"
#include "../tracks/fervaline_Track.h"

namespace fervaline_engine
{

class Clip;

//==============================================================================
/** A parameter whose automation moves with a track section, and its curve as it was before
    the move (a detached deep copy, so that the move's own edits leave it alone). */
struct ActiveParameter
{
    AutomatableParameter::Ptr parameter;
    AutomationCurve snapshot;
};

//==============================================================================
/**
    A time range of a source track whose automation moves (or is copied) to a destination
    track, as clips are dragged, nudged or pasted. The parameters are filled in by
    moveAutomationForTrackSections. Message thread.
*/
struct TrackSection
{
    double start = 0.0, end = 0.0;
    Track::Ptr sourceTrack, destTrack;
    juce::Array<ActiveParameter> activeParameters;

    /** Same tracks, and ranges that overlap or touch within the tolerance. */
    bool canMergeWith (const TrackSection&) const;

    /** Widens the range to the union and appends the other's parameters that this one lacks. */
    void mergeWith (const TrackSection&);

    static constexpr double tolerance = 0.0001;
};

//==============================================================================
/**
    Moves the automation of the sections' source tracks (their plug-ins' and LFOs' parameters
    that have points) by delta onto the destination tracks. Overlapping sections of one track
    pair count as one. Unless copying, each vacated region holds the lower of the values either
    side of it. At its new place the moved region steps in from and back to the destination's
    own values. On another track, a plug-in's automation goes to the parameter at the same
    index of the first plug-in of the same name there; LFO automation and unmatched parameters
    stay behind. A destination track then shows the parameter its source showed, where it has
    one of that full name. Sections that end before they start are ignored.

    Every change goes through the Edit's undo manager. Message thread only.
*/
void moveAutomationForTrackSections (const juce::Array<TrackSection>&, bool copy, double delta);

/** The section of a clip as automation follows it: its start to its end on its own track, as
    both source and destination (a caller moving the clip sets the destination). */
TrackSection makeClipPosition (const Clip&);

} // namespace fervaline_engine
