#include "EditWindowTestFixture.h"
#include "../support/MouseDriver.h"
#include "../support/ComponentTestHelpers.h"
#include "ui/DarkLookAndFeel.h"
#include "ui/LightLookAndFeel.h"
#include "ui/ColourVariables.h"
#include "ui/edit/trackitems/TrackItemComponent.h"
#include <fervaline_engine/utilities/fervaline_CurveEditor.h>
#include "fervaline_engine/project/fervaline_ProjectTestFixture.h"

#include <fervaline_engine/model/clips/fervaline_Clip.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/utilities/fervaline_FileDragList.h>
#include <fervaline_engine/utilities/fervaline_Identifiers.h>

#include <limits>

using namespace fervaline_engine;
using fervaline_test::EditWindowTest;

namespace
{
    /** An item at any start and length, as a damaged or extreme Edit could hold. */
    struct LooseItem  : public TrackItem
    {
        LooseItem (Edit& e, double s, double l)  : TrackItem (e, {}, Type::wave), start (s), length (l) {}

        Track* getTrack() const override            { return nullptr; }
        double getStart() const override            { return start; }
        double getLength() const override           { return length; }
        double getEnd() const override              { return start + length; }
        double getOffset() const override           { return 0.0; }
        juce::String getName() override             { return "loose"; }
        juce::String getDescription() override      { return "loose"; }

        double start, length;
    };

    AudioTrack* audioTrackNamed (const Edit& e, const juce::String& name)
    {
        for (auto* t : collectAllTracks (e))
            if (t->getName() == name)
                return dynamic_cast<AudioTrack*> (t);

        return nullptr;
    }
}

class TrackItemHolderTest  : public EditWindowTest
{
protected:
    /** Lane "a" with clips at [0, 2), [1, 5), [3, 4), [8, 9) and [9, 10); the view on 2 .. 8 s. */
    TrackItemHolder& openLane()
    {
        open ("<EDIT>" + track ("a", clip (0.0, 2.0, "c0") + clip (1.0, 4.0, "c1") + clip (3.0, 1.0, "c2")
                                        + clip (8.0, 1.0, "c3") + clip (9.0, 1.0, "c4"))
                + "</EDIT>");
        view().viewLeft = 2.0;
        view().viewRight = 8.0;
        update();
        a = audioTrackNamed (*edit, "a");
        row = stack().findTrackComponentFor (a);
        return row->getLane();
    }

    /** Lane "b" with clips side by side, touching, too narrow to stamp (d3), overlapping (d4, d5),
        reaching in from before the view (d0), muted (d6) and of another colour (d7); the view on
        2 .. 8 s. Returns the track, `row` its row. */
    AudioTrack* openLaneOfBodies()
    {
        auto clipWith = [this] (double start, double length, const char* id, const juce::String& attributes)
        {
            return clip (start, length, id).replace ("/>", " " + attributes + "/>");
        };

        open ("<EDIT>" + track ("b", clipWith (1.5, 0.7, "d0", {}) + clipWith (2.4, 0.5, "d1", {})
                                        + clipWith (2.9, 0.5, "d2", {}) + clipWith (3.5, 0.04, "d3", {})
                                        + clipWith (4.0, 1.0, "d4", {}) + clipWith (4.5, 1.0, "d5", {})
                                        + clipWith (5.8, 0.6, "d6", "mute=\"1\"")
                                        + clipWith (6.6, 0.6, "d7", "colour=\"ffd9418d\""))
                + "</EDIT>");
        view().viewLeft = 2.0;
        view().viewRight = 8.0;
        update();
        auto* b = audioTrackNamed (*edit, "b");
        row = stack().findTrackComponentFor (b);
        return b;
    }

    /** The stack in the look at the detail, and the row at the height. */
    void useLook (FervalineLookAndFeel& lf, bool lowDetail, int height)
    {
        FervalineLookAndFeel::renderLowDetail = lowDetail;
        stack().setLookAndFeel (&lf);
        setRowHeight (height);
    }

    void setRowHeight (int h)
    {
        row->setSize (row->getWidth(), h);
        row->getLane().updateClipPositions (false);
    }

    AudioTrack* a = nullptr;
    TrackComponent* row = nullptr;
};

