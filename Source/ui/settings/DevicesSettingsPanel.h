#pragma once

#include "DevicesListBox.h"
#include "SettingsPanelComponent.h"

#include <juce_audio_utils/juce_audio_utils.h>

class DetailComponentHolder;
class UIPropertyPanel;

//==============================================================================
/**
    The "Audio Devices" settings page: the toolkit's device selector (type, device, rate,
    buffer) at the left, the list of wave channels to enable at the right, and under them the
    audio-engine options as property rows (DevicesSettingsPanelSelectableClass) over the page's
    own selectable. The details holder at the bottom shows what the page's selection holds,
    for instance a device picked in the channel list.

    Made by the SettingsPanel and kept as long as it lives. Message thread only.
*/
class DevicesSettingsPanel  : public SettingsPanelComponent,
                              private juce::Button::Listener,
                              private juce::ChangeListener,
                              private juce::Timer
{
public:
    DevicesSettingsPanel();
    ~DevicesSettingsPanel() override;

    juce::String getHelpText() override;
    juce::Component* getContentComponent() override;

    /** Fills the channel list from the engine's wave devices (only the enabled ones while
        "showOnlyEnabledDevices" is on). */
    void refillChannelList();

    /** The object whose class makes the option rows. */
    class DevicesSettingsPanelSelectable  : public fervaline_engine::Selectable
    {
    public:
        ~DevicesSettingsPanelSelectable() override      { notifyListenersOfDeletion(); }
        juce::String getDescription() override          { return TRANS ("Reset Audio Settings"); }
    };

    juce::AudioDeviceSelectorComponent& getDeviceSelector() noexcept   { return *deviceSelector; }
    DevicesListBox& getChannelList() noexcept                           { return *channelList; }
    UIPropertyPanel* getOptionPanel() const noexcept                    { return optionPanel.get(); }
    DevicesSettingsPanelSelectable& getPageSelectable() noexcept        { return *pageSelectable; }

    /** The selector's "Test" button, once the timer found it. */
    juce::TextButton* getTestButton() const noexcept    { return dynamic_cast<juce::TextButton*> (testButton.getComponent()); }

    /** Looks for the selector's "Test" button now (the timer does it every second). */
    void findTestButton();

    //==============================================================================
    /** @internal */
    void paint (juce::Graphics&) override;
    /** @internal */
    void resized() override;
    /** @internal */
    void visibilityChanged() override;
    /** @internal */
    void lookAndFeelChanged() override;

private:
    class SettingsRefresher;

    std::unique_ptr<DetailComponentHolder> detailHolder;
    std::unique_ptr<DevicesSettingsPanelSelectable> pageSelectable;
    std::unique_ptr<juce::AudioDeviceSelectorComponent> deviceSelector;
    std::unique_ptr<juce::LookAndFeel> selectorLookAndFeel;
    std::unique_ptr<DevicesListBox> channelList;
    std::unique_ptr<UIPropertyPanel> optionPanel;
    std::unique_ptr<SettingsRefresher> refresher;
    juce::Component::SafePointer<juce::Component> testButton;

    void buttonClicked (juce::Button*) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void timerCallback() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DevicesSettingsPanel)
};
