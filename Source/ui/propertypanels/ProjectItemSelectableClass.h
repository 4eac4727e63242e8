#pragma once

#include "SelectableClassWithPropertyPanel.h"

//==============================================================================
/**
    The selectable class of project items. So far it copies: the selected items go on the
    clipboard as one "CLIPSET" with a "CLIP" per item ("name", "type", "source" = the item's ID,
    "category", "offset" 0 and "length"), which an Edit pastes as clips and the media list pastes
    as items. Registered at start-up (registerWith). Message thread.
*/
class ProjectItemSelectableClass  : public SelectableClassWithPropertyPanel
{
public:
    static void registerWith (fervaline_engine::SelectableClass::Registrations&);

    void addClipboardEntriesFor (AddClipboardEntryParams&) override;
};