//==============================================================================
TEST_F (TrackItemHolderTest, OnlyItemsInViewCountAndTheRowHeightDecidesWhoDrawsThem)
{
    auto& lane = openLane();

    // [0, 2) ends at the view's start: out. [1, 5) reaches in from before. [8, 9) starts at its end.
    EXPECT_EQ (lane.findFirstItemInView (2.0), 1);

    // From 4.5 s [3, 4) has ended but [1, 5), which holds it, still reaches in. Past the last: none.
    EXPECT_EQ (lane.findFirstItemInView (4.5), 1);
    EXPECT_EQ (lane.findFirstItemInView (11.0), 5);

    struct Case { int rowHeight; int inView, paintedByLane, components; };

    for (auto c : { Case { 9, 0, 0, 0 }, Case { 10, 2, 2, 0 }, Case { 12, 2, 2, 0 }, Case { 15, 2, 2, 0 }, Case { 16, 2, 0, 2 }, Case { 48, 2, 0, 2 } })
    {
        SCOPED_TRACE (c.rowHeight);
        setRowHeight (c.rowHeight);
        EXPECT_EQ (lane.getNumItemsInView(), c.inView);
        EXPECT_EQ (lane.getNumItemsPaintedByLane(), c.paintedByLane);
        int itemComponents = 0;

        for (auto* child : lane.getChildren())
            itemComponents += dynamic_cast<TrackItemComponent*> (child) != nullptr ? 1 : 0;

        EXPECT_EQ (itemComponents, c.components);

        // The lane's curve editor stays over them.
        ASSERT_NE (lane.getCurveEditor(), nullptr);
        EXPECT_EQ (lane.getChildren().getLast(), (juce::Component*) lane.getCurveEditor());
        EXPECT_EQ (lane.getCurveEditor()->isVisible(), c.rowHeight > 12);
    }

    // The components are those of the clips in view, placed by getItemBounds, later ones in front.
    auto* first = dynamic_cast<TrackItemComponent*> (lane.getChildComponent (0));
    auto* second = dynamic_cast<TrackItemComponent*> (lane.getChildComponent (1));
    ASSERT_TRUE (first != nullptr && second != nullptr);
    EXPECT_EQ (&first->getItem(), a->getClips()[1]);
    EXPECT_EQ (&second->getItem(), a->getClips()[2]);
    EXPECT_EQ (second->getBounds(), lane.getItemBounds (a->getClips()[2]).getSmallestIntegerContainer());
}

// The search for the first item in view keeps up with the clips: once the clip that held
// [3, 4) is shortened, a search from 4.5 s passes it; a long clip added early is found first
// again, and the lane counts what the view then holds.
TEST_F (TrackItemHolderTest, TheFirstItemInViewFollowsTheClipsAsTheyChange)
{
    auto& lane = openLane();
    ASSERT_EQ (lane.findFirstItemInView (4.5), 1);

    a->getClips()[1]->state.setProperty (IDs::length, 1.0, nullptr);          // [1, 2)
    EXPECT_EQ (lane.findFirstItemInView (4.5), 3);
    EXPECT_EQ (lane.findFirstItemInView (2.0), 2);

    a->state.appendChild (juce::ValueTree::fromXml (clip (0.5, 20.0, "c9")), nullptr);   // [0.5, 20.5)
    EXPECT_EQ (lane.findFirstItemInView (4.5), 1);
    EXPECT_EQ (lane.findFirstItemInView (11.0), 1);
    EXPECT_EQ (lane.findFirstItemInView (21.0), 6);

    setRowHeight (48);
    EXPECT_EQ (lane.getNumItemsInView(), 2);   // [0.5, 20.5) and [3, 4)
}

