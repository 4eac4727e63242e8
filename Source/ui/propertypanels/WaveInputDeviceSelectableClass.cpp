/*
 * Shows and edits the settings of audio inputs, and spreads shared settings from one input to the
 * others when linking is on. setProperty deals itself with the rows that affect the device list or
 * the program, and hands the rest to setOnDevice for each selected input. After a shared row is
 * set, the value is read back through getProperty and sent through setProperty again with the
 * other inputs as its selection. The static copyInProgress flag ends the chain there. Stereo
 * pairing takes its own path because it replaces the devices it is applied to.
 */
#include "WaveInputDeviceSelectableClass.h"
#include "BigInputLevelComp.h"
#include "DevicePanelHelpers.h"
#include "../meters/BigHorizontalLevelMeterHolder.h"
#include "../settings/RecordSyncDialogue.h"

#include <fervaline_engine/playback/devices/fervaline_DeviceManager.h>
#include <fervaline_engine/playback/devices/fervaline_WaveInputDevice.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>
#include <fervaline_engine/utilities/fervaline_LevelHelpers.h>

using namespace fervaline_engine;

// One flag for the whole class rather than one per object, so a running copy is recognised
// whichever instance the nested call goes through.
bool WaveInputDeviceSelectableClass::copyInProgress = false;

namespace
{
    // Kept here rather than in SettingKeys, whose change rebuilds most of the program; it belongs
    // to the table's device-panel group when that header is next touched.
    const EngineSetting linkAllInputDevsKey { "linkAllInputDevs", true };

    juce::String bitDepthText (int depth)
    {
        // One translated phrase serves every depth, with the number put in afterwards: 24 turns
        // "32-bit" into "24-bit". A translation has to keep the digits 32, or the replacement
        // finds nothing.
        return TRANS ("32-bit").replace ("32", juce::String (depth));
    }

    bool isLinkedRow (const PropertyId& id)
    {
        // Decides which single edits are passed on to the other inputs. "Reset Filename" is a
        // button without a value of its own: its copy carries an empty value, and the receiving
        // inputs act on the id alone.
        return id == PropertyId ("Live Input Monitoring") || id == PropertyId ("Record Mode")
            || id == PropertyId ("Filename") || id == PropertyId ("File Format")
            || id == PropertyId ("Reset Filename") || id == PropertyId ("Bit Depth");
    }
}

//==============================================================================
void WaveInputDeviceSelectableClass::registerWith (SelectableClass::Registrations& registrations)
{
    registrations.add<WaveInputDeviceSelectableClass, WaveInputDevice>();
}

bool WaveInputDeviceSelectableClass::isLinkAllInputDevsOn()
{
    return (bool) GlobalFunctions::getSettingValue (linkAllInputDevsKey);
}

juce::StringArray WaveInputDeviceSelectableClass::getBitDepthNames (const WaveInputDevice& device)
{
    // setOnDevice checks a chosen depth against this same list, so a depth left out here can be
    // neither picked nor set. A device that offers 8, 16 and 24 gives "16-bit" and "24-bit".
    juce::StringArray names;

    for (auto depth : device.getPossibleBitDepths())
        if (depth > 8)
            names.add (bitDepthText (depth));

    return names;
}

// "File Format" comes before "Bit Depth" because setOnDevice accepts a depth only if the receiving
// device offers it, and that depends on its format. In the other order a valid depth could be
// refused under the old format.
juce::Array<PropertyId> WaveInputDeviceSelectableClass::getLinkedRowsInCopyOrder()
{
    // "Reset Filename" before "Filename": the others go to the default, then take this pattern.
    return { "Record Mode", "Time Adjust", "File Format", "Reset Filename", "Filename", "Bit Depth", "Live Input Monitoring" };
}

