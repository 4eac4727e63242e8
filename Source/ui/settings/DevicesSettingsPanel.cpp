/*
 * Lays out the audio device page and keeps its parts in step with the engine. The constructor
 * builds the selector, the channel list and the option rows, then listens to the engine's device
 * manager, whose change messages refill the channel list. Changes of the audio device itself go
 * through SettingsRefresher to the option rows, and a timer keeps track of the selector's test
 * button. Teardown drops listeners before the objects they use, since several members refer to one
 * another by plain reference or pointer.
 */
#include "DevicesSettingsPanel.h"
#include "DevicesSettingsPanelSelectableClass.h"
#include "../ColourVariables.h"
#include "../FervalineLookAndFeel.h"
#include "../propertypanels/DetailComponentHolder.h"
#include "../propertypanels/UIPropertyPanel.h"
#include "../../misc/SetupTaskManager.h"

#include <effects/editor/fervaline_DarkPluginLookAndFeel.h>
#include <effects/editor/fervaline_LightPluginLookAndFeel.h>
#include <fervaline_engine/playback/devices/fervaline_DeviceManager.h>
#include <fervaline_engine/playback/devices/fervaline_MidiInputDevice.h>
#include <fervaline_engine/playback/devices/fervaline_OutputDevice.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>
#include <fervaline_engine/utilities/fervaline_SettingKeys.h>

using namespace fervaline_engine;

//==============================================================================
/** Makes the option rows read their values again whenever the audio device changes. */
class DevicesSettingsPanel::SettingsRefresher  : private juce::ChangeListener
{
public:
    SettingsRefresher (UIPropertyPanel& p, juce::AudioDeviceManager& m)  : panel (p), manager (m)
    {
        manager.addChangeListener (this);
    }

    ~SettingsRefresher() override
    {
        manager.removeChangeListener (this);
    }

private:
    UIPropertyPanel& panel;
    juce::AudioDeviceManager& manager;

    // Some row text is worked out from the open device: at multiplier 2, a device buffer going
    // from 256 to 512 samples must turn "x2, 512 samples" into "x2, 1024 samples", although no
    // setting changed.
    void changeListenerCallback (juce::ChangeBroadcaster*) override    { panel.refreshAllProperties(); }
};

//==============================================================================
DevicesSettingsPanel::DevicesSettingsPanel()
    : SettingsPanelComponent (TRANS ("Audio Devices"))
{
    auto& dm = *DeviceManager::getInstance();

    // JUCE shows the selector's own channel lists only when the device has more channels than the
    // minimum given, so a minimum of 512 leaves that job to channelList.
    deviceSelector = std::make_unique<juce::AudioDeviceSelectorComponent> (dm.getAudioDeviceManager(), 512, 512, 512, 512,
                                                                           false, false, false, false);

    detailHolder = std::make_unique<DetailComponentHolder> (selectionManager);
    addAndMakeVisible (*detailHolder);
    pageSelectable = std::make_unique<DevicesSettingsPanelSelectable>();

    channelList = std::make_unique<DevicesListBox> (TRANS ("Channels") + ":", TRANS ("List of the available input/output channels"), true);
    addAndMakeVisible (*channelList);
    addAndMakeVisible (*deviceSelector);

    // If no class with option rows is registered for the page object, optionPanel and refresher
    // stay null, which resized and the destructor allow for.
    if (auto* panelClass = dynamic_cast<SelectableClassWithPropertyPanel*> (SelectableClass::findClassFor (pageSelectable.get())))
    {
        SelectableList selection;
        selection.add (pageSelectable.get());
        optionPanel = std::make_unique<UIPropertyPanel> (panelClass->createPropertySet (selection), 24, 0, 0, &selectionManager);
        addAndMakeVisible (*optionPanel);
    }

    dm.addChangeListener (this);

    if (optionPanel != nullptr)
        refresher = std::make_unique<SettingsRefresher> (*optionPanel, dm.getAudioDeviceManager());

    refillChannelList();

    startTimer (1000);
    lookAndFeelChanged();
}

DevicesSettingsPanel::~DevicesSettingsPanel()
{
    stopTimer();
    // The refresher calls the option panel by reference, so it must stop listening before the
    // panel goes.
    refresher = nullptr;
    optionPanel = nullptr;

    if (auto* dm = DeviceManager::getInstanceWithoutCreating())
    {
        dm->removeChangeListener (this);
        dm->saveSettings();
    }

    // The button belongs to the selector, so the listener comes off before the selector is deleted
    // below.
    if (auto* button = getTestButton())
        button->removeListener (this);

    channelList = nullptr;
    deviceSelector->setLookAndFeel (nullptr);
    deviceSelector = nullptr;
    selectorLookAndFeel = nullptr;
    // Emptied while the page object and the details holder still exist, as the holder was built on
    // this selection manager.
    selectionManager.deselectAll();
    pageSelectable = nullptr;
    detailHolder = nullptr;
}

juce::String DevicesSettingsPanel::getHelpText()
{
    return getHelpHeading (getName()) + "\r\n"
             + TRANS ("Select your audio hardware from the input and output lists and then the desired sample rate and buffer size.")
             + "\r\n\r\n"
             + TRANS ("From the channels list, enable those you will be using and press the 'Test' button to make sure your hardware is configured properly.")
             + "\r\n"
             + TRANS ("You should hear a sine tone from all of your hardware outputs.");
}

juce::Component* DevicesSettingsPanel::getContentComponent()
{
    return detailHolder.get();
}

