#include "ClipSelectableClass.h"

#include <fervaline_engine/model/clips/fervaline_Clip.h>
#include <fervaline_engine/model/clips/fervaline_ClipEditOperations.h>
#include <fervaline_engine/model/edit/fervaline_ClipSetEntries.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>

using namespace fervaline_engine;

void ClipSelectableClass::registerWith (SelectableClass::Registrations& registrations)
{
    registrations.add<ClipSelectableClass, Clip>();
}

bool ClipSelectableClass::isCompatibleWith (const SelectableClass& other)
{
    return dynamic_cast<const ClipSelectableClass*> (&other) != nullptr;
}

void ClipSelectableClass::addClipboardEntriesFor (AddClipboardEntryParams& p)
{
    addClipSetEntries (p.items, p.list, 0.0, wholeTimelineEnd);

    // The next paste chooses its place afresh, after the copied clips.
    if (p.editViewState != nullptr)
        p.editViewState->setInsertAfterSelection();
}

void ClipSelectableClass::deleteSelected (const SelectableList& items, bool)
{
    for (auto* s : expandCollectionClips (items))
        if (Selectable::isSelectableValid (s))
            if (auto* clip = dynamic_cast<Clip*> (s))
                clip->removeFromParentTrack();
}
