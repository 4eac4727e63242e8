#pragma once

#include "SelectableClassWithPropertyPanel.h"

namespace fervaline_engine
{
    class AudioTrack;
    class ClipTrack;
    class Track;
}

//==============================================================================
/**
    The panel class of tracks: the rows every audio, automation and folder track panel shares
    (name, mute and solo, height, folders, tags, delete, colour), their reads and writes over
    the whole selection, and the track operations of the selection (moving the selection with
    the keyboard, deleting, copying as a TRACKSET, keeping the selection on screen).

    The panels of the track kinds derive from it and add their own rows; until they exist it is
    registered for Track itself (registerWith). Keeps no state; message thread.
*/
class TrackSelectableClass  : public SelectableClassWithPropertyPanel
{
public:
    /** Enters this class for every Track. */
    static void registerWith (fervaline_engine::SelectableClass::Registrations&);

    /** Adds the shared rows for the selection to the set. */
    void addDefaultProperties (PropertyCompSet&, const fervaline_engine::SelectableList&);

    PropertyCompSet createPropertySet (const fervaline_engine::SelectableList&) override;
    juce::var getProperty (const GetPropertyRequest&) override;
    void setProperty (const SetPropertyRequest&) override;

    //==============================================================================
    void selectOtherObjects (const SelectOtherObjectsParams&) override;
    void deleteSelected (const fervaline_engine::SelectableList&, bool partOfCutOperation) override;
    void keepSelectedObjectOnScreen (const fervaline_engine::SelectableList&) override;
    void addClipboardEntriesFor (AddClipboardEntryParams&) override;

    //==============================================================================
    /** Every selected audio track, and every audio track inside a selected track's sub-tracks,
        each once: selection order, each subtree in track order. */
    static juce::Array<fervaline_engine::AudioTrack*> getSelectedAudioTracksWithSubTracks (const fervaline_engine::SelectableList&);

    /** The selected clip tracks and the clip tracks inside the selected tracks, each once. */
    static juce::Array<fervaline_engine::ClipTrack*> getSelectedClipTracksWithSubTracks (const fervaline_engine::SelectableList&);

    /** More than half (integer half) of the selected audio tracks that feed no other track are
        frozen, in either way. */
    static bool areSelectedTracksMostlyFrozen (const fervaline_engine::SelectableList&);

    /** The "Freeze Track" button: unfreezes a mostly frozen selection; otherwise asks whether to
        freeze the tracks together (Edit-wide) or each with its freeze point, and freezes them
        with playback suspended meanwhile. */
    static void freezeOrUnfreezeSelectedTracks (fervaline_engine::Edit&, const fervaline_engine::SelectableList&);

    /** Some selected track sits inside a folder that is a submix. */
    static bool isAnyTrackInSubmix (const fervaline_engine::SelectableList&);

    /** The comp group all selected audio tracks share: -1 without audio tracks, -2 when they differ. */
    static int getSharedCompGroup (const fervaline_engine::SelectableList&);

    /** Stored tags ("a_b|c") as the user reads them ("a b, c"). */
    static juce::String formatTagsForDisplay (const juce::StringArray& storedTags);

    /** The colour of an eight-digit hexadecimal ARGB text; nothing for any other text. */
    static std::optional<juce::Colour> parseColourText (const juce::String&);
};
