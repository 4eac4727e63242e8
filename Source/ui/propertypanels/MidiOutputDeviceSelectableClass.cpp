#include "MidiOutputDeviceSelectableClass.h"
#include "DevicePanelHelpers.h"
#include "MidiProgramManagerDialog.h"
#include "../LookAndFeelInstances.h"

#include <fervaline_engine/midi/fervaline_MidiProgramManager.h>
#include <fervaline_engine/playback/devices/fervaline_MidiOutputDevice.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>
#include <fervaline_engine/utilities/fervaline_ErrorLog.h>

using namespace fervaline_engine;

namespace
{
    MidiProgramManager& programs()  { return *MidiProgramManager::getInstance(); }

    juce::Array<MidiOutputDevice*> devicesOf (const SelectableList& selection)
    {
        juce::Array<MidiOutputDevice*> result;

        for (auto* s : selection)
            if (Selectable::isSelectableValid (s))
                if (auto* d = dynamic_cast<MidiOutputDevice*> (s))
                    result.add (d);

        return result;
    }
}

//==============================================================================
void MidiOutputDeviceSelectableClass::registerWith (SelectableClass::Registrations& registrations)
{
    registrations.add<MidiOutputDeviceSelectableClass, MidiOutputDevice>();
}

PropertyCompSet MidiOutputDeviceSelectableClass::createPropertySet (const SelectableList& selection)
{
    PropertyCompSet set (selection);
    auto* first = dynamic_cast<MidiOutputDevice*> (selection.getFirst());

    if (first == nullptr)
        return set;

    set.addStringProperty ("Alias", TRANS ("The name that gets shown on-screen for this device"), 0, 0, 16, 1, false, false, 4.0f);
    set.addButtonPropertyWithTarget ("Send MIDI Timecode", TRANS ("Whether to send MIDI timecode from this device"),
                                     3, 0, 1, 8, 1, nullptr, 0.4f, nullptr);
    set.addButtonPropertyWithTarget ("Send MIDI Clock", TRANS ("Whether to send MIDI clock from this device"),
                                     3, 8, 1, 8, 1, nullptr, 0.4f, nullptr);
    set.addNumberProperty ("Pre-Delay", TRANS ("Time by which MIDI notes are shifted before playing") + "$midiouttimeadjust",
                           0, 2, 16, 1, true, false, 4.0f, false, nullptr, true, nullptr, 0, nullptr, -250.0, 250.0, 1.0, 1.0);

    set.addChoiceProperty ("Program Names", programs().getProgramSetNames(), {}, 20, 0, 12, 1, nullptr);
    set.addButton ("Add", {}, 3, 20, 1, 4, 1);

    if (isUsingUserProgramSet (*first))
    {
        set.addButton ("Edit", {}, 3, 24, 1, 4, 1);
        set.addButton ("Delete", {}, 2, 28, 1, 4, 1);
    }

    return set;
}

juce::var MidiOutputDeviceSelectableClass::getProperty (const GetPropertyRequest& r)
{
    auto devices = devicesOf (r.selection);
    auto* device = devices.getFirst();

    if (device == nullptr)
        return {};

    const auto& id = r.id;

    if (id == PropertyId ("Alias"))                 return device->getAlias();
    if (id == PropertyId ("Send MIDI Timecode"))    return device->isSendingTimecode();
    if (id == PropertyId ("Send MIDI Clock"))       return device->isSendingMidiClock();
    if (id == PropertyId ("Program Names"))         return device->getProgramSetName();

    if (id == PropertyId ("Pre-Delay"))
        return makeQuotedTextAndValueVar (getPreDelayText (device->getPreDelayMs()), (float) device->getPreDelayMs());

    return {};
}

void MidiOutputDeviceSelectableClass::setProperty (const SetPropertyRequest& r)
{
    const auto& id = r.id;
    const auto devices = devicesOf (r.selection);

    if (id == PropertyId ("Add"))
    {
        if (auto* first = devices.getFirst())
            runNewProgramSetDialog (*first);

        return;
    }

    for (auto* device : devices)
    {
        // A dialog of an earlier device may have let the device list be rebuilt.
        if (! Selectable::isSelectableValid (device))
            continue;

        if (id == PropertyId ("Alias"))
        {
            device->setAlias (cleanDeviceAliasText (r.value.toString()));
            device->markChanged();
        }
        else if (id == PropertyId ("Send MIDI Timecode"))
        {
            // The row's state and the device's may differ (several selected): it always flips.
            device->setSendingTimecode (! device->isSendingTimecode());
        }
        else if (id == PropertyId ("Send MIDI Clock"))
        {
            device->setSendingMidiClock (! device->isSendingMidiClock());
        }
        else if (id == PropertyId ("Pre-Delay"))
        {
            if (auto ms = readRowNumber (r.value, -250.0, 250.0))
                device->setPreDelayMs (juce::roundToInt (*ms));
        }
        else if (id == PropertyId ("Program Names"))
        {
            if (programs().getProgramSetNames().contains (r.value.toString()))
                device->setProgramNameSet (r.value.toString());
        }
        else if (id == PropertyId ("Edit"))
        {
            if (isUsingUserProgramSet (*device))
                launchMidiProgramManagerDialog (device->getProgramSetIndex());
        }
        else if (id == PropertyId ("Delete"))
        {
            if (isUsingUserProgramSet (*device))
                deleteProgramSet (*device);
        }
    }
}