// A pass takes the components the last one found without asking the manager again: after
// clips come and go before the view, or a component is dropped and swept, every shown
// component is still the manager's one for its item, one per item.
TEST_F (TrackItemHolderTest, ComponentsKeptBetweenPassesStayTheManagersOwn)
{
    auto& lane = openLane();
    setRowHeight (48);
    auto& manager = stack().getItemComponentManager();

    auto shownFor = [&] (TrackItem* item)
    {
        juce::Array<TrackItemComponent*> found;

        for (auto* child : lane.getChildren())
            if (auto* c = dynamic_cast<TrackItemComponent*> (child); c != nullptr && &c->getItem() == item && c->isInView())
                found.add (c);

        return found;
    };

    auto expectShownAsTheManagerHasThem = [&]
    {
        int shown = 0;

        for (auto* item : a->getClips())
        {
            const bool inView = item->getEnd() > view().viewLeft.get() && item->getStart() < view().viewRight.get();
            auto found = shownFor (item);
            shown += found.size();
            SCOPED_TRACE (item->getName());
            ASSERT_EQ (found.size(), inView ? 1 : 0);

            if (inView)
                EXPECT_EQ (found.getFirst(), manager.getOrCreateComponentFor (item, selection.get(), false));
        }

        EXPECT_EQ (shown, lane.getNumItemsInView());
    };

    struct Step { const char* name; std::function<void()> change; };

    const Step steps[] = {
        { "a clip before the view moves every index on",
          [&] { a->state.appendChild (juce::ValueTree::fromXml (clip (0.1, 0.2, "early")), nullptr); } },
        { "a clip in view goes",
          [&] { a->state.removeChild (a->state.getChildWithProperty (IDs::name, "cc2"), nullptr); } },
        { "a component is dropped and swept, its clip still in view",
          [&] {
              TrackItem* held = nullptr;

              for (auto* item : a->getClips())
                  if (item->getName() == "cc1")
                      held = item;

              auto* c = shownFor (held).getFirst();
              ASSERT_NE (c, nullptr);
              lane.removeChildComponent (c);
              manager.timerCallback();
          } },
    };

    for (auto& step : steps)
    {
        SCOPED_TRACE (step.name);
        step.change();
        lane.updateClipPositions (false);
        expectShownAsTheManagerHasThem();
    }
}

TEST_F (TrackItemHolderTest, ItemBoundsStayNearTheLaneAndAtLeastTwoPixelsWide)
{
    auto& lane = openLane();
    view().viewLeft = 0.0;
    view().viewRight = 10.0;
    update();
    lane.setSize (600, 40);
    lane.setVisibleRange (0.0, 10.0);   // 60 pixels a second

    struct Case { const char* name; double start, length; juce::Rectangle<float> expected; };
    const auto nan = std::numeric_limits<double>::quiet_NaN();

    const Case cases[] = {
        { "inside",                      2.0,     1.0,      { 120.0f, 0.0f, 60.0f, 40.0f } },
        { "from far left: 50 px out",    -100.0,  102.0,    { -50.0f, 0.0f, 170.0f, 40.0f } },
        { "to far right: 50 px out",     9.0,     1000.0,   { 540.0f, 0.0f, 110.0f, 40.0f } },
        { "shorter than two pixels",     5.0,     0.001,    { 300.0f, 0.0f, 2.0f, 40.0f } },
        { "a negative length",           5.0,     -3.0,     { 300.0f, 0.0f, 2.0f, 40.0f } },
        { "a start that is not a number", nan,    1.0,      {} },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::ReferenceCountedObjectPtr<LooseItem> item (new LooseItem (*edit, c.start, c.length));
        EXPECT_EQ (lane.getItemBounds (item.get()), c.expected);
    }

    // Zoomed in so far that the item spans millions of pixels: still within 10000.
    lane.setVisibleRange (5.0, 5.0 + 1.0e-5);
    juce::ReferenceCountedObjectPtr<LooseItem> wide (new LooseItem (*edit, 0.0, 100.0));
    auto r = lane.getItemBounds (wide.get());
    EXPECT_GE (r.getX(), -10000.0f);
    EXPECT_LE (r.getRight(), 10000.0f);
}