PropertyCompSet WaveInputDeviceSelectableClass::createPropertySet (const SelectableList& selection)
{
    PropertyCompSet set (selection);
    // The layout depends on the first selected object alone; if that is not an audio input, the
    // panel stays empty.
    auto* first = dynamic_cast<WaveInputDevice*> (selection.getFirst());

    if (first == nullptr)
        return set;

    auto toggle = [&] (const PropertyId& id, const juce::String& tooltip, int x, int y, int w)
    {
        set.addButtonPropertyWithTarget (id, tooltip, 3, x, y, w, 1, nullptr, 0.4f, nullptr);
    };

    auto number = [&] (const PropertyId& id, const juce::String& tooltip, int y, double minimum, double maximum)
    {
        set.addNumberProperty (id, tooltip, 0, y, 16, 1, true, false, 4.0f, false, nullptr, true, nullptr, 0, nullptr,
                               minimum, maximum, 0.1, 1.0);
    };

    toggle ("Treat as Stereo Channel Pair", TRANS ("Whether this output uses two channels as stereo, or just one mono channel"), 0, 0, 8);
    toggle ("Live Input Monitoring", TRANS ("Sets whether the input should be continuously played when this input is active") + "$etoewaveinputoption", 8, 0, 8);
    // The ranges of this row and the next are repeated in setOnDevice, -12 to 12 dB for gain and
    // -51 to 0 dB for the trigger, and the two places have to agree.
    number ("Input Gain", TRANS ("The gain factor to apply to the input signal"), 1, -12.0, 12.0);
    number ("Trigger Level", TRANS ("The input level to wait for before starting recording") + "$recordtriggerlevel", 2, -51.0, 0.0);
    set.addStringProperty ("Time Adjust", TRANS ("The sync correction by which newly recorded clips are shifted") + "$recordsyncadjust",
                           0, 3, 11, 1, false, false, 4.0f);
    set.addButton ("Auto-Detect...", TRANS ("Measure the best time adjustment for this device") + "$recordsyncadjust", 3, 11, 3, 5, 1);

    // A track's own input is named after its track.
    if (! first->isTrackDevice())
        set.addStringProperty ("Alias", TRANS ("The name that gets shown on-screen for this device"), 0, 4, 16, 1, false, false, 4.0f);

    set.addChoiceProperty ("Record Mode", WaveInputDevice::getRecordModeNames(), {}, 16, 0, 16, 1, nullptr);
    set.addStringProperty ("Filename", TRANS ("The filename pattern for newly recorded files (see popup help for more info)") + "$filenamepattern",
                           16, 1, 16, 1, false, false, 4.0f);
    set.addChoiceProperty ("File Format", WaveInputDevice::getRecordFormatNames(), TRANS ("Format to record new files in"), 16, 2, 8, 1, nullptr);
    set.addButton ("Reset Filename", TRANS ("Resets the filename pattern back to its default value"), 3, 26, 2, 6, 1);
    // The choices come from the first input. Another selected input that does not offer the chosen
    // depth ignores it in setOnDevice.
    set.addChoiceProperty ("Bit Depth", getBitDepthNames (*first), TRANS ("The number of bits per sample to use when recording"), 16, 3, 8, 1, nullptr);
    toggle ("Use the Same Properties for All Devices", TRANS ("If enabled, all input devices will share the same settings"), 16, 4, 16);

    // The meter is made for the first input, whatever else is selected.
    set.addComponent (new BigHorizontalLevelMeterHolder (new BigInputLevelComp (*first), true), 0, 6, 32, 2);
    return set;
}