//==============================================================================
juce::String MidiOutputDeviceSelectableClass::getPreDelayText (int ms)
{
    if (ms < 0)     return juce::String (ms) + " ms (" + TRANS ("Early") + ")";
    if (ms >= 1)    return juce::String (ms) + " ms (" + TRANS ("Late") + ")";
    return "0";
}

bool MidiOutputDeviceSelectableClass::isUsingUserProgramSet (const MidiOutputDevice& device)
{
    return programs().getProgramSetIndex (device.getProgramSetName()) > 0;
}

void MidiOutputDeviceSelectableClass::deleteProgramSet (MidiOutputDevice& device)
{
    if (! ApplicationServices::get().showOkCancelBox (TRANS ("Delete Program Name Set"),
                                                     TRANS ("Are you sure you want to delete this program name set?"),
                                                     TRANS ("Delete"), TRANS ("Cancel")))
        return;

    const auto index = programs().getProgramSetIndex (device.getProgramSetName());

    if (index < 1)
        return;

    programs().deleteProgramSet (index);

    // Position index - 1 of the names (General MIDI first) is the set before the deleted one.
    device.setProgramNameSet (programs().getProgramSetNames()[juce::jmax (0, index - 1)]);
}

//==============================================================================
MidiOutputDeviceSelectableClass::ComboBoxListenerEx::ComboBoxListenerEx (juce::ComboBox& b, juce::AlertWindow& w)
    : box (b), window (w)
{
}

void MidiOutputDeviceSelectableClass::ComboBoxListenerEx::comboBoxChanged (juce::ComboBox*)
{
    auto* editor = window.getTextEditor ("setName");

    if (editor == nullptr)
        return;

    // A name the user typed stays.
    if (editor->getText() != lastFilledName)
        return;

    // "<None>" is no name: it leaves the field empty, so that OK makes an "<Unnamed>" set.
    lastFilledName = box.getSelectedId() > 1 ? box.getText() : juce::String();
    editor->setText (lastFilledName, false);
    editor->selectAll();

    if (editor->isShowing())
        editor->grabKeyboardFocus();
}

std::unique_ptr<juce::AlertWindow> MidiOutputDeviceSelectableClass::createNewProgramSetWindow (juce::ComboBox& presetBox)
{
    auto presets = programs().getZipProgramSetNames();
    presets.insert (0, "<" + TRANS ("None") + ">");

    presetBox.setName (TRANS ("Preset") + ":");
    presetBox.setSize (200, 20);
    presetBox.clear (juce::dontSendNotification);
    presetBox.addItemList (presets, 1);
    presetBox.setSelectedId (1, juce::sendNotificationAsync);

    std::unique_ptr<juce::AlertWindow> window (createAlertWindow (TRANS ("New Program Name Set"),
                                                                  TRANS ("Create a new program name set"),
                                                                  juce::MessageBoxIconType::QuestionIcon, nullptr));
    window->addTextEditor ("setName", {}, TRANS ("Name") + ":");
    window->addCustomComponent (&presetBox);
    window->addButton (TRANS ("OK"), 1, juce::KeyPress (juce::KeyPress::returnKey));
    window->addButton (TRANS ("Cancel"), 0, juce::KeyPress (juce::KeyPress::escapeKey));
    return window;
}

void MidiOutputDeviceSelectableClass::addProgramSetFromWindow (MidiOutputDevice& device, juce::AlertWindow& window,
                                                               const juce::ComboBox& presetBox)
{
    auto name = window.getTextEditorContents ("setName").trim();

    if (name.isEmpty())
        name = "<" + TRANS ("Unnamed") + ">";

    const auto presetId = presetBox.getSelectedId();

    if (presetId <= 1)
    {
        programs().addNewProgramSet (name);
    }
    else
    {
        const auto presetName = presetBox.getItemText (presetBox.indexOfItemId (presetId));
        auto xml = juce::parseXML (programs().getZipProgramSetText (presetName));

        if (xml == nullptr)
        {
            logError ("The program names of \"" + presetName + "\" could not be read");
            ApplicationServices::get().showBubbleMessage (TRANS ("The program names of this preset could not be read, so no set was made."));
            return;
        }

        programs().addNewProgramSet (name, *xml);
    }

    device.setProgramNameSet (name);
}

void MidiOutputDeviceSelectableClass::runNewProgramSetDialog (MidiOutputDevice& device)
{
    juce::ComboBox presetBox;
    auto window = createNewProgramSetWindow (presetBox);
    ComboBoxListenerEx listener (presetBox, *window);
    presetBox.addListener (&listener);

    const auto result = window->runModalLoop();

    if (result == 1 && Selectable::isSelectableValid (&device))
        addProgramSetFromWindow (device, *window, presetBox);

    presetBox.removeListener (&listener);
    window->removeCustomComponent (0);
    window = nullptr;
}
