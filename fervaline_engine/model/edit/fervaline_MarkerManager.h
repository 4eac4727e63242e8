#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

namespace fervaline_engine
{

class Edit;
class EditViewState;
class MarkerClip;
class SelectionManager;

//==============================================================================
/**
    Finds, numbers and makes the markers of an Edit (the marker clips on its marker tracks),
    jumps to them by number (the marker keys), and sends a change message whenever anything on
    a marker track changes.

    Owned by the Edit; it follows the Edit's tree once the Edit has read it. Message thread.
*/
class MarkerManager  : public juce::ChangeBroadcaster,
                       private juce::ValueTree::Listener
{
public:
    explicit MarkerManager (Edit&);
    ~MarkerManager() override;

    /** Starts following the Edit's tree (the loader calls it once the tree is read). */
    void watchEditTree (const juce::ValueTree& editState);

    //==============================================================================
    /** The marker clips of the timecode marker track, then the bars-and-beats one, then the
        plain one, each in its track's order. */
    juce::ReferenceCountedArray<MarkerClip> getMarkers() const;

    /** The first marker with that number; null when none has it. */
    MarkerClip* getMarkerByNumber (int number) const;

    /** The marker starting latest more than 1 ms before the time (earliest more than 1 ms after). */
    MarkerClip* getPrevMarker (double time) const;
    MarkerClip* getNextMarker (double time) const;

    /** The smallest number from first upwards that no marker uses. */
    int findUnusedMarkerNumber (int first) const;

    /** Other markers with the marker's number: with renumberOthers they get fresh numbers,
        otherwise the marker itself does. */
    void checkForDuplicateMarkerNumbers (MarkerClip&, bool renumberOthers);

    /** The marker keeps its number; every other marker using it moves to the first free number above. */
    void fixDuplicateNumbers (MarkerClip& keep)     { checkForDuplicateMarkerNumbers (keep, true); }

    /** 0 (bars and beats) or 1 (absolute time), from the user setting "newMarker". */
    int getNewMarkerSync() const;

    /** A new marker on the marker track of the sync (1: timecode, else bars and beats) at the
        start; a length above 0 replaces the new clip's, a number of 0 or more replaces its own.
        Null when there is no such track. */
    MarkerClip* createMarker (EditViewState&, int number, double length, int sync,
                              SelectionManager*, double start);
    MarkerClip* createMarker (EditViewState&, int number, double length, SelectionManager*, double start);

    /** A marker key: plays the marker (or the selected clip) once, or moves the transport to
        the marker, or makes the marker at the play position when there is none. */
    void handleMarkerKey (EditViewState&, int number, bool play, bool useClipLength);

private:
    //==============================================================================
    Edit& edit;
    juce::ValueTree watchedState;

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override;
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override;
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override  {}
    void valueTreeParentChanged (juce::ValueTree&) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MarkerManager)
};

} // namespace fervaline_engine
