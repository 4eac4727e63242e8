/*
 * Paints the application's widgets, clips, track headers, meters and dialogs from one shared
 * palette, in place of JUCE's default drawing. Public drawing methods mostly choose colours and
 * alphas, then hand over to shared shape helpers; those ending in "With" take as arguments the
 * values that their shorter namesakes fix. The static renderLowDetail flag, read from the user
 * settings on construction, swaps rounded and gradient shapes for flat rectangles in many of them.
 * Two member caches keep rounded paths between paints. An instance registers itself with
 * LookAndFeelInstances once its colours are set and unregisters on destruction.
 */
#include "FervalineLookAndFeel.h"
#include "ColourVariables.h"
#include "LookAndFeelInstances.h"
#include "RenderingHelpers.h"
#include "edit/trackitems/TrackItemComponent.h"

#include <fervaline_engine/model/clips/fervaline_Clip.h>
#include <fervaline_engine/model/clips/fervaline_CollectionClip.h>
#include <fervaline_engine/model/clips/fervaline_MarkerClip.h>
#include <fervaline_engine/model/tracks/fervaline_FolderTrack.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

#include <juce_gui_extra/juce_gui_extra.h>

namespace
{
    /** Text sizes are worked out for the built-in face, which runs small. */
    float getBuiltInFaceScale()
    {
        return LookAndFeelInstances::getBuiltInTypefaceScale();
    }

    /** A dark outline, a fill and an inner edge, each inset half a pixel more: panel and row boxes. */
    void drawLayeredBox (juce::Graphics& g, juce::Rectangle<int> area, juce::Colour fill, juce::Colour innerEdge)
    {
        // The one-pixel strokes are centred on their rectangles, so the insets decide which pixels
        // they cover. For a box from 0 to 100 the outline at 0.5 covers pixel 0, the fill starts
        // at 1, and the inner edge at 1.5 covers pixel 1. The inner edge comes last because it is
        // translucent and tints the fill beneath it.
        auto r = area.toFloat();
        g.setColour (dark.withAlpha (0.32f));
        g.drawRoundedRectangle (r.reduced (0.5f), 2.0f, 1.0f);
        g.setColour (fill);
        g.fillRoundedRectangle (r.reduced (1.0f), 2.0f);
        g.setColour (innerEdge);
        g.drawRoundedRectangle (r.reduced (1.5f), 2.0f, 1.0f);
    }

    void fillRoundedOrSquare (juce::Graphics& g, juce::Rectangle<float> r)
    {
        if (FervalineLookAndFeel::renderLowDetail)
            g.fillRect (r);
        else
            g.fillRoundedRectangle (r, 2.0f);
    }

    // Both alphas replace whatever alpha the colour has. The gradient spans the area passed in,
    // which may be larger than the shape then filled: drawClipBody gives its full area and fills
    // an inset, so the colours follow the clip's height and not the inset's.
    juce::ColourGradient topToBottom (juce::Colour c, float topAlpha, float bottomAlpha, juce::Rectangle<float> area)
    {
        return juce::ColourGradient::vertical (c.withAlpha (topAlpha), area.getY(), c.withAlpha (bottomAlpha), area.getBottom());
    }

    /** A marker clip's frame: its outline filled with the inner gradient just inside and dark just
        outside. */
    void drawMarkerClipEdge (juce::Graphics& g, juce::Rectangle<float> area, const juce::ColourGradient& innerFill)
    {
        // One stroke path serves both rings. It is built once and filled twice through transforms
        // about the area's centre, which spares a second outline and keeps the two rings parallel.
        auto edge = createStroke (createTrackItemOutlinePath (area));
        g.setGradientFill (innerFill);
        g.fillPath (edge, scaleAboutCentre (area, -1.0f, -1.0f));
        g.setColour (dark.withAlpha (0.64f));
        g.fillPath (edge, scaleAboutCentre (area, 1.0f, 1.0f));
    }

    bool isCollectionOnFolderTrack (const fervaline_engine::CollectionClip& collection)
    {
        // Casting a null track gives null, so a collection whose getTrack returns null counts as
        // not being on a folder track, and its background and highlight are drawn.
        return dynamic_cast<fervaline_engine::FolderTrack*> (collection.getTrack()) != nullptr;
    }

    /** Unknown progress: diagonal stripes inside the bar's rounded outline, moving left a pixel
        every 25 ms, in the current colour. */
    void fillMovingStripes (juce::Graphics& g, juce::Rectangle<float> r, float barHeight)
    {
        // With a bar 20 high the stripes are 5 wide and repeat every 10 pixels. The shift runs
        // from 0 to 9 and wraps after 250 ms; a jump of one whole period lands the pattern on
        // itself, so the wrap can't be seen. The height has to be above zero for the remainder to
        // have a meaning, and drawProgressBar returns early when its inner rectangle is empty.
        const float period = barHeight / 2.0f, stripe = barHeight / 4.0f;
        const float shift = std::fmod ((float) (juce::Time::getMillisecondCounter() / 25), period);

        juce::Path outline;
        outline.addRoundedRectangle (r, 2.0f);

        juce::Path stripes;

        // Stripes lean to the right by the inner height, so one that crosses the top left corner
        // has its foot outside the bar. Starting a full bar height further left includes those,
        // and the clip region set below trims what sticks out at both ends.
        for (float x = r.getX() - shift - barHeight; x < r.getRight() + period; x += period)
            stripes.addQuadrilateral (x, r.getBottom(), x + stripe, r.getBottom(),
                                      x + stripe + r.getHeight(), r.getY(), x + r.getHeight(), r.getY());

        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (outline);
        g.fillPath (stripes);
    }

    juce::Path makeTriangle (juce::Point<float> a, juce::Point<float> b, juce::Point<float> c)
    {
        juce::Path p;
        p.addTriangle (a, b, c);
        return p;
    }
}

// One flag for the whole process, so that the file's free helper functions can read it without an
// instance. Constructing another look-and-feel reads the setting afresh and changes the drawing of
// those that already exist.
bool FervalineLookAndFeel::renderLowDetail = false;

//==============================================================================
FervalineLookAndFeel::FervalineLookAndFeel()
{
    renderLowDetail = (bool) fervaline_engine::GlobalFunctions::getUserSetting (fervaline_engine::SettingKeys::renderLowDetail);
    // This is a process-wide JUCE default as well: fitted text that names no minimum scale of its
    // own may be squeezed to 70% of its width before it is cut short.
    juce::Font::setDefaultMinimumHorizontalScaleFactor (0.7f);
    updateColours();
    LookAndFeelInstances::getInstance()->registerLookAndFeel (this);
}

FervalineLookAndFeel::~FervalineLookAndFeel()
{
    // The holder may already be gone at shutdown. Asking without creating avoids bringing up a new
    // one merely to unregister from it.
    if (auto* holder = LookAndFeelInstances::getInstanceWithoutCreating())
        holder->unregisterLookAndFeel (this);
}

// Gives null when the look-and-feel in use is of another class, so callers have to check the
// result. A null component stands for the application's default look-and-feel.
FervalineLookAndFeel* FervalineLookAndFeel::getFor (juce::Component* c)
{
    return dynamic_cast<FervalineLookAndFeel*> (c != nullptr ? &c->getLookAndFeel()
                                                             : &juce::LookAndFeel::getDefaultLookAndFeel());
}

// setColour stores copies, so these ids keep the values that the palette had when this ran, while
// drawing code that names glow or dark directly reads them at paint time. Palette values assigned
// later reach the ids only through another call.
void FervalineLookAndFeel::updateColours()
{
    // A default-constructed juce::Colour is fully transparent, so list boxes given this value let
    // their parent show through and slider text boxes get no visible outline.
    const juce::Colour none;

    setColour (juce::TreeView::selectedItemBackgroundColourId, glowMedium);
    setColour (juce::TextButton::buttonColourId, juce::Colour (0xFFEEEEFF));
    setColour (juce::AlertWindow::backgroundColourId, containerBackground);
    setColour (juce::AlertWindow::textColourId, textColour);
    setColour (juce::AlertWindow::outlineColourId, dark);
    setColour (juce::ListBox::backgroundColourId, none);
    setColour (juce::ListBox::textColourId, textColour);
    setColour (juce::ListBox::outlineColourId, none);
    setColour (juce::Slider::textBoxOutlineColourId, none);
    setColour (juce::Slider::textBoxTextColourId, glow);
    setColour (juce::TextEditor::backgroundColourId, contrastingTextColour (textColour, 1.0f));
    setColour (juce::TextEditor::textColourId, textColour);
    setColour (juce::TextEditor::highlightColourId, textColour.withMultipliedAlpha (0.35f));
    setColour (juce::TextEditor::highlightedTextColourId, textColour);
    setColour (juce::TextEditor::focusedOutlineColourId, glow.withAlpha (0.25f));
    setColour (juce::CaretComponent::caretColourId, textColour.withAlpha (1.0f));
    setColour (juce::ToggleButton::textColourId, textColour);
    setColour (juce::ComboBox::buttonColourId, textColour.withAlpha (0.6f));
    setColour (juce::ComboBox::arrowColourId, textColour.withAlpha (0.6f));
    setColour (juce::ComboBox::textColourId, textColour);
    setColour (juce::PopupMenu::backgroundColourId, juce::Colours::transparentWhite);
    setColour (juce::PopupMenu::textColourId, textColour);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, glow.withAlpha (0.32f));
    setColour (juce::PopupMenu::highlightedTextColourId, textColour);
    setColour (juce::PopupMenu::headerTextColourId, textColour);
    setColour (juce::Label::textColourId, textColour);
    setColour (juce::KeyMappingEditorComponent::textColourId, textColour);   // the toolkit's default is black
    setColour (juce::FileSearchPathListComponent::backgroundColourId, background);
    setColour (juce::TabbedButtonBar::tabOutlineColourId, light.withAlpha (0.16f));
}

