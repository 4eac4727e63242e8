/*
 * Checks the dark and light look-and-feels, the holder they share, the icon set and the label that
 * edits on the desktop. The drawing tests call a draw method directly inside PixelProbe::paint, on
 * a ground of known colour, and then ask for single pixels at places worked out by hand. The
 * expected colours mostly come from the look-and-feel under test, laid over that ground. The
 * remaining tests inspect what the lookups and factory methods return. The holder is shared by the
 * whole process, and its test deletes it and makes it again.
 */
#include "../../Source/ui/PixelProbe.h"

#include "support/fervaline_TestSupport.h"

#include <effects/editor/fervaline_DarkPluginLookAndFeel.h>
#include <effects/editor/fervaline_DesktopLabel.h>
#include <effects/editor/fervaline_LightPluginLookAndFeel.h>
#include <effects/editor/fervaline_PluginLookAndFeelInstances.h>

#include <cmath>

namespace fervaline_test
{

using fervaline::PluginLookAndFeel;
using Face = PluginLookAndFeel::Face;

//==============================================================================
TEST (PluginLookAndFeelInstances, OneHolderUntilItIsDeletedThenANewOne)
{
    // The first call makes the holder and the second must hand back the same pointer.
    auto* first = fervaline::PluginLookAndFeelInstances::getInstance();
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (fervaline::PluginLookAndFeelInstances::getInstance(), first);

    // A dynamic_cast of a pointer gives null on a type mismatch, so a non-null result proves that
    // true selects the dark class and false the light one.
    EXPECT_NE (dynamic_cast<fervaline::DarkPluginLookAndFeel*> (&first->getLookAndFeel (true)), nullptr);
    EXPECT_NE (dynamic_cast<fervaline::LightPluginLookAndFeel*> (&first->getLookAndFeel (false)), nullptr);

    // The variants hand out their own pictures from the holder: the dark logo is not the light one.
    auto& dark = first->getLookAndFeel (true);
    auto& light = first->getLookAndFeel (false);
    // This has to be an ASSERT: if the logo and picture 3 were both null, the comparison below
    // would pass without proving anything.
    ASSERT_NE (dark.getLogo(), nullptr);
    EXPECT_EQ (dark.getLogo(), first->getIconSet().getDrawable (3));
    EXPECT_EQ (light.getSliderThumbImage(), first->getIconSet().getDrawable (2));

    // Deleting the holder must also clear the stored instance pointer. The check uses
    // getInstanceWithoutCreating because getInstance would make a new holder and hide a pointer
    // that was not cleared.
    delete first;
    EXPECT_EQ (fervaline::PluginLookAndFeelInstances::getInstanceWithoutCreating(), nullptr);

    // A look-and-feel left without the holder draws without pictures rather than making one.
    fervaline::DarkPluginLookAndFeel orphan;
    EXPECT_EQ (orphan.getKnobImage(), nullptr);
    // Asking the orphan for its picture must not have created a holder as a side effect.
    EXPECT_EQ (fervaline::PluginLookAndFeelInstances::getInstanceWithoutCreating(), nullptr);

    // The new holder is compared with itself, not with the deleted one, because the allocator may
    // hand out the same address again.
    auto* second = fervaline::PluginLookAndFeelInstances::getInstance();
    ASSERT_NE (second, nullptr);
    EXPECT_EQ (fervaline::PluginLookAndFeelInstances::getInstanceWithoutCreating(), second);
}

TEST (PluginIconSet, HasEveryNumberedShapeAndPictureAndNothingBeyond)
{
    // The icon set is made directly here, so the test needs no holder.
    fervaline::PluginIconSet icons;

    for (int i = 0; i < fervaline::PluginIconSet::numShapes; ++i)
    {
        SCOPED_TRACE (i);
        auto bounds = icons.getShape (i).getBounds();
        // Emptiness is checked separately because a rectangle of no size at 0, 0 would still count
        // as contained in the unit square.
        EXPECT_FALSE (bounds.isEmpty());
        EXPECT_TRUE (juce::Rectangle<float> (0.0f, 0.0f, 1.0f, 1.0f).contains (bounds));   // stored in the unit square
    }

    for (int i = 0; i < fervaline::PluginIconSet::numDrawables; ++i)
        EXPECT_NE (icons.getDrawable (i), nullptr) << i;

    // An index just outside the range gives an empty path or a null picture, so callers can test
    // the result instead of the index. With numShapes entries the last valid index is numShapes -
    // 1.
    EXPECT_TRUE (icons.getShape (-1).isEmpty());
    EXPECT_TRUE (icons.getShape (fervaline::PluginIconSet::numShapes).isEmpty());
    EXPECT_EQ (icons.getDrawable (fervaline::PluginIconSet::numDrawables), nullptr);
}

//==============================================================================
TEST (PluginLookAndFeel, ThumbRadiusComesFromTheThumbSizeProperty)
{
    fervaline::LightPluginLookAndFeel lookAndFeel;

    // The size is a juce::var because component properties are untyped: a row can hold a number, a
    // text or nothing.
    struct Case { const char* name; juce::var thumbSize; int expected; };
    const Case cases[] =
    {
        { "no property", juce::var(),  12 },
        { "20",          20,           20 },
        { "text 7",      "7",          7 },
        { "zero",        0,            0 }
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::Slider slider;

        // A void var stands for "property not set". Storing it would create the property, and the
        // first row would no longer test a slider without one.
        if (! c.thumbSize.isVoid())
            slider.getProperties().set ("thumbSize", c.thumbSize);

        // The default of 12 applies only when the property is missing. A stored 0 stays 0, so the
        // lookup must test for presence and not for a non-zero value, and the text "7" is
        // converted to the number 7.
        EXPECT_EQ (lookAndFeel.getSliderThumbRadius (slider), c.expected);
    }
}

TEST (PluginLookAndFeel, TypefaceFollowsFamilyAndStyle)
{
    fervaline::DarkPluginLookAndFeel lookAndFeel;
    // The light style's name is read from the typeface itself, so the "titillium light" row below
    // asks for exactly the name the font carries.
    auto lightStyle = lookAndFeel.getTypeface (Face::titilliumWebLight)->getStyle();

    // Null faces are ruled out first: in the loop below two null pointers would compare equal and
    // a row could pass with no font loaded.
    for (int i = 0; i < PluginLookAndFeel::numFaces; ++i)
        ASSERT_NE (lookAndFeel.getTypeface ((Face) i), nullptr) << "face " << i;

    // Asking for bold does not always lead to a face with Bold in its name: the monospaced family
    // gives robotoMonoMedium and the knockout family knockoutMedium.
    struct Case { const char* name; juce::Font font; Face expected; };
    const Case cases[] =
    {
        { "sans bold",         juce::Font (juce::Font::getDefaultSansSerifFontName(), "Bold", 14.0f),    Face::openSansBold },
        { "sans plain",        juce::Font (juce::Font::getDefaultSansSerifFontName(), "Regular", 14.0f), Face::openSansRegular },
        { "mono bold",         juce::Font (juce::Font::getDefaultMonospacedFontName(), "Bold", 14.0f),   Face::robotoMonoMedium },
        { "mono plain",        juce::Font (juce::Font::getDefaultMonospacedFontName(), 14.0f, 0),        Face::robotoMonoRegular },
        { "knockout",          juce::Font (PluginLookAndFeel::knockoutFamily, 14.0f, juce::Font::bold),  Face::knockoutMedium },
        { "titillium light",   juce::Font (PluginLookAndFeel::titilliumFamily, lightStyle, 14.0f),       Face::titilliumWebLight },
        { "titillium bold",    juce::Font (PluginLookAndFeel::titilliumFamily, 14.0f, juce::Font::bold), Face::titilliumWebBold },
        { "titillium plain",   juce::Font (PluginLookAndFeel::titilliumFamily, 14.0f, 0),                Face::titilliumWebRegular }
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // This compares typeface pointers, so the lookup must return the very object that
        // getTypeface holds, not another one with the same name.
        EXPECT_EQ (lookAndFeel.getTypefaceForFont (c.font), lookAndFeel.getTypeface (c.expected));
    }

    // A family that is not among the nine: the toolkit's own choice, none of the suite's faces.
    juce::Font other ("DejaVu Serif", 14.0f, 0);
    // The names are compared with the toolkit's own answer for the same font, so the test does not
    // depend on this family being installed: a substitute would show up on both sides.
    auto chosen = lookAndFeel.getTypefaceForFont (other);
    ASSERT_NE (chosen, nullptr);
    EXPECT_EQ (chosen->getName(), juce::Font::getDefaultTypefaceForFont (other)->getName());

    for (int i = 0; i < PluginLookAndFeel::numFaces; ++i)
        EXPECT_NE (chosen, lookAndFeel.getTypeface ((Face) i)) << "face " << i;
}

TEST (PluginLookAndFeel, ColoursCopiedFromOthersTakeTheirSchemesValue)
{
    fervaline::DarkPluginLookAndFeel dark;
    fervaline::LightPluginLookAndFeel light;

    using PLF = PluginLookAndFeel;
    // Each row says that a component colour must equal another colour of the same scheme. The
    // values themselves are left out, so a palette can change without touching this table.
    struct Copy { const char* name; int id; int source; };
    const Copy copies[] =
    {
        { "grid lines",        PLF::gridLineColourId,                  PLF::lineColourId },
        { "grid text",         PLF::gridTextColourId,                  PLF::foregroundColourId },
        { "editor text",       juce::TextEditor::textColourId,         PLF::accentColourId },
        { "button on",         juce::TextButton::buttonOnColourId,     PLF::orangeColourId },
        { "button text on",    juce::TextButton::textColourOnId,       PLF::orangeColourId },
        { "combo arrow",       juce::ComboBox::arrowColourId,          PLF::foregroundColourId },
        { "group text",        juce::GroupComponent::textColourId,     PLF::groupTextColourId }
    };

    // The casts give both entries one pointer type; an initializer list of two different classes
    // could not be deduced.
    for (auto* lookAndFeel : { (PLF*) &dark, (PLF*) &light })
    {
        for (auto& c : copies)
        {
            SCOPED_TRACE (c.name);
            EXPECT_EQ (lookAndFeel->findColour (c.id), lookAndFeel->findColour (c.source));
        }

        // The button colour is derived and not copied: it is the scheme's base colour made
        // brighter by 0.05.
        EXPECT_EQ (lookAndFeel->findColour (juce::TextButton::buttonColourId),
                   lookAndFeel->findColour (PLF::baseColourId).brighter (0.05f));
    }

    // The schemes differ where the tables do, including the one row that copies in one scheme only.
    EXPECT_NE (dark.findColour (PLF::foregroundColourId), light.findColour (PLF::foregroundColourId));
    // The tooltip text is a fixed colour in the dark scheme but follows the foreground colour in
    // the light one, so it cannot be a row in the shared table above.
    EXPECT_EQ (dark.findColour (juce::TooltipWindow::textColourId), juce::Colour (0xff008000));
    EXPECT_EQ (light.findColour (juce::TooltipWindow::textColourId), light.findColour (PLF::foregroundColourId));
}

TEST (PluginLookAndFeel, ContrastingColourIsBlackOnBrightColours)
{
    // Blue has one channel at full strength and still expects white, so the choice must rest on
    // how bright a colour looks and not on its largest channel.
    struct Case { juce::Colour colour; juce::Colour expected; };
    const Case cases[] =
    {
        { juce::Colours::white,     juce::Colours::black },
        { juce::Colours::yellow,    juce::Colours::black },
        { juce::Colours::black,     juce::Colours::white },
        { juce::Colours::blue,      juce::Colours::white },   // bright to the eye only a little
        { juce::Colour (0xff131624), juce::Colours::white }
    };

    // The alpha argument must reach the result: white with 0.3 gives black at alpha 0.3, not
    // opaque black.
    for (auto& c : cases)
        EXPECT_EQ (PluginLookAndFeel::contrastingColour (c.colour, 0.3f), c.expected.withAlpha (0.3f)) << c.colour.toString();
}

//==============================================================================
/** Paints a 100 x 100 rotary slider at 0.75 of a range from -2.4 to 2.4 radians over black. */
class RotarySliderArcs  : public ::testing::Test
{
protected:
    PixelProbe paintSlider (bool withFromCentre)
    {
        slider.setLookAndFeel (&lookAndFeel);
        slider.setSize (100, 100);

        if (withFromCentre)
            slider.getProperties().set ("fromCentre", false);    // present, whatever its value

        // The value angle follows from the 0.75 passed below: -2.4 + 0.75 * 4.8 = 1.2 radians,
        // right of the top. The tests choose their ring positions around that angle.
        PixelProbe probe (100, 100, juce::Colours::black);
        probe.paint ([&] (juce::Graphics& g)
        {
            lookAndFeel.drawRotarySlider (g, 0, 0, 100, 100, 0.75f, startAngle, endAngle, slider);
        });
        return probe;
    }

