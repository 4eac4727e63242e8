#pragma once

#include "SelectableClassWithPropertyPanel.h"

namespace fervaline_engine
{
    class AudioFilter;
    class Edit;
    class Track;
}

//==============================================================================
/**
    The base of every plug-in's panel class: the rows all plug-in panels share ("Delete",
    "Enabled", "Remap on Tempo Change", "Save As Preset", in columns 24-31), the "MIDI Controller
    Mappings" tab, and what a selection of plug-ins does when deleted, copied, pasted or moved
    with the keyboard. Plug-ins of any type select together.

    Registered for AudioFilter itself after every plug-in's own class, so that a plug-in without
    a panel of its own shows the shared rows. Keeps no state; message thread.
*/
class AudioFilterBaseSelectableClass  : public SelectableClassWithPropertyPanel
{
public:
    /** Enters the plug-in panels of this folder, each type before this base (for AudioFilter). */
    static void registerWith (fervaline_engine::SelectableClass::Registrations&);

    /** The shared rows; an empty set for a plug-in inside a clip effect. */
    PropertyCompSet createPropertySet (const fervaline_engine::SelectableList&) override;
    void setProperty (const SetPropertyRequest&) override;
    juce::var getProperty (const GetPropertyRequest&) override;

    /** Appends the "MIDI Controller Mappings" tab for a single selected plug-in with parameters:
        one row per parameter mapped to a controller (four to a grid row), or a text saying none
        is. The extra component (may be null, then owned by the set) goes at (31, 0). */
    void addMidiControllerMappingRows (PropertyCompSet&, const fervaline_engine::SelectableList&,
                                       PropertyComp* extraComponent);

    //==============================================================================
    bool isCompatibleWith (const SelectableClass& other) override;
    void addClipboardEntriesFor (AddClipboardEntryParams&) override;
    void deleteSelected (const fervaline_engine::SelectableList&, bool partOfCutOperation) override;
    bool pasteClipboard (const fervaline_engine::SelectableList&, fervaline_engine::EditViewState*) override;
    void selectOtherObjects (const SelectOtherObjectsParams&) override;

    //==============================================================================
    /** The selected plug-ins, in selection order (other objects and deleted plug-ins skipped). */
    static juce::Array<fervaline_engine::AudioFilter*> getSelectedFilters (const fervaline_engine::SelectableList&);

    /** Whether the plug-in may be deleted or copied away from where it sits. */
    static bool isRemovable (const fervaline_engine::AudioFilter&);

    /** Chain order across the Edit: by track index (-1 without a track), then, on one track, by
        position in its plug-in list; other pairs compare equal. Negative, 0 or positive. */
    static int compareFiltersByPosition (const fervaline_engine::AudioFilter&, const fervaline_engine::AudioFilter&);

    /** The track whose own plug-in list holds the filter (not a clip's), or null. */
    static fervaline_engine::Track* findTrackListing (const fervaline_engine::AudioFilter&);

    /** Whether a selected plug-in's chain sits inside a clip effect. */
    static bool isInsideClipEffect (const fervaline_engine::AudioFilter&);
};