//==============================================================================
juce::var WaveInputDeviceSelectableClass::getProperty (const GetPropertyRequest& r)
{
    WaveInputDevice* device = nullptr;

    // The first audio input in the selection supplies the values. If none is found, the last
    // failed cast leaves device null.
    for (auto* s : r.selection)
        if ((device = dynamic_cast<WaveInputDevice*> (s)) != nullptr)
            break;

    if (device == nullptr)
        return {};

    const auto& id = r.id;

    if (id == PropertyId ("Treat as Stereo Channel Pair"))  return device->isStereoPair();
    if (id == PropertyId ("Live Input Monitoring"))         return device->isEndToEndEnabled();
    if (id == PropertyId ("Input Gain"))                    return makeDecibelValueVar (1, device->getGainDb(), -100.0f);
    if (id == PropertyId ("Trigger Level"))                 return makeDecibelValueVar (1, device->getTriggerDb(), -50.0f);
    // An adjustment of 12.5 reads "12.500 ms". setOnDevice strips the letters and the blank when
    // such a text comes back, so the unit may stay in the field while it is edited.
    if (id == PropertyId ("Time Adjust"))                   return juce::String (device->getRecordAdjustmentMs(), 3) + " ms";
    if (id == PropertyId ("Alias"))                         return device->getAlias();
    if (id == PropertyId ("Record Mode"))                   return device->getRecordModeName();
    if (id == PropertyId ("File Format"))                   return device->getFileFormat();
    if (id == PropertyId ("Bit Depth"))                     return bitDepthText (device->getBitDepth());
    if (id == PropertyId ("Use the Same Properties for All Devices"))  return isLinkAllInputDevsOn();

    // An empty pattern is shown as the default mask, and a linked copy reads it here too, so the
    // other inputs are given the mask's text rather than an empty one.
    if (id == PropertyId ("Filename"))
        return device->getFilenamePattern().isNotEmpty() ? device->getFilenamePattern() : WaveInputDevice::getDefaultFilenameMask();

    return {};
}

void WaveInputDeviceSelectableClass::setProperty (const SetPropertyRequest& r)
{
    const auto& id = r.id;

    if (id == PropertyId ("Auto-Detect..."))
    {
        (new RecordSyncDialogue())->launch();
        return;
    }

    if (id == PropertyId ("Use the Same Properties for All Devices"))
    {
        auto* device = dynamic_cast<WaveInputDevice*> (r.selection.getFirst());
        // Stored before any copying, because applyPropertyToOtherInputDevices reads this setting
        // and does nothing while it is off.
        GlobalFunctions::setSettingValue (linkAllInputDevsKey, (bool) r.value);

        if (device == nullptr || ! (bool) r.value)
            return;

        // Turning the setting on does not align the inputs by itself: existing differences remain
        // unless the first item is chosen.
        juce::PopupMenu m;
        m.addItem (1, TRANS ("Copy this device's settings to other devices"));
        m.addItem (2, TRANS ("Leave other devices setting unchanged"));

        // The device may be deleted while the menu is open, so its pointer is checked again before
        // it is used. Every result except 1, including a dismissed menu, leaves the other inputs
        // as they are.
        if (ApplicationServices::get().showMenu (m) == 1 && Selectable::isSelectableValid (device))
            for (auto& row : getLinkedRowsInCopyOrder())
                copyPropertyToLinkedDevices (*device, row);

        return;
    }

    if (id == PropertyId ("Treat as Stereo Channel Pair"))
    {
        // Each rebuild deletes every input: the channels are taken first, and the devices leave
        // every selection before the first rebuild.
        juce::Array<int> channels;

        for (auto* s : r.selection)
        {
            // A track's own input takes no part in pairing and also stays selected.
            if (auto* device = dynamic_cast<WaveInputDevice*> (s); device != nullptr && ! device->isTrackDevice())
            {
                // Only a number is kept, since the device itself will be gone: an input on
                // channels 2 and 3 is remembered as 3.
                channels.add (juce::jmax (device->getLeftChannel(), device->getRightChannel()));
                SelectionManager::deselectFromAllManagers (device);
            }
        }

        // Without a device manager nothing is rebuilt, and none is created just for this.
        if (auto* dm = DeviceManager::getInstanceWithoutCreating())
            for (auto channel : channels)
                dm->setStereoInputChannels (channel, (bool) r.value);

        return;
    }

    // Objects of other kinds in the selection are skipped. A linked copy runs through this same
    // loop, with the other inputs as its selection.
    for (auto* s : r.selection)
        if (auto* device = dynamic_cast<WaveInputDevice*> (s))
            setOnDevice (*device, r);
}

