#include "MidiPatchBayFilterSelectableClass.h"
#include "SelectedObjects.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>

using namespace fervaline_engine;

namespace
{
    const PropertyId resetAllRow ("Reset All"), blockAllRow ("Block All");
    constexpr int numChannels = 16;
}

//==============================================================================
juce::StringArray MidiPatchBayFilterSelectableClass::getMidiChannelChoices()
{
    juce::StringArray choices (TRANS ("Block channel"));

    for (int channel = 1; channel <= numChannels; ++channel)
        choices.add (juce::String (channel));

    return choices;
}

int MidiPatchBayFilterSelectableClass::getChannelOfRow (const PropertyId& id)
{
    const auto text = id.getText();

    if (text.isEmpty() || text.length() > 3 || ! text.containsOnly ("0123456789"))
        return -1;

    return text.getIntValue();
}

PropertyCompSet MidiPatchBayFilterSelectableClass::createPropertySet (const SelectableList& selection)
{
    auto set = AudioFilterBaseSelectableClass::createPropertySet (selection);

    if (! allItemsShareType (selection) || ! isAnySelectedMidiPatchBayFilter (selection)
         || set.getNumComponents() == 0)
        return set;

    const auto choices = getMidiChannelChoices();

    for (int n = 1; n <= numChannels; ++n)
        set.addChoiceProperty (juce::String (n), choices, {}, 8 * ((n - 1) / 4), (n - 1) % 4, 8, 1, nullptr);

    set.addButton (resetAllRow, TRANS ("Resets all the mappings so no channel modifications are made"), 3, 0, 7, 4, 1);
    set.addButton (blockAllRow, TRANS ("Blocks all channels"), 3, 4, 7, 4, 1);
    return set;
}

juce::var MidiPatchBayFilterSelectableClass::getProperty (const GetPropertyRequest& request)
{
    const auto channel = getChannelOfRow (request.id);

    if (auto* bay = getFirstSelectedObjectAs<MidiPatchBayFilter> (request.selection))
    {
        if (channel >= 1 && channel <= numChannels)
        {
            const auto entry = (int) bay->getChannelMappings()[(size_t) channel];
            return entry > 0 ? juce::var (juce::String (juce::jmin (entry, numChannels))) : juce::var (TRANS ("Block Channel"));
        }

        if (request.id == resetAllRow || request.id == blockAllRow)
            return {};
    }
    else if (channel >= 0)
    {
        return {};
    }

    return AudioFilterBaseSelectableClass::getProperty (request);
}

void MidiPatchBayFilterSelectableClass::setProperty (const SetPropertyRequest& request)
{
    const auto bays = getSelectedMidiPatchBayFilters (request.selection);

    if (const auto channel = getChannelOfRow (request.id); channel >= 0)
    {
        // The chosen item's text: "Block channel" reads as 0.
        const auto destination = request.value.toString().getIntValue();

        if (channel < 1 || channel > numChannels || destination < 0 || destination > numChannels)
            return;

        for (auto* bay : bays)
        {
            auto map = bay->getChannelMappings();
            map[(size_t) channel] = (std::int8_t) destination;
            bay->setChannelMappings (map);
            bay->sanitiseChannelMappings();
        }
    }
    else if (request.id == resetAllRow)
    {
        for (auto* bay : bays)
            bay->setIdentityMappings();
    }
    else if (request.id == blockAllRow)
    {
        for (auto* bay : bays)
            bay->clearChannelMappings();
    }
    else
    {
        AudioFilterBaseSelectableClass::setProperty (request);
        return;
    }

    if (! bays.isEmpty())
        bays.getFirst()->edit.startUndoTransactionTimer();
}
