/*
 * Builds the property rows for a selection of patch bays: the wiring editor is added only when
 * exactly one valid patch bay is selected, the delete button for every selection.
 */
#include "PatchBayFilterSelectableClass.h"
#include "PatchBayEditor.h"

using namespace fervaline_engine;

PropertyCompSet PatchBayFilterSelectableClass::createPropertySet (const SelectableList& selection)
{
    PropertyCompSet set (selection);

    if (selection.size() == 1)
        if (auto* bay = dynamic_cast<PatchBayFilter*> (selection.getFirst()); bay != nullptr && Selectable::isSelectableValid (bay))
            set.addComponent (new PatchBayEditor::EditorComp (*bay, selection), 0, 0, 32, 8);

    set.addButton ("Delete", TRANS ("Deletes the selected plugins"), 2, 28, 7, 4, 1);
    return set;
}
