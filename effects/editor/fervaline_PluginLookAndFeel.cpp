/*
 * Paints the suite's controls in a light or a dark scheme and supplies the fonts they use. The
 * constructor loads the typefaces but sets no scheme; setSchemeColours writes the colour table
 * into the look-and-feel, so it has to run before painting can show a scheme. The draw methods
 * keep nothing between calls: they take colours from the control being painted or from their
 * arguments, and some details from named properties on the control. Knob and thumb pictures may be
 * null, in which case the rest is still drawn.
 */
#include "fervaline_PluginLookAndFeel.h"
#include "fervaline_DesktopLabel.h"
#include "fervaline_PluginLookAndFeelInstances.h"

#include <fervaline_SuiteData.h>

namespace fervaline
{

namespace
{
    // The pointer is borrowed from the built-in data and is not freed here. In an array sized by
    // numFaces, too many rows fail to compile, but too few leave the last entries with a null
    // pointer and size 0.
    struct FaceData { const char* data; int size; };

    /** The faces' data, in the order of PluginLookAndFeel::Face. */
    const FaceData faceData[PluginLookAndFeel::numFaces] =
    {
        { SuiteData::NumansRegular_otf,       SuiteData::NumansRegular_otfSize },
        { SuiteData::KnockoutMedium_otf,      SuiteData::KnockoutMedium_otfSize },
        { SuiteData::TitilliumWebRegular_ttf, SuiteData::TitilliumWebRegular_ttfSize },
        { SuiteData::TitilliumWebBold_ttf,    SuiteData::TitilliumWebBold_ttfSize },
        { SuiteData::TitilliumWebLight_ttf,   SuiteData::TitilliumWebLight_ttfSize },
        { SuiteData::OpenSansRegular_ttf,     SuiteData::OpenSansRegular_ttfSize },
        { SuiteData::OpenSansBold_ttf,        SuiteData::OpenSansBold_ttfSize },
        { SuiteData::RobotoMonoRegular_ttf,   SuiteData::RobotoMonoRegular_ttfSize },
        { SuiteData::RobotoMonoMedium_ttf,    SuiteData::RobotoMonoMedium_ttfSize }
    };

    //==============================================================================
    /** One scheme's value of a colour: a colour, or the value just set for another id (made
        brighter by an amount). */
    struct SchemeValue
    {
        // Ignored when copyOf names another colour.
        juce::Colour colour;
        // Zero means a plain colour, so a colour whose id is 0 could not be copied.
        int copyOf = 0;
        // Handed to Colour::brighter when above 0, for a plain colour as well as for a copy.
        float brighter = 0.0f;
    };

    // Makes a copying entry: as (PLF::baseColourId, 0.05f) means the base colour of the scheme
    // being set, slightly brighter. The plain colour stays default-constructed and unread.
    SchemeValue as (int id, float brighter = 0.0f)     { return { {}, id, brighter }; }

    // The two schemes are independent, so a row can hold a plain colour in one and a copy in the
    // other, as the tooltip text does.
    struct ColourRow { int id; SchemeValue dark, light; };

    // The table below calls withAlpha on these while it is being built, so they have to be defined
    // before it.
    const juce::Colour accent (0xff4dc3ff), white (juce::Colours::white), black (juce::Colours::black);
    const juce::Colour transparentWhite (0x00ffffff);

    using PLF = PluginLookAndFeel;
    using TE = juce::TextEditor;
    using TB = juce::TextButton;
    using PM = juce::PopupMenu;
    using CB = juce::ComboBox;

