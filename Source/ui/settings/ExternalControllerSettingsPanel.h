#pragma once

#include "SettingsPanelComponent.h"

class DetailComponentHolder;
class FramedComponent;
class StandardButton;

namespace fervaline_engine { class ExternalController; }

//==============================================================================
/**
    The "Control Surfaces" settings page: every controller of the ExternalControllerManager in
    a list (name, MIDI input, MIDI output; a controller not in use drawn dimmed), the selected
    controller's surface in the properties holder along the bottom (enabling it, its
    mappings), and a button that makes a new custom surface.

    The list follows the manager's change messages and keeps the selected row by its name.
    Made by the SettingsPanel and kept as long as it lives. Message thread only.
*/
class ExternalControllerSettingsPanel  : public SettingsPanelComponent,
                                         public juce::ListBoxModel,
                                         private juce::Button::Listener,
                                         private juce::ChangeListener
{
public:
    ExternalControllerSettingsPanel();
    ~ExternalControllerSettingsPanel() override;

    /** Asks for a name ("New Custom Control Surface") and has the manager make a custom surface
        of it; the new row is selected. An empty name or Cancel makes nothing. */
    void createCustomControlSurface();

    /** Reads the names again, keeps the selection on the row of the same name (none when it
        went) and repaints. */
    void refreshList();

    /** The texts a row draws in its three columns. */
    juce::StringArray getRowTexts (int row) const;

    /** Whether the row's controller is in use (drawn at full strength). */
    bool isRowActive (int row) const;

    juce::ListBox& getSurfaceList() noexcept                    { return *surfaceList; }
    StandardButton& getCreateButton() noexcept                  { return *createButton; }
    DetailComponentHolder& getDetailHolder() noexcept           { return *detailHolder; }
    const juce::StringArray& getControllerNames() const noexcept    { return controllerNames; }

    //==============================================================================
    juce::String getHelpText() override;
    juce::Component* getContentComponent() override;

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    void selectedRowsChanged (int lastRowSelected) override;
    void deleteKeyPressed (int lastRowSelected) override;

    /** @internal */
    void paint (juce::Graphics&) override;
    /** @internal */
    void resized() override;

private:
    std::unique_ptr<DetailComponentHolder> detailHolder;
    std::unique_ptr<juce::ListBox> surfaceList;
    std::unique_ptr<FramedComponent> listFrame;
    juce::StringArray controllerNames;
    std::unique_ptr<StandardButton> createButton;

    fervaline_engine::ExternalController* getController (int row) const;
    void selectRowNamed (const juce::String&);
    void buttonClicked (juce::Button*) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ExternalControllerSettingsPanel)
};
