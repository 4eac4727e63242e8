#pragma once

#include "SelectableClassWithPropertyPanel.h"

namespace fervaline_engine
{
    class AudioTrack;
    class ClipTrack;
    class EditViewState;
    class Track;
}

struct RenderRequest;

//==============================================================================
/**
    The panel class of tracks: the rows every audio, automation and folder track panel shares
    (name, mute and solo, height, folders, tags, delete, colour), their reads and writes over
    the whole selection, and the track operations of the selection (moving the selection with
    the keyboard, deleting, copying as a TRACKSET, keeping the selection on screen).

    The panels of the track kinds derive from it and add their own rows (registerWith enters
    them). Keeps no state; message thread.
*/
class TrackSelectableClass  : public SelectableClassWithPropertyPanel
{
public:
    /** Enters the panel classes of the audio, automation, folder, marker and tempo tracks, in
        that order. */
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

    /** The one image text the selected tracks share (empty when they differ or have none), and
        whether any of them has an image at all. Blank texts count as none. */
    struct SharedImage
    {
        bool anyImage = false;
        juce::String image;
    };

    static SharedImage getSelectedTracksImage (const fervaline_engine::SelectableList&);

    /** Renders the tracks (and the heard sub-tracks of folders among them, each once) from
        start to end through the render dialog, as 16-bit WAV at the device's rate (44100 Hz
        without one), into a new track or replacing them. The view's marks are borrowed for the
        range and given back. Fails with "No valid tracks to render" for an empty list, and
        without a message when the tracks cannot be rendered (the user was told why). */
    static juce::Result renderTracks (const juce::Array<fervaline_engine::Track*>&, bool replace,
                                      double start, double end, fervaline_engine::EditViewState&);

    /** Puts what the render dialog made into the Edit over the range, as its options say. */
    static void applyTrackRender (RenderRequest&, fervaline_engine::EditViewState&, juce::Range<double>);

    /** Stored tags ("a_b|c") as the user reads them ("a b, c"). */
    static juce::String formatTagsForDisplay (const juce::StringArray& storedTags);

    /** The colour of an eight-digit hexadecimal ARGB text; nothing for any other text. */
    static std::optional<juce::Colour> parseColourText (const juce::String&);
};