    /** Both schemes' colours, written in this order: a copy takes the value set before it. */
    const ColourRow colourTable[] =
    {
        { PLF::baseColourId,               { juce::Colour (0xff131624) },    { juce::Colour (0xff131624) } },
        { PLF::backgroundTopColourId,      { juce::Colour (0xff1d2131) },    { juce::Colour (0xffd8d9dc) } },
        { PLF::backgroundBottomColourId,   { juce::Colour (0xff141725) },    { juce::Colour (0xfff2f3f4) } },
        { PLF::faintLineColourId,          { accent.withAlpha (0.1f) },      { black.withAlpha (0.12f) } },
        { PLF::lineColourId,               { accent.withAlpha (0.4f) },      { black.withAlpha (0.48f) } },
        { PLF::secondaryTextColourId,      { white.withAlpha (0.75f) },      { black.withAlpha (0.8f) } },
        { PLF::groupOutlineColourId,       { white.withAlpha (0.075f) },     { white.withAlpha (0.075f) } },
        { PLF::groupTextColourId,          { white.withAlpha (0.75f) },      { black.withAlpha (0.8f) } },
        { PLF::accentColourId,             { accent.withAlpha (0.8f) },      { accent.withAlpha (0.8f) } },
        { PLF::foregroundColourId,         { white.withAlpha (0.8f) },       { black.withAlpha (0.8f) } },
        { PLF::faintForegroundColourId,    { white.withAlpha (0.1f) },       { black.withAlpha (0.2f) } },
        { PLF::gainMarksTextColourId,      { white.withAlpha (0.4f) },       { black.withAlpha (0.4f) } },
        { PLF::waterfallColourId,          { accent.withAlpha (0.4f) },      { accent.withAlpha (0.4f) } },
        { PLF::waveformColourId,           { accent.withAlpha (0.8f) },      { accent.withAlpha (0.8f) } },
        { PLF::orangeColourId,             { juce::Colour (0xfff39c12) },    { juce::Colour (0xfff39c12) } },
        { PLF::greenColourId,              { juce::Colour (0xff16a085) },    { juce::Colour (0xff16a085) } },
        { PLF::blueColourId,               { juce::Colour (0xff2980b9) },    { juce::Colour (0xff2980b9) } },
        { PLF::redColourId,                { juce::Colour (0xffc0392b) },    { juce::Colour (0xffc0392b) } },
        { PLF::gridBackgroundColourId,     { transparentWhite },             { transparentWhite } },
        { PLF::gridLineColourId,           as (PLF::lineColourId),           as (PLF::lineColourId) },
        { PLF::gridTextColourId,           as (PLF::foregroundColourId),     as (PLF::foregroundColourId) },
        { juce::ScrollBar::thumbColourId,  { juce::Colour (0xffdddddd) },    { juce::Colour (0xffdddddd) } },
        { juce::TreeView::selectedItemBackgroundColourId, { juce::Colour (0x331111ee) }, { juce::Colour (0x331111ee) } },
        { TE::textColourId,                as (PLF::accentColourId),         as (PLF::accentColourId) },
        { TE::backgroundColourId,          { transparentWhite },             { transparentWhite } },
        { TE::outlineColourId,             { transparentWhite },             { transparentWhite } },
        { TE::focusedOutlineColourId,      { transparentWhite },             { transparentWhite } },
        { TE::shadowColourId,              { transparentWhite },             { transparentWhite } },
        { TE::highlightColourId,           { accent.withAlpha (0.2f) },      { accent.withAlpha (0.2f) } },
        { TE::highlightedTextColourId,     { white.withAlpha (0.8f) },       { white.withAlpha (0.8f) } },
        { juce::CaretComponent::caretColourId, as (PLF::accentColourId),     as (PLF::accentColourId) },
        { TB::buttonColourId,              as (PLF::baseColourId, 0.05f),    as (PLF::baseColourId, 0.05f) },
        { TB::buttonOnColourId,            as (PLF::orangeColourId),         as (PLF::orangeColourId) },
        { TB::textColourOffId,             as (PLF::baseColourId),           as (PLF::baseColourId) },
        { TB::textColourOnId,              as (TB::buttonOnColourId),        as (TB::buttonOnColourId) },
        { juce::Label::textColourId,       { white.withAlpha (0.8f) },       { black.withAlpha (0.8f) } },
        { juce::ListBox::backgroundColourId, { juce::Colour (0xffeeeeee) },  { juce::Colour (0xffeeeeee) } },
        { PM::textColourId,                { white.withAlpha (0.8f) },       { black.withAlpha (0.8f) } },
        { PM::backgroundColourId,          { juce::Colour (0xff0f121e).withAlpha (0.97f) }, { white.withAlpha (0.97f) } },
        { PM::highlightedBackgroundColourId, { accent.withAlpha (0.2f) },    { accent.withAlpha (0.13f) } },
        { PM::highlightedTextColourId,     { white.withAlpha (0.8f) },       { black.withAlpha (0.8f) } },
        { CB::backgroundColourId,          { transparentWhite },             { transparentWhite } },
        { CB::outlineColourId,             as (PLF::accentColourId),         as (PLF::accentColourId) },
        { CB::textColourId,                as (PLF::foregroundColourId),     as (PLF::foregroundColourId) },
        { CB::buttonColourId,              as (PLF::foregroundColourId),     as (PLF::foregroundColourId) },
        { CB::arrowColourId,               as (PLF::foregroundColourId),     as (PLF::foregroundColourId) },
        { juce::Slider::rotarySliderFillColourId, { accent.withAlpha (0.8f) },  { accent.withAlpha (0.8f) } },
        { juce::Slider::trackColourId,     { accent.withAlpha (0.05f) },     { accent.withAlpha (0.05f) } },
        { juce::Slider::thumbColourId,     as (PLF::orangeColourId),         as (PLF::orangeColourId) },
        { juce::Slider::textBoxOutlineColourId, { transparentWhite },        { transparentWhite } },
        { juce::GroupComponent::outlineColourId, as (PLF::groupOutlineColourId), as (PLF::groupOutlineColourId) },
        { juce::GroupComponent::textColourId,    as (PLF::groupTextColourId),    as (PLF::groupTextColourId) },
        { 0x1000af0,                       as (PLF::baseColourId),           as (PLF::baseColourId) },
        { 0x1000af1,                       as (PLF::lineColourId),           as (PLF::lineColourId) },
        { juce::TooltipWindow::textColourId, { juce::Colour (0xff008000) },  as (PLF::foregroundColourId) }
    };

