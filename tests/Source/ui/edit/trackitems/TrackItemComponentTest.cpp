#include "TrackItemTestFixture.h"
#include "ui/ColourVariables.h"
#include "ui/DarkLookAndFeel.h"
#include "ui/RenderingHelpers.h"
#include "ui/edit/trackitems/DraggableTrackItemComponent.h"
#include "ui/edit/trackitems/StripComponent.h"

#include <fervaline_engine/model/tempo/fervaline_TempoSequence.h>
#include <fervaline_engine/model/tempo/fervaline_TimeSigSetting.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>

using namespace fervaline_engine;
using fervaline_test::TrackItemTest;

namespace
{
    /** An item of a kind no component shows. */
    struct LooseItem  : public TrackItem
    {
        explicit LooseItem (Edit& e)  : TrackItem (e, {}, Type::unknown) {}

        Track* getTrack() const override            { return nullptr; }
        double getStart() const override            { return 1.0; }
        double getLength() const override           { return 1.0; }
        double getEnd() const override              { return 2.0; }
        double getOffset() const override           { return 0.0; }
        juce::String getName() override             { return "loose"; }
        juce::String getDescription() override      { return "loose"; }
    };

    juce::String clipAt (const juce::String& name, double start, double length)
    {
        return fervaline_test::TrackItemTest::namedClip (name, start, length);
    }
}

//==============================================================================
// Five tracks: t1 [0.5,1.5) A, [2,3) B, [6,7) C; t2 [1,2) D, [5,6) E; t3 [3,4) F; t4 [8,9) G; t5 [3.5,4.5) H.
class TrackItemComponentTest  : public TrackItemTest
{
protected:
    void openFiveTracks()
    {
        openRows (row ("t1", clipAt ("A", 0.5, 1.0) + clipAt ("B", 2.0, 1.0) + clipAt ("C", 6.0, 1.0))
                  + row ("t2", clipAt ("D", 1.0, 1.0) + clipAt ("E", 5.0, 1.0))
                  + row ("t3", clipAt ("F", 3.0, 1.0))
                  + row ("t4", clipAt ("G", 8.0, 1.0))
                  + row ("t5", clipAt ("H", 3.5, 1.0)));
    }

    void click (const juce::String& name, juce::ModifierKeys mods = {})
    {
        auto* c = componentOf (clipNamed (name));
        ASSERT_NE (c, nullptr) << name;
        fervaline_test::MouseDriver mouse (*c, &services);
        mouse.click ({ 5.0f, 30.0f }, mods);
    }
};

