#pragma once

#include "TransportComponent.h"

class EmptyShapeButton;
class MasterFiltersComp;
class StandardButton;

//==============================================================================
/**
    The one-row form of the transport panel, 40 pixels high across the bottom of the Edit tab:
    from the left a layout toggle (back to the panel), Undo, Redo and Properties and the mode
    buttons; in the middle the transport buttons; on the right the time displays (the second in
    the other kind of format) and the master section. The group is at most 1250 pixels wide,
    centred.

    Undo and Redo follow the Edit's undo manager, Properties the selection; Menu opens the main
    menu in a call-out box, Properties the floating properties pane. Message thread only.
*/
class TransportBar  : public TransportComponent,
                      private juce::Button::Listener,
                      private juce::ChangeListener
{
public:
    TransportBar (fervaline_engine::EditViewState&, fervaline_engine::TransportControl&,
                  fervaline_engine::SelectionManager* selection = nullptr);
    ~TransportBar() override;

    void updateTimecodeFormat() override;

    CurrentTimeDisplay& getSecondTimeDisplay() const noexcept   { return *secondTimeDisplay; }
    StandardButton& getUndoButton() const noexcept              { return *undoButton; }
    StandardButton& getRedoButton() const noexcept              { return *redoButton; }
    StandardButton& getPropertiesButton() const noexcept        { return *propertiesButton; }
    StandardButton& getMenuButton() const noexcept              { return *menuButton; }
    /** Opens the master chain in a call-out pointing at the "Master Plugins" block (its click). */
    void showMasterPluginsCallout();

    MasterFiltersComp& getMasterPluginsButton() const noexcept  { return *masterPluginsButton; }

    class PropertiesPanelShower;
    PropertiesPanelShower& getPropertiesShower() const noexcept { return *propertiesShower; }

    /** The Menu button's action: the Edit's main menu in a call-out box at the button. */
    juce::CallOutBox& showMainMenu();
    EmptyShapeButton& getLayoutToggle() const noexcept          { return *layoutToggle; }

    /** The format the second display shows for the Edit's: bars and beats, or milliseconds when
        the Edit shows bars and beats. */
    static int getSecondDisplayFormat (int editFormat) noexcept    { return editFormat == 1 ? 0 : 1; }

    //==============================================================================
    /** Where the bar's children go in a bar of that size. */
    struct Layout
    {
        juce::Rectangle<int> layoutToggle, menuButton, undoButton, redoButton, propertiesButton, modeButtons,
                             transportButtons, meterFrame, masterVolume, masterChain, masterPluginsButton,
                             tempoReadout, timeDisplay, secondTimeDisplay;
        /** More than 350 pixels were left for the chain; else the "Master Plugins" block stands in. */
        bool chainShown = false;
    };

    static Layout getLayout (juce::Rectangle<int> localBounds);

    //==============================================================================
    void resized() override;
    void lookAndFeelChanged() override;

private:
    std::unique_ptr<StandardButton> menuButton, undoButton, redoButton, propertiesButton;
    std::unique_ptr<EmptyShapeButton> layoutToggle;
    std::unique_ptr<CurrentTimeDisplay> secondTimeDisplay;
    std::unique_ptr<MasterFiltersComp> masterPluginsButton;
    std::unique_ptr<PropertiesPanelShower> propertiesShower;

    void buttonClicked (juce::Button*) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void updateUndoButtons();
    void updatePropertiesButton();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TransportBar)
};