    // Tests presence, not value: a property set to false still counts, and has to be removed to
    // switch the detail off.
    bool hasProperty (const juce::Component& c, const char* name)
    {
        return c.getProperties().contains (name);
    }

    // Leaves out the fill when the clip region or the path is empty, so callers can pass an arc or
    // a shape without checking it first.
    void fillIfVisible (juce::Graphics& g, const juce::Path& path)
    {
        if (! g.getClipBounds().isEmpty() && ! path.isEmpty())
            g.fillPath (path);
    }
}

//==============================================================================
PluginLookAndFeel::PluginLookAndFeel()
{
    // JUCE remembers the typeface it resolved for a font's name and style. Without this, a font
    // used earlier could keep its former face and not be looked up through getTypefaceForFont.
    juce::Typeface::clearTypefaceCache();

    // The position is the only link between a face and its data, so a new value in the Face enum
    // needs its faceData row at the same place.
    for (size_t i = 0; i < typefaces.size(); ++i)
        typefaces[i] = juce::Typeface::createSystemTypefaceFor (faceData[i].data, (size_t) faceData[i].size);

    // Has to follow the loop, since both fonts are built on faces loaded there.
    defaultFont = juce::Font (getTypeface (Face::openSansRegular));
    monoFont = juce::Font (getTypeface (Face::robotoMonoMedium));
}

PluginLookAndFeel::~PluginLookAndFeel() = default;

// Goes through the table from top to bottom, and a copying row reads what this look-and-feel holds
// at that moment. The grid line colour, for instance, takes the line colour written earlier in the
// same pass. A row moved above its source would pick up the colour of the scheme set before, or
// the toolkit's default on the first call.
void PluginLookAndFeel::setSchemeColours (Scheme scheme)
{
    for (auto& row : colourTable)
    {
        auto& value = scheme == Scheme::dark ? row.dark : row.light;
        auto colour = value.copyOf != 0 ? findColour (value.copyOf) : value.colour;

        // For the button colour the base 0xff131624 is brightened by 0.05: each channel's distance
        // to 255 is divided by 1.05, so red 19, green 22 and blue 36 become about 30, 33 and 46.
        if (value.brighter > 0.0f)
            colour = colour.brighter (value.brighter);

        // Written at once and not collected for later, because following rows may read it back
        // through findColour. Setting a colour on a look-and-feel repaints no component, so the
        // caller has to get open ones redrawn.
        setColour (row.id, colour);
    }
}

juce::Drawable* PluginLookAndFeel::getSharedDrawable (int index)
{
    // Never makes the holder: a look-and-feel made on its own (or one outliving the holder at
    // shut-down) draws without the pictures.
    auto* holder = PluginLookAndFeelInstances::getInstanceWithoutCreating();
    // Null comes back both without a holder and for a picture that is absent or out of range, so
    // callers need just one null check before drawing.
    return holder != nullptr ? holder->getIconSet().getDrawable (index) : nullptr;
}

//==============================================================================
std::unique_ptr<juce::DrawablePath> PluginLookAndFeel::createTextIcon (const juce::String& text) const
{
    // A ribbon one unit wide, with its point at the right (1, 0.5) and a matching notch at the
    // left (0.1, 0.5). It fills only the middle half of the unit square's height, from 0.25 to
    // 0.75.
    juce::Path shape;
    shape.startNewSubPath (0.0f, 0.25f);
    shape.lineTo (0.9f, 0.25f);
    shape.lineTo (1.0f, 0.5f);
    shape.lineTo (0.9f, 0.75f);
    shape.lineTo (0.0f, 0.75f);
    shape.lineTo (0.1f, 0.5f);
    shape.closeSubPath();
    // Even-odd filling makes the letters holes. A point in the stroke of an O lies inside two
    // outlines and stays clear, while the O's centre lies inside three and is filled again. With
    // non-zero winding, letters could vanish into the ribbon.
    shape.setUsingNonZeroWinding (false);

    juce::GlyphArrangement glyphs;
    // The height of 100 has no effect on the final size, because the outlines are scaled to the
    // ribbon below. The negative kerning, a proportion of the font height, draws the letters
    // closer together.
    glyphs.addLineOfText (juce::Font (getTypeface (Face::knockoutMedium)).withHeight (100.0f).withExtraKerningFactor (-0.03f),
                          text, 0.0f, 0.0f);

    juce::Path letters;
    glyphs.createPath (letters);

    // Empty or blank text gives no outlines; the icon is then the plain ribbon.
    if (! letters.isEmpty())
    {
        // Works out to x 0.05 to 0.95 and y 0.375 to 0.625, which is centred on the ribbon and
        // half its height. The letters keep their proportions, so a long text is limited by the
        // width and comes out lower than a short one.
        auto area = juce::Rectangle<float> (0.0f, 0.25f, 0.9f, 0.5f).reduced (0.0f, 0.125f).translated (0.05f, 0.0f);
        letters.applyTransform (letters.getTransformToScaleToFit (area, true, juce::Justification::centred));
        shape.addPath (letters);
    }

    // The caller owns the icon. It is still in unit coordinates and has the toolkit's default
    // black fill, so size and colour are left to the caller.
    auto icon = std::make_unique<juce::DrawablePath>();
    icon->setPath (shape);
    return icon;
}

// Picks black on light colours and white on dark ones by a weighted brightness in which green
// counts most and blue least. The orange 0xfff39c12 comes to about 0.69 and gets black; the base
// 0xff131624 comes to about 0.09 and gets white. The alpha of the given colour plays no part, and
// the result carries the alpha passed in.
juce::Colour PluginLookAndFeel::contrastingColour (juce::Colour c, float alpha)
{
    auto r = c.getFloatRed(), g = c.getFloatGreen(), b = c.getFloatBlue();
    auto brightness = std::sqrt (0.241f * r * r + 0.691f * g * g + 0.068f * b * b);
    return (brightness >= 0.6f ? juce::Colours::black : juce::Colours::white).withAlpha (alpha);
}

//==============================================================================
juce::Typeface::Ptr PluginLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    // For a font made without a family this is JUCE's placeholder name, such as the default
    // sans-serif one, and not the name of a real typeface. That is why the tests below compare
    // with the placeholders.
    auto name = font.getTypefaceName();
    auto style = font.getTypefaceStyle();
    // A substring test, so "Bold Italic" counts as bold too. The default families have no italic
    // face here and use the upright one.
    auto bold = style.contains ("Bold");

