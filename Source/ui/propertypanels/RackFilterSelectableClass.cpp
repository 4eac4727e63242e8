/*
 * Builds the property panel for selected rack plug-ins and carries its values both ways.
 * createPropertySet decides which rows appear, getProperty answers each row from the first
 * selected rack, and setProperty applies an edit to the selected racks, mostly through
 * PluginRowSetters. The row ids below tie the three together, so a new row needs a branch in the
 * getter and the setter; an id they don't know goes on to the base class. Edits handled here end
 * by restarting the undo transaction timer of the first rack's Edit.
 */
#include "RackFilterSelectableClass.h"
#include "PluginRowSetters.h"
#include "PluginWindowShower.h"
#include "SelectedObjects.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/plugins/racks/fervaline_RackFilterType.h>
#include <fervaline_engine/utilities/fervaline_LevelHelpers.h>

using namespace fervaline_engine;

namespace
{
    const PropertyId deleteRackRow ("Delete"), enabledRackRow ("Enabled"), remapRackRow ("Remap on Tempo Change"), nameRow ("Name"),
                     wetRow ("Wet"), dryRow ("Dry"),
                     leftToRow ("Left Input Goes to:"), rightToRow ("Right Input Goes to:"),
                     leftFromRow ("Left Output Comes From:"), rightFromRow ("Right Output Comes From:"),
                     leftInRow ("Left Input Level"), rightInRow ("Right Input Level"),
                     leftOutRow ("Left Output Level"), rightOutRow ("Right Output Level"),
                     linkInputsRow ("Link Inputs"), linkOutputsRow ("Link Outputs");

    // Pairs a routing row with the RackFilter member that stores its pin, so that setProperty can
    // treat the four routing rows in one branch. The row is held by reference, which relies on the
    // ids being constants that live as long as the table.
    struct Routing
    {
        const PropertyId& row;
        juce::CachedValue<int> RackFilter::* pin;
    };

    // Must stay below the row ids, as the entries refer to them. A wrong pairing here would
    // compile and store the choice in another channel's pin.
    const Routing routings[] = { { leftToRow, &RackFilter::leftTo }, { rightToRow, &RackFilter::rightTo },
                                 { leftFromRow, &RackFilter::leftFrom }, { rightFromRow, &RackFilter::rightFrom } };

    // Adds one trim row with a range of -100 to 12. The lower end matches the -100 that
    // getProperty passes on when it formats a level, so change both together.
    void addLevelRow (PropertyCompSet& set, const PropertyId& id, const juce::String& tooltip, int y,
                      AutomatableParameter::Ptr parameter, Edit& edit)
    {
        set.addNumberProperty (id, tooltip, 12, y, 15, 1, true, false, 6.5f, false, parameter, true, nullptr, 0, &edit,
                               -100.0, 12.0, 0.01, 1.0);
    }

    // Adds a wet or dry row. Its range is a linear gain from 0 to 1, unlike the trims, which are
    // in decibels; mixValue turns it into decibels for display.
    void addMixRow (PropertyCompSet& set, const PropertyId& id, const juce::String& tooltip, int y,
                    AutomatableParameter::Ptr parameter, Edit& edit)
    {
        set.addNumberProperty (id, tooltip, 0, y, 10, 1, true, false, 2.0f, false, parameter, true, nullptr, 0, &edit,
                               0.0, 1.0, 0.001, 1.2);
    }

    // Returns the gain itself together with a decibel text for it: 1.0 reads as 0 dB and 0.5 as
    // about -6 dB. At or below -96 dB, a gain of roughly 0.000016, the text is made from 0
    // instead, while the value part keeps the real gain.
    juce::var mixValue (const AutomatableParameter& p)
    {
        const auto gain = p.getCurrentValue();
        return makeQuotedTextAndValueVar (gainToDecibelString (gain <= decibelsToGain (-96.0f) ? 0.0f : gain), gain);
    }
}

