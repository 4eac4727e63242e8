#include "MidiInputDeviceSelectableClass.h"
#include "DevicePanelHelpers.h"
#include "MidiClipSelectableClass.h"
#include "MidiSoftKeyboardComp.h"
#include "../ColourVariables.h"

#include <fervaline_engine/midi/fervaline_MidiProgramManager.h>
#include <fervaline_engine/model/tempo/fervaline_QuantisationType.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/model/tracks/fervaline_TrackOutput.h>
#include <fervaline_engine/playback/devices/fervaline_DeviceManager.h>
#include <fervaline_engine/playback/devices/fervaline_OutputDevice.h>
#include <fervaline_engine/playback/devices/fervaline_PhysicalMidiInputDevice.h>
#include <fervaline_engine/playback/devices/fervaline_VirtualMidiInputDevice.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

using namespace fervaline_engine;

namespace
{
    enum ActionItem { mergeItem = 0, overlayItem, replaceItem, monitorItem };

    int getActionItem (const MidiInputDevice& d)
    {
        if (! d.isRecordingEnabled())       return monitorItem;
        if (d.isMergingRecordings())        return mergeItem;
        if (d.isReplacingExistingClips())   return replaceItem;
        return overlayItem;
    }

    bool isUserVirtualDevice (const MidiInputDevice& d)
    {
        return d.getDeviceType() == InputDevice::virtualMidiDevice;
    }

    /** Programs count from 0 on a track that plays into a MIDI port (the port's names do). */
    bool playsIntoMidiPort (const AudioTrack* track)
    {
        auto* out = track != nullptr ? track->getOutput().getOutputDevice (true) : nullptr;
        return out != nullptr && out->isMidi();
    }

    juce::String getBankName (const AudioTrack* track, int bank)
    {
        if (track != nullptr)
            return track->getNameForMidiBank (bank);

        return MidiProgramManager::getInstance()->getBankName (0, bank);
    }

    juce::String getProgramName (const AudioTrack* track, int program, int bank)
    {
        if (track != nullptr)
            return track->getNameForMidiProgram (program, bank);

        return MidiProgramManager::getInstance()->getProgramName (0, bank, program);
    }

    Edit* getActiveEdit()
    {
        return ApplicationServices::get().getActiveEdit();
    }

    /** 1 to 16 from a "1" ... "16" key; 0 for any other. */
    int channelOfKey (const PropertyId& id)
    {
        for (int n = 1; n <= 16; ++n)
            if (id == PropertyId (juce::String (n)))
                return n;

        return 0;
    }
}

//==============================================================================
void PhysicalMidiInputDeviceSelectableClass::registerWith (SelectableClass::Registrations& registrations)
{
    registrations.add<PhysicalMidiInputDeviceSelectableClass, PhysicalMidiInputDevice>();
    registrations.add<VirtualMidiInputDeviceSelectableClass, VirtualMidiInputDevice>();
}

juce::StringArray PhysicalMidiInputDeviceSelectableClass::getMidiRecordActionNames()
{
    return { TRANS ("Merge newly recorded MIDI into any existing clips"),
             TRANS ("Overlay new clips, containing newly recorded MIDI"),
             TRANS ("Replace existing clips with newly recorded MIDI clips"),
             TRANS ("Monitor live input from this device, but don't actually record") };
}

