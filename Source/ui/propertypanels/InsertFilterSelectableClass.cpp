/*
 * Builds the property panel of hardware inserts and connects its rows to the inserts.
 * createPropertySet() adds the insert rows below the shared ones, getProperty() supplies their
 * values from the first selected insert, and setProperty() applies edits or runs a button's
 * action. Row ids tie the three together, and ids not handled here go to the base class. Nothing
 * is kept between calls, so each one works out the inserts from the selection it is given.
 */
#include "InsertFilterSelectableClass.h"
#include "AutoLatencyTester.h"
#include "InfoPropertComp.h"
#include "InsertDeviceComp.h"
#include "PluginRowSetters.h"
#include "SelectedObjects.h"
#include "TextPropertyComp.h"
#include "../ColourVariables.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/playback/devices/fervaline_DeviceManager.h>
#include <fervaline_engine/playback/devices/fervaline_MidiInputDevice.h>
#include <fervaline_engine/playback/devices/fervaline_MidiOutputDevice.h>
#include <fervaline_engine/playback/devices/fervaline_WaveInputDevice.h>
#include <fervaline_engine/playback/devices/fervaline_WaveOutputDevice.h>
#include <fervaline_engine/plugins/fervaline_InsertFilter.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>

using namespace fervaline_engine;

namespace
{
    // The ids shared by the three methods below: a row added under one of them gets its value and
    // its action by comparing with the same constant.
    const PropertyId nameRow ("Name"), refreshRow ("Refresh Devices"), outputPropsRow ("outputProps"),
                     inputPropsRow ("inputProps"), timeAdjustRow ("Time Adjust"), autoDetectRow ("Auto-Detect..."),
                     warningRow ("warning"), infoRow ("info");

    // Objects of other types are dropped, so an edit made on a mixed selection reaches its inserts
    // only.
    juce::Array<InsertFilter*> getSelectedInserts (const SelectableList& selection)
    {
        juce::Array<InsertFilter*> inserts;

        for (auto* f : AudioFilterBaseSelectableClass::getSelectedFilters (selection))
            if (auto* insert = dynamic_cast<InsertFilter*> (f))
                inserts.add (insert);

        return inserts;
    }
}

//==============================================================================
PropertyCompSet InsertFilterSelectableClass::createPropertySet (const SelectableList& selection)
{
    auto set = AudioFilterBaseSelectableClass::createPropertySet (selection);
    auto* first = getFirstSelectedObjectAs<InsertFilter> (selection);

    // The insert rows need an insert and a selection of one type. They are also left out when the
    // base class made no rows, and its set is then returned as it is.
    if (first == nullptr || ! allItemsShareType (selection) || set.getNumComponents() == 0)
        return set;

    set.addStringProperty (nameRow, TRANS ("The name to show on the plugin"), 0, 0, 16, 1, false, false, 4.0f);
    set.addButton (refreshRow, TRANS ("Refresh the device status. Press this if you have changed devices since loading."),
                   1, 16, 0, 8, 1);

    set.addComponent (new DeviceComp (selection, DeviceComp::Side::output), 0, 2, 16, 2);
    set.addButton (outputPropsRow, {}, 3, 0, 4, 8, 1);
    set.addComponent (new DeviceComp (selection, DeviceComp::Side::input), 16, 2, 16, 2);
    set.addButton (inputPropsRow, {}, 3, 16, 4, 8, 1);

    // The limits of -300 to 300 ms are repeated in setProperty(), which clamps what it stores, so
    // both places must change together.
    set.addNumberProperty (timeAdjustRow, TRANS ("The time by which the source track will be shifted before being sent to the output device"),
                           0, 6, 10, 1, true, false, 4.0f, false, nullptr, true, nullptr, 0, &first->edit,
                           -300.0, 300.0, 0.05, 1.0);
    set.addButton (autoDetectRow, TRANS ("Measure the best time adjustment for this device"), 3, 10, 6, 6, 1);

    // Decided from the first insert when the set is made: choosing a device later does not by
    // itself add or remove these two rows in an existing set.
    if (first->getSendDeviceType() == InsertFilter::noDevice)
    {
        set.addTextProperty (warningRow, {}, 1, 7, 24, 1, 0.0f, textColour, -1.0f);
        set.addComponent (new InfoPropertComp (infoRow, {}, selection), 0, 7, 1, 1);
    }

    return set;
}

juce::String InsertFilterSelectableClass::getTimeAdjustText (double ms)
{
    // Only the plus sign is added by hand, as a negative number brings its own minus. 3.0 becomes
    // "+3.00 ms (Late)", -12.5 becomes "-12.50 ms (Early)", and 0 gets neither sign nor word.
    auto text = (ms > 0.0 ? "+" : "") + juce::String (ms, 2) + " ms";

    if (ms < 0.0)
        text << " (" << TRANS ("Early") << ")";
    else if (ms > 0.0)
        text << " (" << TRANS ("Late") << ")";

    return text;
}