    auto face = [this] (Face f) -> juce::Typeface::Ptr { return getTypeface (f); };

    if (name == juce::Font::getDefaultSansSerifFontName())
        return face (bold ? Face::openSansBold : Face::openSansRegular);

    if (name == juce::Font::getDefaultMonospacedFontName())
        return face (bold ? Face::robotoMonoMedium : Face::robotoMonoRegular);

    // One face serves this family, so bold and italic requests get the same letters.
    if (name == knockoutFamily)
        return face (Face::knockoutMedium);

    if (name == titilliumFamily)
    {
        auto light = getTypeface (Face::titilliumWebLight);

        // Light has to be tried first, by its exact style name: isBold tells bold from not bold
        // only, so a light font would otherwise end up with the regular face.
        if (light != nullptr && style == light->getStyle())
            return light;

        return face (font.isBold() ? Face::titilliumWebBold : Face::titilliumWebRegular);
    }

    // Other families are left to the base class, which looks them up in its usual way.
    return juce::LookAndFeel_V3::getTypefaceForFont (font);
}

juce::Font PluginLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return defaultFont.withHeight (13.0f);
}

juce::Font PluginLookAndFeel::getPopupMenuFont()
{
    return defaultFont.withHeight (13.0f);
}

// The "thumbSize" property is used as a radius, not a width: 8 gives a thumb 16 pixels across, and
// the default of 12 gives 24. At 0 or below, drawLinearSliderThumb draws no thumb.
int PluginLookAndFeel::getSliderThumbRadius (juce::Slider& slider)
{
    if (auto* size = slider.getProperties().getVarPointer ("thumbSize"))
        return (int) *size;

    return 12;
}

