#pragma once

#include "DialogButtonHolderComponent.h"
#include "propertypanels/UIPropertyPanel.h"

//==============================================================================
/**
    The body of a dialog: the properties panel of its rows, a help line under them that shows
    the tooltip of whatever the mouse is over inside the pane (checked every 150 ms), and the
    button row at the bottom. Message thread only.
*/
class DialogueContentPane  : public juce::Component,
                             public juce::Timer
{
public:
    DialogueContentPane (int numRows, int numColumns, int columnWidth, int rowHeight,
                         const PropertyCompSet&, const juce::StringArray& buttonNames);
    ~DialogueContentPane() override;

    UIPropertyPanel& getPropertyPanel() noexcept                    { return panel; }
    DialogButtonHolderComponent& getButtonHolder() noexcept         { return buttons; }

    /** The help text now shown (the whole tooltip, "$" and id included). */
    const juce::String& getHelpText() const noexcept                { return helpText; }
    juce::Rectangle<int> getHelpArea() const noexcept               { return helpArea; }

    /** The tooltip that the help line shows for a component under the mouse: that of the first
        tooltip client among it and its four nearest parents, when it lies in this pane. */
    juce::String findHelpTextFor (juce::Component* underMouse);

    /** Takes the help text for the component now under the mouse. */
    void updateHelpText (juce::Component* underMouse);

    //==============================================================================
    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;

private:
    UIPropertyPanel panel;
    DialogButtonHolderComponent buttons;
    juce::String helpText;
    juce::Rectangle<int> helpArea;
    juce::Component::SafePointer<juce::Component> lastComponentUnderMouse;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DialogueContentPane)
};
