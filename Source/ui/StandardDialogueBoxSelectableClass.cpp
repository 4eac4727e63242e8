/*
 * Connects the property panel to dialogs: a panel request arrives with a selection, from which the
 * internal selectable and then its dialog are found.
 */
#include "StandardDialogueBoxSelectableClass.h"
#include "StandardDialogueBox.h"

using Internal = StandardDialogueBox::InternalSelectable;

void StandardDialogueBoxSelectableClass::registerWith (fervaline_engine::SelectableClass::Registrations& registrations)
{
    registrations.add<StandardDialogueBoxSelectableClass, Internal>();
}

PropertyCompSet StandardDialogueBoxSelectableClass::createPropertySet (const fervaline_engine::SelectableList& selection)
{
    // Returns a copy of the dialog's own set; other selections get a new one.
    if (auto* internal = dynamic_cast<Internal*> (selection.getFirst()))
        return internal->getPropertySet();

    return PropertyCompSet (selection);
}

void StandardDialogueBoxSelectableClass::setProperty (const SetPropertyRequest& request)
{
    // Writes reach every dialog in the selection, whereas getProperty asks only the first.
    for (auto* internal : fervaline_engine::getSelectablesOfType<Internal> (request.selection))
        internal->getDialog().setProperty (request.id.getDisplayText(), request.value);
}

juce::var StandardDialogueBoxSelectableClass::getProperty (const GetPropertyRequest& request)
{
    if (auto* internal = dynamic_cast<Internal*> (request.selection.getFirst()))
        return internal->getDialog().getProperty (request.id.getDisplayText());

    return {};
}