    /** The pixel in the middle of the 3-pixel ring at an angle (0 at the top, clockwise). */
    static juce::Point<int> onRing (float angle)
    {
        // The ring's outer radius is 48 and its middle lies half of 3 pixels further in, at 46.5.
        // Cosine is subtracted because y grows downwards. Angle 0.3 gives 50 + 13.7 and 50 - 44.4,
        // so pixel (64, 6); angle -2.0 gives (8, 69).
        const float r = 48.0f - 1.5f;
        return { juce::roundToInt (50.0f + r * std::sin (angle)), juce::roundToInt (50.0f - r * std::cos (angle)) };
    }

    juce::Colour valueColour() const
    {
        // The arc is drawn at 0.8 of its colour's alpha, so the expected pixel is that colour
        // blended over the black ground.
        return juce::Colours::black.overlaidWith (lookAndFeel.findColour (juce::Slider::rotarySliderFillColourId)
                                                      .withMultipliedAlpha (0.8f));
    }

    // Declared before the slider on purpose: members are destroyed in reverse order, and the
    // slider keeps a pointer to this look-and-feel, which must therefore outlive it.
    fervaline::LightPluginLookAndFeel lookAndFeel;   // made on its own: no knob picture
    juce::Slider slider { juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox };
    const float startAngle = -2.4f, endAngle = 2.4f;
};

TEST_F (RotarySliderArcs, FromCentreEvenWhenFalseLightsFromTheMiddle)
{
    auto probe = paintSlider (true);
    // With the property set, the lit arc runs from 0 to 1.2 radians. So 0.3 is inside it, -2.0
    // lies before the middle and 2.2 lies past the value but before the end at 2.4.
    auto nearMiddle = onRing (0.3f), nearStart = onRing (-2.0f), nearEnd = onRing (2.2f);

    EXPECT_TRUE (probe.hasColourAt (nearMiddle.x, nearMiddle.y, valueColour(), 6));
    // Nothing at all may be drawn here, not even the unlit track: with the property set, this part
    // of the ring stays as the ground was.
    EXPECT_TRUE (probe.isUntouchedAt (nearStart.x, nearStart.y));
    EXPECT_FALSE (probe.isUntouchedAt (nearEnd.x, nearEnd.y));   // the track arc beyond the value
}

TEST_F (RotarySliderArcs, WithoutThePropertyLightsFromTheStart)
{
    // Now the lit arc runs from -2.4 to 1.2, so -2.0 falls inside it. The same pixel stays
    // untouched in the test above, which makes the property the only difference.
    auto probe = paintSlider (false);
    auto nearStart = onRing (-2.0f);

    EXPECT_TRUE (probe.hasColourAt (nearStart.x, nearStart.y, valueColour(), 6));
}

TEST (PluginLookAndFeel, SlidersAndComboBoxesOfNoSizeDrawNothing)
{
    fervaline::LightPluginLookAndFeel lookAndFeel;
    juce::Slider slider;
    juce::ComboBox box;

    struct Case { int width, height; };
    // One side is zero or negative in each case while the other stays usable, so a draw method
    // that checked just one of them would leave marks.
    for (auto c : { Case { 0, 40 }, Case { 40, 0 }, Case { -10, 40 } })
    {
        // A new probe for each size keeps marks from one case out of the next one's count.
        PixelProbe probe (50, 50);
        probe.paint ([&] (juce::Graphics& g)
        {
            lookAndFeel.drawRotarySlider (g, 0, 0, c.width, c.height, 0.5f, -2.0f, 2.0f, slider);
            lookAndFeel.drawLinearSlider (g, 0, 0, c.width, c.height, 10.0f, 0.0f, 0.0f, juce::Slider::LinearHorizontal, slider);
            lookAndFeel.drawLinearSlider (g, 0, 0, c.width, c.height, 10.0f, 0.0f, 0.0f, juce::Slider::LinearVertical, slider);
            lookAndFeel.drawComboBox (g, c.width, c.height, false, 0, 0, 10, 10, box);
        });
        EXPECT_EQ (probe.countChangedPixels(), 0) << c.width << " x " << c.height;
    }
}

TEST (PluginLookAndFeel, VerticalSliderFillsUpToTheThumb)
{
    // The toolkit gives the thumb's pixel position; the fill must end there, not at a proportion
    // taken from the pixel number.
    fervaline::DarkPluginLookAndFeel lookAndFeel;
    juce::Slider slider (juce::Slider::LinearVertical, juce::Slider::NoTextBox);
    slider.setLookAndFeel (&lookAndFeel);
    auto thumb = lookAndFeel.findColour (juce::Slider::thumbColourId);

    PixelProbe probe (20, 100, juce::Colours::black);
    probe.paint ([&] (juce::Graphics& g)
    {
        lookAndFeel.drawLinearSlider (g, 0, 0, 20, 100, 70.0f, 0.0f, 0.0f, juce::Slider::LinearVertical, slider);
    });

    // Column 10 is the middle of the 20-pixel width. The fill rises from the bottom at y 100 to
    // the thumb at 70, so row 70 has the thumb colour while row 40, 30 pixels higher, must not.
    EXPECT_TRUE (probe.hasColourAt (10, 70, juce::Colours::black.overlaidWith (thumb)));
    EXPECT_FALSE (probe.hasColourAt (10, 40, juce::Colours::black.overlaidWith (thumb)));
}

TEST (PluginLookAndFeel, ButtonBackgroundFollowsPressHoverAndEnablement)
{
    fervaline::DarkPluginLookAndFeel lookAndFeel;
    const juce::Colour base (0xff2060a0), ground (juce::Colours::black);

    // Hover and press reach the draw method as arguments, but enablement is read from the button,
    // which is why it is set on the component.
    struct Case { const char* name; bool over, down, enabled; juce::Colour expectedFill; };
    // The pressed row also has the mouse over the button, so press must win over hover. The
    // disabled fill is half transparent: over black, (32, 96, 160) becomes about (16, 48, 80).
    const Case cases[] =
    {
        { "idle",     false, false, true,  base },
        { "hovered",  true,  false, true,  base.contrasting (0.1f) },
        { "pressed",  true,  true,  true,  base.contrasting (0.2f) },
        { "disabled", false, false, false, base.withMultipliedAlpha (0.5f) }
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::TextButton button;
        button.setBounds (0, 0, 60, 24);
        button.setEnabled (c.enabled);

        PixelProbe probe (60, 24, ground);
        probe.paint ([&] (juce::Graphics& g) { lookAndFeel.drawButtonBackground (g, button, base, c.over, c.down); });

        EXPECT_TRUE (probe.hasColourAt (30, 12, ground.overlaidWith (c.expectedFill)));
        EXPECT_TRUE (probe.isUntouchedAt (0, 0));    // the rounded corner stays clear
    }
}

TEST (PluginLookAndFeel, GroupOutlineIsAFilledPanelFadedWhenDisabled)
{
    fervaline::DarkPluginLookAndFeel lookAndFeel;
    const juce::Colour ground (juce::Colours::black);
    // The group's outline colour is used as the fill of the whole panel, which is why it is looked
    // for in the middle and not along the edge.
    auto panel = lookAndFeel.findColour (juce::GroupComponent::outlineColourId);

    for (auto enabled : { true, false })
    {
        SCOPED_TRACE (enabled ? "enabled" : "disabled");
        juce::GroupComponent group;
        group.setLookAndFeel (&lookAndFeel);
        group.setEnabled (enabled);

        PixelProbe probe (120, 80, ground);
        probe.paint ([&] (juce::Graphics& g)
        {
            lookAndFeel.drawGroupComponentOutline (g, 120, 80, "Title", juce::Justification::centredLeft, group);
        });

        // The point (60, 60) is inside the panel and well below the title, so only the fill can
        // colour it.
        EXPECT_TRUE (probe.hasColourAt (60, 60, ground.overlaidWith (panel.withMultipliedAlpha (enabled ? 1.0f : 0.5f))));
        EXPECT_TRUE (probe.isUntouchedAt (0, 0));
        // Glyphs crossed by a row make its colour change again and again, while a plain panel
        // gives no changes. Row 11 must therefore cross the title, and row 40 shows that the text
        // does not reach further down.
        EXPECT_GE (probe.countColourChangesAlongRow (11, { 8, 60 }, 30), 4);    // the title's glyphs, top left
        EXPECT_EQ (probe.countColourChangesAlongRow (40, { 8, 60 }, 30), 0);
    }
}

TEST (PluginLookAndFeel, HorizontalSliderValueStartsAtTheCentreOnlyWithFromCentre)
{
    fervaline::DarkPluginLookAndFeel lookAndFeel;
    auto value = juce::Colours::black.overlaidWith (lookAndFeel.findColour (PluginLookAndFeel::accentColourId));

    struct Case { const char* name; bool fromCentre; bool litLeftOfCentre; };
    const Case cases[] = { { "from the start", false, true }, { "from the centre", true, false } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
        slider.setLookAndFeel (&lookAndFeel);

        // The property is set to 0 to show that its presence counts, not its value.
        if (c.fromCentre)
            slider.getProperties().set ("fromCentre", 0);

        // Thumb at 80 of 100: the bar lies in y 9..10 (mid = 0 + 20 / 2 - 1).
        PixelProbe probe (100, 20, juce::Colours::black);
        probe.paint ([&] (juce::Graphics& g)
        {
            lookAndFeel.drawLinearSliderBackground (g, 0, 0, 100, 20, 80.0f, 0.0f, 0.0f, juce::Slider::LinearHorizontal, slider);
        });

        // From the start the bar covers x 0 to 80, which includes 20 and 65. From the centre it
        // covers 50 to 80, which keeps 65 and leaves out 20. In both cases 90 is past the thumb.
        EXPECT_TRUE (probe.hasColourAt (65, 9, value));                       // between centre and thumb
        EXPECT_EQ ((bool) probe.hasColourAt (20, 9, value), c.litLeftOfCentre);
        EXPECT_FALSE (probe.hasColourAt (90, 9, value));                      // beyond the thumb
    }
}

TEST (PluginLookAndFeel, SliderButtonsAreTrianglesInTheSlidersTextColour)
{
    fervaline::LightPluginLookAndFeel lookAndFeel;
    juce::Slider slider;
    // The colour is set on this slider alone, so a red triangle proves that the button takes its
    // colour from the slider and not from the scheme.
    slider.setColour (juce::TextButton::textColourOffId, juce::Colours::red);

    for (auto increment : { true, false })
    {
        SCOPED_TRACE (increment ? "increment" : "decrement");
        // The factory returns a raw pointer that the caller owns. The casts below only look into
        // the object and must not outlive it.
        std::unique_ptr<juce::Button> button (lookAndFeel.createSliderButton (slider, increment));
        auto* drawableButton = dynamic_cast<juce::DrawableButton*> (button.get());
        ASSERT_NE (drawableButton, nullptr);
        EXPECT_EQ (drawableButton->getStyle(), juce::DrawableButton::ImageOnButtonBackground);
        EXPECT_EQ (drawableButton->getEdgeIndent(), 5);

        auto* image = dynamic_cast<juce::DrawablePath*> (drawableButton->getNormalImage());
        ASSERT_NE (image, nullptr);
        EXPECT_EQ (image->getFill().colour, juce::Colours::red);
        // The path lies in a unit square with y downwards. At mid-width the upward triangle
        // includes y 0.1 but not 0.95, and the downward one the reverse, so the two checks tell
        // the directions apart.
        EXPECT_EQ (image->getPath().contains (0.5f, 0.1f), increment);     // the point is at the top
        EXPECT_EQ (image->getPath().contains (0.5f, 0.95f), ! increment);
    }
}

TEST (PluginLookAndFeel, SliderTextBoxIsADesktopLabelInTheSlidersColours)
{
    fervaline::DarkPluginLookAndFeel lookAndFeel;

    // The text editor's background is see-through only for the bar style, at alpha 0.7; the other
    // style gets the text box colour unchanged.
    struct Case { juce::Slider::SliderStyle style; float editorAlpha; };
    for (auto c : { Case { juce::Slider::LinearBar, 0.7f }, Case { juce::Slider::LinearHorizontal, 1.0f } })
    {
        juce::Slider slider (c.style, juce::Slider::TextBoxBelow);
        slider.setColour (juce::Slider::textBoxBackgroundColourId, juce::Colours::navy);
        // The outline expected below, black at alpha 0.3, is what contrastingColour gives for this
        // white with 0.3.
        slider.setColour (juce::TextButton::buttonColourId, juce::Colours::white);

        std::unique_ptr<juce::Label> label (lookAndFeel.createSliderTextBox (slider));
        ASSERT_NE (dynamic_cast<fervaline::DesktopLabel*> (label.get()), nullptr);
        EXPECT_EQ (label->findColour (juce::Label::outlineColourId), juce::Colours::black.withAlpha (0.3f));
        EXPECT_EQ (label->findColour (juce::Label::backgroundColourId), juce::Colours::navy);
        EXPECT_EQ (label->findColour (juce::TextEditor::backgroundColourId), juce::Colours::navy.withAlpha (c.editorAlpha));
        EXPECT_EQ (label->findColour (juce::TextEditor::textColourId), juce::Colours::black);
        EXPECT_FLOAT_EQ (label->getFont().getHeight(), 11.0f);
    }
}

TEST (DesktopLabel, TypesOnTheDesktopAndGoesBackWhereItWas)
{
    // The label is put on a real desktop here, which on Linux needs an X display.
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        FERVALINE_SKIP_UNLESS_PROMISED ("needs a display");

    juce::Component parent;
    parent.setBounds (100, 100, 200, 100);
    parent.addToDesktop (0);

    fervaline::DesktopLabel label;
    label.setEditable (true);
    parent.addAndMakeVisible (label);
    label.setBounds (10, 20, 80, 18);

    // Opening the editor must take the label out of its parent and make it a desktop window of its
    // own.
    label.showEditor();
    EXPECT_TRUE (label.isOnDesktop());
    EXPECT_EQ (label.getParentComponent(), nullptr);

    // The label must return to its parent with its old bounds. On the desktop, positions count
    // from the screen, where this spot is (110, 120), so the offset of the parent at (100, 100)
    // has to be gone again to give (10, 20).
    label.hideEditor (true);
    EXPECT_FALSE (label.isOnDesktop());
    EXPECT_EQ (label.getParentComponent(), &parent);
    EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (10, 20, 80, 18));
}

} // namespace fervaline_test