//==============================================================================
PropertyCompSet RackFilterSelectableClass::createPropertySet (const SelectableList& selection)
{
    PropertyCompSet set (selection);
    set.addButton (deleteRackRow, TRANS ("Deletes the selected plugins"), 2, 26, 7, 6, 1);
    set.addButtonPropertyWithTarget (enabledRackRow, TRANS ("Bypasses the selected plugins") + " %%enable/disable selected plugins%%",
                                     3, 20, 7, 6, 1, nullptr, 0.4f, nullptr);
    set.addButtonPropertyWithTarget (remapRackRow, {}, 3, 14, 7, 6, 1, nullptr, 0.4f, nullptr);

    // Plug-ins of different types have just the three buttons above in common here, so a mixed
    // selection stops at this point.
    if (! allItemsShareType (selection))
        return set;

    set.addStringProperty (nameRow, TRANS ("The rack that this plugin is feeding into"), 0, 0, 12, 1, false, false, 2.0f);

    auto* rack = getFirstSelectedObjectAs<RackFilter> (selection);

    // The remaining rows belong to one rack's pins and parameters. The null check on the rack type
    // also protects the windowState accesses below, since an instance can be without its type.
    if (selection.size() != 1 || rack == nullptr || rack->getRackType() == nullptr)
        return set;

    // Keeps the rack's window open while the panel shows.
    set.addComponent (new PluginWindowShower (*rack->getRackType()->windowState), 31, 0, 1, 1);

    auto& edit = rack->edit;
    addMixRow (set, wetRow, TRANS ("Wet Level"), 6, rack->wetGain, edit);
    addMixRow (set, dryRow, TRANS ("Dry Level"), 7, rack->dryGain, edit);

    // Read once for both channels, so the left and right rows offer the same entries. The lists
    // are a snapshot of the pins at the time the panel is built.
    const auto inputs = rack->getInputPinChoices (true), outputs = rack->getOutputPinChoices (true);
    set.addChoiceProperty (leftToRow, inputs, TRANS ("Shows which of the rack's inputs the left input channel should go to"),
                           0, 2, 12, 1, nullptr);
    addLevelRow (set, leftInRow, TRANS ("Attenuation on the left input"), 2, rack->leftInputGain, edit);
    set.addButtonProperty (linkInputsRow, TRANS ("Links the left and right input levels together"), 27, 2, 5, 1, nullptr, 0.4f);
    set.addChoiceProperty (rightToRow, inputs, TRANS ("Shows which of the rack's inputs the right input channel should go to"),
                           0, 3, 12, 1, nullptr);
    addLevelRow (set, rightInRow, TRANS ("Attenuation on the right input"), 3, rack->rightInputGain, edit);
    set.addChoiceProperty (leftFromRow, outputs, TRANS ("Shows which of the rack's outputs comes out this plugin's left channel"),
                           0, 4, 12, 1, nullptr);
    addLevelRow (set, leftOutRow, TRANS ("Attenuation on the left output"), 4, rack->leftOutputGain, edit);
    set.addButtonProperty (linkOutputsRow, TRANS ("Links the left and right output levels together"), 27, 4, 5, 1, nullptr, 0.4f);
    set.addChoiceProperty (rightFromRow, outputs, TRANS ("Shows which of the rack's outputs comes out this plugin's right channel"),
                           0, 5, 12, 1, nullptr);
    addLevelRow (set, rightOutRow, TRANS ("Attenuation on the right output"), 5, rack->rightOutputGain, edit);

    // Takes a second PluginWindowShower of its own; the one added above sits in the panel itself.
    addMidiControllerMappingRows (set, selection, new PluginWindowShower (*rack->getRackType()->windowState));
    return set;
}