PropertyCompSet PhysicalMidiInputDeviceSelectableClass::createPropertySet (const SelectableList& selection)
{
    PropertyCompSet set (selection);
    auto* first = dynamic_cast<MidiInputDevice*> (selection.getFirst());

    if (first == nullptr)
        return set;

    const bool trackInput = first->isTrackDevice();
    const int r0 = trackInput ? 0 : 1;

    if (isPhysical)
    {
        set.addStringProperty ("Alias", TRANS ("The name that gets shown on-screen for this device"), 0, 0, 19, 1, false, false, 3.0f);
    }
    else if (! trackInput)
    {
        set.addStringProperty ("Alias", TRANS ("The name that gets shown on-screen for this device"), 0, 0, 10, 1, false, false, 3.0f);
        set.addButton ("Select MIDI Inputs<p>", TRANS ("Set the input devices this devices recieves input from"), 3, 10, 0, 9, 1);
    }

    set.addChoiceProperty ("Action", getMidiRecordActionNames(), TRANS ("The action used when adding newly recorded MIDI to the edit"),
                           0, r0, 19, 1, nullptr);
    set.addTextProperty ("MIDI Filter", TRANS ("Selects which MIDI channels are allowed in"), 0, r0 + 1, 19, 1, 3.0f,
                         textColour, -1.0f);

    for (int n = 1; n <= 16; ++n)
        set.addButtonProperty (juce::String (n), TRANS ("Whether to accept incoming events on this MIDI channel"),
                               n + 2, r0 + 1, 1, 1, nullptr, 0.0f);

    set.addNumberProperty ("Channel", TRANS ("The channel number to use for MIDI that gets recorded from this device") + "$midiinputchannum",
                           0, r0 + 2, 19, 1, true, false, 3.0f, false, nullptr, true, nullptr, 0, nullptr, 0.0, 16.0, 1.0, 1.0);
    set.addNumberProperty ("Program", TRANS ("The program number to use for MIDI that gets recorded from this device") + "$midiinputprognum",
                           0, r0 + 3, 14, 1, true, false, 3.0f, false, nullptr, true, nullptr, 0, nullptr, 0.0, 128.0, 1.0, 1.0);
    set.addButton ("Set Program<p>", TRANS ("Choose program by its GM instrument name") + "$setmidiinputprogramnum", 3, 14, r0 + 3, 5, 1);
    set.addButtonPropertyWithTarget ("Record to Note Automation",
                                     TRANS ("If enabled, incoming controller events will get recorded to note automation instead of the clip"),
                                     3, 0, r0 + 4, 9, 1, nullptr, 0.4f, nullptr);

    set.addChoiceProperty ("Quantise", QuantisationType::getAvailableQuantiseTypes (true),
                           TRANS ("The type of quantisation to apply to the input events") + "$midiinputquantisebutton",
                           20, 0, 12, 1, nullptr);
    set.addButtonPropertyWithTarget ("Set All Incoming Note Velocities to Full",
                                     TRANS ("If enabled, all incoming note-on events will be given a velocity of 127"),
                                     3, 20, 1, 12, 1, nullptr, 0.4f, nullptr);
    set.addNumberProperty ("Time Adjust", TRANS ("The time by which recorded MIDI will be shifted before adding to the edit"),
                           20, 2, 12, 1, true, false, 4.0f, false, nullptr, true, nullptr, 0, nullptr, -100.0, 100.0, 0.05, 1.0);

    // Virtual inputs reach no controller mapping: a switch there would do nothing.
    if (isPhysical)
        set.addButtonPropertyWithTarget ("Allow MIDI Controller Remapping",
                                         TRANS ("Whether MIDI controller events are available for mapping to plugin parameters"),
                                         3, 20, 3, 12, 1, nullptr, 0.4f, nullptr);

    set.addButtonPropertyWithTarget ("Enable Input Monitoring",
                                     TRANS ("Whether MIDI events from this device are passed through into its track's plugins"),
                                     3, 20, 4, 12, 1, nullptr, 0.4f, nullptr);

    // A track's own input goes with its track, never on its own.
    if (! isPhysical && isUserVirtualDevice (*first))
        set.addButton ("Delete", TRANS ("Deletes this virtual input device"), 2, 24, 5, 8, 1);

    set.addComponent (new MidiSoftKeyboardCompHolder (selection), 0, 6, 32, 2);
    return set;
}

//==============================================================================
juce::var PhysicalMidiInputDeviceSelectableClass::getProperty (const GetPropertyRequest& r)
{
    MidiInputDevice* device = nullptr;

    for (auto* s : r.selection)
        if ((device = dynamic_cast<MidiInputDevice*> (s)) != nullptr)
            break;

    if (device == nullptr)
        return {};

    const auto& id = r.id;

    if (id == PropertyId ("Alias"))         return device->getAlias();
    if (id == PropertyId ("Action"))        return getMidiRecordActionNames()[getActionItem (*device)];
    if (id == PropertyId ("Record to Note Automation"))                 return device->isRecordingToNoteAutomation();
    if (id == PropertyId ("Set All Incoming Note Velocities to Full"))  return device->isUsingFullVelocity();
    if (id == PropertyId ("Enable Input Monitoring"))                   return device->isEndToEndEnabled();
    if (id == PropertyId ("Quantise"))      return device->getQuantisation().getTypeName (true);
    if (id == PropertyId ("Program"))       return getProgramValue (*device, r.context.edit != nullptr ? r.context.edit : getActiveEdit());

    if (id == PropertyId ("Time Adjust"))
    {
        const auto ms = device->getAdjustmentValue();
        return makeQuotedTextAndValueVar (getAdjustmentText (ms), (float) ms);
    }

    if (id == PropertyId ("Channel"))
    {
        const auto channel = device->getChannelToUse();
        return channel == 0 ? makeQuotedTextAndValueVar (TRANS ("None"), 0.0f) : juce::var (juce::String (channel));
    }

    if (id == PropertyId ("Allow MIDI Controller Remapping"))
        if (auto* physical = dynamic_cast<PhysicalMidiInputDevice*> (device))
            return physical->isSendingControllerMessages();

    if (auto channel = channelOfKey (id))
        return device->isChannelEnabled (channel);

    return {};
}

