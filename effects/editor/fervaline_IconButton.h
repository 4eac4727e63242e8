#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace fervaline
{

//==============================================================================
/**
    The suite's button: an icon (filled, or outlined 2 pixels wide) and/or a text in the bottom 20
    pixels, in the accent colour while on; a white wash on hover and press; darkened, not faded,
    when disabled. It paints into a cached image of itself, so the icon is transformed and filled
    only when the button changes. Message thread only.
*/
class IconButton  : public juce::Button
{
public:
    /** A text with an icon above it (or the text alone when the icon is empty). */
    IconButton (const juce::String& text, const juce::Path& icon, bool strokeIcon, int iconMargin);
    /** An icon alone. */
    IconButton (const juce::Path& icon, bool strokeIcon, int iconMargin);
    /** The outline of one character in the dark look's base font (the title bar's "A" and "B"). */
    explicit IconButton (juce::juce_wchar character);

    /** The text's width in the 13-point base font plus 10; 32 without a text. */
    int getPreferredWidth();

    const juce::Path& getIcon() const noexcept      { return icon; }
    const juce::String& getIconText() const noexcept    { return text; }

protected:
    /** @internal */
    void paintButton (juce::Graphics&, bool isMouseOverButton, bool isButtonDown) override;

private:
    int colourMode;
    juce::String text;
    juce::Path icon;
    int iconMargin;
    bool strokeIcon;

    static juce::Path outlineOf (juce::juce_wchar character);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IconButton)
};

} // namespace fervaline