//==============================================================================
juce::Typeface::Ptr FervalineLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    if (auto* holder = LookAndFeelInstances::getInstanceWithoutCreating())
    {
        // The style name is tested for a whole word: "Bold Italic" counts as bold, while
        // "SemiBold" does not.
        const bool bold = font.getTypefaceStyle().containsWholeWord ("Bold");

        // Fonts made without a typeface name carry JUCE's placeholder for the default sans-serif
        // face, and it is this placeholder that is compared here. A font that names a real face
        // matches neither this test nor the monospaced one and goes to the base class.
        if (font.getTypefaceName() == juce::Font::getDefaultSansSerifFontName())
        {
            if (holder->isUsingBuiltInTypeface())
                return bold ? holder->openSansBold : holder->openSansRegular;

            // A typeface picked in place of the built-in one is returned as it is, without regard
            // to the bold flag. If there is none, the monospaced test below can't match this name
            // either, so the request ends up with the base class.
            if (auto typeface = holder->getCurrentTypeface())
                return typeface;
        }

        if (font.getTypefaceName() == juce::Font::getDefaultMonospacedFontName())
            return bold ? holder->robotoMonoMedium : holder->robotoMonoRegular;
    }

    return juce::LookAndFeel::getTypefaceForFont (font);
}

void FervalineLookAndFeel::drawScrollbar (juce::Graphics& g, juce::ScrollBar&, int x, int y, int width, int height,
                                          bool isScrollbarVertical, int thumbStartPosition, int thumbSize,
                                          bool isMouseOver, bool isMouseDown)
{
    juce::Path thumb, outline;
    createScrollbarThumbPath (thumb, outline, x, y, width, height, isScrollbarVertical, thumbStartPosition, thumbSize);

    if (thumb.isEmpty())
        return;

    // Hovering and pressing look the same: both double the light alphas, from 0.16 to 0.32 for the
    // fill and from 0.04 to 0.08 for the inner edge. The dark outer edge keeps its strength.
    const float emphasis = (isMouseOver || isMouseDown) ? 2.0f : 1.0f;
    fillShapeWithEdges (g, thumb, outline, light.withAlpha (0.16f * emphasis), dark.withAlpha (0.32f),
                        light.withAlpha (0.04f * emphasis));
}

//==============================================================================
void FervalineLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                 bool isMouseOverButton, bool isButtonDown)
{
    // The label is painted here together with the background, and the toolkit's own background
    // colour argument goes unused: the toggle state picks the fill and the matching text colour.
    auto area = button.getLocalBounds();
    const bool isOn = button.getToggleState();

    if (isOn)
        drawToggledButtonBackground (g, area, isMouseOverButton, isButtonDown);
    else
        drawPlainButtonBackground (g, area, isMouseOverButton, isButtonDown);

    auto text = button.getButtonText();

    if (text.isEmpty())
        return;

    auto colour = isOn ? containerBackground : textColour;

    if (! button.isEnabled())
        colour = colour.overlaidWith (dark.withAlpha (0.3f));

    const int w = button.getWidth(), h = button.getHeight();
    // The smaller of the two margins wins, so narrow buttons keep room for text. A 100 by 24
    // button gets min (10, 7) = 7 pixels on either side, and a 40 by 24 one gets min (4, 7) = 4.
    const int indent = juce::jmin (juce::roundToInt (0.1 * w), juce::roundToInt (0.3 * h));

    g.setColour (colour);
    g.setFont (getFontForRowHeight (h));
    g.drawFittedText (text, indent, 0, w - 2 * indent, h, juce::Justification::centred, 2);
}

juce::Font FervalineLookAndFeel::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    return getFontForRowHeight (buttonHeight);
}

int FervalineLookAndFeel::getTextButtonWidthToFitText (juce::TextButton& button, int buttonHeight)
{
    // Leaves half the button's height as padding at either end: text 53.2 wide in a button 24 high
    // gives 24 + 54 = 78. The measurement holds because drawButtonBackground draws with the same
    // row-height font.
    return buttonHeight + (int) std::ceil (getTextButtonFont (button, buttonHeight).getStringWidthFloat (button.getButtonText()));
}

void FervalineLookAndFeel::drawTickBox (juce::Graphics& g, juce::Component&, float x, float y, float w, float h,
                                        bool ticked, bool isEnabled, bool isMouseOverButton, bool isButtonDown)
{
    const float side = 0.9f * w;

    if (side <= 0.0f || h <= 0.0f)
        return;

    // The square takes 90% of the width and is centred in the height, then grown to whole pixels
    // because drawInsetBox works on integer rectangles. For w = 20 and h = 24 the side is 18 and
    // the box starts 3 pixels down.
    auto box = juce::Rectangle<float> (x, y + (h - side) * 0.5f, side, side).getSmallestIntegerContainer();

    drawInsetBox (g, box, true, false);

    if (isButtonDown || isMouseOverButton)
    {
        g.setColour (light.withMultipliedAlpha (isButtonDown ? 0.25f : 0.15f));
        g.fillRoundedRectangle (box.toFloat().reduced (2.0f), 2.0f);
    }

    if (ticked)
    {
        juce::Path tick;
        // The tick is drawn in its own units, 10 wide and 7 high, and scaled evenly into the box
        // less 3 pixels on each side. An 18-pixel box leaves 12, so the scale is 1.2 and the tick
        // comes out 12 by 8.4. The transform acts on the points before stroking, so the line stays
        // 1.5 thick at other sizes too.
        tick.startNewSubPath (4.0f, 9.0f);
        tick.lineTo (7.0f, 12.0f);
        tick.lineTo (14.0f, 5.0f);

        g.setColour (textColour.withMultipliedAlpha (isEnabled ? 1.0f : 0.25f));
        g.strokePath (tick, juce::PathStrokeType (1.5f), tick.getTransformToScaleToFit (box.toFloat().reduced (3.0f), true));
    }
}

void FervalineLookAndFeel::drawTreeviewPlusMinusBox (juce::Graphics& g, const juce::Rectangle<float>& area,
                                                     juce::Colour, bool isOpen, bool isMouseOver)
{
    // Both triangles fill a unit square, pointing down when open and right when closed, so the fit
    // below gives them equal size. It uses the middle third of the height: a row 18 high gets a
    // triangle of at most 6 pixels.
    auto triangle = isOpen ? makeTriangle ({ 0.0f, 0.0f }, { 1.0f, 0.0f }, { 0.5f, 1.0f })
                           : makeTriangle ({ 0.0f, 0.0f }, { 1.0f, 0.5f }, { 0.0f, 1.0f });

    g.setColour (textColour.withMultipliedAlpha (isMouseOver ? 1.0f : 0.75f));
    g.fillPath (triangle, triangle.getTransformToScaleToFit (area.reduced (2.0f, area.getHeight() / 3.0f), true));
}

void FervalineLookAndFeel::drawBubble (juce::Graphics& g, juce::BubbleComponent&, const juce::Point<float>& tip,
                                       const juce::Rectangle<float>& body)
{
    // Keeps the arrow's base in proportion to small bubbles. A body of 100 by 30 reaches the limit
    // of 5, while one of 20 by 10 gets 4.
    const float arrowBase = juce::jmin (0.4f * body.getHeight(), 0.2f * body.getWidth(), 5.0f);

    juce::Path bubble;
    bubble.addBubble (body, body.getUnion (juce::Rectangle<float> (tip.x, tip.y, 1.0f, 1.0f).reduced (0.5f)),
                      tip, 5.0f, arrowBase);

    drawRaisedShape (g, bubble, createStroke (bubble), containerBackground);
}

