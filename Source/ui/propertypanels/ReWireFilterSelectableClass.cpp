/*
 * Adds ReWire rows to the shared plug-in panel, shows their state and applies edits to the
 * selected ReWire plug-ins. createPropertySet stops early at each condition that makes the later
 * rows pointless: a mixed selection, ReWire switched off, several plug-ins, or no available
 * system. getProperty reads the first selected plug-in, while setProperty passes edits to the
 * whole selection through PluginRowSetters. List entries begin with a number counted from 1, and
 * both methods rely on that form.
 */
#include "ReWireFilterSelectableClass.h"
#include "PluginRowSetters.h"
#include "SelectedObjects.h"
#include "../ColourVariables.h"

#include <fervaline_engine/plugins/rewire/fervaline_ReWireSystem.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>

using namespace fervaline_engine;

namespace
{
    const PropertyId deviceRow ("Device"), chooseDeviceRow ("Choose Device<p>"), launchEditorRow ("Launch Editor..."),
                     outputsLabelRow ("Output channels to use:"), midiLabelRow ("Input channel for MIDI:"),
                     leftChannelRow ("Left Channel"), rightChannelRow ("Right Channel"),
                     midiBusRow ("MIDI Bus"), midiChannelRow ("Channel"), warningRow ("Warning");

    // Used both to show an empty list and to recognise that entry when it comes back in
    // setProperty, so the two must keep using this one function for the comparison to hold in
    // every language.
    juce::String noneEntry()    { return "<" + TRANS ("None") + ">"; }

    /** The listed name that starts with the number (counted from 1) and ".", the last one first;
        the number alone when none does. */
    juce::var findNumberedName (const juce::StringArray& names, int index)
    {
        if (names.isEmpty())
            return noneEntry();

        // The index counts from 0 and the names from 1, so index 1 looks for "2.". The dot is part
        // of the prefix because "1" alone would also match "10." and "12.".
        const auto prefix = juce::String (index + 1) + ".";

        for (int i = names.size(); --i >= 0;)
            if (names[i].startsWith (prefix))
                return names[i];

        // With names for 1 and 2 but a stored index of 4, the row shows "5.", so the setting stays
        // visible although the list has no such entry.
        return prefix;
    }
}

//==============================================================================
PropertyCompSet ReWireFilterSelectableClass::createPropertySet (const SelectableList& selection)
{
    auto set = AudioFilterBaseSelectableClass::createPropertySet (selection);

    // An empty shared set means that the base class offers nothing for this selection, and no
    // ReWire rows are added to it either.
    if (! allItemsShareType (selection) || set.getNumComponents() == 0)
        return set;

    // Checked before the selection is counted, so the note also appears when several ReWire
    // plug-ins are selected.
    if (! ReWireFilter::isReWireEnabled (true))
    {
        set.addTextProperty (TRANS ("ReWire is currently disabled - to re-enable it, go to the plugins section of the settings screen"),
                             {}, 0, 0, 32, 2, 0.0f, textColour, -1.0f);
        return set;
    }

    auto* rewire = getFirstSelectedObjectAs<ReWireFilter> (selection);

    if (selection.size() != 1 || rewire == nullptr)
        return set;

    set.addTextProperty (deviceRow, TRANS ("Current status of this ReWire plugin"), 0, 0, 10, 1, 4.0f, textColour, -1.0f);

    // Without ReWire the status row says why, and nothing else is offered.
    if (ReWireSystem::getUnavailableReason().isNotEmpty())
        return set;

    set.addButton (chooseDeviceRow, TRANS ("Selects the ReWire device to use for this plugin"), 3, 10, 0, 6, 1);

    // A device was chosen but is not open.
    if (! rewire->hasDevice() && rewire->deviceName.get().isNotEmpty())
        set.addTextProperty (TRANS ("An error occurred when opening this device"), {}, 0, 2, 24, 1, 0.0f, textColour, -1.0f);

    return set;
}