juce::var VirtualMidiInputDeviceSelectableClass::getProperty (const GetPropertyRequest& r)
{
    if (r.id == PropertyId ("Delete"))
        return TRANS ("Delete Virtual Device");

    return PhysicalMidiInputDeviceSelectableClass::getProperty (r);
}

juce::var PhysicalMidiInputDeviceSelectableClass::getProgramValue (const MidiInputDevice& device, const Edit* activeEdit)
{
    const auto program = device.getProgramToSelect();

    if (program < 1)
        return makeQuotedTextAndValueVar (TRANS ("None"), 0.0f);

    const auto bank = device.getBankToSelect();
    auto* track = device.getTargetTrack (activeEdit);
    const auto shown = playsIntoMidiPort (track) ? program - 1 : program;
    const auto programName = getProgramName (track, program - 1, bank);

    auto text = getBankName (track, bank) + ": " + juce::String (shown);

    if (programName.isNotEmpty())
        text << " (" << programName << ")";

    return makeQuotedTextAndValueVar (text, (float) program);
}

juce::String PhysicalMidiInputDeviceSelectableClass::getAdjustmentText (double ms)
{
    juce::String text;

    if (ms > 0)
        text << "+";

    text << juce::String (ms, 2) << " ms";

    if (ms < 0)         text << " (" << TRANS ("Early") << ")";
    else if (ms > 0)    text << " (" << TRANS ("Late") << ")";

    return text;
}

//==============================================================================
void PhysicalMidiInputDeviceSelectableClass::setMidiInputProgram (MidiInputDevice& device, int program)
{
    device.setProgramToSelect (juce::jlimit (0, 128, program));

    if (device.getProgramToSelect() >= 1)
        device.sendConfiguredProgramChange();

    if (device.getChannelToUse() == 0)
    {
        const auto message = TRANS ("The program change can not be sent since no MIDI channel is selected.");

        if (auto* row = findChannelRowOfCurrentEdit())
            ApplicationServices::get().showBubbleMessageAt (message, row, {}, 0);
        else
            ApplicationServices::get().showBubbleMessage (message);
    }
}

juce::PopupMenu PhysicalMidiInputDeviceSelectableClass::createProgramMenu (const MidiInputDevice& device, const Edit* activeEdit)
{
    const auto numBanks = MidiClipSelectableClass::getNumberOfBanksShown();
    auto* track = device.getTargetTrack (activeEdit);
    const int offset = playsIntoMidiPort (track) ? 0 : 1;

    juce::PopupMenu menu;

    for (int bank = 0; bank < numBanks; ++bank)
    {
        juce::PopupMenu programs;

        for (int n = 0; n < 128; ++n)
            programs.addItem (programItemBase + 256 * bank + n + 1,
                              juce::String (n + offset) + ".  " + getProgramName (track, n, bank));

        menu.addSubMenu (getBankName (track, bank), programs);
    }

    juce::PopupMenu banks;

    for (int n = 1; n <= 16; ++n)
        banks.addItem (49 + n, juce::String (n), true, n == numBanks);

    menu.addSubMenu (TRANS ("Number of banks to display"), banks);
    return menu;
}

void PhysicalMidiInputDeviceSelectableClass::applyProgramMenuChoice (MidiInputDevice& device, int result)
{
    if (result > 999)
    {
        const auto program = juce::jmin (result & 255, 128);
        device.setBankToSelect ((result >> 8) & 255);
        device.setProgramToSelect (program);
        setMidiInputProgram (device, program);
    }
    else if (result >= 50 && result <= 65)
    {
        GlobalFunctions::setSettingValue (SettingKeys::numberOfMidiBanks, juce::String (result - 49));
    }
}

juce::PopupMenu PhysicalMidiInputDeviceSelectableClass::createSourceMenu (const VirtualMidiInputDevice& device)
{
    juce::PopupMenu menu;
    const auto sources = device.getInputDeviceNames();

    if (auto* dm = DeviceManager::getInstanceWithoutCreating())
    {
        for (int i = 0; i < dm->getNumMidiInputDevices(); ++i)
        {
            auto* input = dm->getMidiInputDevice (i);

            if (dynamic_cast<PhysicalMidiInputDevice*> (input) != nullptr && input->isEnabled())
                menu.addItem (i + 1, input->getName(), true, sources.contains (input->getName()));
        }
    }

    if (menu.getNumItems() == 0)
        menu.addItem (-1, TRANS ("No MIDI inputs"), false);

    return menu;
}