//==============================================================================
void PluginLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                                              bool isMouseOverButton, bool isButtonDown)
{
    auto colour = backgroundColour.withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f);

    if (button.hasKeyboardFocus (true))
        colour = colour.withMultipliedBrightness (1.3f);

    // Pressed is tested before hover because a button held down by the mouse is normally hovered
    // as well; the other way round, the stronger shift would not show.
    if (isButtonDown)
        colour = colour.contrasting (0.2f);
    else if (isMouseOverButton)
        colour = colour.contrasting (0.1f);

    // Half a pixel in on each side, the one-pixel outline falls on whole pixels and is not cut off
    // at the edge. A button one pixel wide or high leaves nothing to draw, which the next test
    // catches.
    auto area = button.getLocalBounds().toFloat().reduced (0.5f);

    if (area.isEmpty())
        return;

    // The corner follows whichever side gives less: a 100 by 30 button gets min (20, 4.5) = 4.5, a
    // 20 by 40 one min (4, 6) = 4.
    auto cornerSize = juce::jmin (0.2f * (float) button.getWidth(), 0.15f * (float) button.getHeight());

    g.setColour (colour);
    g.fillRoundedRectangle (area, cornerSize);
    // Derived from the final colour, so the outline follows the disabled, focused, hovered and
    // pressed states as well.
    g.setColour (contrastingColour (colour, 0.3f));
    g.drawRoundedRectangle (area, cornerSize, 1.0f);
}

void PluginLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool,
                                      int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox& box)
{
    if (width <= 0 || height <= 0)
        return;

    g.fillAll (box.findColour (juce::ComboBox::backgroundColourId));
    g.setColour (box.findColour (juce::ComboBox::outlineColourId));
    g.drawRect (juce::Rectangle<float> (0.0f, 0.0f, (float) width, (float) height), 1.0f);

    auto bx = (float) buttonX, by = (float) buttonY, bw = (float) buttonW, bh = (float) buttonH;
    juce::Path arrows;
    // Two triangles back to back, sized by the button area. For a 20 by 20 area at 0, 0 the upper
    // one has its tip at (10, 5) and its base at y 9, the lower one its base at y 11 and its tip
    // at (10, 15), which leaves a gap of 2 pixels.
    arrows.addTriangle (bx + 0.5f * bw, by + 0.25f * bh, bx + 0.7f * bw, by + 0.45f * bh, bx + 0.3f * bw, by + 0.45f * bh);
    arrows.addTriangle (bx + 0.5f * bw, by + 0.75f * bh, bx + 0.7f * bw, by + 0.55f * bh, bx + 0.3f * bw, by + 0.55f * bh);

    g.setColour (box.findColour (juce::ComboBox::arrowColourId).withMultipliedAlpha (box.isEnabled() ? 1.0f : 0.3f));
    fillIfVisible (g, arrows);
}

// The caller takes ownership of the returned button. The triangle, pointing up for increment and
// down for decrement, is drawn in unit coordinates and scaled by the button to its own size, less
// the edge indent.
juce::Button* PluginLookAndFeel::createSliderButton (juce::Slider& slider, bool isIncrement)
{
    auto* button = new juce::DrawableButton ({}, juce::DrawableButton::ImageOnButtonBackground);
    button->setEdgeIndent (5);

    juce::Path triangle;

    if (isIncrement)
        triangle.addTriangle (0.0f, 0.9f, 0.5f, 0.0f, 1.0f, 0.9f);
    else
        triangle.addTriangle (0.0f, 0.1f, 0.5f, 1.0f, 1.0f, 0.1f);

    juce::DrawablePath image;
    image.setPath (triangle);
    // The colour is read once, here, so a later change of scheme reaches the arrow only when the
    // slider makes its buttons anew.
    image.setFill (slider.findColour (juce::TextButton::textColourOffId));
    // DrawableButton keeps its own copy of the image, so passing a local object is fine.
    button->setImages (&image);
    return button;
}

