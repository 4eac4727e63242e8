#pragma once

#include "DevicesListBox.h"
#include "SettingsPanelComponent.h"

#include <fervaline_engine/selection/fervaline_Selectable.h>
#include <fervaline_engine/utilities/fervaline_SettingKeys.h>

class DetailComponentHolder;
class MidiSettingsPanel;
class UIPropertyPanel;

//==============================================================================
/**
    The object whose rows the "MIDI Devices" page shows: its class
    (MidiSettingsPanelSelectableSelectableClass) makes, reads and writes them, and reaches the
    page through it for the rows that act on the device list.
*/
class MidiSettingsPanelSelectable  : public fervaline_engine::Selectable
{
public:
    explicit MidiSettingsPanelSelectable (MidiSettingsPanel& page);
    ~MidiSettingsPanelSelectable() override;

    MidiSettingsPanel& getPage() const noexcept         { return page; }

    /** 'Use "C3" to represent middle-C' and so on, for the octaves 3 to 5 (translated). */
    const juce::StringArray middleCChoices;

    /** The pop-up keyboard at the left of the track, or of the clip (translated). */
    const juce::StringArray midiPopupChoices;

    juce::String getDescription() override              { return TRANS ("MIDI Settings"); }

private:
    MidiSettingsPanel& page;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiSettingsPanelSelectable)
};

//==============================================================================
/**
    The "MIDI Devices" settings page: the MIDI outputs and inputs of the device manager in a
    device list (enable them, pick the default output), a small grid of MIDI preferences
    under it, and along the bottom the properties of the device picked in the list.

    The list is built again whenever the page shows and whenever the device manager changes;
    only "Refresh MIDI Device List" forces a rescan of the ports.

    Made by the SettingsPanel and kept as long as it lives. Message thread only.
*/
class MidiSettingsPanel  : public SettingsPanelComponent,
                           public juce::ActionListener,
                           private juce::ChangeListener
{
public:
    MidiSettingsPanel();
    ~MidiSettingsPanel() override;

    /** "showOnlyEnabledDevicesMidi": the list leaves out the MIDI devices that are off. */
    static inline const fervaline_engine::EngineSetting showOnlyEnabledSetting { "showOnlyEnabledDevicesMidi", false };

    /** Rescans the ports (always when forced, else only when they changed) and lists the MIDI
        outputs and inputs, only the enabled ones while showOnlyEnabledSetting is on. */
    void refreshDeviceList (bool forceRescan);

    DevicesListBox& getDeviceList() noexcept                { return *deviceList; }
    UIPropertyPanel* getPropertyPanel() const noexcept      { return propertyPanel.get(); }
    DetailComponentHolder& getDetailHolder() noexcept       { return *detailHolder; }
    MidiSettingsPanelSelectable& getSettingsSelectable() noexcept  { return *settingsSelectable; }

    //==============================================================================
    juce::String getHelpText() override;
    juce::Component* getContentComponent() override;

    /** "deselectAllRows" clears the list's rows and the page's selection. */
    void actionListenerCallback (const juce::String& message) override;

    /** @internal */
    void paint (juce::Graphics&) override;
    /** @internal */
    void resized() override;
    /** @internal */
    void visibilityChanged() override;

private:
    std::unique_ptr<DetailComponentHolder> detailHolder;
    std::unique_ptr<MidiSettingsPanelSelectable> settingsSelectable;
    std::unique_ptr<DevicesListBox> deviceList;
    std::unique_ptr<UIPropertyPanel> propertyPanel;

    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiSettingsPanel)
};