void PhysicalMidiInputDeviceSelectableClass::applySourceMenuChoice (VirtualMidiInputDevice& device, int result)
{
    auto* dm = DeviceManager::getInstanceWithoutCreating();
    auto* input = dm != nullptr && result > 0 ? dm->getMidiInputDevice (result - 1) : nullptr;

    if (input == nullptr)
        return;

    auto sources = device.getInputDeviceNames();

    if (sources.contains (input->getName()))
        sources.removeString (input->getName());
    else
        sources.add (input->getName());

    device.setInputDeviceNames (sources);
    device.markChanged();
    device.saveProps();
}

//==============================================================================
void PhysicalMidiInputDeviceSelectableClass::setProperty (const SetPropertyRequest& r)
{
    if (r.id == PropertyId ("Delete"))
    {
        if (isPhysical)
            return;

        juce::Array<MidiInputDevice*> doomed;

        for (auto* s : r.selection)
            if (auto* d = dynamic_cast<VirtualMidiInputDevice*> (s); d != nullptr && isUserVirtualDevice (*d))
                doomed.add (d);

        if (doomed.isEmpty())
            return;

        // Every panel and list lets go of the devices before they are deleted.
        SelectionManager::deselectAllFromAllManagers();

        if (auto* dm = DeviceManager::getInstanceWithoutCreating())
            for (auto* d : doomed)
                dm->deleteVirtualMidiDevice (d);

        return;
    }

    setForEachDevice (r);
}

void PhysicalMidiInputDeviceSelectableClass::setForEachDevice (const SetPropertyRequest& r)
{
    const auto& id = r.id;
    const auto channelKey = channelOfKey (id);

    // A menu may have deleted devices of the selection meanwhile.
    for (auto* s : r.selection)
    {
        if (! Selectable::isSelectableValid (s))
            continue;

        auto* device = dynamic_cast<MidiInputDevice*> (s);

        if (device == nullptr)
            continue;

        if (id == PropertyId ("Alias"))
        {
            if (! device->isTrackDevice())
                setInputDeviceAliasFromPanel (*device, r.value.toString());

            continue;
        }

        if (id == PropertyId ("Select MIDI Inputs<p>"))
        {
            if (auto* v = dynamic_cast<VirtualMidiInputDevice*> (device); v != nullptr && isUserVirtualDevice (*v))
                applySourceMenuChoice (*v, ApplicationServices::get().showMenu (createSourceMenu (*v)));

            continue;
        }

        if (id == PropertyId ("Set Program<p>"))
        {
            applyProgramMenuChoice (*device, ApplicationServices::get().showMenu (createProgramMenu (*device, getActiveEdit())));
            continue;
        }

        if (id == PropertyId ("Program"))
        {
            if (auto program = readRowNumber (r.value, 0.0, 128.0))
                setMidiInputProgram (*device, juce::roundToInt (*program));

            continue;
        }

        if (id == PropertyId ("Action"))
        {
            const auto item = getMidiRecordActionNames().indexOf (r.value.toString());

            if (item < 0)
                return;

            device->setMergingRecordings (item == mergeItem);
            device->setReplacingExistingClips (item == replaceItem);
            device->setRecordingEnabled (item != monitorItem);
        }
        else if (channelKey > 0)
        {
            device->setChannelEnabled (channelKey, (bool) r.value);
        }
        else if (id == PropertyId ("Channel"))
        {
            if (auto channel = readRowNumber (r.value, 0.0, 16.0))
                device->setChannelToUse (juce::roundToInt (*channel));
        }
        else if (id == PropertyId ("Record to Note Automation"))
        {
            device->setRecordingToNoteAutomation ((bool) r.value);
        }
        else if (id == PropertyId ("Quantise"))
        {
            const auto index = QuantisationType::getAvailableQuantiseTypes (true).indexOf (r.value.toString());

            if (index < 0)
                return;

            device->setQuantisationType (QuantisationType::getAvailableQuantiseTypes (false)[index]);
        }
        else if (id == PropertyId ("Set All Incoming Note Velocities to Full"))
        {
            device->setUseFullVelocity ((bool) r.value);
        }
        else if (id == PropertyId ("Time Adjust"))
        {
            if (auto ms = readRowNumber (r.value, -100.0, 100.0))
                device->setAdjustmentValue (*ms);
        }
        else if (id == PropertyId ("Allow MIDI Controller Remapping"))
        {
            auto* physical = dynamic_cast<PhysicalMidiInputDevice*> (device);

            if (physical == nullptr)
                continue;

            physical->setSendingControllerMessages (! physical->isSendingControllerMessages());
        }
        else if (id == PropertyId ("Enable Input Monitoring"))
        {
            device->setEndToEnd ((bool) r.value);
        }
        else
        {
            return;
        }

        device->markChanged();
    }
}
