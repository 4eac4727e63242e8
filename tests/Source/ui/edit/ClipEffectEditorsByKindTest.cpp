/*
 * Opens the rows of the clip effects editor, one kind of effect at a time, and checks that each
 * shows and edits the right part of its effect. Every fixture helper builds a chain with a single
 * effect, casts row 0 to the expected editor and keeps a pointer to the effect behind it, so tests
 * act on the row and read the result from the effect. Menu choices are queued in services before
 * the click that opens the menu. Where a change arrives through the message loop, the test
 * dispatches messages before it looks.
 */
#include "ClipEffectsEditorTestFixture.h"
#include "ui/edit/AutomationButtonBase.h"
#include "ui/edit/FadeInOutEditor.h"
#include "ui/edit/FilterEditor.h"
#include "ui/edit/PitchShiftEditor.h"
#include "ui/edit/StepVolumeEditor.h"
#include "ui/edit/VolumeEditor.h"
#include "ui/edit/WarpTimeEditor.h"
#include "ui/edit/trackitems/StripComponent.h"

#include <fervaline_engine/model/clips/fervaline_FilterEffect.h>
#include <fervaline_engine/model/clips/fervaline_LevelClipEffects.h>
#include <fervaline_engine/model/tempo/fervaline_TempoSequence.h>
#include <fervaline_engine/plugins/fervaline_PitchShiftFilter.h>
#include <fervaline_engine/plugins/fervaline_VolumeAndPanFilter.h>

using namespace fervaline_engine;
using fervaline_test::ClipEffectsEditorTest;

//==============================================================================
/** A fade row 400 pixels wide over the 4 s clip: 0.01 s per pixel. */
class FadeInOutEditorTest  : public ClipEffectsEditorTest
{
protected:
    // Sets the fades before the bounds and the source range, so the row is laid out from the final
    // values. With 400 pixels for 4 s, a fade of 0.5 s ends 50 pixels from its side of the row.
    // The fade pointer belongs to the row opened last.
    FadeInOutEditor& openFadeRow (double in, double out)
    {
        auto& editor = openWithChain ({ ClipEffect::EffectType::fadeInOut });
        auto* row = dynamic_cast<FadeInOutEditor*> (editor.getRow (0));
        EXPECT_NE (row, nullptr);
        fade = dynamic_cast<FadeInOutEffect*> (&row->getEffect());
        fade->setFadeIn (in);
        fade->setFadeOut (out);
        row->setBounds (0, 0, 400, 40);
        row->setSourceTimeRange ({ 0.0, 4.0 });
        return *row;
    }

    FadeInOutEffect* fade = nullptr;
};

TEST_F (FadeInOutEditorTest, DraggingAHandleSetsItsFadeInOneUndoStep)
{
    // The in and out values are the fades expected after the drag, both starting from 0.5 s.
    // Moving the fade-out handle to the right shortens its fade, since that is measured back from
    // the clip's end: 10 pixels take 0.5 s to 0.4 s. In the last case a fade in of 4.0 s and a
    // fade out of 0.5 s add up to 4.5 s, so both are multiplied by 4 / 4.5, giving about 3.56 s
    // and 0.44 s that just fill the clip.
    struct Case { const char* name; bool fadeInHandle; float dx; double in, out; };
    const Case cases[] = {
        { "fade in 10 px right",   true,  10.0f,  0.6, 0.5 },
        { "fade in 10 px left",    true,  -10.0f, 0.4, 0.5 },
        { "fade out 10 px right",  false, 10.0f,  0.5, 0.4 },
        { "fade in past the end",  true,  500.0f, 4.0 * 4.0 / 4.5, 4.0 * 0.5 / 4.5 },   // scaled to fit
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A new row for each case, so that no case starts from the fades the one before it left.
        auto& row = openFadeRow (0.5, 0.5);
        ASSERT_DOUBLE_EQ (row.getSecondsPerPixel(), 0.01);
        auto& handle = c.fadeInHandle ? row.getFadeInDragger() : row.getFadeOutDragger();
        // The fade-in handle has its left edge where the fade ends, at 50. The fade-out handle has
        // its right edge where its fade starts, at 400 - 50 = 350, so its width is taken off.
        EXPECT_EQ (handle.getX(), c.fadeInHandle ? 50 : 350 - FadeInOutEditor::handleSize);

        fervaline_test::MouseDriver mouse (handle, &services);
        mouse.down ({ 4.0f, 4.0f });
        const int startX = handle.getX();

        // The handle follows the fade: each position is in its coordinates at that time.
        for (int step = 1; step <= 2; ++step)
            mouse.drag ({ 4.0f + c.dx * (float) step / 2.0f - (float) (handle.getX() - startX), 4.0f });

        mouse.up ({ 4.0f + c.dx - (float) (handle.getX() - startX), 4.0f });
        EXPECT_NEAR (fade->fadeIn.get(), c.in, 1.0e-9);
        EXPECT_NEAR (fade->fadeOut.get(), c.out, 1.0e-9);

        // A single undo must bring back both fades, also in the scaled case, where one drag
        // changed the two of them.
        edit->getUndoManager().undo();
        EXPECT_NEAR (fade->fadeIn.get(), 0.5, 1.0e-9);
        EXPECT_NEAR (fade->fadeOut.get(), 0.5, 1.0e-9);
    }
}