TEST_F (TrackItemComponentTest, ClicksSelectAndShiftSelectsARangeOverTracks)
{
    openFiveTracks();

    struct Case { const char* name; juce::StringArray before; const char* clicked; juce::ModifierKeys mods; juce::StringArray after; };
    const auto shift = juce::ModifierKeys::shiftModifier, ctrl = juce::ModifierKeys::ctrlModifier;

    const Case cases[] = {
        { "plain click replaces",                 { "A", "E" }, "B", {},    { "B" } },
        { "ctrl adds an unselected item",         { "A" },      "B", ctrl,  { "A", "B" } },
        { "ctrl removes a selected one",          { "A", "B" }, "B", ctrl,  { "A" } },
        // Nothing selected: from time 0 and the first track up to the clicked item.
        { "shift, none selected, first track",    {},           "B", shift, { "A", "B" } },
        { "shift, none selected, lower track",    {},           "D", shift, { "A", "D" } },
        // Selected on t2 and t5, clicked on t3: tracks 2 to 5, from the selection's start to the
        // clicked item's end (H reaches into it, G does not).
        { "shift between selected tracks",        { "D", "H" }, "F", shift, { "D", "F", "H" } },
        // Inside the selection's span the range ends at the clicked item.
        { "shift inside the span shrinks it",     { "A", "C" }, "B", shift, { "A", "B" } },
        // Left of the selection the selection's end is kept.
        { "shift left of the selection",          { "C" },      "A", shift, { "A", "B", "C" } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        selection->deselectAll();

        for (auto& n : c.before)
            selection->addToSelection (clipNamed (n));

        click (c.clicked, c.mods);
        auto expected = c.after;
        expected.sort (false);
        EXPECT_EQ (selectedNames().joinIntoString (","), expected.joinIntoString (","));
    }
}

TEST_F (TrackItemComponentTest, APlainClickNarrowsASelectionAndADragIsTheLanesAfterTenPixels)
{
    openFiveTracks();
    auto* b = clipNamed ("B");
    auto* strip = componentOf (b);
    ASSERT_NE (strip, nullptr);

    // A click without a drag on one of several selected items leaves only it.
    for (auto* n : { "A", "B", "C" })
        selection->addToSelection (clipNamed (n));

    click ("B");
    EXPECT_EQ (selectedNames().joinIntoString (","), "B");

    // A drag starting on it keeps the selection; the lane moves the cursor.
    for (auto* n : { "A", "C" })
        selection->addToSelection (clipNamed (n));

    {
        fervaline_test::MouseDriver mouse (*strip, &services);
        view().cursorPosition = 9.0;
        mouse.dragFromTo ({ 20.0f, 30.0f }, { 40.0f, 30.0f });
        EXPECT_EQ (selectedNames().joinIntoString (","), "A,B,C");
        EXPECT_LT (view().cursorPosition.get(), 9.0);
    }

    // On an unselected item the press selects it; the lane takes over only past 10 pixels.
    struct Case { float distance; bool laneTookOver; };

    for (auto c : { Case { 10.0f, false }, Case { 11.0f, true } })
    {
        SCOPED_TRACE (c.distance);
        selection->deselectAll();
        view().cursorPosition = 9.0;
        fervaline_test::MouseDriver mouse (*strip, &services);
        mouse.down ({ 5.0f, 30.0f });
        EXPECT_TRUE (selection->isSelected (b));
        mouse.drag ({ 5.0f + c.distance, 30.0f });
        EXPECT_EQ (view().cursorPosition.get() != 9.0, c.laneTookOver);
        mouse.up ({ 5.0f + c.distance, 30.0f });
    }
}

TEST_F (TrackItemComponentTest, TheCacheKeepsAComponentThroughATickAndPerSelectionManager)
{
    openFiveTracks();
    auto& manager = stack().getItemComponentManager();
    auto* a = clipNamed ("A");
    auto* first = manager.getOrCreateComponentFor (a, selection.get(), true);
    ASSERT_NE (first, nullptr);
    EXPECT_NE (dynamic_cast<StripComponent*> (first), nullptr);

    // Taken off its lane and asked for again before a tick: the same object.
    auto* lane = first->getParentComponent();
    ASSERT_NE (lane, nullptr);
    lane->removeChildComponent (first);
    EXPECT_EQ (manager.getOrCreateComponentFor (a, selection.get(), true), first);

    // A second window's manager gets a component of its own.
    SelectionManager other;
    auto* second = manager.getOrCreateComponentFor (a, &other, true);
    ASSERT_NE (second, nullptr);
    EXPECT_NE (second, first);

    // Unparented at a tick: deleted. The parented ones stay.
    juce::Component::SafePointer<TrackItemComponent> gone (first), kept (componentOf (clipNamed ("B")));
    ASSERT_NE (kept.getComponent(), nullptr);
    manager.timerCallback();
    EXPECT_EQ (gone.getComponent(), nullptr);
    EXPECT_NE (kept.getComponent(), nullptr);
    EXPECT_EQ (manager.getOrCreateComponentFor (a, selection.get(), false), nullptr);

    // Null or unknown items, or no manager, give no component.
    LooseItem loose (*edit);
    EXPECT_EQ (manager.getOrCreateComponentFor (nullptr, selection.get(), true), nullptr);
    EXPECT_EQ (manager.getOrCreateComponentFor (&loose, selection.get(), true), nullptr);
    EXPECT_EQ (manager.getOrCreateComponentFor (a, nullptr, true), nullptr);
}

TEST_F (TrackItemComponentTest, AZeroWidthComponentConvertsWithoutDividingByZero)
{
    openFiveTracks();
    auto* strip = componentOf (clipNamed ("B"));
    ASSERT_NE (strip, nullptr);

    // In view: its edges' times are the lane's.
    auto& lane = *strip->getLane();
    EXPECT_NEAR (strip->xToTime (0), 2.0, lane.getVisibleLength() / lane.getWidth());
    EXPECT_NEAR (strip->timeToX (3.0), (float) strip->getWidth(), 1.0f);

    strip->setInView (false);
    strip->updatePosition (lane);
    EXPECT_EQ (strip->getWidth(), 0);

    for (double v : { (double) strip->timeToX (5.0), strip->timeToWidth (1.0), strip->xToTime (7), strip->widthToTime (3),
                      strip->itemTimeToX (0.5), (double) strip->beatOffsetToX (2.0) })
        EXPECT_TRUE (std::isfinite (v));

    EXPECT_DOUBLE_EQ (strip->xToTime (7), strip->getVisibleStartTime());
}

TEST_F (TrackItemComponentTest, ATimeSignatureDraggedInThreeStepsIsOneUndoStepWithoutDrift)
{
    openFiveTracks();
    auto& tempo = edit->getTempoSequence();
    auto* sig = tempo.insertTimeSig (4.0);
    ASSERT_NE (sig, nullptr);
    const int index = tempo.indexOfTimeSig (sig);
    const double startBeat = sig->getStartBeat();

    auto& lane = laneOf (trackNamed ("t1"));
    auto c = TrackItemComponentManager::createComponentFor (*sig, *selection);
    ASSERT_NE (dynamic_cast<DraggableTrackItemComponent*> (c.get()), nullptr);
    lane.addAndMakeVisible (*c);
    c->setInView (true);
    c->updatePosition (lane);

    auto& um = edit->getUndoManager();
    um.clearUndoHistory();

    auto dragBy = [&] (std::initializer_list<float> steps)
    {
        fervaline_test::MouseDriver mouse (*c, &services);
        mouse.down ({ 5.0f, 5.0f });

        for (auto dx : steps)
            mouse.drag ({ 5.0f + dx, 5.0f });

        mouse.up ({ 5.0f + *(steps.end() - 1), 5.0f });
        um.beginNewTransaction();
    };

    // Three steps of about two beats each (1 s = 2 beats at 120 bpm).
    const float beatPixels = (float) lane.durationToWidth (0.5);
    dragBy ({ 2.1f * beatPixels, 4.1f * beatPixels, 6.1f * beatPixels });
    const double afterThree = tempo.getTimeSig (index)->getStartBeat();
    EXPECT_NEAR (afterThree - startBeat, 6.0, 0.001);

    // One undo step takes it back, and nothing else is left to undo.
    um.undo();
    EXPECT_NEAR (tempo.getTimeSig (index)->getStartBeat(), startBeat, 0.001);
    EXPECT_FALSE (um.canUndo());

    // One step to the same end gives the same place: the steps did not add up.
    dragBy ({ 6.1f * beatPixels });
    EXPECT_DOUBLE_EQ (tempo.getTimeSig (index)->getStartBeat(), afterThree);
    lane.removeChildComponent (c.get());
}

//==============================================================================
TEST_F (TrackItemComponentTest, ASelectedClipShowsTheSelectionColourAndACutOffClipKeepsItsName)
{
    DarkLookAndFeel lf;
    openRows (row ("t1", clipAt ("Long clip name", 0.0, 6.0)) + row ("t2", {}));
    window->setLookAndFeel (&lf);
    view().viewLeft = 2.0;
    view().viewRight = 12.0;
    relayOut();

    auto* clip = clipNamed ("Long clip name");
    clip->setColour (juce::Colours::darkcyan);   // far from the selection colour
    relayOut();
    auto* strip = componentOf (clip);
    ASSERT_NE (strip, nullptr);
    auto& lane = *strip->getLane();
    ASSERT_LT (strip->getX(), 0);

    auto paintLane = [&lane]
    {
        return lane.createComponentSnapshot (lane.getLocalBounds(), true, 1.0f);
    };

    auto distance = [] (juce::Colour a, juce::Colour b)
    {
        return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) + std::abs (a.getBlue() - b.getBlue());
    };

    // The frame's top edge, inside the clip: the selection colour only while selected.
    const int frameX = lane.timeToX (4.0);

    for (bool selected : { false, true })
    {
        SCOPED_TRACE (selected);

        if (selected)
            selection->selectOnly (clip);
        else
            selection->deselectAll();

        auto image = paintLane();
        int best = 1000;

        for (int y = 0; y < 3; ++y)
            best = juce::jmin (best, distance (image.getPixelAt (frameX, y), red));

        EXPECT_EQ (best < 60, selected) << best;
    }

    // The name starts 4 pixels into the visible part, in the colour that contrasts with the
    // clip's as shown (an audio clip's name sits on the palette colour nearest its own).
    selection->deselectAll();
    auto image = paintLane();
    const auto textColour = quantiseToPaletteColour (clip->getColour()).contrasting (1.0f);
    int leftmost = -1;

    for (int x = 0; x < 60 && leftmost < 0; ++x)
        for (int y = lane.getHeight() - 20; y < lane.getHeight() - 4; ++y)
            if (distance (image.getPixelAt (x, y), textColour) < 40)
            {
                leftmost = x;
                break;
            }

    EXPECT_GE (leftmost, 3);
    EXPECT_LE (leftmost, 8);

    // Control: in the part of the clip right of the name there is no text colour.
    for (int y = lane.getHeight() - 20; y < lane.getHeight() - 4; ++y)
        EXPECT_GE (distance (image.getPixelAt (lane.timeToX (5.5), y), textColour), 40);

    window->setLookAndFeel (nullptr);
}