//==============================================================================
juce::AlertWindow* FervalineLookAndFeel::createAlertWindow (const juce::String& title, const juce::String& message,
                                                            const juce::String& button1, const juce::String& button2,
                                                            const juce::String& button3, juce::MessageBoxIconType iconType,
                                                            int numButtons, juce::Component* associatedComponent)
{
    // The caller owns the returned window. The alert look-and-feel set on it below is merely
    // pointed to, as JUCE's setLookAndFeel takes no ownership, and so has to outlive the window.
    auto* window = new juce::AlertWindow (title, message, iconType, associatedComponent);
    window->setColour (juce::AlertWindow::textColourId, textColour);
    window->setColour (juce::TextEditor::textColourId, textColour);

    if (auto* holder = LookAndFeelInstances::getInstanceWithoutCreating())
        if (auto* alertLookAndFeel = holder->getRoles().alertWindowLookAndFeel)
            window->setLookAndFeel (alertLookAndFeel);

    // Decides the branch that drawAlertBox takes: a window that isn't opaque gets the panel
    // background, whose surroundings can show what lies behind, and an opaque one is filled to its
    // corners.
    window->setOpaque (false);

    auto letterOf = [] (const juce::String& text) { return juce::KeyPress ((int) juce::CharacterFunctions::toLowerCase (text[0])); };

    const auto escape = juce::KeyPress (juce::KeyPress::escapeKey), enter = juce::KeyPress (juce::KeyPress::returnKey);
    const auto key1 = letterOf (button1);
    auto key2 = letterOf (button2);
    auto key3 = letterOf (button3);

    // A letter serves the first button that has it.
    if (key2 == key1)
        key2 = {};

    if (key3 == key1 || key3 == key2)
        key3 = {};

    // The values passed to addButton are what the dialog returns. Escape goes with the button that
    // returns 0, which is the last one, or the sole one. A box with three buttons gives the return
    // key to none of them, so the user has to click or type a letter. Other counts add no buttons
    // here.
    if (numButtons == 1)
    {
        window->addButton (button1, 0, escape, enter);
    }
    else if (numButtons == 2)
    {
        window->addButton (button1, 1, enter, key1);
        window->addButton (button2, 0, escape, key2);
    }
    else if (numButtons == 3)
    {
        window->addButton (button1, 1, key1);
        window->addButton (button2, 2, key2);
        window->addButton (button3, 0, escape, key3);
    }

    return window;
}

void FervalineLookAndFeel::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert,
                                         const juce::Rectangle<int>& textArea, juce::TextLayout& textLayout)
{
    auto bounds = alert.getLocalBounds();

    if (alert.isOpaque())
    {
        g.fillAll (containerBackground);
        g.setColour (light.withAlpha (0.16f));
        g.drawRect (bounds, 1);
        g.setColour (dark.withAlpha (0.08f));
        g.drawRect (bounds.reduced (1), 1);
    }
    else
    {
        drawPanelBackground (g, bounds.toFloat(), containerBackground);
    }

    // The icon grows with the window up to 130 pixels, reached at a height of 110. With extra
    // components or more than two buttons the text height limits it as well: text 40 high allows
    // 90, which keeps the icon from running down behind the controls.
    int iconSize = juce::jmin (130, alert.getHeight() + 20);

    if (alert.containsAnyExtraComponents() || alert.getNumButtons() > 2)
        iconSize = juce::jmin (iconSize, textArea.getHeight() + 50);

    // The negative offset pushes a tenth of the icon past the top left corner, where the window
    // cuts it off: a 130-pixel icon starts at -13 and ends at 117.
    const juce::Rectangle<float> square ((float) (-iconSize / 10), (float) (-iconSize / 10), (float) iconSize, (float) iconSize);
    int iconSpace = 0;

    if (alert.getAlertType() != juce::MessageBoxIconType::NoIcon)
    {
        juce::Path icon;
        juce::Colour colour;
        juce::String character;

        if (alert.getAlertType() == juce::MessageBoxIconType::WarningIcon)
        {
            icon.addTriangle (square.getCentreX(), square.getY(), square.getRight(), square.getBottom(),
                              square.getX(), square.getBottom());
            icon = icon.createPathWithRoundedCorners (5.0f);
            colour = red.withAlpha (0.5f);
            character = "!";
        }
        else
        {
            const bool isInfo = alert.getAlertType() == juce::MessageBoxIconType::InfoIcon;
            icon.addEllipse (square);
            colour = (isInfo ? blue : warning).withAlpha (0.5f);
            character = isInfo ? "i" : "?";
        }

        // The character is cut out of the icon.
        juce::GlyphArrangement glyphs;
        glyphs.addFittedText (juce::Font ((float) iconSize * 0.9f, juce::Font::bold), character,
                              square.getX(), square.getY(), square.getWidth(), square.getHeight(),
                              juce::Justification::centred, 1);
        glyphs.createPath (icon);
        // With even-odd filling, the places where the glyph overlaps the icon count as outside,
        // which is what makes the hole. Non-zero winding could fill them in, depending on the
        // direction of the glyph's outline.
        icon.setUsingNonZeroWinding (false);

        g.setColour (colour);
        g.fillPath (icon);
        // A fixed indent, whatever the icon's size. A large icon can reach further than this, so
        // the text is drawn after it and stays readable over the half-transparent shape.
        iconSpace = 80;
    }

    g.setColour (alert.findColour (juce::AlertWindow::textColourId));
    textLayout.draw (g, textArea.withTrimmedLeft (iconSpace).toFloat());
}

void FervalineLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    drawPanelBackground (g, { (float) width, (float) height }, containerBackground);
}

void FervalineLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool,
                                         int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox& box)
{
    // A box whose background colour is transparent gets no inset, so a caller can have the arrows
    // alone on its own surface by setting that colour.
    if (! box.findColour (juce::ComboBox::backgroundColourId).isTransparent())
        drawInsetBox (g, { width, height }, true, false);

    if (box.isEnabled() && box.hasKeyboardFocus (false))
    {
        g.setColour (box.findColour (juce::ComboBox::buttonColourId));
        g.drawRoundedRectangle (box.getLocalBounds().toFloat().reduced (0.5f), 2.0f, 1.0f);
    }

    const float x = (float) buttonX, y = (float) buttonY, w = (float) buttonW, h = (float) buttonH;
    juce::Path arrows;
    arrows.addTriangle (x + 0.5f * w, y + 0.25f * h, x + 0.7f * w, y + 0.45f * h, x + 0.3f * w, y + 0.45f * h);
    arrows.addTriangle (x + 0.5f * w, y + 0.75f * h, x + 0.7f * w, y + 0.55f * h, x + 0.3f * w, y + 0.55f * h);

    g.setColour (box.findColour (juce::ComboBox::arrowColourId).withMultipliedAlpha (box.isEnabled() ? 1.0f : 0.3f));
    g.fillPath (arrows);
}

void FervalineLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                                             float sliderPos, float minSliderPos, float maxSliderPos,
                                             const juce::Slider::SliderStyle style, juce::Slider& slider)
{
    // Just the two bar styles are drawn here. The others go through the usual background and thumb
    // methods, which makes those the place to change the look of ordinary sliders.
    const bool vertical = style == juce::Slider::LinearBarVertical;

    if (style != juce::Slider::LinearBar && ! vertical)
    {
        g.fillAll (slider.findColour (juce::Slider::backgroundColourId));
        drawLinearSliderBackground (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
        drawLinearSliderThumb (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
        return;
    }

    const juce::Rectangle<int> area (x, y, width, height);
    drawInsetBox (g, area, true, false);

    auto r = area.toFloat().reduced (3.0f);

    // The inset takes 3 pixels from each side, so a bar of 10 pixels or less in either direction
    // shows its box without a value.
    if (r.getWidth() <= 4.0f || r.getHeight() <= 4.0f)
        return;

    // Worked out from the value and not from sliderPos, through the slider's own mapping, so a
    // skewed range fills as far as its scale says. For a vertical track from 3 to 103 a proportion
    // of 0.5 fills from 54 to 103, and the marker line sits at 53 to 55.
    const auto p = (float) slider.valueToProportionOfLength (slider.getValue());

    auto filled = vertical ? juce::Rectangle<float> (r.getX(), r.getBottom() - r.getHeight() * p + 1.0f, r.getWidth(), r.getHeight() * p - 1.0f)
                           : juce::Rectangle<float> (r.getX(), r.getY(), r.getWidth() * p, r.getHeight());

    // A value at the minimum leaves nothing to fill, and the vertical height even comes to -1. The
    // marker line below is still drawn, so the position stays visible.
    if (filled.getWidth() > 0.0f && filled.getHeight() > 0.0f)
    {
        // The gradient covers the whole track and not the filled part. A given point therefore
        // keeps its brightness while the value moves, and the fill brightens towards the maximum.
        g.setGradientFill (vertical ? juce::ColourGradient::vertical (glow.withAlpha (0.1f), r.getBottom(), glow.withAlpha (0.4f), r.getY())
                                    : juce::ColourGradient::horizontal (glow.withAlpha (0.1f), r.getX(), glow.withAlpha (0.4f), r.getRight()));
        g.fillRoundedRectangle (filled, 2.0f);
    }

    g.setColour (glow.withAlpha (0.8f));
    g.fillRect (vertical ? juce::Rectangle<float> (filled.getX(), filled.getY() - 1.0f, filled.getWidth(), 2.0f)
                         : juce::Rectangle<float> (filled.getRight() - 1.0f, filled.getY(), 2.0f, filled.getHeight()));
}

//==============================================================================
int FervalineLookAndFeel::getTabButtonBestWidth (juce::TabBarButton& button, int tabDepth)
{
    // Text is trimmed here just as drawTabButtonWith trims it, so measured and drawn widths agree.
    // The result is a length along the bar, which is why an extra component adds its height on a
    // vertical bar. For a bar 30 deep the result is held between 60 and 240.
    auto textWidth = (int) std::ceil (getTabButtonFont (button, (float) tabDepth).getStringWidthFloat (button.getButtonText().trim()));
    auto width = textWidth + 2 * getTabButtonOverlap (tabDepth) + 12;

    if (auto* extra = button.getExtraComponent())
        width += button.getTabbedButtonBar().isVertical() ? extra->getHeight() : extra->getWidth();

    return juce::jlimit (2 * tabDepth, 8 * tabDepth, width);
}

juce::Font FervalineLookAndFeel::getTabButtonFont (juce::TabBarButton&, float depth)
{
    // The lower limit keeps the height above zero for a bar that has no thickness yet. At a depth
    // of 30 the height is 16.8 times the built-in face's scale.
    return juce::Font().withHeight (juce::jlimit (0.1f, 10000.0f, 0.56f * depth * getBuiltInFaceScale()));
}

void FervalineLookAndFeel::drawTabButton (juce::TabBarButton& button, juce::Graphics& g, bool isMouseOver, bool isMouseDown)
{
    auto fill = button.getTabBackgroundColour();

    if (! button.isFrontTab())
        fill = fill.overlaidWith (dark.withAlpha (0.5f));

    if (isMouseDown || isMouseOver)
        fill = fill.overlaidWith (light.withAlpha (isMouseDown ? 0.16f : 0.08f));

    drawTabButtonWith (button, g, fill, dark.withAlpha (0.32f), light.withAlpha (0.16f), 0.5f);
}

void FervalineLookAndFeel::drawTabButtonWith (juce::TabBarButton& button, juce::Graphics& g, juce::Colour fill,
                                              juce::Colour outerEdge, juce::Colour innerEdge, float backTabTextAlpha)
{
    auto a = button.getActiveArea().toFloat();

    juce::Path outline;
    outline.startNewSubPath (a.getX(), a.getBottom());
    outline.lineTo (a.getX() + 7.0f, a.getY() + 0.5f);
    outline.lineTo (a.getRight() - 7.0f, a.getY() + 0.5f);
    outline.lineTo (a.getRight(), a.getBottom());
    // Corners are rounded after the straight outline is built, and the same rounded path is used
    // for the fill and for the stroke so that the two can't drift apart. The outline has no
    // segment along the bottom, where the tab meets the bar.
    auto tab = outline.createPathWithRoundedCorners (8.0f);

    fillShapeWithEdges (g, tab, createStroke (tab), fill, outerEdge, innerEdge);

    auto& bar = button.getTabbedButtonBar();
    auto font = getTabButtonFont (button, (float) bar.getThickness());

    if (button.hasKeyboardFocus (false))
        font = font.boldened();

    auto textArea = button.getTextArea().toFloat();
    auto length = textArea.getWidth(), depth = textArea.getHeight();
    juce::AffineTransform turn;

    // The text is laid out from the origin and then turned into place. On the left it is rotated a
    // quarter turn anticlockwise from the bottom left corner, so it reads upwards; on the right it
    // is rotated clockwise from the top right corner and reads downwards.
    if (bar.getOrientation() == juce::TabbedButtonBar::TabsAtLeft)
        turn = juce::AffineTransform::rotation (-juce::MathConstants<float>::halfPi).translated (textArea.getX(), textArea.getBottom());
    else if (bar.getOrientation() == juce::TabbedButtonBar::TabsAtRight)
        turn = juce::AffineTransform::rotation (juce::MathConstants<float>::halfPi).translated (textArea.getRight(), textArea.getY());
    else
        turn = juce::AffineTransform::translation (textArea.getX(), textArea.getY());

    // After the quarter turn the text runs along the area's height. A text area 30 wide and 100
    // high needs a layout 100 long and 30 deep; without the swap the words would be wrapped at 30
    // pixels.
    if (bar.isVertical())
        std::swap (length, depth);

    juce::AttributedString text;
    text.append (button.getButtonText().trim(), font, textColour.withMultipliedAlpha (button.isFrontTab() ? 1.0f : backTabTextAlpha));
    text.setJustification (juce::Justification::centred);

    juce::TextLayout layout;
    layout.createLayout (text, length);

    juce::Graphics::ScopedSaveState saved (g);
    g.addTransform (turn);
    layout.draw (g, { length, depth });
}

void FervalineLookAndFeel::drawTabbedButtonBarBackground (juce::TabbedButtonBar&, juce::Graphics& g)
{
    g.fillAll (tabBarBackground);
}

//==============================================================================
void FervalineLookAndFeel::drawTableHeaderBackground (juce::Graphics& g, juce::TableHeaderComponent& header)
{
    g.setColour (textColour.withMultipliedAlpha (0.125f));

    for (int i = header.getNumColumns (true); --i >= 0;)
        g.fillRect (header.getColumnPosition (i).getRight() - 1, 0, 1, header.getHeight());
}

void FervalineLookAndFeel::drawTableHeaderColumn (juce::Graphics& g, juce::TableHeaderComponent&, const juce::String& columnName,
                                                  int, int width, int height, bool isMouseOver, bool isMouseDown, int columnFlags)
{
    const auto base = textColour.withMultipliedAlpha (0.5f);

    if (isMouseDown)
        g.fillAll (base.withMultipliedAlpha (1.2f));
    else if (isMouseOver)
        g.fillAll (base.withMultipliedAlpha (1.1f));

    // Leaves 4 pixels on both sides; the lower limit stops columns narrower than 8 from getting a
    // negative width.
    juce::Rectangle<int> area (4, 0, juce::jmax (0, width - 8), height);

    if ((columnFlags & (juce::TableHeaderComponent::sortedForwards | juce::TableHeaderComponent::sortedBackwards)) != 0)
    {
        const bool forwards = (columnFlags & juce::TableHeaderComponent::sortedForwards) != 0;
        // Y grows downwards, so the negative tip points up for a forward sort. The fitting
        // transform moves the triangle into view, so its negative coordinates do no harm.
        auto arrow = makeTriangle ({ 0.0f, 0.0f }, { 0.5f, forwards ? -0.8f : 0.8f }, { 1.0f, 0.0f });

        g.setColour (base);
        // removeFromRight also shortens the area used for the name below, so the arrow has to be
        // placed first or a long name would run under it. In a header 24 high the arrow takes a
        // strip of 12, and after the inset measures 8 by 6.4.
        g.fillPath (arrow, arrow.getTransformToScaleToFit (area.removeFromRight (height / 2).reduced (2).toFloat(), true));
    }

    g.setColour (base);
    g.setFont (juce::Font ((float) height, juce::Font::bold));
    g.drawFittedText (columnName, area, juce::Justification::centredLeft, 1);
}

void FervalineLookAndFeel::drawProgressBar (juce::Graphics& g, juce::ProgressBar&, int width, int height,
                                            double progress, const juce::String& textToShow)
{
    drawInsetBox (g, { width, height }, true, false);

    auto r = juce::Rectangle<int> (width, height).reduced (2).toFloat();
    g.setColour (glow.withAlpha (0.2f));

    if (r.isEmpty())
        return;

    // Everything outside 0 up to but not including 1 counts as unknown progress, so a value of
    // exactly 1 shows the moving stripes and not a full bar.
    if (progress >= 0.0 && progress < 1.0)
        g.fillRoundedRectangle (r.withWidth (r.getWidth() * (float) progress), 2.0f);
    else
        fillMovingStripes (g, r, (float) height);

    if (textToShow.isNotEmpty())
    {
        g.setColour (glow.withAlpha (0.8f));
        g.setFont (g.getCurrentFont().withHeight ((float) height * 0.8f));
        g.drawText (textToShow, 0, 0, width, height, juce::Justification::centred, false);
    }
}

void FervalineLookAndFeel::drawKeymapChangeButton (juce::Graphics& g, int width, int height, juce::Button& button,
                                                   const juce::String& keyDescription)
{
    const auto c = button.findColour (juce::KeyMappingEditorComponent::textColourId);
    const bool down = button.isDown(), over = button.isOver();
    auto bounds = button.getLocalBounds().toFloat();

    if (keyDescription.isNotEmpty())
    {
        if (button.isEnabled())
        {
            g.setColour (c.withAlpha (down ? 0.4f : over ? 0.2f : 0.1f));
            g.fillRoundedRectangle (bounds, 4.0f);
            g.drawRoundedRectangle (bounds, 4.0f, 1.0f);
        }

        g.setColour (c);
        g.setFont ((float) height * 0.6f * getBuiltInFaceScale());
        g.drawFittedText (keyDescription, 4, 0, width - 8, height, juce::Justification::centred, 1);
    }
    else
    {
        juce::Path plus;
        plus.addEllipse (0.0f, 0.0f, 100.0f, 100.0f);
        // The cross is made of three pieces that touch without overlapping: a bar from 43 to 57
        // and two stubs, above and below it. Even-odd filling cuts them out of the disc; a single
        // full-height upright would overlap the bar, and the middle of the cross would be filled
        // again.
        plus.addRectangle (22.0f, 43.0f, 56.0f, 14.0f);
        plus.addRectangle (43.0f, 22.0f, 14.0f, 21.0f);
        plus.addRectangle (43.0f, 57.0f, 14.0f, 21.0f);
        plus.setUsingNonZeroWinding (false);

        g.setColour (c.darker (0.1f).withAlpha (down ? 0.7f : over ? 0.5f : 0.3f));
        g.fillPath (plus, plus.getTransformToScaleToFit (2.0f, 2.0f, (float) width - 4.0f, (float) height - 4.0f, true));
    }

    if (button.hasKeyboardFocus (false))
    {
        g.setColour (c.withAlpha (0.4f));
        g.drawRect (button.getLocalBounds(), 1);
    }
}

void FervalineLookAndFeel::drawLevelMeter (juce::Graphics& g, int width, int height, float level)
{
    drawInsetBox (g, { width, height }, true, false);

    if (width <= 6 || height <= 6)
        return;

    const int numSegments = 7;
    // At a width of 76 a segment takes 10 pixels, of which 8 are painted with a gap of 1 on either
    // side.
    const float segmentWidth = (float) (width - 6) / (float) numSegments;
    // Rounds to whole segments: a level of 0.6 gives 4.2 and lights 4. The last one, in red, needs
    // a level above about 0.93.
    const int lit = juce::roundToInt (level * (float) numSegments);

    for (int i = 0; i < numSegments; ++i)
    {
        if (i >= lit)
            g.setColour (light.withAlpha (0.32f));
        else
            g.setColour (i == numSegments - 1 ? red : green.withAlpha (0.8f));

        g.fillRoundedRectangle (3.0f + (float) i * segmentWidth + 0.1f * segmentWidth, 3.0f,
                                0.8f * segmentWidth, (float) height - 6.0f, 0.4f * segmentWidth);
    }
}

//==============================================================================
juce::Colour FervalineLookAndFeel::getFaderBackgroundColour (juce::Colour trackColour)
{
    // The track colour's own alpha is replaced by 0.16 and white is laid over it at 0.1, for a
    // joint alpha of 1 - 0.84 * 0.9, about 0.24. The track's hue therefore stays a light tint on
    // the background.
    return background.overlaidWith (trackColour.withAlpha (0.16f).overlaidWith (juce::Colours::white.withAlpha (0.1f)));
}

juce::Colour FervalineLookAndFeel::getWaveformColour (juce::Colour clipColour, bool isSelected, bool isMuted)
{
    // Muting takes precedence over selection: a clip that is both gets the weak tint of 0.2 and is
    // then faded to 0.3. The clip colour goes through the same palette step as the clip's
    // background, so waveform and body share a hue.
    auto tint = quantiseToPaletteColour (clipColour).withAlpha (isSelected && ! isMuted ? 0.6f : 0.2f);
    return laneText.overlaidWith (tint).withMultipliedAlpha (isMuted ? 0.3f : 1.0f);
}

juce::Colour FervalineLookAndFeel::getHighlightColour (bool useGlow, bool strong)
{
    if (useGlow)
        return glow.withAlpha (strong ? 0.5f : 0.4f);

    return light.withAlpha (strong ? 0.12f : 0.08f);
}

// Equal to the fill that drawInsetBox writes out for itself, so the two have to be changed
// together if surfaces painted with this colour are to match the boxes.
juce::Colour FervalineLookAndFeel::getInsetBoxColour()
{
    return dark.withAlpha (0.48f);
}

//==============================================================================
void FervalineLookAndFeel::drawPanelBox (juce::Graphics& g, juce::Rectangle<int> area)
{
    if (area.isEmpty())
        return;

    drawLayeredBox (g, area, containerBackground, light.withAlpha (0.04f));
}

void FervalineLookAndFeel::drawInsetBox (juce::Graphics& g, juce::Rectangle<int> area, bool drawOuterEdge, bool allowFlat)
{
    if (area.isEmpty())
        return;

    // Boxes of 5 pixels or less have no room for edges and get the fill alone, whatever the caller
    // asks for.
    const bool outer = drawOuterEdge && area.getHeight() > 5;

    // Low detail by itself isn't enough: the caller must allow the flat form too. The meter,
    // volume and pan bars do, while tick boxes, combo boxes, bar sliders and progress bars keep
    // their rounded shape in both modes.
    if (allowFlat && renderLowDetail)
    {
        if (outer)
        {
            g.setColour (light.withAlpha (0.04f));
            g.drawRect (area, 1);
            // The fill moves inside the outer edge, and the height test below sees the reduced
            // area. With an outer edge, a box 7 high shrinks to 5 and loses its dark edge, whereas
            // one 8 high keeps it.
            area = area.reduced (1);
        }

        g.setColour (dark.withAlpha (0.48f));
        g.fillRect (area);

        if (area.getHeight() > 5)
        {
            g.setColour (dark.withAlpha (0.32f));
            g.drawRect (area, 1);
        }

        return;
    }

    auto r = outer ? area.toFloat().reduced (1.0f) : area.toFloat();

    juce::Path shape;
    shape.addRoundedRectangle (r, 2.0f);

    // One stroke yields both edges. It is first moved outwards for the light line, and later
    // filled again pulled back inwards for the dark one. Without an outer edge there is nothing to
    // make room for, so the dark line stays where the ring already is.
    auto ring = createStroke (shape);
    ring.applyTransform (scaleAboutCentre (r, 0.5f, 0.5f));

    if (outer)
    {
        g.setColour (light.withAlpha (0.04f));
        g.fillPath (ring);
    }

    g.setColour (dark.withAlpha (0.48f));
    g.fillPath (shape);

    if (area.getHeight() > 5)
    {
        g.setColour (dark.withAlpha (0.32f));
        g.fillPath (ring, outer ? scaleAboutCentre (ring.getBounds(), -1.0f, -1.0f) : juce::AffineTransform());
    }
}

void FervalineLookAndFeel::drawListRowBox (juce::Graphics& g, juce::Rectangle<int> area, juce::Colour fill)
{
    if (area.isEmpty())
        return;

    drawLayeredBox (g, area, fill, light.withAlpha (0.08f));
}

void FervalineLookAndFeel::drawTrackHeaderBackground (juce::Graphics& g, juce::Rectangle<int> area, juce::Colour trackColour)
{
    if (area.isEmpty())
        return;

    auto fill = getFaderBackgroundColour (trackColour);

    if (renderLowDetail)
    {
        g.setColour (fill);
        g.fillRect (area.reduced (1));
        g.setColour (background.overlaidWith (dark.withAlpha (0.32f)));
        g.drawRect (area, 1);

        if (area.getHeight() > 50)
        {
            g.setColour (light.withAlpha (0.02f));
            g.drawRect (area.reduced (1), 1);
        }

        return;
    }

    // The frame paints plain background at the rim first, since the rounded shape drawn over it
    // leaves the corners uncovered.
    g.setColour (background);
    g.drawRect (area, 2);

    auto r = area.toFloat();
    // These are references into the cache, not copies. They hold until a later getTrackHeaderShape
    // call empties it, so they must be used before another shape is asked for.
    const auto& [shape, edge] = getTrackHeaderShape (area);

    g.setColour (dark.withAlpha (0.32f));
    g.fillPath (edge, scaleAboutCentre (r, 0.5f, 0.5f));
    g.setColour (fill);
    g.fillPath (shape);

    // The faint inner edge is kept for headers more than 50 pixels high, the same limit as in the
    // low-detail branch.
    if (area.getHeight() > 50)
    {
        g.setColour (light.withAlpha (0.02f));
        g.fillPath (edge, scaleAboutCentre (r, -0.5f, -0.5f));
    }
}

const FervalineLookAndFeel::TrackHeaderShape& FervalineLookAndFeel::getTrackHeaderShape (juce::Rectangle<int> area)
{
    // The position is part of the key because the stored paths hold absolute coordinates: two
    // headers of equal size at different places are separate entries.
    const auto key = std::make_tuple (area.getX(), area.getY(), area.getWidth(), area.getHeight());

    if (auto found = trackHeaderShapes.find (key); found != trackHeaderShapes.end())
        return found->second;

    // Rows come in few sizes; a window resized many times starts the set again.
    if (trackHeaderShapes.size() >= 64)
        trackHeaderShapes.clear();

    // Built completely before it is moved into the map, with the edge stroked from the stored
    // shape, so an entry holds a matching pair. The returned reference is to the map's own
    // element.
    TrackHeaderShape made;
    made.shape.addRoundedRectangle (area.toFloat().reduced (1.0f), 2.0f);
    made.edge = createStroke (made.shape);
    return trackHeaderShapes.emplace (key, std::move (made)).first->second;
}

const juce::Path& FervalineLookAndFeel::getRoundedOutline (juce::Rectangle<float> area, float cornerSize, float thickness, float scale)
{
    // The scale belongs to the key because it sets how finely the stroked curves are divided; the
    // same clip on a display of another density needs its own path. The returned reference lasts
    // until a later call empties the cache, so callers fill it straight away.
    const auto key = std::make_tuple (area.getX(), area.getY(), area.getWidth(), area.getHeight(), cornerSize, thickness, scale);

    if (auto found = roundedOutlines.find (key); found != roundedOutlines.end())
        return found->second;

    // Clips of many lengths, zoomed many times: the set starts again rather than grows.
    if (roundedOutlines.size() >= 256)
        roundedOutlines.clear();

    // What Graphics::drawRoundedRectangle strokes, made the same way.
    juce::Path shape, outline;
    shape.addRoundedRectangle (area, cornerSize);
    juce::PathStrokeType (thickness).createStrokedPath (outline, shape, {}, scale);
    return roundedOutlines.emplace (key, std::move (outline)).first->second;
}

//==============================================================================
void FervalineLookAndFeel::drawRaisedShape (juce::Graphics& g, const juce::Path& shape, const juce::Path& edge, juce::Colour c)
{
    // The body is painted at 0.8 and the inner edge in the full colour, which makes the rim stand
    // out a little against it, inside a dark outer line.
    fillShapeWithEdges (g, shape, edge, c.withAlpha (0.8f), dark.withAlpha (0.64f), c);
}

void FervalineLookAndFeel::drawSunkenShape (juce::Graphics& g, const juce::Path& shape, const juce::Path& edge, juce::Colour c)
{
    // Turns the edges of a raised shape round, with light outside and dark inside, so the surface
    // seems to lie lower. In low detail the outer edge becomes transparent and the dark one
    // remains.
    fillShapeWithEdges (g, shape, edge, c, renderLowDetail ? juce::Colours::transparentWhite : light.withAlpha (0.02f), dark.withAlpha (0.16f));
}

void FervalineLookAndFeel::drawIndicator (juce::Graphics& g, juce::Rectangle<float> area, const juce::Path& shape,
                                          const juce::Path& edge, juce::Colour c, bool isOn)
{
    // On and off differ in alpha alone, so an unlit lamp still shows 2% of its colour. This one
    // lights to 0.3; the variants below light to 0.8, and the mute/solo and lower ones also take
    // their gradient from another area than the lamp's own.
    drawLamp (g, shape, area, edge, c.withMultipliedAlpha (isOn ? 0.3f : 0.02f), area);
}

void FervalineLookAndFeel::drawMuteSoloIndicator (juce::Graphics& g, juce::Rectangle<float> area, const juce::Path& shape,
                                                  const juce::Path& edge, juce::Colour c, bool isOn)
{
    drawLamp (g, shape, area, edge, c.withMultipliedAlpha (isOn ? 0.8f : 0.02f),
              getUpperLampGradientArea (area));
}

void FervalineLookAndFeel::drawLowerIndicator (juce::Graphics& g, juce::Rectangle<float> area, const juce::Path& shape,
                                               const juce::Path& edge, juce::Colour c, bool isOn)
{
    drawLamp (g, shape, area, edge, c.withMultipliedAlpha (isOn ? 0.8f : 0.02f),
              getLowerLampGradientArea (area));
}

void FervalineLookAndFeel::drawInputIndicator (juce::Graphics& g, juce::Rectangle<float> area, const juce::Path& shape,
                                               const juce::Path& edge, juce::Colour c, bool isOn)
{
    drawLamp (g, shape, area, edge, c.withMultipliedAlpha (isOn ? 0.8f : 0.02f), area);
}

void FervalineLookAndFeel::drawRackConnector (juce::Graphics& g, const juce::Path& shape, const juce::Path& shadow,
                                              const juce::Path& body, const juce::Path& edge,
                                              bool isMidi, bool isHighlighted, bool isSelected)
{
    drawRackConnectorWith (g, shape, shadow, body, edge, isMidi, isHighlighted, isSelected,
                           juce::Colours::black.withAlpha (0.32f), dark.withAlpha (0.32f), light.withAlpha (0.16f));
}

void FervalineLookAndFeel::drawRackConnectorWith (juce::Graphics& g, const juce::Path& shape, const juce::Path& shadow,
                                                  const juce::Path& body, const juce::Path& edge, bool isMidi,
                                                  bool isHighlighted, bool isSelected, juce::Colour shadowColour,
                                                  juce::Colour outerEdge, juce::Colour innerEdge)
{
    g.setColour (shadowColour);
    g.fillPath (shadow);

    // Highlighting or selection hides the difference between MIDI and audio, as both then use the
    // text colour. The shape and the body get the same colour and read as one piece.
    g.setColour (isHighlighted || isSelected ? textColour : isMidi ? rackEditorMidiConnector : rackEditorAudioConnector);
    g.fillPath (shape);
    g.fillPath (body);

    // The edge is moved about the body's bounds and not the whole shape's. Both edges are
    // translucent and go on after the fills, with the shadow beneath everything.
    auto b = body.getBounds();
    g.setColour (outerEdge);
    g.fillPath (edge, scaleAboutCentre (b, 1.0f, 1.0f));
    g.setColour (innerEdge);
    g.fillPath (edge, scaleAboutCentre (b, -1.0f, -1.0f));
}

//==============================================================================
void FervalineLookAndFeel::drawTrackItemBoxOutline (juce::Graphics& g, juce::Rectangle<int> area, bool openLeft, bool openRight)
{
    drawTrackItemBoxOutlineWith (g, area, openLeft, openRight, dark.withAlpha (0.64f));
}

void FervalineLookAndFeel::drawTrackItemOutline (juce::Graphics& g, TrackItemComponent& item, juce::Rectangle<int> area,
                                                 bool clippedLeft, bool clippedRight)
{
    drawTrackItemOutlineWith (g, item, area, clippedLeft, clippedRight, 0.64f);
}

void FervalineLookAndFeel::drawTrackItemOutlineWith (juce::Graphics& g, TrackItemComponent& item, juce::Rectangle<int> area,
                                                     bool clippedLeft, bool clippedRight, float markerAlpha)
{
    // markerAlpha applies to marker clips alone; other items go to drawTrackItemBoxOutline with
    // its fixed colour. The colour is set before drawMarkerOutline because that call is given
    // none.
    if (dynamic_cast<fervaline_engine::MarkerClip*> (&item.getItem()) != nullptr)
    {
        g.setColour (dark.withAlpha (markerAlpha));
        drawMarkerOutline (g, item, area.getWidth(), area.getHeight());
        return;
    }

    drawTrackItemBoxOutline (g, area, clippedLeft, clippedRight);
}

void FervalineLookAndFeel::drawTrackItemBoxOutlineWith (juce::Graphics& g, juce::Rectangle<int> area, bool openLeft,
                                                        bool openRight, juce::Colour colour)
{
    if (area.isEmpty())
        return;

    const int w = area.getWidth(), h = area.getHeight();

    // Strips narrower than 4 pixels get no outline. drawClipBody uses the same limit when it
    // decides whether to leave room for one.
    if (w < 4)
        return;

    g.setColour (colour);

    if (! renderLowDetail)
    {
        // The stroke drawRoundedRectangle would make, kept: strips of a size share it. Its sides
        // run along the area's edge pixels, and its corners take three rows.
        const auto& outline = getRoundedOutline (area.toFloat().reduced (0.5f), 2.0f, 1.0f,
                                                 g.getInternalContext().getPhysicalPixelScaleFactor());
        fillRectangleOutlineByBands (g, outline, area, 3);
        return;
    }

    const int x = area.getX(), y = area.getY();
    const bool sidesFit = w >= 2 && h >= 3;

    // The sides leave out the first and last rows, which the horizontal lines cover. The colour is
    // translucent, so a pixel painted twice would show as a darker corner. For a height of 6 the
    // sides are 4 high.
    if (sidesFit && ! openLeft)
        g.fillRect (x, y + 1, 1, h - 2);

    if (sidesFit && ! openRight && w > 3)
        g.fillRect (x + w - 1, y + 1, 1, h - 2);

    g.fillRect (x, y, w, 1);
    g.fillRect (x, y + h - 1, w, 1);
}

void FervalineLookAndFeel::drawGradientOutline (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour c,
                                                float bottomAlpha, float topAlpha)
{
    // Small areas are left without this edge: a clip 40 pixels high gets none, however wide it is.
    if (area.getWidth() < 6.0f || area.getHeight() <= 50.0f)
        return;

    if (renderLowDetail)
    {
        // A flat line can't fade, so it takes the mean of the two alphas: 0.1 and 0.6 give 0.35.
        g.setColour (c.withAlpha ((bottomAlpha + topAlpha) / 2.0f));
        g.drawRect (area.reduced (1.0f), 1.0f);
        return;
    }

    // topToBottom wants the top alpha first, whereas this method's parameters begin with the
    // bottom one; mind the order when changing a call. The stroke is centred 1.5 pixels in and so
    // covers the second pixel, next to the dark outline that drawTrackItemBoxOutline puts on the
    // first.
    g.setGradientFill (topToBottom (c, topAlpha, bottomAlpha, area));
    g.fillPath (getRoundedOutline (area.reduced (1.5f), 2.0f, 1.0f, g.getInternalContext().getPhysicalPixelScaleFactor()));
}

void FervalineLookAndFeel::drawOutlinedGradientBox (juce::Graphics& g, juce::Rectangle<int> area, bool, bool,
                                                    juce::Colour c, float bottomAlpha, float topAlpha)
{
    drawGradientOutline (g, area.toFloat(), c, bottomAlpha, topAlpha);
    drawTrackItemBoxOutline (g, area, false, false);
}

void FervalineLookAndFeel::drawClipBody (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour c)
{
    if (area.isEmpty())
        return;

    // An area under 4 pixels wide is filled to its edges, since drawTrackItemBoxOutline draws
    // nothing at that width and an inset would leave bare gaps: a strip of 3 would shrink to 1.
    auto inner = area.getWidth() < 4.0f ? area : area.reduced (1.0f);

    if (renderLowDetail)
    {
        g.setColour (c.withAlpha (0.5f));
        g.fillRect (inner);
        return;
    }

    g.setGradientFill (topToBottom (c, 0.6f, 0.2f, area));
    fillRoundedRectangleByBands (g, inner, 2.0f);
}

void FervalineLookAndFeel::drawStripButtonBackground (juce::Graphics& g, juce::Rectangle<float> area, float opacity)
{
    if (area.isEmpty())
        return;

    auto rest = area;
    // removeFromBottom also shortens the remaining area, so the translucent line and the red fill
    // don't overlap. A button 20 high gets 19 rows of red above 1 of shadow.
    auto line = rest.removeFromBottom (1.0f);

    g.setColour (dark.withAlpha (0.32f).withMultipliedAlpha (opacity));
    g.fillRect (line);

    g.setColour (red.withMultipliedAlpha (opacity));

    if (renderLowDetail)
    {
        g.fillRect (rest);
        return;
    }

    // Only the top corners are rounded.
    juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (rest.getSmallestIntegerContainer());
    // Made taller by the corner radius of 2, so that the lower corners fall below the clip region
    // and are cut away, leaving a straight edge above the line.
    g.fillRoundedRectangle (rest.withHeight (rest.getHeight() + 2.0f), 2.0f);
}

//==============================================================================
juce::Colour FervalineLookAndFeel::getButtonTextColour (int, bool isOn)
{
    // A toggled button has a light fill, so its text takes the dark container colour.
    // drawButtonBackground follows the same rule for the labels it paints itself.
    return isOn ? containerBackground : textColour;
}

void FervalineLookAndFeel::drawPlainButtonBackground (juce::Graphics& g, juce::Rectangle<int> area, bool isMouseOver, bool isMouseDown)
{
    // This method and the variants after it differ in the two colours they pass; the hover and
    // press flags go on to drawButtonShape. A change to a button's form belongs there, and a
    // change of tint belongs here.
    drawButtonShape (g, isMouseOver, area, isMouseDown, light.withAlpha (0.08f), light.withAlpha (0.04f));
}

void FervalineLookAndFeel::drawToggledButtonBackground (juce::Graphics& g, juce::Rectangle<int> area, bool isMouseOver, bool isMouseDown)
{
    drawButtonShape (g, isMouseOver, area, isMouseDown, light.withAlpha (0.7f), light.withAlpha (0.32f));
}

void FervalineLookAndFeel::drawGlowButtonBackground (juce::Graphics& g, juce::Rectangle<int> area, bool isMouseOver, bool isMouseDown)
{
    drawButtonShape (g, isMouseOver, area, isMouseDown, glow.withAlpha (0.4f), light.withAlpha (0.08f));
}

void FervalineLookAndFeel::drawFaintGlowButtonBackground (juce::Graphics& g, juce::Rectangle<int> area, bool isMouseOver, bool isMouseDown)
{
    drawButtonShape (g, isMouseOver, area, isMouseDown, glow.withAlpha (0.2f), light.withAlpha (0.12f));
}

void FervalineLookAndFeel::drawRedButtonBackground (juce::Graphics& g, juce::Rectangle<int> area, bool isMouseOver, bool isMouseDown)
{
    drawButtonShape (g, isMouseOver, area, isMouseDown, red.withAlpha (0.4f), light.withAlpha (0.12f));
}

void FervalineLookAndFeel::drawColouredButtonBackground (juce::Graphics& g, juce::Rectangle<int> area, bool isMouseOver,
                                                         bool isMouseDown, juce::Colour c)
{
    drawButtonShape (g, isMouseOver, area, isMouseDown, c, light.withAlpha (0.04f));
}

void FervalineLookAndFeel::drawBorderlessButtonBackground (juce::Graphics& g, juce::Rectangle<int> area, bool isMouseOver, bool isMouseDown)
{
    // Both colours are transparent at rest, so the button leaves its surroundings untouched until
    // the mouse is over it or presses it; then a faint light appears through the second colour.
    drawButtonShape (g, isMouseOver, area, isMouseDown, juce::Colours::transparentWhite,
                     isMouseOver || isMouseDown ? light.withAlpha (0.04f) : juce::Colours::transparentWhite);
}

//==============================================================================
void FervalineLookAndFeel::drawLevelBar (juce::Graphics& g, juce::Rectangle<int> area, float fillWidth)
{
    drawLevelBarWith (g, area, fillWidth, 0.05f, 0.2f);
}

// fillWidth is in pixels, unlike the level of drawMeterBar, which is a proportion of the width.
void FervalineLookAndFeel::drawLevelBarWith (juce::Graphics& g, juce::Rectangle<int> area, float fillWidth,
                                             float leftAlpha, float rightAlpha)
{
    if (area.isEmpty())
        return;

    auto r = area.toFloat();
    g.setGradientFill (juce::ColourGradient::horizontal (glow.withAlpha (leftAlpha), r.getX(), glow.withAlpha (rightAlpha), r.getWidth()));
    g.fillRoundedRectangle (r.withWidth (fillWidth), 2.0f);
}

void FervalineLookAndFeel::drawMeterBar (juce::Graphics& g, juce::Rectangle<int> area, float level)
{
    if (area.isEmpty())
        return;

    drawInsetBox (g, area, area.getWidth() > 10 && area.getHeight() > 10, true);

    auto r = area.toFloat().reduced (2.0f);
    auto w = r.getWidth() * level;

    // Written as a negated comparison so that a level that is not a number is turned away too,
    // since comparisons with NaN are false. Otherwise the test drops bars of half a pixel or less.
    // An area 104 wide at level 0.5 gives a bar of 50.
    if (! (w > 0.5f))
        return;

    g.setGradientFill (juce::ColourGradient::horizontal (glow.withAlpha (0.2f), r.getX(), glow.withAlpha (0.8f), r.getRight()));
    fillRoundedOrSquare (g, r.withWidth (w));
}

void FervalineLookAndFeel::drawVolumeBar (juce::Graphics& g, juce::Rectangle<int> area, float level)
{
    drawVolumeBarWith (g, area, level, 0.2f, 0.05f);
}

void FervalineLookAndFeel::drawVolumeBarWith (juce::Graphics& g, juce::Rectangle<int> area, float level,
                                              float topAlpha, float bottomAlpha)
{
    drawInsetBox (g, area, area.getWidth() > 10 && area.getHeight() > 10, true);

    if (area.getWidth() <= 4 || area.getHeight() <= 4)
        return;

    auto r = area.toFloat().reduced (2.0f);
    // For an area 104 high at the origin the inside runs from 2 to 102. A level of 0.25 puts the
    // top at 77, so the fill covers 77 to 102 and the line is centred on 76.
    auto top = r.getBottom() - r.getHeight() * level;

    g.setGradientFill (juce::ColourGradient::vertical (glow.withAlpha (topAlpha), 0.0f, glow.withAlpha (bottomAlpha), r.getHeight()));
    fillRoundedOrSquare (g, { r.getX(), top, r.getWidth(), juce::jmax (0.0f, r.getBottom() - top) });

    // Keeps the two-pixel line within the box at the top. At full level the fill starts at 2 and
    // the line would be centred on 1; the limit moves it to 3, so it covers 2 to 4. At level 0 it
    // rests on the bottom, covering 100 to 102.
    auto y = juce::jmax (r.getY() + 1.0f, juce::jmin (top - 1.0f, r.getBottom()));
    g.setColour (glow.withAlpha (0.8f));
    g.drawLine (r.getX(), y, r.getRight(), y, 2.0f);
}

void FervalineLookAndFeel::drawPanBar (juce::Graphics& g, juce::Rectangle<int> area, float pan)
{
    drawPanBarWith (g, area, pan, false);
}

void FervalineLookAndFeel::drawPanBarWith (juce::Graphics& g, juce::Rectangle<int> area, float pan, bool showSpan)
{
    if (area.isEmpty())
        return;

    drawInsetBox (g, area, area.getWidth() > 10, true);

    const int width = area.getWidth(), height = area.getHeight();
    // pan runs from 0 for left to 1 for right, with 0.5 in the middle. A bar 104 wide puts the
    // line at 2, 52 and 102 for these.
    const float x = 2.0f + (float) (width - 4) * pan;
    const float y0 = height > 4 ? 2.0f : 0.0f;

    juce::Graphics::ScopedSaveState saved (g);
    // Coordinates from here on count from the area's corner. The inset box had to be drawn before
    // this because it takes the area in the caller's coordinates, and the saved state restores the
    // origin at the end.
    g.setOrigin (area.getPosition());

    // Bars up to 10 pixels high can show the stretch between centre and pan position; taller ones
    // have room for letters and show those in its place.
    if (showSpan && height <= 10)
    {
        const auto r = juce::Rectangle<float> ((float) width, (float) height).reduced (2.0f);
        const auto c = r.getCentreX();
        // The bright end lies at the side the pan leans to, and not at the line itself, so a
        // slight pan gets a dim stretch and a hard one reaches full strength.
        const auto edge = x < c ? r.getX() : r.getRight();
        g.setGradientFill (juce::ColourGradient::horizontal (glow.withAlpha (0.15f), c, glow.withAlpha (0.5f), edge));
        g.fillRect (juce::Rectangle<float>::leftTopRightBottom (juce::jmin (c, x), r.getY(), juce::jmax (c, x), r.getBottom()));
    }

    g.setColour (glow.withAlpha (0.8f));
    g.drawLine (x, y0, x, (float) height - y0, 2.0f);

    if (height <= 10)
        return;

    g.setColour (glow.withAlpha (0.5f));

    // A letter needs more than 10 pixels beside the line. At a width of 104 and a pan of 0.05 the
    // line is at 7: the 5 pixels to its left hold no L, and the R is centred in the 95 to its
    // right.
    if (x - 2.0f > 10.0f)
        g.drawText (TRANS ("L"), juce::Rectangle<float> (2.0f, 0.0f, x - 2.0f, (float) height), juce::Justification::centred, false);

    if ((float) width - 2.0f - x > 10.0f)
        g.drawText (TRANS ("R"), juce::Rectangle<float> (x, 0.0f, (float) width - 2.0f - x, (float) height), juce::Justification::centred, false);
}

//==============================================================================
void FervalineLookAndFeel::fillTrackItemHolderBackground (juce::Graphics& g, juce::Rectangle<float> area)
{
    if (area.isEmpty())
        return;

    // The area serves as a test for emptiness; fillAll then covers the context's whole clip
    // region.
    g.setColour (trackItemHolder);
    g.fillAll();
}

void FervalineLookAndFeel::drawSelectionOutline (juce::Graphics& g, juce::Rectangle<int> area)
{
    if (area.isEmpty())
        return;

    g.setColour (red);

    // Both forms keep the two-pixel line inside the area: drawRect draws inwards, and the rounded
    // stroke is centred one pixel in.
    if (renderLowDetail)
        g.drawRect (area, 2);
    else
        g.drawRoundedRectangle (area.toFloat().reduced (1.0f), 2.0f, 2.0f);
}

void FervalineLookAndFeel::drawTrackItemBackground (juce::Graphics& g, fervaline_engine::TrackItem& item, juce::Rectangle<float> area)
{
    if (area.isEmpty())
        return;

    // The special kinds are tested before the general Clip test, so that collections and markers
    // get their own treatment. A collection shows its first clip's background stretched over its
    // own area, by way of a recursive call. An empty one, or one on a folder track, draws nothing,
    // and neither does an item of a kind not tested here.
    if (auto* collection = dynamic_cast<fervaline_engine::CollectionClip*> (&item))
    {
        if (! isCollectionOnFolderTrack (*collection))
            if (auto* first = collection->getClip (0))
                drawTrackItemBackground (g, *first, area);

        return;
    }

    if (auto* marker = dynamic_cast<fervaline_engine::MarkerClip*> (&item))
    {
        drawMarkerClipBackground (g, area, quantiseToPaletteColour (marker->getColour()));
        return;
    }

    if (auto* clip = dynamic_cast<fervaline_engine::Clip*> (&item))
    {
        auto colour = quantiseToPaletteColour (clip->getColour());

        // The saturation is set to 0.1, not scaled, so muted clips look nearly grey whatever their
        // colour. It happens after the palette step, which would otherwise snap the grey back to a
        // palette entry.
        if (clip->isMuted())
            colour = colour.withSaturation (0.1f).withMultipliedAlpha (0.5f);

        drawClipBackground (g, area, colour);
    }
}

void FervalineLookAndFeel::drawMarkerClipBackground (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour)
{
    if (renderLowDetail)
        g.setColour (colour.withAlpha (0.5f));
    else
        g.setGradientFill (topToBottom (colour, 0.6f, 0.2f, area));

    g.fillPath (createTrackItemOutlinePath (area));
    // The frame keeps its gradient in low detail as well; just the fill turns flat there. It fades
    // further than the fill, to 0.1 at the foot instead of 0.2.
    drawMarkerClipEdge (g, area, topToBottom (colour, 0.6f, 0.1f, area));
}

void FervalineLookAndFeel::drawClipBackground (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour)
{
    drawClipBody (g, area, colour);
    drawGradientOutline (g, area, colour, 0.1f, 0.6f);
}

void FervalineLookAndFeel::drawTrackItemHighlight (juce::Graphics& g, fervaline_engine::TrackItem& item, juce::Rectangle<float> area)
{
    if (area.isEmpty())
        return;

    // Follows drawTrackItemBackground in leaving out collections on folder tracks. It doesn't look
    // at the first clip, though: a collection gets the plain clip highlight even when that clip is
    // a marker.
    if (auto* collection = dynamic_cast<fervaline_engine::CollectionClip*> (&item))
    {
        if (! isCollectionOnFolderTrack (*collection))
            drawClipHighlight (g, area);

        return;
    }

    if (dynamic_cast<fervaline_engine::MarkerClip*> (&item) != nullptr)
        drawMarkerClipHighlight (g, area);
    else if (dynamic_cast<fervaline_engine::Clip*> (&item) != nullptr)
        drawClipHighlight (g, area);
}

void FervalineLookAndFeel::drawMarkerClipHighlight (juce::Graphics& g, juce::Rectangle<float> area)
{
    // Uses the same edge path as the marker's background, so the red lands on the coloured frame.
    drawMarkerClipEdge (g, area, topToBottom (red, 1.0f, 0.6f, area));
}

void FervalineLookAndFeel::drawClipHighlight (juce::Graphics& g, juce::Rectangle<float> area)
{
    // The size limits of drawGradientOutline apply here too: a clip of 50 pixels or less in
    // height, or narrower than 6, gets no red edge from this call.
    drawGradientOutline (g, area, red, 0.6f, 1.0f);
}

void FervalineLookAndFeel::drawEditCursor (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour c)
{
    if (area.isEmpty())
        return;

    auto outer = area.reduced (0.5f);
    g.setColour (contrastingTextColour (textColourOpaque, 0.64f));
    g.fillRect (outer);

    // Dense displays get a line that is still one device pixel or more inside its shadow.
    const bool dense = g.getInternalContext().getPhysicalPixelScaleFactor() >= 1.5f;
    g.setColour (c);
    // Narrowed sideways only, so the line is as tall as its shadow. An area 4 wide gives a shadow
    // of 3; the line inside is 2 wide on an ordinary display and 1 on a dense one, which at a
    // scale of 2 is two device pixels.
    g.fillRect (outer.reduced (dense ? 1.0f : 0.5f, 0.0f));
}