TEST_F (FadeInOutEditorTest, HandlesNeverCrossAndHideOnASmallRow)
{
    auto& row = openFadeRow (2.2, 1.8);     // the handles' places would cross by 8 pixels
    EXPECT_LE (row.getFadeInDragger().getX(), row.getFadeOutDragger().getX());
    // The fades meet exactly, as 2.2 + 1.8 = 4.0. The fade-in handle would start at 220 and the
    // fade-out handle at 220 less its width, so the fade-in handle is pulled back to the same
    // place.
    EXPECT_EQ (row.getFadeInDragger().getX(), 220 - FadeInOutEditor::handleSize);
    EXPECT_TRUE (row.getFadeInDragger().isVisible());

    row.setSize (400, 16);
    EXPECT_FALSE (row.getFadeInDragger().isVisible());
    EXPECT_FALSE (row.getFadeOutDragger().isVisible());
}

TEST_F (FadeInOutEditorTest, TheTypeMenuSetsTheHandlesCurve)
{
    auto& row = openFadeRow (0.5, 0.5);
    services.addAnswer (3);
    // The right button opens the menu for the handle under the mouse, and the queued answer 3
    // becomes that fade's type. The other fade must keep its type 1.
    fervaline_test::MouseDriver (row.getFadeOutDragger()).down ({ 4.0f, 4.0f }, juce::ModifierKeys::rightButtonModifier);

    // The menu's result is delivered through the message queue. A message posted after the press
    // runs behind those already queued, so once the flag is set the result has been handled. The
    // flag is shared because the callback could still be waiting if the test returned early.
    auto done = std::make_shared<bool> (false);
    juce::MessageManager::callAsync ([done] { *done = true; });
    ASSERT_TRUE (fervaline_test::pumpUntil ([done] { return *done; }));
    EXPECT_EQ (fade->fadeOutType.get(), 3);
    EXPECT_EQ (fade->fadeInType.get(), 1);
}

TEST_F (FadeInOutEditorTest, TheFadeShapesAreDrawnInTheFadeColourOverTheirOwnSpans)
{
    auto& row = openFadeRow (1.0, 0.0);
    // The image starts out fully transparent, so alpha tells painted pixels from untouched ones.
    juce::Image image (juce::Image::ARGB, row.getWidth(), row.getHeight(), true);
    {
        juce::Graphics g (image);
        row.paint (g);
    }

    // The fade in rises from the bottom left: white at the bottom of its span, not at the top
    // of its start, and nothing past its end.
    EXPECT_GT (image.getPixelAt (50, 38).getBrightness(), 0.8f);
    // The fade covers x = 0 to 100, as 1 s is 100 pixels. The point at (2, 2) is above the rising
    // shape, and x = 200 is well past its end. That last check multiplies brightness by alpha, so
    // a faint background there doesn't count as the fade's colour.
    EXPECT_LT (image.getPixelAt (2, 2).getFloatAlpha(), 0.1f);
    EXPECT_LT (image.getPixelAt (200, 38).getBrightness() * image.getPixelAt (200, 38).getFloatAlpha(), 0.5f);
}