// The caller takes ownership of the label. Its colours are fixed from the slider's at this moment,
// so they follow a later colour change only when the text box is created again.
juce::Label* PluginLookAndFeel::createSliderTextBox (juce::Slider& slider)
{
    auto* label = new DesktopLabel();
    auto background = slider.findColour (juce::Slider::textBoxBackgroundColourId);

    label->setColour (juce::Label::textColourId, slider.findColour (juce::Slider::textBoxTextColourId));
    label->setColour (juce::Label::backgroundColourId, background);
    label->setColour (juce::Label::outlineColourId, contrastingColour (slider.findColour (juce::TextButton::buttonColourId), 0.3f));
    // The TextEditor ids set on the label are meant for the editor a juce::Label opens for typing,
    // not for the label's own text.
    label->setColour (juce::TextEditor::textColourId, juce::Colours::black);
    // withAlpha replaces the alpha instead of scaling it, so even a transparent background becomes
    // solid while typing. On a LinearBar the box lies over the bar, and 0.7 lets the bar show
    // through.
    label->setColour (juce::TextEditor::backgroundColourId,
                      background.withAlpha (slider.getSliderStyle() == juce::Slider::LinearBar ? 0.7f : 1.0f));
    label->setColour (juce::TextEditor::outlineColourId, slider.findColour (juce::Slider::textBoxOutlineColourId));
    label->setFont (juce::Font ("Arial", 11.0f, juce::Font::plain));
    return label;
}