TEST_F (TrackItemHolderTest, APressInAnUnselectedClipLeavesTheCursorAClickSelectsIt)
{
    auto& lane = openLane();
    view().cursorPosition = 7.0;
    auto xOf = [&lane] (double t) { return (float) lane.timeToX (t); };
    fervaline_test::MouseDriver mouse (lane, &services);
    auto* c1 = a->getClips()[1];
    auto* c2 = a->getClips()[2];

    // At 4.5 only [1, 5) holds the time. Unselected: no cursor move, the click selects it.
    mouse.click ({ xOf (4.5), 10.0f });
    EXPECT_DOUBLE_EQ (view().cursorPosition.get(), 7.0);
    EXPECT_TRUE (selection->isSelected (c1));

    // Now selected: a press there moves the cursor.
    mouse.click ({ xOf (4.5), 10.0f });
    EXPECT_NEAR (view().cursorPosition.get(), 4.5, 0.05);

    // Where [1, 5) and [3, 4) overlap, the first by start is the one under the mouse.
    selection->deselectAll();
    mouse.click ({ xOf (3.5), 10.0f });
    EXPECT_TRUE (selection->isSelected (c1));
    EXPECT_FALSE (selection->isSelected (c2));

    // Ctrl toggles, Shift adds, Shift-Alt does nothing.
    mouse.click ({ xOf (4.5), 10.0f }, juce::ModifierKeys::ctrlModifier);
    EXPECT_FALSE (selection->isSelected (c1));
    selection->selectOnly (c2);
    mouse.click ({ xOf (4.5), 10.0f }, juce::ModifierKeys::shiftModifier);
    EXPECT_TRUE (selection->isSelected (c1) && selection->isSelected (c2));
    selection->deselectAll();
    mouse.click ({ xOf (4.5), 10.0f }, juce::ModifierKeys::shiftModifier | juce::ModifierKeys::altModifier);
    EXPECT_EQ (selection->getNumObjectsSelected(), 0);

    // In the gap after [1, 5) the next item is [8, 9), which starts later: nothing is selected.
    mouse.click ({ xOf (6.0), 10.0f });
    EXPECT_EQ (selection->getNumObjectsSelected(), 0);
}

namespace
{
    /** Records the items the lane asks to highlight (the look-and-feel's own outline needs rows over 50 px). */
    struct HighlightRecorder  : public DarkLookAndFeel
    {
        void drawTrackItemHighlight (juce::Graphics& g, TrackItem& item, juce::Rectangle<float> area) override
        {
            highlighted.push_back ({ &item, area });
            DarkLookAndFeel::drawTrackItemHighlight (g, item, area);
        }

        std::vector<std::pair<TrackItem*, juce::Rectangle<float>>> highlighted;
    };
}

TEST_F (TrackItemHolderTest, ASelectedItemInAShortRowIsHighlightedByTheLane)
{
    auto& lane = openLane();
    HighlightRecorder lookAndFeel;
    lane.setLookAndFeel (&lookAndFeel);
    setRowHeight (12);
    ASSERT_EQ (lane.getNumItemsPaintedByLane(), 2);
    auto* c2 = a->getClips()[2];
    auto* c4 = a->getClips()[4];

    // Control: nothing selected, nothing highlighted.
    fervaline_test::paintToImage (lane);
    EXPECT_TRUE (lookAndFeel.highlighted.empty());

    // A selected item in view is highlighted at its bounds; a selected one out of view is not.
    selection->selectOnly (c2);
    selection->addToSelection (c4);
    fervaline_test::paintToImage (lane);
    ASSERT_EQ (lookAndFeel.highlighted.size(), 1u);
    EXPECT_EQ (lookAndFeel.highlighted[0].first, c2);
    EXPECT_EQ (lookAndFeel.highlighted[0].second, lane.getItemBounds (c2));

    // In a tall row the item's component draws its own highlight; the lane adds none.
    lookAndFeel.highlighted.clear();
    setRowHeight (60);
    ASSERT_EQ (lane.getNumItemsPaintedByLane(), 0);
    fervaline_test::paintToImage (lane);
    int byLane = 0;

    for (auto& h : lookAndFeel.highlighted)
        if (h.second == lane.getItemBounds (c2))   // a component draws in its own coordinates
            ++byLane;

    lane.setLookAndFeel (nullptr);
    EXPECT_EQ (byLane, 0);
}

namespace
{
    int countDifferentPixels (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
    {
        int different = 0;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    ++different;

        return different;
    }
}

TEST_F (TrackItemHolderTest, AnOpaqueLaneShowsExactlyWhatTheLayersBeneathItShowed)
{
    auto& lane = openLane();
    DarkLookAndFeel dark;
    LightLookAndFeel light;
    const auto lowDetailBefore = FervalineLookAndFeel::renderLowDetail;

    // Row heights where the lane paints the items, where components do, and with the header's
    // inner edge (over 50 px); both looks, low detail, and a scaled drawing.
    struct Case { const char* look; bool lowDetail; int height; juce::uint32 colour; float scale; };
    const Case cases[] = {
        { "dark",  false, 12, 0xff4c88ff, 1.0f }, { "dark",  false, 40, 0xffd9418d, 1.0f },
        { "dark",  false, 60, 0xff93d962, 1.0f }, { "dark",  true,  60, 0xff4c88ff, 1.0f },
        { "light", false, 12, 0xffff4c4c, 1.0f }, { "light", false, 60, 0xff9d62d9, 1.0f },
        { "light", true,  40, 0xff41d980, 1.0f }, { "dark",  false, 60, 0xff4cc3ff, 2.0f },
        { "light", false, 40, 0xffc5d962, 2.0f },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.look) + (c.lowDetail ? " low detail" : "") + ", " + juce::String (c.height)
                      + " px, scale " + juce::String (c.scale));
        FervalineLookAndFeel& lf = juce::String (c.look) == "dark" ? static_cast<FervalineLookAndFeel&> (dark) : light;
        FervalineLookAndFeel::renderLowDetail = c.lowDetail;
        stack().setLookAndFeel (&lf);
        setRowHeight (c.height);

