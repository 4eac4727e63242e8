#include "TagSelectorButton.h"

#include "ui/ColourVariables.h"
#include "ui/LookAndFeelInstances.h"

TagSelectorButton::TagSelectorButton (const juce::String& t)
    : juce::Button (t), tag (t), shownText (t.replaceCharacter ('_', ' '))
{
    const auto width = (int) std::ceil (getTagFont().getStringWidthFloat (shownText)) + 16;
    setSize (width, height);
}

juce::Font TagSelectorButton::getTagFont()
{
    const auto height = juce::jlimit (0.1f, 10000.0f, 12.0f * LookAndFeelInstances::getBuiltInTypefaceScale());
    return juce::Font (height).withHorizontalScale (1.15f);
}

juce::Colour TagSelectorButton::getFillColour (bool isOn, bool isMouseOver)
{
    auto fill = isOn ? glow.withMultipliedSaturation (0.8f)
                     : containerBackground.overlaidWith (light.withAlpha (0.12f));

    return isMouseOver ? fill.brighter (0.15f) : fill;
}

void TagSelectorButton::paintButton (juce::Graphics& g, bool isMouseOver, bool)
{
    const auto bounds = getLocalBounds().toFloat();
    const auto fill = getFillColour (getToggleState(), isMouseOver);

    g.setColour (fill);
    g.fillRoundedRectangle (bounds, bounds.getHeight() * 0.5f);

    g.setColour (contrastingTextColour (containerBackground.overlaidWith (fill), getToggleState() ? 0.8f : 0.6f));
    g.setFont (getTagFont());
    g.drawText (shownText, getLocalBounds().reduced (5, 0), juce::Justification::centred, true);
}

void TagSelectorButton::clicked (const juce::ModifierKeys& modifiers)
{
    lastClickModifiers = modifiers;
    juce::Button::clicked (modifiers);
}