//==============================================================================
void PluginLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                          float minSliderPos, float maxSliderPos,
                                          juce::Slider::SliderStyle style, juce::Slider& slider)
{
    if (width <= 0 || height <= 0)
        return;

    // LinearVertical is drawn completely in this method; the other styles that arrive here are
    // split into a background and then a thumb, in that order so that the thumb lies on top.
    if (style != juce::Slider::LinearVertical)
    {
        drawLinearSliderBackground (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
        drawLinearSliderThumb (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
        return;
    }

    // The toolkit hands over the thumb's pixel position; the fill is drawn from the proportion.
    auto proportion = juce::jlimit (0.0f, 1.0f, ((float) (y + height) - sliderPos) / (float) height);
    auto fx = (float) x, fy = (float) y, fw = (float) width, fh = (float) height;
    auto track = slider.findColour (juce::Slider::trackColourId);

    g.setColour (track);
    g.drawRect (juce::Rectangle<float> (fx, fy, fw, fh), 1.0f);
    // With y 0, height 100 and sliderPos 30 the proportion is 0.7, so the fill runs from 30 down
    // to 100. Pixel positions grow downwards, hence the subtraction from 1.
    g.fillRect (juce::Rectangle<float> (fx, fy + (1.0f - proportion) * fh, fw, fh * proportion));
    g.setColour (slider.findColour (juce::Slider::thumbColourId));
    // A bar 10 pixels high centred on the value. At either end of the range half of it reaches 5
    // pixels beyond the track.
    g.fillRect (juce::Rectangle<float> (fx, fy + (1.0f - proportion) * fh - 5.0f, fw, 10.0f));
}

void PluginLookAndFeel::drawLinearSliderBackground (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                                    float minSliderPos, float maxSliderPos,
                                                    juce::Slider::SliderStyle style, juce::Slider& slider)
{
    if (width <= 0 || height <= 0)
        return;

    auto mid = (float) (y + height / 2 - 1);
    auto track = slider.findColour (juce::Slider::trackColourId);
    auto value = slider.findColour (accentColourId);

    if (style == juce::Slider::LinearHorizontal)
    {
        g.setColour (track);
        g.fillRect (juce::Rectangle<float> ((float) x, mid, (float) width, 2.0f));
        g.setColour (value);

        if (hasProperty (slider, "fromCentre"))
        {
            // The middle of the track, wherever the track starts.
            auto centre = (float) x + (float) width * 0.5f;
            // The smaller position is the left edge, which makes this work on both sides of the
            // centre. On a track 200 wide starting at 0, sliderPos 60 fills 60 to 100 and
            // sliderPos 130 fills 100 to 130.
            g.fillRect (juce::Rectangle<float> (juce::jmin (centre, sliderPos), mid, std::abs (sliderPos - centre), 2.0f));
        }
        else
        {
            g.fillRect (juce::Rectangle<float> ((float) x, mid, sliderPos, 2.0f));
        }
    }
    else if (style == juce::Slider::TwoValueHorizontal)
    {
        g.setColour (track);
        g.fillRect (juce::Rectangle<float> ((float) x, mid, (float) width, 2.0f));
        g.setColour (value);
        // The coloured part lies between the two thumbs, so sliderPos is not used for this style.
        g.fillRect (juce::Rectangle<float> (minSliderPos, mid, maxSliderPos - minSliderPos, 2.0f));
    }
    else if (style == juce::Slider::LinearBarVertical)
    {
        auto bx = (float) (x + width / 4 - 1);
        g.setColour (track);
        g.fillRect (juce::Rectangle<float> (bx, (float) y, 4.0f, (float) height));
        g.setColour (value);
        g.fillRect (juce::Rectangle<float> (bx, maxSliderPos, 4.0f, maxSliderPos - minSliderPos));
    }
}

void PluginLookAndFeel::drawLinearSliderThumb (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                               float minSliderPos, float maxSliderPos,
                                               juce::Slider::SliderStyle style, juce::Slider& slider)
{
    auto* thumb = getSliderThumbImage();
    auto r = (float) getSliderThumbRadius (slider);

    // Without a picture the slider simply shows no thumb; its track has already been drawn.
    if (thumb == nullptr || width <= 0 || height <= 0 || r <= 0.0f)
        return;

    auto opacity = slider.isEnabled() ? 1.0f : 0.5f;
    auto top = (float) y + (float) height / 2.0f - r;

    auto drawAt = [&] (float position)
    {
        // The position is the thumb's centre: at 60 with radius 12 the square spans 48 to 72. The
        // picture is fitted inside it with its proportions kept.
        thumb->drawWithin (g, { position - r, top, 2.0f * r, 2.0f * r }, juce::RectanglePlacement::centred, opacity);
    };

    if (style == juce::Slider::TwoValueHorizontal)
    {
        drawAt (minSliderPos);
        drawAt (maxSliderPos);
    }
    else
    {
        drawAt (sliderPos);
    }
}

void PluginLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                          float startAngle, float endAngle, juce::Slider& slider)
{
    // Two pixels are kept free around the ring. A 60 by 50 area gives min (30, 25) - 2 = 23.
    auto radius = (float) (juce::jmin (width / 2, height / 2) - 2);

    if (width <= 0 || height <= 0)
        return;

    // For a rotary slider sliderPos is a proportion from 0 to 1, not a pixel position. Angles are
    // in radians, clockwise from the top.
    auto angle = startAngle + sliderPos * (endAngle - startAngle);
    auto cx = (float) x + (float) width * 0.5f, cy = (float) y + (float) height * 0.5f;
    auto enabled = slider.isEnabled();
    auto hover = slider.isMouseOverOrDragging() && enabled;

    if (auto* knob = getKnobImage())
    {
        // The inset of 7 leaves room for the ring. In a 60 by 60 area the ring runs from radius 25
        // to 28 and the knob reaches 23, which leaves a gap of 2.
        auto area = juce::Rectangle<int> (x, y, width, height).reduced (7);

        if (! area.isEmpty())
        {
            // Fitting comes first and rotation second, because the rotation centre is given in the
            // slider's coordinates, not the picture's. Since angle 0 is the top, the picture has
            // to be drawn with its pointer upwards.
            auto transform = juce::RectanglePlacement (juce::RectanglePlacement::centred)
                                 .getTransformToFit (knob->getDrawableBounds(), area.toFloat())
                                 .rotated (angle, (float) area.getCentreX(), (float) area.getCentreY());
            knob->draw (g, enabled ? 1.0f : 0.3f, transform);
        }
    }

    // The arc helper divides by the radius, so it must not run with 0.
    if (radius <= 0.0f)
        return;

    auto arc = [&] (float from, float to)
    {
        juce::Path segment;
        // The last argument is the inner edge as a proportion of the outer one, which keeps the
        // ring 3 pixels thick at larger sizes: at radius 28 it is 25 / 28.
        segment.addPieSegment (cx - radius, cy - radius, 2.0f * radius, 2.0f * radius, from, to, (radius - 3.0f) / radius);
        return segment;
    };

    g.setColour (slider.findColour (juce::Slider::trackColourId)
                     .withMultipliedAlpha (! enabled ? 0.4f : (hover ? 1.0f : 0.9f)));
    // The track starts at the value's angle, not at startAngle. On a slider without "fromCentre"
    // the two translucent arcs therefore meet without overlapping and mixing their colours.
    fillIfVisible (g, arc (angle, endAngle));

    // With "fromCentre" the value arc grows from the middle of the range: for angles of 1.2 pi to
    // 2.8 pi that is 2 pi, the top of the knob.
    auto valueStart = hasProperty (slider, "fromCentre") ? (startAngle + endAngle) / 2.0f : startAngle;
    g.setColour (slider.findColour (juce::Slider::rotarySliderFillColourId)
                     .withMultipliedAlpha (! enabled ? 0.4f : (hover ? 1.0f : 0.8f)));
    fillIfVisible (g, arc (valueStart, angle));
}

void PluginLookAndFeel::drawGroupComponentOutline (juce::Graphics& g, int width, int height, const juce::String& title,
                                                   const juce::Justification& position, juce::GroupComponent& group)
{
    if (width <= 0 || height <= 0)
        return;

    juce::Font font (16.0f);
    auto w = juce::jmax (0.0f, (float) width - 6.0f);
    auto h = juce::jmax (0.0f, (float) height - font.getAscent() - 3.0f);
    // The limits by half the width and height keep the corner from exceeding a very small group.
    auto cs = juce::jmin (5.0f, w / 2.0f, h / 2.0f);
    // The title gets 8 pixels more than its text but no more than fits between the corners; the
    // inner jmax keeps the upper limit from falling below the lower one in a narrow group.
    auto titleW = title.isEmpty() ? 0.0f
                                  : juce::jlimit (0.0f, juce::jmax (0.0f, w - 2.0f * cs - 8.0f),
                                                  std::ceil (font.getStringWidthFloat (title)) + 8.0f);

    auto titleX = cs + 4.0f;

    // With width 200, corner 5 and a title 68 wide, w is 194 and titleX is 5 + (194 - 10 - 68) / 2
    // = 63. Drawn 3 pixels further on, the title covers 66 to 134, centred on 100.
    if (position.testFlags (juce::Justification::horizontallyCentred))
        titleX = cs + (w - 2.0f * cs - titleW) / 2.0f;
    else if (position.testFlags (juce::Justification::right))
        titleX = w - cs - titleW - 4.0f;

    auto alpha = group.isEnabled() ? 1.0f : 0.5f;

    g.setColour (group.findColour (juce::GroupComponent::outlineColourId).withMultipliedAlpha (alpha));
    // The outline colour fills the whole panel here; no line is stroked. It needs a low alpha,
    // such as the 0.075 in the table, since an opaque one would give a solid block.
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, 10.0f);

    g.setColour (group.findColour (juce::GroupComponent::textColourId).withMultipliedAlpha (alpha));
    g.setFont (font);
    g.drawText (title, juce::roundToInt (titleX + 3.0f), 3, juce::roundToInt (titleW), 16, juce::Justification::centred, true);
}