        // A colour change alone (no layout) reaches the backdrop too.
        a->setColour (juce::Colour (c.colour));
        const auto rowArea = (stack().getLocalArea (row, row->getLocalBounds()).toFloat() * c.scale).getSmallestIntegerContainer();

        lane.setOpaqueBackdropAllowed (false);
        ASSERT_FALSE (lane.isOpaque());
        const auto layered = fervaline_test::paintToImage (stack(), c.scale);

        lane.setOpaqueBackdropAllowed (true);
        EXPECT_TRUE (lane.isOpaque());
        const auto opaque = fervaline_test::paintToImage (stack(), c.scale);
        EXPECT_EQ (countDifferentPixels (layered, opaque, rowArea), 0);

        // Control: the comparison sees a backdrop of another colour.
        a->setColour (juce::Colour (c.colour).withRotatedHue (0.5f));
        const auto otherColour = fervaline_test::paintToImage (stack(), c.scale);
        EXPECT_GT (countDifferentPixels (otherColour, opaque, rowArea), rowArea.getWidth() * rowArea.getHeight() / 2);
    }

    // Without the application's look the lane stays see-through and the row draws beneath it.
    stack().setLookAndFeel (nullptr);
    EXPECT_FALSE (lane.isOpaque());
    FervalineLookAndFeel::renderLowDetail = lowDetailBefore;
}

namespace
{
    /** A look, its detail and a row height to paint a lane at. */
    struct LookCase
    {
        const char* look;
        bool lowDetail;
        int height;

        FervalineLookAndFeel& pick (DarkLookAndFeel& dark, LightLookAndFeel& light) const
        {
            return juce::String (look) == "dark" ? static_cast<FervalineLookAndFeel&> (dark) : light;
        }

        juce::String name() const
        {
            return juce::String (look) + (lowDetail ? " low detail, " : ", ") + juce::String (height) + " px";
        }
    };

    int distance (juce::Colour a, juce::Colour b)
    {
        return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) + std::abs (a.getBlue() - b.getBlue());
    }
}

