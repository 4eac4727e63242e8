#pragma once

#include <fervaline_engine/selection/fervaline_Selectable.h>

namespace fervaline_engine
{
    class EditViewState;
}

//==============================================================================
/**
    What the clip panels' action buttons do beyond their own rows. So far the copy of the marked
    section, which the edit-operations menu offers too; the clip menus (select, split, move,
    delete, group, auto-tempo) join it with the clip panel.

    Message thread only.
*/
namespace ClipPanelMenus
{
    /** Empties the clipboard, then copies the parts of the selected clips between the two marks
        (in either order). When no clip reaches into the marked region a bubble says that nothing
        was copied, and the clipboard stays empty. */
    void copyMarkedSectionToClipboard (fervaline_engine::EditViewState&, const fervaline_engine::SelectableList&);
}
