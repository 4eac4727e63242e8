/*
 * Lays out a dialogue's buttons in one row with hairlines between them and reports clicks by
 * index. The constructor makes one button per name, in order, so a button's position is also the
 * number the dialogue receives. The one-pixel gaps that resized leaves are where paint draws its
 * lines, so the two must change together.
 */
#include "DialogButtonHolderComponent.h"
#include "ColourVariables.h"
#include "StandardDialogueBox.h"

DialogButtonHolderComponent::DialogButton::DialogButton (const juce::String& name)
    : juce::Button (name)
{
}

void DialogButtonHolderComponent::DialogButton::paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown)
{
    if (isButtonDown || isMouseOver)
    {
        g.setColour (juce::Colours::white.withAlpha (isButtonDown ? 0.6f : 0.3f));
        g.fillRect (getLocalBounds());
    }

    g.setColour (containerBackground.contrasting (1.0f));
    g.setFont (g.getCurrentFont().withHeight (16.0f));
    g.drawFittedText (getButtonText(), getLocalBounds(), juce::Justification::centred, 2);
}

//==============================================================================
DialogButtonHolderComponent::DialogButtonHolderComponent (const juce::StringArray& names)
{
    for (auto& name : names)
    {
        auto* button = buttons.add (new DialogButton (name));
        button->addListener (this);
        addAndMakeVisible (button);
    }
}

DialogButtonHolderComponent::~DialogButtonHolderComponent() = default;

void DialogButtonHolderComponent::resized()
{
    auto area = getLocalBounds().withTrimmedTop (1);

    for (int i = 0; i < buttons.size(); ++i)
    {
        const bool isLast = i == buttons.size() - 1;
        // Dividing what remains by the buttons still to place spreads the rounding, and the last
        // takes the rest: 300 pixels and three buttons give widths 100, 99 and 99 plus two gaps.
        buttons[i]->setBounds (area.removeFromLeft (isLast ? area.getWidth() : area.getWidth() / (buttons.size() - i)));
        area.removeFromLeft (1);
    }
}

void DialogButtonHolderComponent::paint (juce::Graphics& g)
{
    g.setColour (containerBackground.contrasting (0.5f));
    g.fillRect (0, 0, getWidth(), 1);

    for (int i = 1; i < buttons.size(); ++i)
        g.fillRect (buttons[i]->getX() - 1, 1, 1, getHeight() - 1);
}

void DialogButtonHolderComponent::buttonClicked (juce::Button* button)
{
    // Outside a StandardDialogueBox a click does nothing. The cast holds because this listener is
    // added to DialogButtons in the constructor.
    if (auto* dialog = findParentComponentOfClass<StandardDialogueBox>())
        dialog->buttonPressed (buttons.indexOf (static_cast<DialogButton*> (button)));
}