// A short row's lane stamps the bodies it paints over its opaque backdrop. The picture must be
// the layered drawing's, pixel for pixel: bodies side by side, touching, too narrow to stamp,
// overlapping (blended over each other), reaching in from before the view, muted and of another
// colour, in both looks and at low detail.
TEST_F (TrackItemHolderTest, StampedClipBodiesInAShortRowShowWhatTheDrawingShows)
{
    auto* b = openLaneOfBodies();
    ASSERT_NE (row, nullptr);
    auto& lane = row->getLane();

    DarkLookAndFeel dark;
    LightLookAndFeel light;
    const auto lowDetailBefore = FervalineLookAndFeel::renderLowDetail;

    const LookCase cases[] = { { "dark", false, 12 }, { "dark", false, 15 }, { "dark", true, 12 },
                           { "light", false, 10 }, { "light", true, 15 } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name());
        useLook (c.pick (dark, light), c.lowDetail, c.height);
        ASSERT_EQ (lane.getNumItemsPaintedByLane(), 8);
        const auto laneArea = stack().getLocalArea (&lane, lane.getLocalBounds());

        lane.setOpaqueBackdropAllowed (false);
        const auto layered = fervaline_test::paintToWindowImage (stack());
        EXPECT_EQ (lane.getClipStamps().getNumStamps(), 0);

        lane.setOpaqueBackdropAllowed (true);
        ASSERT_TRUE (lane.isOpaque());
        const auto stamped = fervaline_test::paintToWindowImage (stack());
        EXPECT_EQ (countDifferentPixels (layered, stamped, laneArea), 0);

        // Three looks were stamped: the plain clips', the muted one's and the other colour's.
        EXPECT_EQ (lane.getClipStamps().getNumStamps(), 3);

        // What the user sees in the middle row: a body differs from the backdrop beside it; the
        // muted one is greyer than a clip of the same colour.
        auto pixelAt = [&] (double time)
        {
            return stamped.getPixelAt (laneArea.getX() + lane.timeToX (time), laneArea.getY() + c.height / 2);
        };

        const auto backdrop = pixelAt (3.45), plain = pixelAt (2.6), muted = pixelAt (6.1), other = pixelAt (6.9);
        EXPECT_GT (distance (plain, backdrop), 10);
        EXPECT_LT (muted.getSaturation(), plain.getSaturation());
        EXPECT_NE (other, plain);

        // A clip's new colour reaches its stamp.
        auto& recolouredClip = b->getClips()[1]->state;
        const auto colourBefore = recolouredClip[IDs::colour];
        recolouredClip.setProperty (IDs::colour, "ff93d962", nullptr);
        lane.setOpaqueBackdropAllowed (false);
        const auto recoloured = fervaline_test::paintToWindowImage (stack());
        lane.setOpaqueBackdropAllowed (true);
        EXPECT_EQ (countDifferentPixels (recoloured, fervaline_test::paintToWindowImage (stack()), laneArea), 0);
        EXPECT_GT (countDifferentPixels (recoloured, stamped, laneArea), 0);
        recolouredClip.setProperty (IDs::colour, colourBefore, nullptr);
    }

    // A look whose columns differ across the body (here a gradient from left to right) cannot be
    // stamped: the lane draws it, and the picture is still the layered one.
    struct SideToSideLook  : public DarkLookAndFeel
    {
        void drawTrackItemBackground (juce::Graphics& g, TrackItem&, juce::Rectangle<float> area) override
        {
            g.setGradientFill (juce::ColourGradient::horizontal (juce::Colours::red.withAlpha (0.3f), area.getX(),
                                                                 juce::Colours::blue.withAlpha (0.9f), area.getRight()));
            g.fillRect (area);
        }
    } sideToSide;

    FervalineLookAndFeel::renderLowDetail = false;
    stack().setLookAndFeel (&sideToSide);
    setRowHeight (12);
    const auto laneArea = stack().getLocalArea (&lane, lane.getLocalBounds());
    lane.setOpaqueBackdropAllowed (false);
    const auto layered = fervaline_test::paintToWindowImage (stack());
    lane.setOpaqueBackdropAllowed (true);
    EXPECT_EQ (countDifferentPixels (layered, fervaline_test::paintToWindowImage (stack()), laneArea), 0);

    stack().setLookAndFeel (nullptr);
    FervalineLookAndFeel::renderLowDetail = lowDetailBefore;
}

namespace
{
    /** Pixels with a colour channel more than one level apart. */
    int countPixelsFarApart (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
    {
        int far = 0;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);

                if (std::abs (p.getRed() - q.getRed()) > 1 || std::abs (p.getGreen() - q.getGreen()) > 1
                     || std::abs (p.getBlue() - q.getBlue()) > 1)
                    ++far;
            }

        return far;
    }
}

