/*
 * Builds the panel of selected text plug-ins and moves two texts between its rows and the
 * plug-ins' title and body. Reading takes the first selected text plug-in, while writing reaches
 * every one in the selection. Whatever is not one of the two text rows goes to the base class, as
 * does the layout of a mixed selection.
 */
#include "TextFilterSelectableClass.h"
#include "SelectedObjects.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/plugins/fervaline_TextFilter.h>

using namespace fervaline_engine;

namespace
{
    const PropertyId nameRow ("Name"), descriptionRow ("Description");
}

PropertyCompSet TextFilterSelectableClass::createPropertySet (const SelectableList& selection)
{
    if (! allItemsShareType (selection))
        return AudioFilterBaseSelectableClass::createPropertySet (selection);

    PropertyCompSet set (selection);
    set.addStringProperty (nameRow, TRANS ("Name of text plugin"), 0, 0, 16, 1, false, false, 4.0f);
    set.addStringProperty (descriptionRow, TRANS ("Description of text plugin"), 0, 1, 32, 6, true, false, 4.0f);
    set.addButton ("Delete", TRANS ("Deletes the selected plugins"), 2, 24, 7, 8, 1);
    return set;
}

juce::var TextFilterSelectableClass::getProperty (const GetPropertyRequest& request)
{
    if (auto* f = getFirstSelectedObjectAs<TextFilter> (request.selection))
    {
        if (request.id == nameRow)          return f->title.get();
        if (request.id == descriptionRow)   return f->body.get();
    }

    return AudioFilterBaseSelectableClass::getProperty (request);
}

void TextFilterSelectableClass::setProperty (const SetPropertyRequest& request)
{
    const auto isName = request.id == nameRow;

    // The Delete button's request also takes this path to the base class.
    if (! isName && request.id != descriptionRow)
        return AudioFilterBaseSelectableClass::setProperty (request);

    const auto texts = getSelectedTextFilters (request.selection);

    for (auto* f : texts)
        (isName ? f->title : f->body) = request.value.toString();

    // An empty list has no first plug-in to take the Edit from.
    if (! texts.isEmpty())
        texts.getFirst()->edit.startUndoTransactionTimer();
}
