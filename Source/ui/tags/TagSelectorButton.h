#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/**
    One tag of a tag cloud: a pill that is filled brighter when the tag is selected. It stands
    for the tag given as its name and shows it with every "_" as a blank (the stored form of a
    blank). It sizes itself to its text when made. It remembers the modifier keys of its last
    click, so that the cloud can tell a right click or a Ctrl click from a plain one.

    Owned by its tag cloud. Message thread only.
*/
class TagSelectorButton  : public juce::Button
{
public:
    explicit TagSelectorButton (const juce::String& tag);

    const juce::String& getTag() const noexcept                     { return tag; }
    const juce::String& getShownText() const noexcept               { return shownText; }
    juce::ModifierKeys getLastClickModifiers() const noexcept       { return lastClickModifiers; }

    static constexpr int height = 16;

    /** The fill of a tag button: brighter when on, lifted while the mouse is over it. */
    static juce::Colour getFillColour (bool isOn, bool isMouseOver);

    /** The font of the tag texts: 12 pixels (larger with the built-in typeface), widened by 1.15. */
    static juce::Font getTagFont();

    /** @internal */
    void paintButton (juce::Graphics&, bool isMouseOver, bool isButtonDown) override;

private:
    void clicked (const juce::ModifierKeys&) override;

    juce::String tag, shownText;
    juce::ModifierKeys lastClickModifiers;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TagSelectorButton)
};