//==============================================================================
TEST_F (ClipEffectsEditorTest, CurveRowsShowTheirEffectsParameterOverTheRowsSourceTime)
{
    using T = ClipEffect::EffectType;

    struct Case { const char* name; T kind; };
    for (auto c : { Case { "volume", T::volume }, Case { "pitch shift", T::pitchShift } })
    {
        SCOPED_TRACE (c.name);
        auto& editor = openWithChain ({ c.kind });
        auto* row = dynamic_cast<CurveClipEffectEditor*> (editor.getRow (0));
        ASSERT_NE (row, nullptr);
        ASSERT_NE (row->getCurveEditor(), nullptr);

        // The parameter is fetched from the effect's own plugin, independently of the row, so the
        // comparison shows that the row picked the right one. The casts to a reference throw if
        // the plugin is of another type.
        AutomatableParameter* expected = nullptr;

        if (auto* v = dynamic_cast<VolumeEffect*> (&row->getEffect()))
            expected = dynamic_cast<VolumeAndPanFilter&> (*v->plugin).getVolumeParameter();
        else if (auto* p = dynamic_cast<PitchShiftEffect*> (&row->getEffect()))
            expected = dynamic_cast<PitchShiftFilter&> (*p->plugin).semitonesParam.get();

        ASSERT_NE (expected, nullptr);
        EXPECT_EQ (row->getCurveEditor()->getParameter(), expected);

        // The visible range is narrower than the clip, which shows that the curve editor follows
        // the row's range and not the clip's length.
        row->setSourceTimeRange ({ 1.0, 3.0 });
        EXPECT_DOUBLE_EQ (row->getCurveEditor()->viewStartTime, 1.0);
        EXPECT_DOUBLE_EQ (row->getCurveEditor()->viewEndTime, 3.0);
        EXPECT_EQ (row->getCurveEditor()->getBounds(), row->getLocalBounds());

        // A double-click halfway across adds a point at the middle of the row's source time,
        // and the effect waits to render again.
        auto& curveEditor = *row->getCurveEditor();
        auto& curve = expected->getCurve();
        const int pointsBefore = curve.getNumPoints();
        // Half the width stands for 2.0 s in the range from 1 to 3 s. The height is taken from the
        // curve's value at that time, so the clicks land on the line itself.
        const juce::Point<float> at ((float) row->getWidth() / 2.0f,
                                     (float) juce::roundToInt (curveEditor.valueToY (curve.getValueAt (2.0))));
        fervaline_test::MouseDriver mouse (curveEditor, &services);
        mouse.move (at);
        mouse.click (at, {}, 1);
        // The last argument is the click count: a double-click arrives as a first click followed
        // by one with a count of 2, and only one point may come of the pair.
        mouse.click (at, {}, 2);
        ASSERT_EQ (curve.getNumPoints(), pointsBefore + 1);
        // The time comes from a pixel position, so two pixels of error are allowed. Index 0 is
        // right only as long as the new point is the earliest on the curve.
        EXPECT_NEAR (curve.getPointTime (0), 2.0, 2.0 * row->getSecondsPerPixel());
        EXPECT_TRUE (clipA().getClipEffects()->isRenderPending());
    }
}

//==============================================================================
class FilterEditorTest  : public ClipEffectsEditorTest
{
protected:
    // Builds the effect from XML, so a test can leave out the plugin or name a type that doesn't
    // exist. The filter pointer refers to the effect of the row opened last.
    FilterEditor& openFilterRow (const juce::String& effectXml)
    {
        juce::ValueTree effects ("EFFECTS");
        effects.appendChild (juce::ValueTree::fromXml (effectXml), nullptr);
        auto& editor = openWithEffects (effects);
        auto* row = dynamic_cast<FilterEditor*> (editor.getRow (0));
        EXPECT_NE (row, nullptr);
        filter = dynamic_cast<FilterEffect*> (&row->getEffect());
        return *row;
    }

