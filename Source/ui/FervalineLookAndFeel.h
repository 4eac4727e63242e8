#pragma once

#include "FervalineLookAndFeelMethods.h"

#include <map>
#include <tuple>

//==============================================================================
/**
    The application's look-and-feel: draws the toolkit's widgets in the application's flat,
    translucent style, sets the toolkit's colour ids from the colour scheme, hands out the
    application's typefaces, and implements the application's own drawing operations
    (FervalineLookAndFeelMethods).

    LookAndFeelInstances owns every instance (DarkLookAndFeel, LightLookAndFeel and their
    adapters); each instance registers itself there while it lives so that colour and font
    refreshes reach it. Message thread only.
*/
class FervalineLookAndFeel  : public juce::LookAndFeel_V3,
                              public FervalineLookAndFeelMethods
{
public:
    /** Reads the low-detail setting (the last look-and-feel made decides it for all) and the
        colours, and registers with the holder. */
    FervalineLookAndFeel();
    ~FervalineLookAndFeel() override;

    /** The component's look-and-feel (the desktop default for null) if it is one of these. */
    static FervalineLookAndFeel* getFor (juce::Component*);

    /** Flat colours and square shapes in place of gradients and rounded ones, for every
        instance. */
    static bool renderLowDetail;

    /** Writes the toolkit colour ids from the colour variables in force. */
    virtual void updateColours();

    //==============================================================================
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;

    /** Alerts make no sound. */
    void playAlertSound() override {}

    void drawScrollbar (juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height,
                        bool isScrollbarVertical, int thumbStartPosition, int thumbSize,
                        bool isMouseOver, bool isMouseDown) override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool isMouseOverButton, bool isButtonDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    int getTextButtonWidthToFitText (juce::TextButton&, int buttonHeight) override;

    /** Nothing: drawButtonBackground draws the text. */
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool, bool) override {}
    void drawTickBox (juce::Graphics&, juce::Component&, float x, float y, float w, float h,
                      bool ticked, bool isEnabled, bool isMouseOverButton, bool isButtonDown) override;

    void drawTextEditorOutline (juce::Graphics&, int, int, juce::TextEditor&) override {}
    void drawTreeviewPlusMinusBox (juce::Graphics&, const juce::Rectangle<float>& area,
                                   juce::Colour backgroundColour, bool isOpen, bool isMouseOver) override;
    void drawBubble (juce::Graphics&, juce::BubbleComponent&, const juce::Point<float>& tip,
                     const juce::Rectangle<float>& body) override;

    /** Buttons as the toolkit has them, with Return, Escape and first-letter keys; the window
        takes the scheme's text colours and the holder's alert look-and-feel and is not opaque,
        so that its rounded panel shows what lies behind the corners. */
    juce::AlertWindow* createAlertWindow (const juce::String& title, const juce::String& message,
                                          const juce::String& button1, const juce::String& button2,
                                          const juce::String& button3, juce::MessageBoxIconType,
                                          int numButtons, juce::Component* associatedComponent) override;
    void drawAlertBox (juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea, juce::TextLayout&) override;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown,
                       int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPos, float minSliderPos, float maxSliderPos,
                           const juce::Slider::SliderStyle, juce::Slider&) override;

    int getTabButtonSpaceAroundImage() override                 { return 2; }
    int getTabButtonOverlap (int) override                      { return 6; }
    int getTabButtonBestWidth (juce::TabBarButton&, int tabDepth) override;
    juce::Font getTabButtonFont (juce::TabBarButton&, float depth) override;
    void drawTabButton (juce::TabBarButton&, juce::Graphics&, bool isMouseOver, bool isMouseDown) override;
    void drawTabbedButtonBarBackground (juce::TabbedButtonBar&, juce::Graphics&) override;

    void drawTableHeaderBackground (juce::Graphics&, juce::TableHeaderComponent&) override;
    void drawTableHeaderColumn (juce::Graphics&, juce::TableHeaderComponent&, const juce::String& columnName,
                                int columnId, int width, int height, bool isMouseOver,
                                bool isMouseDown, int columnFlags) override;

    /** A bar filled up to the progress, or moving stripes when the progress is not in 0..1. */
    void drawProgressBar (juce::Graphics&, juce::ProgressBar&, int width, int height,
                          double progress, const juce::String& textToShow) override;

    void drawKeymapChangeButton (juce::Graphics&, int width, int height, juce::Button&,
                                 const juce::String& keyDescription) override;
    void drawLevelMeter (juce::Graphics&, int width, int height, float level) override;

    //==============================================================================
    juce::Colour getFaderBackgroundColour (juce::Colour trackColour) override;
    juce::Colour getWaveformColour (juce::Colour clipColour, bool isSelected, bool isMuted) override;
    juce::Colour getHighlightColour (bool useGlow, bool strong) override;
    juce::Colour getInsetBoxColour() override;

    void drawPanelBox (juce::Graphics&, juce::Rectangle<int> area) override;
    void drawInsetBox (juce::Graphics&, juce::Rectangle<int> area, bool drawOuterEdge, bool allowFlat) override;
    void drawListRowBox (juce::Graphics&, juce::Rectangle<int> area, juce::Colour fill) override;
    void drawTrackHeaderBackground (juce::Graphics&, juce::Rectangle<int> area, juce::Colour trackColour) override;

    void drawRaisedShape (juce::Graphics&, const juce::Path& shape, const juce::Path& edge, juce::Colour) override;
    void drawSunkenShape (juce::Graphics&, const juce::Path& shape, const juce::Path& edge, juce::Colour) override;
    void drawIndicator (juce::Graphics&, juce::Rectangle<float> area, const juce::Path& shape,
                        const juce::Path& edge, juce::Colour, bool isOn) override;
    void drawMuteSoloIndicator (juce::Graphics&, juce::Rectangle<float> area, const juce::Path& shape,
                                const juce::Path& edge, juce::Colour, bool isOn) override;
    void drawLowerIndicator (juce::Graphics&, juce::Rectangle<float> area, const juce::Path& shape,
                             const juce::Path& edge, juce::Colour, bool isOn) override;
    void drawInputIndicator (juce::Graphics&, juce::Rectangle<float> area, const juce::Path& shape,
                             const juce::Path& edge, juce::Colour, bool isOn) override;
    void drawRackConnector (juce::Graphics&, const juce::Path& shape, const juce::Path& shadow,
                            const juce::Path& body, const juce::Path& edge,
                            bool isMidi, bool isHighlighted, bool isSelected) override;

    void drawTrackItemBoxOutline (juce::Graphics&, juce::Rectangle<int> area, bool openLeft, bool openRight) override;
    void drawGradientOutline (juce::Graphics&, juce::Rectangle<float> area, juce::Colour,
                              float bottomAlpha, float topAlpha) override;
    void drawOutlinedGradientBox (juce::Graphics&, juce::Rectangle<int> area, bool openLeft, bool openRight,
                                  juce::Colour, float bottomAlpha, float topAlpha) override;
    void drawClipBody (juce::Graphics&, juce::Rectangle<float> area, juce::Colour) override;
    void drawStripButtonBackground (juce::Graphics&, juce::Rectangle<float> area, float opacity) override;

    juce::Colour getButtonTextColour (int buttonStyle, bool isOn) override;
    void drawPlainButtonBackground (juce::Graphics&, juce::Rectangle<int> area, bool isMouseOver, bool isMouseDown) override;
    void drawToggledButtonBackground (juce::Graphics&, juce::Rectangle<int> area, bool isMouseOver, bool isMouseDown) override;
    void drawGlowButtonBackground (juce::Graphics&, juce::Rectangle<int> area, bool isMouseOver, bool isMouseDown) override;
    void drawFaintGlowButtonBackground (juce::Graphics&, juce::Rectangle<int> area, bool isMouseOver, bool isMouseDown) override;
    void drawRedButtonBackground (juce::Graphics&, juce::Rectangle<int> area, bool isMouseOver, bool isMouseDown) override;
    void drawColouredButtonBackground (juce::Graphics&, juce::Rectangle<int> area, bool isMouseOver,
                                       bool isMouseDown, juce::Colour) override;
    void drawBorderlessButtonBackground (juce::Graphics&, juce::Rectangle<int> area, bool isMouseOver, bool isMouseDown) override;

    void drawLevelBar (juce::Graphics&, juce::Rectangle<int> area, float fillWidth) override;
    void drawMeterBar (juce::Graphics&, juce::Rectangle<int> area, float level) override;
    void drawVolumeBar (juce::Graphics&, juce::Rectangle<int> area, float level) override;
    void drawPanBar (juce::Graphics&, juce::Rectangle<int> area, float pan) override;

    void fillTrackItemHolderBackground (juce::Graphics&, juce::Rectangle<float> area) override;
    void drawSelectionOutline (juce::Graphics&, juce::Rectangle<int> area) override;
    void drawTrackItemOutline (juce::Graphics&, TrackItemComponent&, juce::Rectangle<int> area,
                               bool clippedLeft, bool clippedRight) override;
    void drawTrackItemBackground (juce::Graphics&, fervaline_engine::TrackItem&, juce::Rectangle<float> area) override;
    void drawTrackItemHighlight (juce::Graphics&, fervaline_engine::TrackItem&, juce::Rectangle<float> area) override;
    void drawEditCursor (juce::Graphics&, juce::Rectangle<float> area, juce::Colour) override;