juce::var RackFilterSelectableClass::getProperty (const GetPropertyRequest& request)
{
    // With several racks selected, the first one supplies the values shown, although an edit goes
    // to the whole selection.
    auto* rack = getFirstSelectedObjectAs<RackFilter> (request.selection);

    if (rack == nullptr)
        return AudioFilterBaseSelectableClass::getProperty (request);

    const auto& id = request.id;
    // Trim parameters already hold decibels, so their value is formatted directly, without the
    // gain conversion that mixValue does.
    auto level = [] (const AutomatableParameter& p) { return makeDecibelValueVar (2, p.getCurrentValue(), -100.0f); };

    if (id == nameRow)          return rack->getName();
    if (id == leftToRow)        return rack->getInputPinName (false);
    if (id == rightToRow)       return rack->getInputPinName (true);
    if (id == leftFromRow)      return rack->getOutputPinName (false);
    if (id == rightFromRow)     return rack->getOutputPinName (true);
    if (id == wetRow)           return mixValue (*rack->wetGain);
    if (id == dryRow)           return mixValue (*rack->dryGain);
    if (id == leftInRow)        return level (*rack->leftInputGain);
    // While the inputs are linked, the right row shows the left parameter, whatever the right one
    // holds. The output row below follows the same rule with its own link flag.
    if (id == rightInRow)       return level (rack->linkInputs ? *rack->leftInputGain : *rack->rightInputGain);
    if (id == leftOutRow)       return level (*rack->leftOutputGain);
    if (id == rightOutRow)      return level (rack->linkOutputs ? *rack->leftOutputGain : *rack->rightOutputGain);
    if (id == linkInputsRow)    return rack->linkInputs;
    if (id == linkOutputsRow)   return rack->linkOutputs;

    return AudioFilterBaseSelectableClass::getProperty (request);
}

void RackFilterSelectableClass::setProperty (const SetPropertyRequest& request)
{
    using namespace PluginRowSetters;
    const auto racks = getSelectedRackFilters (request.selection);
    const auto& id = request.id;

    // Looks for a routing row first; the end of the table means that the id is some other row, and
    // the chain goes on with the name.
    auto routing = std::find_if (std::begin (routings), std::end (routings), [&] (auto& r) { return r.row == id; });

    if (routing != std::end (routings))
    {
        // The "<none>" entry reads as no number: 0, which the setter stores as not connected.
        setRackRouting (racks, routing->pin, request.value.toString().getIntValue());
    }
    else if (id == nameRow)
    {
        // An empty name is replaced before the comparison below, so clearing the field of a rack
        // already called "Unnamed" writes nothing.
        const auto name = request.value.toString().isEmpty() ? TRANS ("Unnamed") : request.value.toString();

        // The name belongs to the shared rack type, not to the instance. With three selected
        // instances of one rack, the first writes the new name and the other two find it already
        // there, so the type is changed once.
        for (auto* r : racks)
            if (auto* type = r->getRackType(); type != nullptr && type->name.get() != name)
                type->name = name;
    }
    else if (id == wetRow || id == dryRow)
    {
        // Input that gives no finite number leaves the parameters alone. The lambda picks the wet
        // or dry parameter for each rack, so both rows share this branch.
        if (const auto number = readFiniteNumber (request.value))
            applyToParameters (racks, [&] (RackFilter& r) { return (id == wetRow ? r.wetGain : r.dryGain).get(); }, *number);
    }
    else if (id == leftInRow || id == rightInRow)
    {
        // The second argument says whether the right channel was edited. The raw value is passed
        // on, so reading the number is left to the setter.
        setRackInputLevel (racks, id == rightInRow, request.value);
    }
    else if (id == leftOutRow || id == rightOutRow)
    {
        setRackOutputLevel (racks, id == rightOutRow, request.value);
    }
    else if (id == linkInputsRow || id == linkOutputsRow)
    {
        // All flags are set before the first markChanged, so whatever that call sets off sees the
        // whole selection in its new state.
        for (auto* r : racks)
            (id == linkInputsRow ? r->linkInputs : r->linkOutputs) = (bool) request.value;

        for (auto* r : racks)
            r->markChanged();
    }
    else
    {
        // Returns at once, so the timer below is not restarted for rows that the base class
        // handles.
        return AudioFilterBaseSelectableClass::setProperty (request);
    }

    // The selection may contain no rack, and then there is no first element whose Edit could be
    // used.
    if (! racks.isEmpty())
        racks.getFirst()->edit.startUndoTransactionTimer();
}
