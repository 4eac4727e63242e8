#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

//==============================================================================
/**
    The application's general push button: panels, toolbars and dialogs use it, and menu,
    side-panel, property-row, transport and learn buttons derive from it.

    It draws its own face through the look-and-feel's button operations: one of five background
    styles, a lit style (highlighted or in the bright phase of flashing) and a caller's colour; then
    an icon (a path or a drawable) or its text. Optionally it shows a round indicator lamp that a
    click toggles. A name holding "<p>" makes a menu button: it triggers on mouse-down and shows a
    small arrow after the name (the marks are not shown).

    Message thread only.
*/
class StandardButton  : public juce::Button
{
public:
    /** The background styles; the numbers are what callers pass. */
    enum ButtonType
    {
        glowButton = 0,
        faintGlowButton = 1,
        redButton = 2,
        plainButton = 3,
        borderlessButton = 4
    };

    /** An icon button with no name; the path is copied. */
    StandardButton (juce::Path icon, int buttonType, const juce::String& tooltip, float iconScale);

    /** A plain button that owns both icons (either may be null); an unhighlighted path is drawn
        dimmed. */
    StandardButton (const juce::String& name, juce::Path* iconPath, juce::Drawable* iconDrawable,
                    const juce::String& tooltip, float iconScale);

    /** A button that owns its path icon (which may be null). */
    StandardButton (const juce::String& name, juce::Path* iconPath, int buttonType,
                    const juce::String& tooltip, float iconScale);

    /** A text button. */
    StandardButton (const juce::String& name, int buttonType, const juce::String& tooltip);

    ~StandardButton() override;

    //==============================================================================
    void setHighlighted (bool);
    bool isHighlighted() const noexcept                 { return highlighted; }

    /** The first call gives the button its lamp for good; later calls change only the state. */
    void setIndicatorState (bool isOn);
    bool hasIndicatorLamp() const noexcept              { return hasIndicator; }
    bool getIndicatorState() const noexcept             { return indicatorOn; }

    /** Flashes between lit and unlit every interval milliseconds; 0 or less stops it. */
    void setFlashMode (int intervalMs);
    bool isFlashOn() const noexcept                     { return flashOn; }

    /** Replaces the icon path with a copy of that one and repaints. */
    void setIconPath (const juce::Path&);
    const juce::Path* getIconPath() const noexcept      { return iconPath.get(); }

    juce::String getTooltip() override                  { return tooltip; }

    /** Sets the text getTooltip answers (the base's own tooltip string is never read). */
    void setTooltip (const juce::String& newTooltip) override   { tooltip = newTooltip; }

    //==============================================================================
    /** When set, the background is drawn in this colour (not owned; read at every paint, so
        it may point at a scheme colour that changes). */
    juce::Colour* backgroundColourOverride = nullptr;

    /** When set, replaces the text and icon colour (not owned; read at every paint). */
    juce::Colour* textColourOverride = nullptr;

protected:
    //==============================================================================
    void enablementChanged() override;
    void resized() override;
    using juce::Button::clicked;
    void clicked() override;
    void paintButton (juce::Graphics&, bool isMouseOver, bool isButtonDown) override;

public:
    /** Where an icon of this scale goes in a button of that size: a share of the height with a
        margin at the sides, or for a negative scale that share of both sides, centred. */
    static juce::Rectangle<float> getIconArea (juce::Rectangle<int> bounds, float iconScale, float margin);

private:
    //==============================================================================
    class StandardButtonFlashTimer;
    friend class StandardButtonFlashTimer;

    const float margin = 1.5f;
    std::unique_ptr<juce::Path> iconPath;
    std::unique_ptr<juce::Drawable> iconDrawable;
    int buttonType = plainButton;
    bool hasIndicator = false, indicatorOn = false, highlighted = false;
    bool dimsUnlessHighlighted = false, flashOn = false;
    int flashInterval = 0;
    juce::String tooltip;
    juce::Font font;
    float iconScale = 0.4f;
    std::unique_ptr<StandardButtonFlashTimer> flashTimer;

    StandardButton (const juce::String& name, int buttonType, const juce::String& tooltip, float iconScale,
                    bool dimsUnlessHighlighted);

    void toggleFlashPhase();
    void drawBackground (juce::Graphics&, bool isMouseOver, bool isButtonDown, bool lit);
    void drawIcon (juce::Graphics&, juce::Colour);
    void drawText (juce::Graphics&, juce::Colour);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StandardButton)
};