    FilterEffect* filter = nullptr;
};

TEST_F (FilterEditorTest, TheParameterMenuChoosesTheCurveAndTheTickedOneChangesNothing)
{
    auto& row = openFilterRow ("<EFFECT type=\"filter\"><FILTER type=\"volume\"/></EFFECT>");
    ASSERT_NE (filter->plugin, nullptr);
    auto* button = row.getAutomationButton();
    ASSERT_NE (button, nullptr);
    EXPECT_TRUE (button->isVisible());
    // A square of 12 pixels, set 2 pixels in from the top and from the right edge: 14 - 12 = 2.
    EXPECT_EQ (button->getBounds(), juce::Rectangle<int> (row.getWidth() - 14, 2, 12, 12));
    EXPECT_EQ (row.getCurveEditor()->getParameter(), filter->plugin->getAutomatableParameter (0));

    // One item per parameter, the shown one ticked.
    juce::StringArray items;
    const auto menu = row.createParameterMenu();

    // Each item is written as its ID followed by + when ticked or - when not. IDs are the
    // parameter's index plus one, because a menu result of 0 means that nothing was chosen;
    // parameter 0 therefore reads "1+".
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        items.add (juce::String (it.getItem().itemID) + (it.getItem().isTicked ? "+" : "-"));

    const int numParams = filter->plugin->getNumAutomatableParameters();
    ASSERT_GE (numParams, 2);
    EXPECT_EQ (items.size(), numParams);
    EXPECT_EQ (items[0], "1+");
    EXPECT_EQ (items[1], "2-");

    // The ticked one again: nothing is written, not even the default.
    row.applyParameterMenuResult (1);
    // The property is looked for in the state itself, as currentCurve.get() would give 0 whether
    // or not anything had been written.
    EXPECT_FALSE (filter->state.hasProperty ("currentCurve"));

    // Another, through the button's menu: the curve follows, with undo.
    edit->getUndoManager().beginNewTransaction();
    services.addAnswer (2);
    fervaline_test::MouseDriver (*button).click ({ 6.0f, 6.0f });
    // The chosen item is applied by a later message, so currentCurve is read only after the loop
    // has run. Answer 2 stands for parameter index 1.
    waitForMessageLoop();
    EXPECT_EQ (filter->currentCurve.get(), 1);
    EXPECT_EQ (row.getCurveEditor()->getParameter(), filter->plugin->getAutomatableParameter (1));

    edit->getUndoManager().undo();
    EXPECT_EQ (filter->currentCurve.get(), 0);
}

TEST_F (FilterEditorTest, TheRowKeepsThePluginLoadedWhileItLives)
{
    auto& row = openFilterRow ("<EFFECT type=\"filter\"><FILTER type=\"volume\"/></EFFECT>");
    auto* inhibitor = filter->getUnloadInhibitor();
    ASSERT_NE (inhibitor, nullptr);
    EXPECT_GE (inhibitor->getHoldCount(), 1);
    EXPECT_TRUE (filter->plugin->isProcessing());

    // A second row of the same effect adds its count and drops it when it goes.
    const int before = inhibitor->getHoldCount();
    {
        FilterEditor another (edit->getViewState(), *selection, *filter);
        EXPECT_EQ (inhibitor->getHoldCount(), before + 1);
    }
    EXPECT_EQ (inhibitor->getHoldCount(), before);
    juce::ignoreUnused (row);
}

TEST_F (FilterEditorTest, WithoutAPluginThereIsNoAButtonAndNoCurve)
{
    // The first has no plugin at all, the second one of an unknown type. In both the curve editor
    // still exists but has no parameter, so code using the row must allow for a null parameter.
    for (auto* xml : { "<EFFECT type=\"filter\"/>",
                       "<EFFECT type=\"filter\"><FILTER type=\"noSuchPluginType\"/></EFFECT>" })
    {
        SCOPED_TRACE (xml);
        auto& row = openFilterRow (xml);
        EXPECT_EQ (row.getAutomationButton(), nullptr);
        EXPECT_EQ (row.getCurveEditor()->getParameter(), nullptr);
        EXPECT_EQ (row.createParameterMenu().getNumItems(), 0);
    }
}

