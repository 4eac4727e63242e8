/*
 * Maps six property ids to parameters of the reverb through one table, which the sliders, the
 * reading and the writing share. Ids not in the table go to the base class. Reading takes the
 * first selected reverb, writing goes to all of them.
 */
#include "ReverbFilterSelectableClass.h"
#include "FilterPresetComponent.h"
#include "PluginRowSetters.h"
#include "SelectedObjects.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>

using namespace fervaline_engine;

namespace
{
    struct Row
    {
        const char* id;
        // A pointer to member, so that one table serves whichever reverb it is applied to.
        AutomatableParameter::Ptr ReverbFilter::* parameter;
    };

    // The order here is the order in which the sliders are added.
    const Row rows[] =
    {
        { "Room Size", &ReverbFilter::roomSizeParam }, { "Damping", &ReverbFilter::dampParam },
        { "Wet Mix", &ReverbFilter::wetParam },        { "Dry Mix", &ReverbFilter::dryParam },
        { "Width", &ReverbFilter::widthParam },        { "Mode", &ReverbFilter::modeParam },
    };

    const Row* findRow (const PropertyId& id)
    {
        for (auto& r : rows)
            if (id == PropertyId (r.id))
                return &r;

        return nullptr;
    }
}

//==============================================================================
PropertyCompSet ReverbFilterSelectableClass::createPropertySet (const SelectableList& selection)
{
    auto set = AudioFilterBaseSelectableClass::createPropertySet (selection);
    auto* first = getFirstSelectedObjectAs<ReverbFilter> (selection);

    // Nothing is added to a mixed selection, or when the base class made no rows.
    if (first == nullptr || ! allItemsShareType (selection) || set.getNumComponents() == 0)
        return set;

    for (int i = 0; i < juce::numElementsInArray (rows); ++i)
        set.addSliderProperty (rows[i].id, {}, i, 0.0, 1.0, first->*(rows[i].parameter), 1.0, 4.0f, &first->edit);

    // The preset row works on one reverb, so several selected ones do without it.
    if (selection.size() == 1)
        set.addComponent (new FilterPresetComponent (selection, TRANS ("Fervaline Reverb"), false), 24, 5, 8, 1);

    addMidiControllerMappingRows (set, selection, nullptr);
    return set;
}

juce::var ReverbFilterSelectableClass::getProperty (const GetPropertyRequest& request)
{
    if (auto* reverb = getFirstSelectedObjectAs<ReverbFilter> (request.selection))
        if (auto* row = findRow (request.id))
            return makeParameterValueVar (*(reverb->*(row->parameter)));

    return AudioFilterBaseSelectableClass::getProperty (request);
}

void ReverbFilterSelectableClass::setProperty (const SetPropertyRequest& request)
{
    auto* row = findRow (request.id);

    if (row == nullptr)
    {
        AudioFilterBaseSelectableClass::setProperty (request);
        return;
    }

    const auto reverbs = getSelectedReverbFilters (request.selection);
    // The function picks the row's parameter from each reverb, and the bounds apply to each: 1.4
    // ends up as 1.0.
    PluginRowSetters::applyClampedNumber (reverbs, [row] (ReverbFilter& r) { return (r.*(row->parameter)).get(); },
                                          request.value, { 0.0f, 1.0f });

    // The timer belongs to the Edit, which is reached through the first reverb; an empty list has
    // none.
    if (! reverbs.isEmpty())
        reverbs.getFirst()->edit.startUndoTransactionTimer();
}