TEST_F (TrackItemComponentTest, TheBarShowsOnHoverAndStaysWhileSelectedAndAltGivesTheGestureToTheMarquee)
{
    openFiveTracks();
    auto* b = clipNamed ("B");
    auto* strip = componentOf (b);
    ASSERT_NE (strip, nullptr);

    for (bool selected : { false, true })
    {
        SCOPED_TRACE (selected);

        if (selected)
            selection->selectOnly (b);
        else
            selection->deselectAll();

        fervaline_test::MouseDriver mouse (*strip, &services);
        mouse.enter ({ 5.0f, 30.0f });
        ASSERT_NE (strip->getButtons(), nullptr);
        EXPECT_EQ (strip->getButtons()->getHeight(), TrackItemComponent::buttonBarHeight);
        mouse.exit ({ 500.0f, 300.0f });
        EXPECT_EQ (strip->getButtons() != nullptr, selected);
    }

    // With Alt the press starts the track stack's marquee and selects nothing itself.
    selection->deselectAll();
    EXPECT_EQ (stack().getMarquee(), nullptr);
    fervaline_test::MouseDriver mouse (*strip, &services);
    mouse.down ({ 5.0f, 30.0f }, juce::ModifierKeys::altModifier);
    EXPECT_FALSE (selection->isSelected (b));
    mouse.drag ({ 60.0f, 40.0f });
    EXPECT_NE (stack().getMarquee(), nullptr);
    mouse.up ({ 60.0f, 40.0f });
}