juce::var ReWireFilterSelectableClass::getProperty (const GetPropertyRequest& request)
{
    const auto& id = request.id;

    // Buttons and plain labels carry no value. They are answered before the plug-in lookup, so
    // they never reach the base class.
    if (id == chooseDeviceRow || id == launchEditorRow || id == outputsLabelRow || id == midiLabelRow)
        return {};

    auto* rewire = getFirstSelectedObjectAs<ReWireFilter> (request.selection);

    if (rewire == nullptr)
        return AudioFilterBaseSelectableClass::getProperty (request);

    if (id == deviceRow)
    {
        // The reason takes precedence over the device name: a plug-in with a stored device still
        // reads "ReWire unavailable" while the system can't be used.
        if (const auto reason = ReWireSystem::getUnavailableReason(); reason.isNotEmpty())
            return TRANS ("ReWire unavailable") + ": " + reason;

        // Shows the stored name, whether or not that device is open; a name that did not open is
        // explained by the extra note from createPropertySet.
        return rewire->deviceName.get().isEmpty() ? "(" + TRANS ("No device open") + ")" : rewire->deviceName.get();
    }

    if (id == leftChannelRow)   return rewire->channelL.get();
    if (id == rightChannelRow)  return rewire->channelR.get();
    if (id == midiBusRow)       return findNumberedName (rewire->busNames, rewire->bus.get());
    if (id == midiChannelRow)   return findNumberedName (rewire->midiChannelNames, rewire->channel.get());

    // The note disappears as an empty text once the device's panel is running.
    if (id == warningRow)
        return rewire->panelRunning ? juce::String()
                                    : "(" + TRANS ("Note: these channel lists may be blank when the device's UI is not running") + ")";

    return AudioFilterBaseSelectableClass::getProperty (request);
}

void ReWireFilterSelectableClass::setProperty (const SetPropertyRequest& request)
{
    using namespace PluginRowSetters;
    // Collected for every id, including those of shared rows; it can be empty, which the branches
    // and the end of the method allow for.
    const auto plugins = getSelectedReWireFilters (request.selection);
    const auto& id = request.id;

    if (id == chooseDeviceRow)
    {
        // Without a system the status row has said why.
        if (auto* system = ReWireSystem::getInstanceWithoutCreating(); system != nullptr && ! plugins.isEmpty())
        {
            const auto names = system->getDeviceNames();

            if (names.isEmpty())
                return ApplicationServices::get().showBubbleMessage (TRANS ("Can't find any ReWire devices!"));

            juce::PopupMenu menu;

            // Ids start at 1 because 0 stands for a dismissed menu: the third device has item 3.
            // The tick marks the first plug-in's device, even if the others use different ones.
            for (int i = 0; i < names.size(); ++i)
                menu.addItem (i + 1, names[i], true, names[i] == plugins.getFirst()->deviceName.get());

            // The selection is read again because it may have changed while the menu was open. The
            // names go along with the chosen item, so the item refers to the list that was shown,
            // not to a newer one.
            if (const auto chosen = ApplicationServices::get().showMenu (menu); chosen > 0)
                chooseReWireDevice (getSelectedReWireFilters (request.selection), names, chosen);
        }
    }
    else if (id == leftChannelRow || id == rightChannelRow)
    {
        setReWireChannel (plugins, id == rightChannelRow, request.value.toString());
    }
    else if (id == midiBusRow || id == midiChannelRow)
    {
        const auto text = request.value.toString();

        // The placeholder holds no number and would read as 0, so choosing it changes nothing.
        if (text == noneEntry())
            return;

        // getIntValue reads the digits at the start and stops at the dot: "3. Drums" gives 3. The
        // setters receive this number as listed, counted from 1, not the index from 0 that
        // findNumberedName takes.
        if (id == midiBusRow)
            setReWireMidiBus (plugins, text.getIntValue());
        else
            setReWireMidiChannel (plugins, text.getIntValue());
    }
    else if (id != launchEditorRow)
    {
        return AudioFilterBaseSelectableClass::setProperty (request);
    }

    if (! plugins.isEmpty())
        plugins.getFirst()->edit.startUndoTransactionTimer();
}
