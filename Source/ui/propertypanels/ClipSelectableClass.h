#pragma once

#include <fervaline_engine/selection/fervaline_SelectableClass.h>

//==============================================================================
/**
    What a selection of clips does with the clipboard and the delete key: copies as one clip set
    over the whole timeline, deletes the selected clips (a group clip brings its members) with
    the Edit's undo manager, and lets clips of every kind be selected together.

    So far the least the clip panels' class needs for the clipboard; their rows, action buttons,
    keyboard moves and the kinds' own classes join it with the clip panels. Registered for every
    Clip (registerWith). Keeps no state; message thread.
*/
class ClipSelectableClass  : public fervaline_engine::SelectableClass
{
public:
    /** Enters this class for every Clip. */
    static void registerWith (fervaline_engine::SelectableClass::Registrations&);

    bool isCompatibleWith (const fervaline_engine::SelectableClass& other) override;
    void addClipboardEntriesFor (AddClipboardEntryParams&) override;
    void deleteSelected (const fervaline_engine::SelectableList&, bool partOfCutOperation) override;
};
