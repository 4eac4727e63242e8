#pragma once

#include "SelectableClassWithPropertyPanel.h"

namespace fervaline_engine
{
    class ProjectItem;
}

//==============================================================================
/**
    The selectable class of project items (rows of the media list). One selected item gets the
    rows of its type: name, project, file, description, the delete buttons, and per type the
    external editor menu ("wave"), "View Movie" ("video"), the Edit buttons ("edit") or "Find
    Missing File" when the file is gone, and the media preview row (MediaPreviewComponent) for
    every type but Edits and videos; several selected items get only the two delete buttons.

    Copying puts the "wave", "midi" and "edit" items on the clipboard as one "CLIPSET" with a
    "CLIP" per item ("name", "type", "source" = the item's ID, "category", "length"; with a
    range selected in the item's preview row, "offset" and "length" are that range), which an
    Edit pastes as clips and the media list pastes as items. Deleting asks first whether the
    source files go too (to the trash). Registered at start-up (registerWith). Message thread.
*/
class ProjectItemSelectableClass  : public SelectableClassWithPropertyPanel
{
public:
    static void registerWith (fervaline_engine::SelectableClass::Registrations&);

    PropertyCompSet createPropertySet (const fervaline_engine::SelectableList&) override;
    juce::var getProperty (const GetPropertyRequest&) override;
    void setProperty (const SetPropertyRequest&) override;

    void addClipboardEntriesFor (AddClipboardEntryParams&) override;
    void deleteSelected (const fervaline_engine::SelectableList&, bool partOfCutOperation) override;
    void selectOtherObjects (const SelectOtherObjectsParams&) override;

    /** Asks, then moves the selected items' source files to the trash; the items stay. True
        when every file went (or the user cancelled). */
    static bool moveSourceFilesToTrash (const fervaline_engine::SelectableList&);

    /** The external editor menu of a "wave" item: a copy, the editor, its choice and the
        minimise option. */
    static void showExternalAudioEditorMenu (fervaline_engine::ProjectItem&);

    /** The "File" row's menu of an item whose file is present. */
    static void showFileMenu (fervaline_engine::ProjectItem&);
};