void WaveInputDeviceSelectableClass::setOnDevice (WaveInputDevice& device, const SetPropertyRequest& r)
{
    const auto& id = r.id;

    if (id == PropertyId ("Live Input Monitoring"))
    {
        device.setEndToEnd ((bool) r.value);
    }
    else if (id == PropertyId ("Input Gain"))
    {
        // An empty result means there was no number to use, and the gain keeps its old value; the
        // trigger and time rows below work the same way.
        if (auto db = readRowNumber (r.value, -12.0, 12.0))
            device.setGainDb ((float) *db);
    }
    else if (id == PropertyId ("Trigger Level"))
    {
        if (auto db = readRowNumber (r.value, -51.0, 0.0))
            device.setTriggerDb ((float) *db);
    }
    else if (id == PropertyId ("Time Adjust"))
    {
        // "12 ms" is 12: letters and blanks are dropped; a text without digits changes nothing.
        if (auto ms = readRowNumber (r.value.toString().retainCharacters ("0123456789.-"), -500.0, 500.0))
            device.setRecordAdjustmentMs (*ms);
    }
    else if (id == PropertyId ("Alias"))
    {
        // Checked for each device because the layout looks only at the first one: a selection led
        // by an ordinary input shows the row and may still include a track's input.
        if (! device.isTrackDevice())
            setInputDeviceAliasFromPanel (device, r.value.toString());
    }
    else if (id == PropertyId ("Record Mode"))
    {
        device.setRecordMode (r.value.toString());
    }
    else if (id == PropertyId ("Filename"))
    {
        // Trimming comes last, so that blanks left at the ends by the cleaning are removed as
        // well.
        device.setFilenameMask (cleanDeviceAliasText (r.value.toString()).trim());
    }
    else if (id == PropertyId ("Reset Filename"))
    {
        // Skips the reset when the default is already in place, but still goes on to the linked
        // copy below, so the other inputs are reset either way.
        if (device.getFilenamePattern() != WaveInputDevice::getDefaultFilenameMask())
            device.resetFilenameMask();
    }
    else if (id == PropertyId ("File Format"))
    {
        // Returning here also skips the linked copy, so an unknown format name reaches no other
        // input.
        if (! WaveInputDevice::getRecordFormatNames().contains (r.value.toString()))
            return;

        device.setRecordFormat (r.value.toString());
    }
    else if (id == PropertyId ("Bit Depth"))
    {
        // Only a depth the device's own format offers: a linked copy skips the others.
        const auto depth = r.value.toString().getIntValue();

        if (! getBitDepthNames (device).contains (bitDepthText (depth)))
            return;

        device.setBitDepth (depth);
    }
    else
    {
        return;
    }

    // Has to follow the change, because the copy reads the value back from this device: the others
    // receive what it holds now, not the text that was requested. During a running copy the call
    // returns without effect.
    if (isLinkedRow (id))
        copyPropertyToLinkedDevices (device, id);

    // The bit depths offered follow the format: panels showing the device are built again.
    if (id == PropertyId ("File Format"))
        SelectionManager::refreshManagersShowing (&device);
}

//==============================================================================
void WaveInputDeviceSelectableClass::copyPropertyToLinkedDevices (WaveInputDevice& device, const PropertyId& id)
{
    // The request names this device alone, so getProperty cannot answer from another input of the
    // user's selection.
    GetPropertyRequest read { { &device }, id, {} };
    applyPropertyToOtherInputDevices (device, id, getProperty (read));
}

void WaveInputDeviceSelectableClass::applyPropertyToOtherInputDevices (WaveInputDevice& device, const PropertyId& id, const juce::var& value)
{
    if (copyInProgress || ! isLinkAllInputDevsOn())
        return;

    auto* dm = DeviceManager::getInstanceWithoutCreating();

    if (dm == nullptr)
        return;

    // Starts with an empty selection that the loop fills. If this is the only input it stays
    // empty, and setProperty then has nothing to change.
    SetPropertyRequest copy { {}, id, value, {} };

    for (int i = dm->getNumWaveInputDevices(); --i >= 0;)
        if (auto* other = dm->getWaveInputDevice (i); other != nullptr && other != &device)
            copy.selection.add (other);

    // The call below leads through setOnDevice back into this method, which returns at once while
    // the flag is set; without it two inputs would copy to each other endlessly. The setter
    // restores the old value on every way out of the scope.
    const juce::ScopedValueSetter<bool> guard (copyInProgress, true);
    setProperty (copy);
}