//==============================================================================
void PluginLookAndFeel::fillTextEditorBackground (juce::Graphics& g, int, int, CentredTextEditor& editor)
{
    // Fills the whole clip region, so the width and height are not needed.
    g.fillAll (editor.findColour (juce::TextEditor::backgroundColourId));
}

// Both schemes set the outline, focused outline and shadow colours to fully transparent, so this
// shows only on an editor that has been given colours of its own. A focused editor that can be
// typed in gets a thicker line and a deeper shadow than a resting or read-only one.
void PluginLookAndFeel::drawTextEditorOutline (juce::Graphics& g, int width, int height, CentredTextEditor& editor)
{
    if (! editor.isEnabled())
        return;

    // The toolkit's own text-editor outline.
    if (editor.hasKeyboardFocus (true) && ! editor.isReadOnly())
    {
        g.setColour (editor.findColour (juce::TextEditor::focusedOutlineColourId));
        g.drawRect (0, 0, width, height, 2);
        g.setOpacity (1.0f);
        auto shadow = editor.findColour (juce::TextEditor::shadowColourId).withMultipliedAlpha (0.75f);
        // The extra 2 pixels of height put the lower edge of the shadow below the box, so it shows
        // less at the bottom than at the top.
        drawBevel (g, 0, 0, width, height + 2, 4, shadow, shadow);
    }
    else
    {
        g.setColour (editor.findColour (juce::TextEditor::outlineColourId));
        g.drawRect (0, 0, width, height);
        g.setOpacity (1.0f);
        auto shadow = editor.findColour (juce::TextEditor::shadowColourId);
        drawBevel (g, 0, 0, width, height + 2, 3, shadow, shadow);
    }
}

// The caller owns the caret. Its colour comes from caretColourId, which the table copies from the
// accent colour.
juce::CaretComponent* PluginLookAndFeel::createCaretComponent (juce::Component* keyFocusOwner)
{
    return new juce::CaretComponent (keyFocusOwner);
}

} // namespace fervaline