//==============================================================================
/** A step row over the 4 s clip at 46.5 bpm: 3.1 beats. */
class StepVolumeEditorTest  : public ClipEffectsEditorTest
{
protected:
    // The tempo makes the 4 s clip 4 * 46.5 / 60 = 3.1 beats long, so whole-beat steps don't fit
    // evenly and the last one runs past the end. The pattern is read from the right: its last
    // character is step 0. The explicit resized() lays the steps out again with the new values
    // before a test asks for them.
    StepVolumeEditor& openStepRow (const juce::String& pattern = {})
    {
        auto& editor = openWithChain ({ ClipEffect::EffectType::stepVolume }, {},
                                      "<TEMPOSEQUENCE><TEMPO startBeat=\"0\" bpm=\"46.5\"/></TEMPOSEQUENCE>");
        auto* row = dynamic_cast<StepVolumeEditor*> (editor.getRow (0));
        EXPECT_NE (row, nullptr);
        steps = &row->getStepEffect();
        steps->noteLength = 1.0;
        steps->pattern = pattern;
        row->resized();
        return *row;
    }

    /** The middle of a step's cell, in the variation component. */
    static juce::Point<float> cellCentre (StepVolumeEditor& row, int step)
    {
        auto cell = row.getVariationComponent().getCellBounds (step);
        return cell.getCentre();
    }

    bool isOn (int step)
    {
        // Reads the note through a Pattern built from the effect, so tests don't depend on the
        // order of characters in the stored string.
        return StepVolumeEffect::Pattern (*steps).getNote (step);
    }

    StepVolumeEffect* steps = nullptr;
};

TEST_F (StepVolumeEditorTest, StepsRunByBeatsFromTheSourceStartAndTheLastEndsAtTheNextWholeStep)
{
    auto& row = openStepRow();
    auto& variation = row.getVariationComponent();
    auto* strip = row.findParentComponentOfClass<StripComponent>();
    ASSERT_NE (strip, nullptr);
    // 3.1 beats in steps of one beat are rounded up to 4.
    ASSERT_EQ (variation.getStepEnds().size(), 4);
    EXPECT_TRUE (variation.isVisible());

    auto& tempo = edit->getTempoSequence();
    // Beat 4 falls at about 5.16 s, beyond the 4 s clip. Taking off the position of time 0 turns
    // the strip's coordinate into a distance from the source start, which is what the step ends
    // are measured in.
    const float beat4 = strip->timeToX (tempo.beatsToTime (4.0)) - strip->timeToX (0.0);
    EXPECT_NEAR (variation.getStepEnds().getLast(), beat4, 0.01);
    EXPECT_NEAR (variation.getStepEnds()[0], beat4 / 4.0f, 0.01);

    // A note length of nothing (or no number) is read as the smallest: the count stays finite.
    struct Case { const char* name; juce::var noteLength; int steps; };
    // The count is 3.1 divided by the note length, rounded up: 3.1 / 0.5 = 6.2 gives 7. The 199
    // steps come from the smallest length, which lies near 3.1 / 199, or about 0.0156 beats.
    const Case cases[] = {
        { "zero",     0.0,                                        199 },
        { "negative", -1.0,                                       199 },
        { "NaN",      std::numeric_limits<double>::quiet_NaN(),  199 },
        { "half",     0.5,                                        7 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Written straight to the state as a var, and followed by pumping messages because the row
        // takes up the change later.
        steps->state.setProperty ("noteLength", c.noteLength, nullptr);
        EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return variation.getStepEnds().size() == c.steps; }));
        EXPECT_EQ (variation.getStepEnds().size(), c.steps);
    }
}

