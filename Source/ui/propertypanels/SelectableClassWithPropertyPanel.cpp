/*
 * Provides the default panel content: a property set without added rows.
 */
#include "SelectableClassWithPropertyPanel.h"

PropertyCompSet SelectableClassWithPropertyPanel::createPropertySet (const fervaline_engine::SelectableList& selection)
{
    return PropertyCompSet (selection);
}
