/*
 * Builds the VCA fader panel and passes its level edits to one shared helper object. The panel's
 * rows and the engine's volume commands both go through that helper, which works on the whole
 * selection and keeps state during an edit, so level changes should not bypass it. Rows without a
 * branch here, such as "Enabled", are handled by the base class.
 */
#include "VcaFilterSelectableClass.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>

using namespace fervaline_engine;

namespace
{
    const PropertyId volumeRow ("Volume"), resetRow ("Reset Volume to 0 dB"), muteRow ("Mute/Unmute");
}

PropertyCompSet VcaFilterSelectableClass::createPropertySet (const SelectableList& selection)
{
    // Past this point the selection is of one type, so the rows below suit all of it.
    if (! allItemsShareType (selection))
        return AudioFilterBaseSelectableClass::createPropertySet (selection);

    PropertyCompSet set (selection);
    const auto vcas = getSelectedVcaFilters (selection);
    // The level row is bound to a parameter only when one fader is selected. With several it gets
    // null, and the value typed or dragged reaches them all through setProperty.
    auto* single = vcas.size() == 1 ? vcas.getFirst() : nullptr;

    set.addNumberProperty (volumeRow, TRANS ("Volume"), 0, 0, 18, 1, true, false, 4.0f, false,
                           single != nullptr ? single->getVolumeParameter() : nullptr, true, nullptr, 0,
                           vcas.isEmpty() ? nullptr : &vcas.getFirst()->edit, -100.0, 6.0, 0.01, 4.0);
    set.addButton (resetRow, TRANS ("Sets the volume to 0 dB"), 3, 18, 0, 8, 1);
    set.addButton (muteRow, TRANS ("Turns the volume down or up"), 3, 26, 0, 6, 1);
    set.addButtonPropertyWithTarget ("Enabled", TRANS ("Enables/Disables this plugin"), 3, 26, 7, 6, 1, nullptr, 0.4f, nullptr);
    set.addButtonPropertyWithTarget ("Remap on Tempo Change", {}, 3, 26, 6, 6, 1, nullptr, 0.4f, nullptr);

    addMidiControllerMappingRows (set, selection, nullptr);
    return set;
}

juce::var VcaFilterSelectableClass::getProperty (const GetPropertyRequest& request)
{
    if (auto* f = getFirstSelectedObjectAs<VcaFilter> (request.selection))
    {
        // Shows the level of the first selected fader; -100 matches the lower end of the row's
        // range.
        if (request.id == volumeRow)    return makeDecibelValueVar (2, f->getVolumeDb(), -100.0f);
        if (request.id == muteRow)      return volume.getMuteCaption (request.selection);
    }

    return AudioFilterBaseSelectableClass::getProperty (request);
}

void VcaFilterSelectableClass::setProperty (const SetPropertyRequest& request)
{
    const auto& id = request.id;

    // The three level actions go on to the undo step below; any other id returns through the base
    // class and skips it.
    if (id == volumeRow)
        setVolumeDb (request.selection, (float) request.value, request.getSelectionManager());
    else if (id == resetRow)
        resetVolumeToZeroDb (request.selection);
    else if (id == muteRow)
        volume.muteOrUnmute (request.selection);
    else
        return AudioFilterBaseSelectableClass::setProperty (request);

    // One call after the whole selection has changed, made on the Edit of the first fader. Without
    // a fader there is no Edit to reach, so nothing is started.
    if (auto* f = getFirstSelectedObjectAs<VcaFilter> (request.selection))
        f->edit.startUndoTransactionTimer();
}

void VcaFilterSelectableClass::setVolumeDb (const SelectableList& selection, float dB, SelectionManager* manager)
{
    // The panel's level row also comes through here, so typing a level and an engine volume
    // command have the same effect.
    volume.setVolumeDb (selection, dB, manager);
}

float VcaFilterSelectableClass::getVolumeDb (const SelectableList& selection)
{
    return volume.getVolumeDb (selection);
}

void VcaFilterSelectableClass::resetVolumeToZeroDb (const SelectableList& selection)
{
    volume.resetVolumeToZeroDb (selection);
}
