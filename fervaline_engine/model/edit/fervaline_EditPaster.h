#pragma once

#include "fervaline_Edit.h"
#include "../tracks/fervaline_Track.h"
#include "../tracks/fervaline_TrackItem.h"

#include <map>

namespace fervaline_engine
{

class Clip;

//==============================================================================
/**
    Turns clipboard entries into model objects of one Edit: clip sets, track sets, the
    automation that travels with clips, plug-ins, LFOs, time signatures and key changes. Every
    change goes through the Edit's undo manager and restarts its undo-transaction timer, so one
    paste is one undo step. Made for one paste and dropped afterwards; it keeps nothing.

    Message thread.
*/
class Edit::Paster
{
public:
    explicit Paster (Edit&);

    void paste (EditViewState&, bool preferSelectedItems, bool noDialogs, bool ignoreSelectedTracks,
                int separateTracksChoice, bool movePlayheadToEnd, bool linkToOriginals);

    double pasteClipSet (EditViewState&, const juce::XmlElement& clipSet, Track::Ptr track, bool selectPasted,
                         bool noDialogs, int separateTracksChoice, bool movePlayheadToEnd,
                         bool linkToOriginals, double time);

    /** Old group id to new, for one clip set: clips that shared a group share a new one. */
    using GroupMap = std::map<ProjectItemID, ProjectItemID>;

    /** Makes one clip of the type (a MIDI file source may give several, on successive tracks:
        the first is returned); null when nothing was made. */
    Clip* pasteTrackItem (EditViewState&, const juce::String& name, TrackItem::Type, int trackIndex,
                          const juce::ValueTree& state, bool selectPasted, bool singleClip, bool snapToBWAV,
                          bool importTempo, GroupMap&, double start, double length, double offset,
                          ProjectItemID source);

    void pasteTrackSet (const juce::XmlElement& trackSet, Track::Ptr track, bool intoFolder, SelectionManager*);
    void pasteAutomationSet (const juce::XmlElement& automationSet, Track* firstTrack, double time);

    void pastePlugin (const juce::XmlElement& entry, Track* track, SelectionManager&);
    void pasteLFO (const juce::XmlElement& entry, Track* track, SelectionManager&);
    void pasteTimeSigsAndKeys (EditViewState&, const juce::XmlElement& entry, double time, SelectionManager&);

private:
    Edit& edit;

    Clip* importMidiFile (EditViewState&, const juce::String& name, int trackIndex, const juce::ValueTree& state,
                          bool importTempo, double start, ProjectItemID source);
    void selectPastedClip (EditViewState&, Clip&);

    JUCE_DECLARE_NON_COPYABLE (Paster)
};

} // namespace fervaline_engine