protected:
    /** The drawings the light look-and-feel repeats with other colours. */
    void drawTabButtonWith (juce::TabBarButton&, juce::Graphics&, juce::Colour fill, juce::Colour outerEdge,
                            juce::Colour innerEdge, float backTabTextAlpha);
    void drawLevelBarWith (juce::Graphics&, juce::Rectangle<int> area, float fillWidth, float leftAlpha, float rightAlpha);
    void drawVolumeBarWith (juce::Graphics&, juce::Rectangle<int> area, float level, float topAlpha, float bottomAlpha);
    void drawTrackItemBoxOutlineWith (juce::Graphics&, juce::Rectangle<int> area, bool openLeft, bool openRight, juce::Colour);

    /** drawTrackItemOutline with the marker clips' outline in dark at that alpha. */
    void drawTrackItemOutlineWith (juce::Graphics&, TrackItemComponent&, juce::Rectangle<int> area,
                                   bool clippedLeft, bool clippedRight, float markerAlpha);

    /** With showSpan, a control at most 10 pixels tall also fills the span from the centre to the
        pan (before the line). */
    void drawPanBarWith (juce::Graphics&, juce::Rectangle<int> area, float pan, bool showSpan);
    void drawRackConnectorWith (juce::Graphics&, const juce::Path& shape, const juce::Path& shadow,
                                const juce::Path& body, const juce::Path& edge, bool isMidi, bool isHighlighted,
                                bool isSelected, juce::Colour shadowColour, juce::Colour outerEdge, juce::Colour innerEdge);

    /** The bodies and frames of the two kinds of track item each look draws its own way;
        drawTrackItemBackground and drawTrackItemHighlight pick them (a collection clip draws as
        its first clip, a muted clip in its faded colour). */
    virtual void drawMarkerClipBackground (juce::Graphics&, juce::Rectangle<float> area, juce::Colour);
    virtual void drawClipBackground (juce::Graphics&, juce::Rectangle<float> area, juce::Colour);
    virtual void drawMarkerClipHighlight (juce::Graphics&, juce::Rectangle<float> area);
    virtual void drawClipHighlight (juce::Graphics&, juce::Rectangle<float> area);

    /** A track header's rounded shape and its stroked edge, made once per area: every row of a
        size shares them, and stroking anew was a large part of each row's paint. */
    struct TrackHeaderShape
    {
        juce::Path shape, edge;
    };

    const TrackHeaderShape& getTrackHeaderShape (juce::Rectangle<int> area);

    /** The path Graphics::drawRoundedRectangle (area, cornerSize, thickness) fills, for a context
        of that physical pixel scale, made once per area: strips of a size share it, and stroking
        anew was a fifth of a lane of audio strips' paint. */
    const juce::Path& getRoundedOutline (juce::Rectangle<float> area, float cornerSize, float thickness, float scale);

private:
    std::map<std::tuple<int, int, int, int>, TrackHeaderShape> trackHeaderShapes;
    std::map<std::tuple<float, float, float, float, float, float, float>, juce::Path> roundedOutlines;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FervalineLookAndFeel)
};