// A taller row's clips are components; over the backdrop alone the lane stamps their bodies for
// them. The picture must be the layered drawing's: side by side, overlapping (the later one
// drawn over the earlier), too narrow, muted, of another colour, selected, in both looks. Where
// a body's rounded edges are paths, the toolkit's own drawing of them at another place may come
// out a level apart at a corner pixel; the stamp, drawn at one place, may too, and no more.
TEST_F (TrackItemHolderTest, StampedBodiesOfClipComponentsShowWhatTheDrawingShows)
{
    auto* b = openLaneOfBodies();
    ASSERT_NE (row, nullptr);
    auto& lane = row->getLane();
    selection->selectOnly (b->getClips()[2]);

    DarkLookAndFeel dark;
    LightLookAndFeel light;
    const auto lowDetailBefore = FervalineLookAndFeel::renderLowDetail;

    const LookCase cases[] = { { "dark", false, 60 }, { "dark", false, 130 }, { "dark", true, 60 }, { "light", false, 90 },
                           { "light", true, 40 } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name());
        useLook (c.pick (dark, light), c.lowDetail, c.height);
        ASSERT_EQ (lane.getNumItemsPaintedByLane(), 0);
        const auto laneArea = stack().getLocalArea (&lane, lane.getLocalBounds());

        // Painted at several rows of the window's image: the toolkit's gradients round their
        // table position from the device row they start on.
        auto paintAt = [&] (int row)
        {
            juce::Image image (juce::Image::ARGB, stack().getWidth(), stack().getHeight() + row, true);
            juce::Graphics g (image);
            g.setOrigin ({ 0, row });
            stack().paintEntireComponent (g, true);
            return image;
        };

        auto paintBoth = [&]
        {
            juce::Image atTheTop;

            for (int row : { 50, 7, 3, 1, 0 })
            {
                SCOPED_TRACE ("at row " + juce::String (row));
                lane.setOpaqueBackdropAllowed (false);
                const auto layered = paintAt (row);
                EXPECT_EQ (lane.getClipStamps().getNumStamps(), 0);
                lane.setOpaqueBackdropAllowed (true);
                EXPECT_TRUE (lane.isOpaque());
                const auto stamped = paintAt (row);
                EXPECT_EQ (countPixelsFarApart (layered, stamped, laneArea + juce::Point<int> (0, row)), 0);
                EXPECT_LE (countDifferentPixels (layered, stamped, laneArea + juce::Point<int> (0, row)), 8);
                atTheTop = stamped;
            }

            return atTheTop;
        };

        const auto stamped = paintBoth();

        // The plain clips', the muted one's and the other colour's looks were stamped.
        EXPECT_EQ (lane.getClipStamps().getNumStamps(), 3);

        // A clip's new colour reaches its stamp (and the comparison sees it).
        auto& recolouredClip = b->getClips()[1]->state;
        const auto colourBefore = recolouredClip[IDs::colour];
        recolouredClip.setProperty (IDs::colour, "ff93d962", nullptr);
        EXPECT_GT (countPixelsFarApart (paintBoth(), stamped, laneArea), 200);
        recolouredClip.setProperty (IDs::colour, colourBefore, nullptr);
    }

    stack().setLookAndFeel (nullptr);
    FervalineLookAndFeel::renderLowDetail = lowDetailBefore;
}

TEST_F (TrackItemHolderTest, DropsOnOtherTracksOrWithArchivesAreRefused)
{
    auto& lane = openLane();
    EXPECT_TRUE (lane.isInterestedInFileDrag ({ "/x/a.wav", "/x/b.txt" }));
    EXPECT_FALSE (lane.isInterestedInFileDrag ({ "/x/a.wav", "/x/song.fervaline" }));
    EXPECT_FALSE (lane.isInterestedInFileDrag ({ "/x/a.fvlnarch" }));
    EXPECT_FALSE (lane.isInterestedInFileDrag ({ "/x/a.wav", "/x/sound.fvlnpreset" })) << "the window imports presets";

    lane.filesDropped ({ "/x/a.wav", "/x/song.fervaline" }, 10, 10);
    EXPECT_TRUE (lane.getPendingDrops().empty());

    auto* tempoRow = stack().findTrackComponentFor (edit->getTempoTrack());

    if (tempoRow != nullptr)
    {
        tempoRow->getLane().filesDropped ({ "/x/a.wav" }, 10, 10);
        EXPECT_TRUE (tempoRow->getLane().getPendingDrops().empty());
    }

    lane.filesDropped ({ "/x/a.wav" }, 10, 10);
    EXPECT_EQ (lane.getPendingDrops().size(), 1u);
}

// Files dragged from the side panels (a file list in the drag description) are the drop
// target's: a list the lane would refuse is refused, a taken one is placed at once (no queue).
TEST_F (TrackItemHolderTest, FileListsFromTheSidePanelsAreDroppedAsFiles)
{
    auto& lane = openLane();
    auto* source = &lane;

    const auto details = [&] (juce::Array<juce::File> files)
    {
        return juce::DragAndDropTarget::SourceDetails (fervaline_engine::FileDragList::toVar (files, 0), source, { lane.timeToX (3.0), 10 });
    };

    EXPECT_FALSE (lane.isInterestedInDragSource (details ({ juce::File ("/x/a.fvlnarch") })));
    EXPECT_FALSE (lane.isInterestedInDragSource (details ({})));
    EXPECT_FALSE (lane.isInterestedInDragSource ({ juce::var ("/x/a.wav"), source, {} })) << "a text is no file list";
    ASSERT_TRUE (lane.isInterestedInDragSource (details ({ juce::File ("/x/a.wav") })));

    auto list = details ({ juce::File ("/x/a.wav"), juce::File ("/x/b.mid") });
    lane.itemDragEnter (list);
    EXPECT_TRUE (lane.getDropTarget().isDragOver());
    lane.itemDropped (list);
    EXPECT_FALSE (lane.getDropTarget().isDragOver());
    EXPECT_TRUE (lane.getPendingDrops().empty());
}

