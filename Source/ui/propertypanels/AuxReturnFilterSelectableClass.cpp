/*
 * Adds four rows for a return's bus to the shared plug-in rows and tells them apart by PropertyId.
 * createPropertySet lays them out, getProperty answers from one return, and setProperty hands the
 * list of selected returns to the PluginRowSetters helpers. Both accessors pass ids they do not
 * know to the base class, so a new row here needs a branch in each of them.
 */
#include "AuxReturnFilterSelectableClass.h"
#include "PluginRowSetters.h"
#include "SelectedObjects.h"

using namespace fervaline_engine;

namespace
{
    const PropertyId busRow ("Bus"), busNameRow ("Bus Name"),
                     disableOthersRow ("Disable all other return plugins on this bus"),
                     enableOthersRow ("Enable all other return plugins on this bus");
}

//==============================================================================
PropertyCompSet AuxReturnFilterSelectableClass::createPropertySet (const SelectableList& selection)
{
    auto set = AudioFilterBaseSelectableClass::createPropertySet (selection);
    auto* first = getFirstSelectedObjectAs<AuxReturnFilter> (selection);

    // The shared rows stand alone when no return is found, when the types are mixed or when the
    // base class built an empty set.
    if (first == nullptr || ! allItemsShareType (selection) || set.getNumComponents() == 0)
        return set;

    set.addChoiceProperty (busRow, getAuxBusNames (first->edit), TRANS ("Which of the aux buses this return will take audio from"),
                           0, 0, 10, 1, nullptr);
    set.addStringProperty (busNameRow, TRANS ("Can be used to rename the currently chosen bus number"), 0, 1, 10, 1,
                           false, false, 4.0f);
    set.addButton (disableOthersRow, TRANS ("Disables all other return plugins that are using the same bus"), 3, 20, 0, 12, 1);
    set.addButton (enableOthersRow, TRANS ("Enables all other return plugins that are using the same bus"), 3, 20, 1, 12, 1);
    return set;
}

juce::var AuxReturnFilterSelectableClass::getProperty (const GetPropertyRequest& request)
{
    if (auto* aux = getFirstSelectedObjectAs<AuxReturnFilter> (request.selection))
    {
        if (request.id == busRow)       return PluginRowSetters::getAuxBusText (aux->edit, aux->getBusNumber());
        if (request.id == busNameRow)   return aux->edit.getAuxBusName (aux->getBusNumber());

        // The buttons have no value to show. For an empty var, ButtonComp::refresh leaves a plain
        // button's caption as it is.
        if (request.id == disableOthersRow || request.id == enableOthersRow)
            return {};
    }

    return AudioFilterBaseSelectableClass::getProperty (request);
}

void AuxReturnFilterSelectableClass::setProperty (const SetPropertyRequest& request)
{
    using namespace PluginRowSetters;
    const auto returns = getSelectedAuxReturnFilters (request.selection);

    if (request.id == busRow)
        chooseAuxBus (returns, request.value.toString());
    else if (request.id == busNameRow)
        renameAuxBuses (returns, request.value.toString());
    else if (request.id == disableOthersRow || request.id == enableOthersRow)
        setOthersOnBusesEnabled (returns, request.id == enableOthersRow);
    else
        return AudioFilterBaseSelectableClass::setProperty (request);

    // Reached for this class's four rows only, since the base class branch returns above. The
    // check keeps an empty list from being dereferenced.
    if (! returns.isEmpty())
        returns.getFirst()->edit.startUndoTransactionTimer();
}