TEST_F (StepVolumeEditorTest, ClicksFlipClearOrSetAStepAndADragPaintsTheSameValue)
{
    struct Case { const char* name; int step; juce::ModifierKeys mods; bool on; };
    // Without a modifier the step flips, with ctrl it ends up off and with shift it ends up on,
    // whatever it was before.
    const Case cases[] = {
        { "plain on an off step", 1, {},                                   true },
        { "plain on an on step",  0, {},                                   false },
        { "ctrl on an on step",   0, juce::ModifierKeys::ctrlModifier,     false },
        { "ctrl on an off step",  1, juce::ModifierKeys::ctrlModifier,     false },
        { "shift on an off step", 1, juce::ModifierKeys::shiftModifier,    true },
        { "shift on an on step",  2, juce::ModifierKeys::shiftModifier,    true },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Reopened for each case, so that every click meets the same pattern. Step 3 has no
        // character in it and counts as off.
        auto& row = openStepRow ("101");    // steps 0 and 2 on
        ASSERT_EQ (row.getVariationComponent().getStepEnds().size(), 4);
        fervaline_test::MouseDriver (row.getVariationComponent(), &services).click (cellCentre (row, c.step), c.mods);
        EXPECT_EQ (isOn (c.step), c.on);
        EXPECT_EQ (isOn (3), false);        // nothing else changes
    }

    // A press on an off step and a drag over the next three sets all four.
    auto& row = openStepRow ("100");        // step 2 on
    fervaline_test::MouseDriver mouse (row.getVariationComponent(), &services);
    // The press on step 0 turns it on and fixes the value for the whole drag. Step 2, already on,
    // must stay on and not flip when the drag reaches it.
    mouse.down (cellCentre (row, 0));

    for (int i = 1; i < 4; ++i)
        mouse.drag (cellCentre (row, i));

    mouse.up (cellCentre (row, 3));
    EXPECT_EQ (steps->pattern.get(), "1111");
}

TEST_F (StepVolumeEditorTest, SetStepsAreFilledInTheLightColourAt32Percent)
{
    auto& row = openStepRow ("10");         // step 1 on
    auto& variation = row.getVariationComponent();
    // The colour is a global that paint() reads. It is put back straight after painting, ahead of
    // the checks, so other tests see the usual one.
    const auto saved = light;
    light = juce::Colours::white;

    juce::Image image (juce::Image::ARGB, variation.getWidth(), variation.getHeight(), true);
    {
        juce::Graphics g (image);
        g.fillAll (juce::Colours::black);
        variation.paint (g);
    }
    light = saved;

    const auto onCell = cellCentre (row, 1).toInt();
    const auto offCell = cellCentre (row, 0).toInt();
    // 255 * 0.32 = 81.6, which rounds to 82; the margin of 3 allows for rounding in the blend.
    EXPECT_NEAR (image.getPixelAt (onCell.x, onCell.y).getRed(), 82, 3);     // 32 % of white over black
    EXPECT_LE (image.getPixelAt (offCell.x, offCell.y).getRed(), 2);
}

//==============================================================================
TEST_F (ClipEffectsEditorTest, TheWarpRowShowsTheRowsSourceTimeInItsOwnEditor)
{
    auto& editor = openWithChain ({ ClipEffect::EffectType::warpTime });
    auto* row = dynamic_cast<WarpTimeEditor*> (editor.getRow (0));
    ASSERT_NE (row, nullptr);
    EXPECT_FALSE (row->shouldDrawThumbnail());

    // Starts after 0 and stops before the clip's end, so an editor that ignored the row's range
    // would fail here.
    row->setSourceTimeRange ({ 0.5, 2.5 });
    auto& warp = row->getWarpTimeComponent();
    EXPECT_EQ (warp.getVisibleRange(), juce::Range<double> (0.5, 2.5));
    EXPECT_EQ (warp.getBounds(), row->getLocalBounds());

    // Outside a clip strip the markers are not snapped.
    auto& context = warp.getViewContext();
    // This component has no parent, so the context finds no strip to take a snapping grid from and
    // must return the time as it came, even though snapping is asked for.
    juce::Component loose;
    EXPECT_DOUBLE_EQ (context.getSnappedTime (loose, 1.2345, true), 1.2345);
    EXPECT_EQ (context.getMarkerStripHeight(), 14);
    EXPECT_FALSE (context.canScroll());
}
