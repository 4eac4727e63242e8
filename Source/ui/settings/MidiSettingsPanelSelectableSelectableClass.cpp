/*
 * Presents the MIDI preferences as rows and carries their values both ways, matching each row by
 * its PropertyId. createPropertySet() lays the rows out, getProperty() reads the current settings
 * for display, and setProperty() stores what a row sends or runs a button's action. Rows exist for
 * a MidiSettingsPanelSelectable alone; other objects get an empty set, an empty value or are
 * passed over. The choice rows travel as translated text, so reading and writing must use the same
 * string lists from that object.
 */
#include "MidiSettingsPanelSelectableSelectableClass.h"
#include "MidiSettingsPanel.h"
#include "../midi/MidiPopoutKeyboard.h"

#include <fervaline_engine/playback/devices/fervaline_DeviceManager.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>
#include <fervaline_engine/utilities/fervaline_CrashTracer.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

using namespace fervaline_engine;

namespace
{
    // The rows, keyed by their English texts.
    const PropertyId virtualInputRow ("Create New Virtual MIDI Input..."), middleCRow ("Middle-C"),
                     midiPopupRow ("MIDI Popup"), refreshRow ("Refresh MIDI Device List"),
                     onlyEnabledRow ("Only Show Enabled Devices"),
                     controllerOffRow ("Send the 'All-Controllers-Off' MIDI Message When Playing Stops"),
                     driverTimingRow ("Use MIDI Driver for MIDI Timing");

    // Gives null both for a null pointer and for an object of another type, so callers need one
    // test for the two cases.
    MidiSettingsPanelSelectable* asPageSelectable (Selectable* s)
    {
        return dynamic_cast<MidiSettingsPanelSelectable*> (s);
    }
}

// The page's constructor looks up the class tied to its selectable in order to build the grid, so
// this must have run before a page is made.
void MidiSettingsPanelSelectableSelectableClass::registerWith (SelectableClass::Registrations& registrations)
{
    registrations.add<MidiSettingsPanelSelectableSelectableClass, MidiSettingsPanelSelectable>();
}

PropertyCompSet MidiSettingsPanelSelectableSelectableClass::createPropertySet (const SelectableList& selection)
{
    PropertyCompSet set (selection);
    auto* page = asPageSelectable (selection.getFirst());

    if (page == nullptr)
        return set;

    set.addButton (virtualInputRow, TRANS ("Add a virtual MIDI input that duplicates input from other MIDI devices"), 3, 0, 0, 12, 1);
    set.addChoiceProperty (middleCRow, page->middleCChoices, TRANS ("Changes the way MIDI notes are named"), 0, 2, 12, 1, nullptr);
    set.addChoiceProperty (midiPopupRow, page->midiPopupChoices, TRANS ("The position of the MIDI pop-up keyboard and tool selector"),
                           0, 3, 12, 1, nullptr);
    set.addButton (refreshRow, TRANS ("Force a rescan of all the MIDI devices"), 1, 12, 0, 12, 1);
    set.addButtonPropertyWithTarget (onlyEnabledRow, TRANS ("Whether to show all audio devices, or just the ones that are enabled"),
                                     3, 12, 1, 12, 1, nullptr, 0.4f, nullptr);
    set.addButtonPropertyWithTarget (controllerOffRow, TRANS ("If turned on, MIDI all-controller-off messages are sent to all MIDI devices and filters"),
                                     3, 12, 2, 12, 1, nullptr, 0.4f, nullptr);
    // The "$miditiming" ending is joined on after translation, so the text looked up by TRANS
    // stays the plain sentence.
    set.addButtonPropertyWithTarget (driverTimingRow, TRANS ("Use MIDI driver for MIDI timing instead of system clock") + "$miditiming",
                                     3, 12, 3, 12, 1, nullptr, 0.4f, nullptr);
    return set;
}

juce::var MidiSettingsPanelSelectableSelectableClass::getProperty (const GetPropertyRequest& request)
{
    auto* page = asPageSelectable (request.selection.getFirst());

    if (page == nullptr)
        return {};

    const auto& id = request.id;

    // The two buttons hold no setting; their value is their own caption.
    if (id == virtualInputRow)      return virtualInputRow.getDisplayText();
    if (id == refreshRow)           return refreshRow.getDisplayText();

    // An octave outside 3 .. 5 (a hand-edited setting) names no choice: the row shows none.
    if (id == middleCRow)           return page->middleCChoices[GlobalFunctions::getMiddleCOctave() - 3];
    // Entry 0 is the track side and entry 1 the clip side; setProperty() relies on the same order.
    if (id == midiPopupRow)         return page->midiPopupChoices[isPopupOnLeft() ? 0 : 1];
    if (id == onlyEnabledRow)       return (bool) GlobalFunctions::getSettingValue (MidiSettingsPanel::showOnlyEnabledSetting);
    if (id == controllerOffRow)     return DeviceManager::getSendControllerOffMessages();
    if (id == driverTimingRow)      return GlobalFunctions::getAlternateTimingSetting();

    return {};
}

void MidiSettingsPanelSelectableSelectableClass::setProperty (const SetPropertyRequest& request)
{
    const auto& id = request.id;
    const auto& value = request.value;

    // A button row acts once for each page object in the selection, not once for the whole
    // request.
    for (auto* s : request.selection)
    {
        auto* page = asPageSelectable (s);

        if (page == nullptr)
            continue;

        if (id == virtualInputRow)
        {
            createVirtualMidiDevice();
        }
        else if (id == middleCRow)
        {
            // A text that is no choice (-1) is stored as it comes, as octave 2: it names no choice.
            GlobalFunctions::setMiddleCOctave (page->middleCChoices.indexOf (value.toString()) + 3);
        }
        else if (id == midiPopupRow)
        {
            // Compares with the track text only, so anything else counts as the clip side.
            setPopupOnLeft (value.toString() == page->midiPopupChoices[0]);
        }
        else if (id == refreshRow)
        {
            page->getPage().refreshDeviceList (true);
        }
        else if (id == onlyEnabledRow)
        {
            // Stored before the message goes out, because the page answers the message by reading
            // this setting again in refreshDeviceList(). Without the message the list would keep
            // its old filter until the next refresh.
            GlobalFunctions::setSettingValue (MidiSettingsPanel::showOnlyEnabledSetting, (bool) value);

            if (auto* dm = DeviceManager::getInstanceWithoutCreating())
                dm->sendChangeMessage();
        }
        else if (id == controllerOffRow)
        {
            DeviceManager::setSendControllerOffMessages ((bool) value);
        }
        else if (id == driverTimingRow)
        {
            GlobalFunctions::setAlternateTiming ((bool) value);
        }
        else
        {
            // An id that belongs to no row here leaves the object unmarked.
            continue;
        }

        // Reached by each known row, the buttons included, so the object's listeners hear of the
        // action.
        s->markChanged();
    }
}

void MidiSettingsPanelSelectableSelectableClass::createVirtualMidiDevice()
{
    FERVALINE_CRASH_TRACER

    juce::String name;

    if (! ApplicationServices::get().showTextEntryBox (TRANS ("Virtual MIDI device"),
                                                       TRANS ("Enter a name for the virtual MIDI device") + ":", {}, name))
        return;

    // Looked up after the text box has closed, so the pointer is not held while the user types.
    auto* dm = DeviceManager::getInstanceWithoutCreating();

    if (dm == nullptr)
        return;

    // The manager answers with an error text; an empty one means the input was made.
    const auto error = dm->createVirtualMidiDevice (name);

    if (error.isNotEmpty())
        GlobalFunctions::showWarningMessage (TRANS ("Error"), error);
}
