#pragma once

#include "TrackItemSelectableClass.h"

#include <optional>

namespace fervaline_engine
{
    class Clip;
    class Edit;
}

//==============================================================================
/**
    The panel class every clip panel derives from: the common clip rows (name, start, length,
    end, offset, colour, mute, comp and render), the column of action buttons and the menus
    behind them (ClipPanelMenus), the setters and getters of those rows over the whole
    selection, and the clip operations of a selection (description, copying as a CLIPSET,
    deleting).

    Clip kinds' panels call addCommonClipProperties or addClipActionButtons and fall back to
    setCommonClipProperty and getCommonClipProperty. Until they exist this class answers for
    every clip and collection clip (registerWith). Keeps no state; message thread.
*/
class ClipSelectableClass  : public TrackItemSelectableClass
{
public:
    /** Enters this class for every Clip and CollectionClip. */
    static void registerWith (fervaline_engine::SelectableClass::Registrations&);

    //==============================================================================
    /** Adds the common rows to the set, then the action buttons (copying allowed unless a step
        clip is selected). */
    static void addCommonClipProperties (PropertyCompSet&, const fervaline_engine::SelectableList&);

    /** Adds the action-button column (column 24) for the selection. */
    static void addClipActionButtons (bool copyAllowed, PropertyCompSet&, const fervaline_engine::SelectableList&);

    /** Applies a common row's value to the selected clips (and the clips of selected collection
        clips); other keys and requests without an Edit or view state do nothing. */
    static void setCommonClipProperty (const SetPropertyRequest&);

    /** A common row's value; void for other keys. */
    static juce::var getCommonClipProperty (const GetPropertyRequest&);

    //==============================================================================
    /** The first clip with the smallest start (the first on ties), or null. */
    static fervaline_engine::Clip* findEarliestStartingClip (const juce::Array<fervaline_engine::Clip*>&);

    /** The first clip with the largest end (the first on ties), or null. */
    static fervaline_engine::Clip* findLatestEndingClip (const juce::Array<fervaline_engine::Clip*>&);

    /** Moves the clips so that the earliest starts there, keeping lengths and distances. */
    static void setStartOfClips (fervaline_engine::Edit&, const juce::Array<fervaline_engine::Clip*>&, double newStart);

    /** Moves the ends so that the latest ends there. */
    static void setEndOfClips (fervaline_engine::Edit&, const juce::Array<fervaline_engine::Clip*>&, double newEnd);

    /** Scales the clips about their earliest start so that they span the new length; clips that
        span no time at all each take the new length. */
    static void setLengthOfClips (fervaline_engine::Edit&, const juce::Array<fervaline_engine::Clip*>&, double newLength);

    static void setOffsetOfClips (fervaline_engine::Edit&, const juce::Array<fervaline_engine::Clip*>&, double newOffset);

    /** Every clip whose speed differs takes the new speed (0.01 .. 20), its length and offset
        scaled to keep its content. */
    static void setSpeedOfClips (fervaline_engine::Edit&, const juce::Array<fervaline_engine::Clip*>&, double newSpeed);

    //==============================================================================
    /** A number sent to a row: a number var, or a text that is one number; anything else
        (words, "nan", an empty text) is none. */
    static std::optional<double> readNumber (const juce::var&);

    /** Before a dragged value is written: the open undo step is undone, so the new value
        replaces what the drag wrote so far, and the undo timer runs again (the undo stops it),
        so the gesture still closes into one step. */
    static void undoOpenTransaction (fervaline_engine::Edit&);

    //==============================================================================
    PropertyCompSet createPropertySet (const fervaline_engine::SelectableList&) override;
    juce::var getProperty (const GetPropertyRequest&) override;
    void setProperty (const SetPropertyRequest&) override;

    juce::String getSelectionDescription (const fervaline_engine::SelectableList&) override;
    bool isCompatibleWith (const SelectableClass&) override;
    void addClipboardEntriesFor (AddClipboardEntryParams&) override;
    void deleteSelected (const fervaline_engine::SelectableList&, bool partOfCutOperation) override;
};