//==============================================================================
/** A lane of an Edit inside a listed project, so that dropped files are really imported. */
class LaneDropTest  : public TrackItemHolderTest
{
protected:
    void SetUp() override
    {
        TrackItemHolderTest::SetUp();
        host.appData = appDataFolder;
        fervaline_engine::ProjectHost::setInstance (&host);
    }

    void TearDown() override
    {
        window = nullptr;
        edit.reset();
        ProjectManager::resetForTests();
        fervaline_engine::ProjectHost::setInstance (nullptr);
        TrackItemHolderTest::TearDown();
    }

    fervaline_test::FakeProjectHost host;
};

TEST_F (LaneDropTest, TwoDropsInQuickSuccessionLandInTheirOrder)
{
    auto folder = appDataFolder.getChildFile ("work/Demo");
    folder.createDirectory();
    auto projectFile = folder.getChildFile ("Demo.fervaline");
    {
        Project::Ptr p = new Project (projectFile);
        p->createNewProjectId();
        p->setProjectProperty ("name", "Demo");
        p->save();
    }
    auto* pm = ProjectManager::getInstance();
    auto project = pm->addProjectToFolder (projectFile, true, -1, pm->getActiveProjectsFolder());
    ASSERT_NE (project, nullptr);

    auto first = folder.getChildFile ("first.wav"), second = folder.getChildFile ("second.wav");
    ASSERT_TRUE (fervaline_test::runSox ({ "-n", "-r", "44100", "-c", "1", first.getFullPathName(), "synth", "1", "sine", "440" }));
    ASSERT_TRUE (fervaline_test::runSox ({ "-n", "-r", "44100", "-c", "1", second.getFullPathName(), "synth", "0.5", "sine", "220" }));

    edit = openEdit ("<EDIT>" + track ("a") + "</EDIT>", project->getProjectId());
    ASSERT_NE (edit->findOwningProject(), nullptr);
    selection = std::make_unique<SelectionManager>();
    selection->setEditViewState (&view(), edit.get());      // as an Edit tab's manager: a drop pastes through it
    window = std::make_unique<StripWindow> (view(), edit->getTransport(), *selection);
    window->setBounds (0, 0, 1000, 600);
    view().viewLeft = 0.0;
    view().viewRight = 10.0;
    update();
    auto* track = audioTrackNamed (*edit, "a");
    auto& lane = stack().findTrackComponentFor (track)->getLane();

    // The second drop, further left, comes before the first is imported (well within the 100 ms
    // the queue waits): each lands where it was dropped, in the order dropped.
    lane.filesDropped ({ first.getFullPathName(), appDataFolder.getFullPathName(), "" }, lane.timeToX (4.0), 10);
    lane.filesDropped ({ second.getFullPathName(), folder.getChildFile ("notes.xyz").getFullPathName() }, lane.timeToX (1.0), 10);
    EXPECT_EQ (lane.getPendingDrops().size(), 2u);

    ASSERT_TRUE (fervaline_test::pumpUntil ([&lane] { return lane.getPendingDrops().empty(); }));
    ASSERT_EQ (track->getClips().size(), 2);

    auto* clipA = track->getClips()[0];
    auto* clipB = track->getClips()[1];
    EXPECT_EQ (clipA->getName(), "second");
    EXPECT_NEAR (clipA->getStart(), 1.0, 0.05);
    EXPECT_NEAR (clipA->getLength(), 0.5, 0.001);
    EXPECT_EQ (clipB->getName(), "first");
    EXPECT_NEAR (clipB->getStart(), 4.0, 0.05);
    EXPECT_NEAR (clipB->getLength(), 1.0, 0.001);

    // The unknown file among them was skipped with a message, the folder and the empty path silently.
    bool told = false;

    for (auto& item : services.getShownItems())
        told = told || item.text.contains ("notes.xyz");

    EXPECT_TRUE (told);
}