juce::var InsertFilterSelectableClass::getProperty (const GetPropertyRequest& request)
{
    // Without an insert the request goes straight to the base class. With several selected, the
    // first one's values stand for all of them.
    if (auto* insert = getFirstSelectedObjectAs<InsertFilter> (request.selection))
    {
        if (request.id == outputPropsRow || request.id == inputPropsRow)
            return TRANS ("Show Device Properties");

        if (request.id == nameRow)
            return insert->getName();

        if (request.id == timeAdjustRow)
        {
            // The row gets both the text to display and the plain number, since the text alone
            // carries a sign, a unit and a word.
            const double ms = insert->manualAdjustMs.get();
            return makeQuotedTextAndValueVar (getTimeAdjustText (ms), (float) ms);
        }

        if (request.id == warningRow)
            return TRANS ("You must select an output device to use an insert plugin");

        // These rows have no value of their own. Answering here keeps their ids from reaching the
        // base class.
        if (request.id == refreshRow || request.id == autoDetectRow || request.id == infoRow)
            return {};
    }

    return AudioFilterBaseSelectableClass::getProperty (request);
}

void InsertFilterSelectableClass::setProperty (const SetPropertyRequest& request)
{
    using namespace PluginRowSetters;
    const auto inserts = getSelectedInserts (request.selection);

    if (request.id == nameRow)
    {
        storeWhenDifferent (inserts, &InsertFilter::insertName, request.value.toString());
    }
    else if (request.id == timeAdjustRow)
    {
        // Input that holds no finite number changes nothing. Otherwise the value is clamped and
        // given to every selected insert: 450 is stored as 300.
        if (const auto ms = readFiniteNumber (request.value))
            storeWhenDifferent (inserts, &InsertFilter::manualAdjustMs, juce::jlimit (-300.0, 300.0, (double) *ms));
    }
    else if (request.id == refreshRow)
    {
        for (auto* insert : inserts)
            insert->updateDeviceTypes();
    }
    else if (request.id == outputPropsRow || request.id == inputPropsRow)
    {
        const bool inputs = request.id == inputPropsRow;

        // Shows the device of the first insert only, even when the others name different ones. The
        // manager can be null, so it is checked first.
        if (auto* manager = request.getSelectionManager(); manager != nullptr && ! inserts.isEmpty())
            selectDevicesNamed (*manager, inputs ? inserts.getFirst()->inputDevice.get()
                                                 : inserts.getFirst()->outputDevice.get(), inputs);
    }
    else if (request.id == autoDetectRow)
    {
        // The test measures one insert, the first of the selection.
        if (! inserts.isEmpty())
            startLatencyTest (*inserts.getFirst());
    }
    else
    {
        // Rows of the base class return from here and skip the undo timer call below, which serves
        // the insert rows only.
        AudioFilterBaseSelectableClass::setProperty (request);
        return;
    }

    if (! inserts.isEmpty())
        inserts.getFirst()->edit.startUndoTransactionTimer();
}

bool InsertFilterSelectableClass::selectDevicesNamed (SelectionManager& manager, const juce::String& name, bool inputs)
{
    // Asks for an existing device manager and does not create one just to look up a name. An empty
    // name stands for no device and ends the search too.
    auto* dm = DeviceManager::getInstanceWithoutCreating();

    if (dm == nullptr || name.isEmpty())
        return false;

    // The matches are gathered in full before the first is selected, so the selection does not
    // change while the device lists are being walked.
    juce::Array<Selectable*> matches;

    if (inputs)
    {
        for (int i = 0; i < dm->getNumWaveInputDevices(); ++i)
            if (auto* d = dm->getWaveInputDevice (i); d != nullptr && d->getName() == name)
                matches.add (d);

        for (int i = 0; i < dm->getNumMidiInputDevices(); ++i)
            if (auto* d = dm->getMidiInputDevice (i); d != nullptr && d->getName() == name)
                matches.add (d);
    }
    else
    {
        for (int i = 0; i < dm->getNumWaveOutputDevices(); ++i)
            if (auto* d = dm->getWaveOutputDevice (i); d != nullptr && d->getName() == name)
                matches.add (d);

        for (int i = 0; i < dm->getNumMidiOutputDevices(); ++i)
            if (auto* d = dm->getMidiOutputDevice (i); d != nullptr && d->getName() == name)
                matches.add (d);
    }

    // Each select() replaces the one before, so the last match stays selected. When an audio and a
    // MIDI device share the name, that is the MIDI one.
    for (auto* d : matches)
        manager.select (d, false);

    return ! matches.isEmpty();
}