void DevicesSettingsPanel::refillChannelList()
{
    auto& list = *channelList;
    list.outputNames.clear();
    list.inputNames.clear();

    if (auto* dm = DeviceManager::getInstanceWithoutCreating())
    {
        // Read afresh at each refill: the option row stores the setting, then has the manager send
        // a change message that ends up here.
        const bool onlyEnabled = GlobalFunctions::getSettingValue (SettingKeys::showOnlyEnabledDevices);

        // MIDI outputs share this sequence and are skipped. With the filter on, an enabled wave
        // output A, a disabled B and a MIDI output C give just A.
        for (int i = 0; i < dm->getNumOutputDevices(); ++i)
            if (auto* d = dm->getOutputDeviceAt (i); d != nullptr && ! d->isMidi() && (d->isEnabled() || ! onlyEnabled))
                list.outputNames.add (d->getName());

        for (int i = 0; i < dm->getNumWaveInputDevices(); ++i)
            if (auto* d = dm->getWaveInputDevice (i); d != nullptr && (d->isEnabled() || ! onlyEnabled))
                list.inputNames.add (d->getName());
    }

    list.updateContent();
    // Switching a device on or off can leave the names as they were, so the rows are redrawn as
    // well.
    list.repaint();
}

void DevicesSettingsPanel::paint (juce::Graphics& g)
{
    auto area = getLocalBounds().withTrimmedBottom (detailHolder->getHeight() + 4);

    if (auto* laf = dynamic_cast<FervalineLookAndFeel*> (&getLookAndFeel()))
        laf->drawPanelBox (g, area);
    else
        g.fillAll (containerBackground);
}

void DevicesSettingsPanel::resized()
{
    auto r = getLocalBounds();
    // At 1000 by 600 the holder takes 150; at a height of 300 it would take 100, as a quarter is
    // only 75. The rest shrinks to 988 by 438, then to 900 wide. Taking off 10, 100 for the
    // options and 16 leaves a height of 312, with 450 of width each for the selector and the list.
    detailHolder->setBounds (r.removeFromBottom (juce::jmax (100, juce::roundToInt (getHeight() * 0.25))));

    r = r.reduced (6);
    r = r.withWidth (juce::jmin (900, r.getWidth()));
    r.removeFromBottom (10);

    if (optionPanel != nullptr)
        optionPanel->setBounds (r.removeFromBottom (100));

    r.removeFromBottom (16);
    deviceSelector->setBounds (r.removeFromLeft (r.getWidth() / 2));
    channelList->setBounds (r.withTrimmedTop (14));
}

void DevicesSettingsPanel::visibilityChanged()
{
    refillChannelList();
}

void DevicesSettingsPanel::lookAndFeelChanged()
{
    if (deviceSelector == nullptr)
        return;

    const bool light = GlobalFunctions::getUserSetting (SettingKeys::lowContrastUI);
    std::unique_ptr<juce::LookAndFeel> fresh;

    if (light)
        fresh = std::make_unique<fervaline::LightPluginLookAndFeel>();
    else
        fresh = std::make_unique<fervaline::DarkPluginLookAndFeel>();

    fresh->setColour (juce::Label::textColourId, contrastingTextColour (dark, 1.0f));

    // The selector's "Test" button is near-transparent over the page: its name in the plug-in
    // look's base colour would be dark on dark.
    fresh->setColour (juce::TextButton::textColourOffId, contrastingTextColour (containerBackground, 0.9f));
    // The assignment below deletes the previous look, so the selector must already point at the
    // new one.
    deviceSelector->setLookAndFeel (fresh.get());
    selectorLookAndFeel = std::move (fresh);
}

void DevicesSettingsPanel::buttonClicked (juce::Button* button)
{
    if (button != nullptr && button == testButton.getComponent())
        SetupTaskManager::getInstance()->markTaskCompleted (SetupTaskManager::audioSetupTask);
}

void DevicesSettingsPanel::changeListenerCallback (juce::ChangeBroadcaster*)
{
    refillChannelList();
}

void DevicesSettingsPanel::timerCallback()
{
    findTestButton();
}

void DevicesSettingsPanel::findTestButton()
{
    // Breadth first: the selector rebuilds its panel (and so the button) when the device changes.
    const auto name = TRANS ("Test");
    juce::Component* found = nullptr;
    // The queue grows while the loop walks it, hence the index. The inner break only leaves the
    // current children; the outer condition then ends the search.
    juce::Array<juce::Component*> queue { deviceSelector.get() };

    for (int i = 0; i < queue.size() && found == nullptr; ++i)
        for (auto* child : queue.getUnchecked (i)->getChildren())
        {
            if (child->getName() == name)
            {
                found = child;
                break;
            }

            queue.add (child);
        }

    // With the same button as before, or none yet, the current registration stays, so repeated
    // ticks don't register it again.
    if (found == nullptr || found == testButton.getComponent())
        return;

    auto& tasks = *SetupTaskManager::getInstance();

    if (auto* old = getTestButton())
    {
        old->removeListener (this);
        tasks.removeTaskComponent (SetupTaskManager::audioSetupTask, old);
    }

    testButton = nullptr;

    // A match that is not a TextButton leaves testButton null, and the next tick searches again.
    if (auto* button = dynamic_cast<juce::TextButton*> (found))
    {
        button->addListener (this);
        testButton = button;
        tasks.addTaskComponent (SetupTaskManager::audioSetupTask, button);
    }
}
