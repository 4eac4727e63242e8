#pragma once

#include <fervaline_engine/project/fervaline_ProjectItem.h>

//==============================================================================
/*
    What the media item panel does with an Edit item's file without opening it in a tab: listing
    the material its clips use and copying in the material that lives in other projects. The
    Edit is loaded for inspection (no playback, proxies or external plug-ins). Message thread.
*/
namespace EditItemOperations
{
    /** One item an Edit uses, with the parts of it that are used (seconds, within the item). */
    struct ReferencedMaterial
    {
        fervaline_engine::ProjectItemID itemID;
        juce::Array<juce::Range<double>> usedRanges;
    };

    /** The items the Edit's clips use that the project manager can find, each once, in the
        order the Edit's objects are listed from the last to the first; every range clamped to
        0 .. the item's length + 1 ms. Empty when the Edit's file is missing. */
    juce::Array<ReferencedMaterial> findMaterialReferencedByEdit (fervaline_engine::ProjectItem& editItem);

    /** Lists that material in the media list of the main window's Projects tab, under "All
        material referenced by edit '...'"; nothing without that list. */
    void showMaterialReferencedByEdit (fervaline_engine::ProjectItem& editItem);

    /** Copies the items of other projects that the Edit uses into the Edit's project, with
        updateEdit pointing its clips at the copies, and saves the Edit. The number of external
        items found (0 when the Edit's file is missing). */
    int importExternalFilesForEditItem (fervaline_engine::ProjectItem& editItem, bool updateEdit);

    /** Asks "Update Edit" / "Just Import Files" / "Cancel", closes the Edit's tabs in every main
        window before updating it (a tab that refuses stops it) and imports; says so when the
        Edit uses no external material. */
    void askToImportExternalFiles (fervaline_engine::ProjectItem& editItem);

    /** Closes the Edit tabs that show the item in every main window, asking to save; false as
        soon as one refuses. */
    bool closeEditTabsForItem (fervaline_engine::ProjectItemID);
}
