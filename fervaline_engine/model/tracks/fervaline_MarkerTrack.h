#pragma once

#include "fervaline_ClipTrack.h"

namespace fervaline_engine
{

class MarkerClip;

//==============================================================================
/**
    A clip track whose clips are marker clips (node MARKERTRACK). Its kind comes from the node's
    "trackType" once, at construction: 1 bars-and-beats markers, 2 timecode markers, anything
    else plain markers. Pinned at the top of the Edit; takes no plug-ins.

    Reference counted; message thread.
*/
class MarkerTrack  : public ClipTrack
{
public:
    MarkerTrack (Edit&, const juce::ValueTree&);
    ~MarkerTrack() override;

    static int getKindForNode (const juce::ValueTree&);

    juce::String getName() override;
    juce::String getDescription() override;

    bool canContainPlugin (const AudioFilter*) const override  { return false; }
    bool isAudioOrFolderTrack() const override      { return false; }
    bool isPinnedTrack() const override             { return true; }
    bool showsCurveEditor() const override          { return false; }

    /** The marker clips ordered by start; equal starts keep the track's order. */
    void collectMarkerClips (juce::Array<MarkerClip*>&) const;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MarkerTrack)
};

} // namespace fervaline_engine
