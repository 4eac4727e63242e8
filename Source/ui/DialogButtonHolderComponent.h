#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/**
    The row of buttons at the foot of a dialog: equal widths, one-pixel separators, and a press
    goes to the enclosing StandardDialogueBox's buttonPressed with the button's index. Message
    thread only.
*/
class DialogButtonHolderComponent  : public juce::Component,
                                     public juce::Button::Listener
{
public:
    explicit DialogButtonHolderComponent (const juce::StringArray& buttonNames);
    ~DialogButtonHolderComponent() override;

    /** A dialog button: a hover and press tint and its name. */
    class DialogButton  : public juce::Button
    {
    public:
        explicit DialogButton (const juce::String& name);
        void paintButton (juce::Graphics&, bool isMouseOver, bool isButtonDown) override;
    };

    int getNumButtons() const noexcept                  { return buttons.size(); }
    DialogButton* getButton (int index) const noexcept  { return buttons[index]; }

    //==============================================================================
    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

private:
    juce::OwnedArray<DialogButton> buttons;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DialogButtonHolderComponent)
};
