/*
 * Fills a device list from the device manager, shows a grid of preferences under it, and gives the
 * picked device's properties the bottom strip. Every route to fresh names ends in
 * refreshDeviceList(): the constructor, a change message from the manager and a change of
 * visibility ask for an unforced rescan, the grid's refresh row for a forced one. The grid is made
 * by whichever class is registered for the page's selectable, so it may be absent. The parts refer
 * to one another, so the destructor takes them down in a set order.
 */
#include "MidiSettingsPanel.h"
#include "../ColourVariables.h"
#include "../FervalineLookAndFeel.h"
#include "../propertypanels/DetailComponentHolder.h"
#include "../propertypanels/SelectableClassWithPropertyPanel.h"
#include "../propertypanels/UIPropertyPanel.h"

#include <fervaline_engine/playback/devices/fervaline_DeviceManager.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

using namespace fervaline_engine;

//==============================================================================
MidiSettingsPanelSelectable::MidiSettingsPanelSelectable (MidiSettingsPanel& p)
    : middleCChoices { TRANS ("Use \"C3\" to represent middle-C"), TRANS ("Use \"C4\" to represent middle-C"),
                        TRANS ("Use \"C5\" to represent middle-C") },
      midiPopupChoices { TRANS ("Show MIDI toolbar at the left of the track"), TRANS ("Show MIDI toolbar at the left of the clip") },
      page (p)
{
}

MidiSettingsPanelSelectable::~MidiSettingsPanelSelectable()
{
    // Sent from this destructor's body, while the page reference and the choice lists still exist
    // for a listener that looks at them.
    notifyListenersOfDeletion();
}

//==============================================================================
MidiSettingsPanel::MidiSettingsPanel()
    : SettingsPanelComponent (TRANS ("MIDI Devices"))
{
    // paint() and resized() use the holder, and resized() the device list, without a null test, so
    // both must exist before the page is given a size.
    detailHolder = std::make_unique<DetailComponentHolder> (selectionManager);
    addAndMakeVisible (*detailHolder);

    settingsSelectable = std::make_unique<MidiSettingsPanelSelectable> (*this);

    deviceList = std::make_unique<DevicesListBox> (TRANS ("MIDI Devices") + ":", TRANS ("List of the available MIDI input/output devices"), false);
    addAndMakeVisible (*deviceList);

    // If no class with a property panel is found, propertyPanel stays null and resized() leaves
    // its share to the device list.
    if (auto* panelClass = dynamic_cast<SelectableClassWithPropertyPanel*> (SelectableClass::findClassFor (settingsSelectable.get())))
    {
        SelectableList selection;
        selection.add (settingsSelectable.get());
        propertyPanel = std::make_unique<UIPropertyPanel> (panelClass->createPropertySet (selection), 24, 0, 0, &selectionManager);
        addAndMakeVisible (*propertyPanel);
    }

    if (auto* dm = DeviceManager::getInstanceWithoutCreating())
        dm->addChangeListener (this);

    refreshDeviceList (false);
}

MidiSettingsPanel::~MidiSettingsPanel()
{
    // The grid's properties were made for settingsSelectable, so the grid goes before that object;
    // the selection is emptied before the holder that was built on it.
    propertyPanel = nullptr;

    if (auto* dm = DeviceManager::getInstanceWithoutCreating())
        dm->removeChangeListener (this);

    deviceList = nullptr;
    selectionManager.deselectAll();
    detailHolder = nullptr;
    settingsSelectable = nullptr;
}

juce::String MidiSettingsPanel::getHelpText()
{
    return getHelpHeading (getName()) + "\r\n"
             + TRANS ("Enable your attached MIDI devices from the input list. These could be things like keyboards or pads.")
             + "\r\n\r\n"
             + TRANS ("If required, also enable any MIDI devices in the output list. These could be external hardware synths or similar devices.");
}

juce::Component* MidiSettingsPanel::getContentComponent()
{
    return detailHolder.get();
}

void MidiSettingsPanel::refreshDeviceList (bool forceRescan)
{
    auto& list = *deviceList;
    auto* dm = DeviceManager::getInstanceWithoutCreating();

    if (dm != nullptr)
        dm->rescanMidiDeviceList (forceRescan);

    list.outputNames.clear();
    list.inputNames.clear();

    if (dm != nullptr)
    {
        const bool onlyEnabled = GlobalFunctions::getSettingValue (showOnlyEnabledSetting);

        // The manager's output list mixes kinds, hence the isMidi() test; the inputs come from a
        // list of MIDI devices alone.
        for (int i = 0; i < dm->getNumOutputDevices(); ++i)
            if (auto* d = dm->getOutputDeviceAt (i); d != nullptr && d->isMidi() && (d->isEnabled() || ! onlyEnabled))
                list.outputNames.add (d->getName());

        for (int i = 0; i < dm->getNumMidiInputDevices(); ++i)
            if (auto* d = dm->getMidiInputDevice (i); d != nullptr && (d->isEnabled() || ! onlyEnabled))
                list.inputNames.add (d->getName());
    }

    list.updateContent();
    list.repaint();
}

void MidiSettingsPanel::actionListenerCallback (const juce::String& message)
{
    if (message != DevicesListBox::deselectAllRowsMessage)
        return;

    deviceList->getListBox().deselectAllRows();
    selectionManager.deselectAll();
}

void MidiSettingsPanel::changeListenerCallback (juce::ChangeBroadcaster*)
{
    refreshDeviceList (false);
}

void MidiSettingsPanel::visibilityChanged()
{
    refreshDeviceList (false);
}

void MidiSettingsPanel::paint (juce::Graphics& g)
{
    auto area = getLocalBounds().withTrimmedBottom (detailHolder->getHeight() + 4);

    if (auto* laf = dynamic_cast<FervalineLookAndFeel*> (&getLookAndFeel()))
        laf->drawPanelBox (g, area);
    else
        g.fillAll (containerBackground);
}

void MidiSettingsPanel::resized()
{
    auto r = getLocalBounds();
    // A page 600 high gives the details 150, leaving 450, or 438 after the inset: the grid takes
    // 146, the gap 4 and the list 288. At 300 high a quarter would be 75, so the minimum of 100
    // applies.
    detailHolder->setBounds (r.removeFromBottom (juce::jmax (100, juce::roundToInt (getHeight() * 0.25))));

    r = r.reduced (6);
    r = r.withWidth (juce::jmin (800, r.getWidth()));

    if (propertyPanel != nullptr)
        propertyPanel->setBounds (r.removeFromBottom (r.getHeight() / 3));

    r.removeFromBottom (4);
    deviceList->setBounds (r);
}
