#pragma once

#include "fervaline_CentredTextEditor.h"

#include <array>

namespace fervaline
{

//==============================================================================
/**
    The look of the effect suite's editors: their nine typefaces, the toolkit's widgets drawn the
    suite's way (buttons, combo boxes, slider buttons and text boxes, linear and rotary sliders,
    group outlines) and the suite's text editor. The dark and light variants set the colours and
    hand out the suite's pictures; PluginLookAndFeelInstances owns one of each for the editors.

    Sliders read two component properties: "thumbSize" (the thumb's radius in pixels, 12 without
    it) and "fromCentre" (when present, whatever its value, the value is drawn from the middle of
    the range rather than from its start).

    Building one builds its nine typefaces from the suite's data. Message thread only.
*/
class PluginLookAndFeel  : public juce::LookAndFeel_V3,
                           public CentredTextEditor::LookAndFeelMethods
{
public:
    PluginLookAndFeel();
    ~PluginLookAndFeel() override;

    /** The suite's own colour ids (the text editor's are beside CentredTextEditor's). */
    enum ColourIds
    {
        baseColourId                = 0x2000001,
        backgroundTopColourId       = 0x2000002,
        backgroundBottomColourId    = 0x2000003,
        faintLineColourId           = 0x2000004,
        lineColourId                = 0x2000005,
        secondaryTextColourId       = 0x2000006,
        groupOutlineColourId        = 0x2000007,
        groupTextColourId           = 0x2000008,
        accentColourId              = 0x2000009,
        foregroundColourId          = 0x200000a,
        gainMarksTextColourId       = 0x2000010,
        faintForegroundColourId     = 0x2000011,
        waterfallColourId           = 0x2000012,
        waveformColourId            = 0x2000013,
        orangeColourId              = 0x2000101,
        greenColourId               = 0x2000102,
        blueColourId                = 0x2000103,
        redColourId                 = 0x2000104,
        gridBackgroundColourId      = 0x4000010,
        gridLineColourId            = 0x4000011,
        gridTextColourId            = 0x4000012
    };

    /** A tag shape with the text cut out of it as holes (even-odd filled), in the unit square,
        with the toolkit's default black fill. */
    std::unique_ptr<juce::DrawablePath> createTextIcon (const juce::String& text) const;

    /** Black for a colour whose perceived brightness is at least 0.6, else white, at that alpha. */
    static juce::Colour contrastingColour (juce::Colour, float alpha);

    //==============================================================================
    /** The scheme's logo, drawn by the editors' title bars; null when the pictures are not there. */
    virtual juce::Drawable* getLogo() = 0;
    /** The knob of rotary sliders, turned with the value; may be null. */
    virtual juce::Drawable* getKnobImage() = 0;
    /** The thumb of linear sliders; may be null. */
    virtual juce::Drawable* getSliderThumbImage() = 0;

    /** The suite's nine faces, in the order they are built. */
    enum class Face
    {
        numansRegular, knockoutMedium, titilliumWebRegular, titilliumWebBold, titilliumWebLight,
        openSansRegular, openSansBold, robotoMonoRegular, robotoMonoMedium
    };

    static constexpr int numFaces = 9;

    /** One of the nine faces; null only when its data did not load. */
    juce::Typeface::Ptr getTypeface (Face face) const    { return typefaces[(size_t) face]; }

    /** The fonts the editors scale: Open Sans Regular and Roboto Mono Medium. */
    const juce::Font& getDefaultFont() const noexcept   { return defaultFont; }
    const juce::Font& getMonoFont() const noexcept      { return monoFont; }

    /** The family names the suite asks fonts by; the faces it has under them are its own. */
    static constexpr const char* knockoutFamily = "Knockout";
    static constexpr const char* titilliumFamily = "Titillium Web";

    //==============================================================================
    /** @internal */
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;
    /** @internal */
    void playAlertSound() override {}
    /** @internal */
    int getTabButtonSpaceAroundImage() override     { return 2; }
    /** @internal */
    int getTabButtonOverlap (int) override          { return 6; }
    /** @internal */
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    /** @internal */
    juce::Font getPopupMenuFont() override;
    /** @internal */
    int getSliderThumbRadius (juce::Slider&) override;
    /** @internal */
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool isMouseOverButton, bool isButtonDown) override;
    /** @internal */
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown,
                       int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;
    /** @internal */
    juce::Button* createSliderButton (juce::Slider&, bool isIncrement) override;
    /** @internal */
    juce::Label* createSliderTextBox (juce::Slider&) override;
    /** @internal */
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    /** @internal */
    void drawLinearSliderBackground (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                                     float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    /** @internal */
    void drawLinearSliderThumb (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                                float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    /** @internal */
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
    /** @internal */
    void drawGroupComponentOutline (juce::Graphics&, int width, int height, const juce::String& text,
                                    const juce::Justification&, juce::GroupComponent&) override;
    /** @internal */
    void drawTextEditorOutline (juce::Graphics&, int, int, juce::TextEditor&) override {}
    /** @internal */
    void fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& editor) override
    {
        juce::LookAndFeel_V3::fillTextEditorBackground (g, width, height, editor);
    }

    /** @internal */
    void fillTextEditorBackground (juce::Graphics&, int width, int height, CentredTextEditor&) override;
    /** @internal */
    void drawTextEditorOutline (juce::Graphics&, int width, int height, CentredTextEditor&) override;
    /** @internal */
    juce::CaretComponent* createCaretComponent (juce::Component* keyFocusOwner) override;

protected:
    /** Which of the two colour tables a variant writes. */
    enum class Scheme { dark, light };

    /** Writes a scheme's colour table into this look-and-feel. */
    void setSchemeColours (Scheme);

    /** A drawable of the holder's shared pictures; null while there is no holder. */
    static juce::Drawable* getSharedDrawable (int index);

private:
    juce::Font defaultFont, monoFont;
    std::array<juce::Typeface::Ptr, numFaces> typefaces;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginLookAndFeel)
};

} // namespace fervaline
