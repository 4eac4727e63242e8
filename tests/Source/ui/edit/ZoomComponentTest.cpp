/*
 * Checks a zoom bar, a scroll bar with three buttons, against the EditViewState it shows and
 * moves. open() loads an Edit from XML and builds a bar on its view; the tests then change the
 * view and call updateFromView() to check the thumb, or move the thumb and read the view. Button
 * clicks are normally caught by a recording invoker, while the last test lets them reach the
 * application's commands. The bar refers to the Edit's view state, so it must be dropped before
 * the Edit is replaced or torn down.
 */
#include "EditWindowTestFixture.h"
#include "../support/MouseDriver.h"
#include "../support/ComponentTestHelpers.h"
#include "ui/ColourVariables.h"
#include "ui/edit/ZoomButton.h"
#include "ui/macros/FervalineCommandManager.h"
#include "ui/macros/BuiltInCommandTable.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/utilities/fervaline_HeadlessApplicationServices.h>

using namespace fervaline_engine;

//==============================================================================
/** A bar of its own over an Edit, recording the commands it runs. */
class ZoomComponentTest  : public fervaline_test::WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // Sets the default scheme, so that the paint test compares against known colours.
        applyColourScheme (ColourScheme());
    }

    void TearDown() override
    {
        bar = nullptr;
        WindowTest::TearDown();
    }

    // Replaces both the Edit and the bar, so a reference returned by an earlier call is dead
    // afterwards. Pass false for recordCommands to leave the bar's own way of running commands in
    // place.
    ZoomComponent& open (bool vertical, const juce::String& editXml, bool recordCommands = true)
    {
        bar = nullptr;
        openEditFromXml (editXml);
        bar = std::make_unique<ZoomComponent> (view(), vertical);

        if (recordCommands)
            bar->setCommandInvoker ([this] (juce::CommandID c) { commands.push_back (c); });

        // The lengths matter: three 14 px buttons and 4 px of gaps take 46, leaving 354 of 400 or
        // 554 of 600 for the scroll bar.
        bar->setBounds (vertical ? juce::Rectangle<int> (0, 0, 14, 400) : juce::Rectangle<int> (0, 0, 600, 14));
        return *bar;
    }

    // Asks the current Edit each time, so it stays right after another open().
    EditViewState& view() const                         { return edit->getViewState(); }
    juce::Range<double> thumb() const                   { return bar->getScrollBar().getCurrentRange(); }
    juce::Range<double> limits() const                  { return bar->getScrollBar().getRangeLimit(); }

    // Tracks named t0, t1 and so on, all of one height and without clips; n = 0 gives an Edit
    // element with nothing in it.
    static juce::String tracks (int n, int height)
    {
        juce::String s ("<EDIT>");

        for (int i = 0; i < n; ++i)
            s << fervaline_test::EditWindowTest::track ("t" + juce::String (i), {}, "height=\"" + juce::String (height) + "\"");

        return s + "</EDIT>";
    }

    std::unique_ptr<ZoomComponent> bar;
    std::vector<juce::CommandID> commands;
};

TEST_F (ZoomComponentTest, TheHorizontalThumbShowsTheViewAndMovesIt)
{
    auto& z = open (false, tracks (1, 50));
    view().setVisibleTimeRange (0.0, 10.0, false);
    z.updateFromView();

    // An empty Edit: the whole bar is the visible length.
    EXPECT_DOUBLE_EQ (limits().getEnd(), 10.0);
    EXPECT_EQ (thumb(), juce::Range<double> (0.0, 10.0));

    open (false, "<EDIT>" + fervaline_test::EditWindowTest::track ("a", fervaline_test::EditWindowTest::clip (20.0, 10.0, "c")) + "</EDIT>");
    view().setVisibleTimeRange (5.0, 15.0, false);
    bar->updateFromView();
    // The visible length is added to the Edit's length, so a thumb 10 s long can start as late as
    // the Edit's end.
    EXPECT_DOUBLE_EQ (limits().getEnd(), 10.0 + edit->getLength());
    EXPECT_EQ (thumb(), juce::Range<double> (5.0, 15.0));

    // The synchronous notification updates the view before this returns, so it can be read at
    // once. The length is kept: 12 + 10 = 22.
    bar->getScrollBar().setCurrentRangeStart (12.0, juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ (view().viewLeft.get(), 12.0);
    EXPECT_DOUBLE_EQ (view().viewRight.get(), 22.0);
}

TEST_F (ZoomComponentTest, TheVerticalThumbFollowsTheTracksAndScrollsThem)
{
    // The total: the bar's scroll part (400 - 3 x 14 - 4 = 354 pixels) or, when lower, the
    // last track's top.
    struct Case { const char* name; int numTracks; bool tallerThanTheBar; };

    const Case cases[] = {
        { "a file without tracks, which gets eight at their default height", 0, true },
        { "tracks shorter than the bar", 2,  false },
        { "tracks taller than the bar",  20, true },
    };

    auto lastTrackTop = [this]
    {
        auto tops = view().getTrackTopPositions();
        // The list holds one entry beyond the last track's top, hence size() - 2. This works for
        // the case of no tracks too, as that Edit is given eight.
        return tops[tops.size() - 2];
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto& z = open (true, tracks (c.numTracks, 50));
        // The expected ranges below are built on this height, so a layout change stops the test
        // here.
        ASSERT_EQ (z.getScrollBar().getHeight(), 354);
        z.updateFromView();
        EXPECT_DOUBLE_EQ (limits().getEnd(), c.tallerThanTheBar ? lastTrackTop() : 354.0);
        EXPECT_EQ (thumb(), juce::Range<double> (0.0, 354.0));
    }

    // Scrolled down by the thumb: the first track's top moves up.
    const auto total = limits().getEnd();
    // The Edit with 20 tracks from the last case is still open. The total must leave room for a
    // 354 px thumb starting at 100, or the scroll bar would limit the move.
    ASSERT_GT (total, 354.0 + 100.0);
    bar->getScrollBar().setCurrentRangeStart (100.0, juce::sendNotificationSync);
    // The signs are opposite: a thumb start of 100 is a trackTop of -100. The total must not
    // change with scrolling.
    EXPECT_DOUBLE_EQ (view().trackTop.get(), -100.0);
    bar->updateFromView();
    EXPECT_DOUBLE_EQ (thumb().getStart(), 100.0);
    EXPECT_DOUBLE_EQ (limits().getEnd(), total);
}

TEST_F (ZoomComponentTest, ButtonsRunTheirCommandsAndOnlyTheScrollBarFitsOnDoubleClick)
{
    for (auto vertical : { false, true })
    {
        SCOPED_TRACE (vertical ? "vertical" : "horizontal");
        auto& z = open (vertical, tracks (2, 50));
        // The list outlives open(), so the horizontal pass would otherwise be counted in the
        // vertical one.
        commands.clear();

        // Clicked in the order in, out, fit, which expectedButtons has to match.
        for (auto* b : { &z.getZoomInButton(), &z.getZoomOutButton(), &z.getFitButton() })
        {
            fervaline_test::MouseDriver mouse (*b, &services);
            mouse.click ({ 5.0f, 5.0f });
        }

        const std::vector<juce::CommandID> expectedButtons = vertical
            ? std::vector<juce::CommandID> { BuiltInCommandTable::IDs::zoomTracksIn, BuiltInCommandTable::IDs::zoomTracksOut, BuiltInCommandTable::IDs::zoomToFitTracks }
            : std::vector<juce::CommandID> { BuiltInCommandTable::IDs::zoomIn, BuiltInCommandTable::IDs::zoomOut, BuiltInCommandTable::IDs::zoomToFit };

        ASSERT_EQ (commands.size(), 3u);
        EXPECT_EQ (commands, expectedButtons);

        // A double-click on a button runs no fit.
        auto& fit = z.getFitButton();
        // The handler is called directly with an event that came from the button; the count must
        // stay at 3.
        z.mouseDoubleClick (fervaline_test::MouseDriver (fit, &services).makeEvent ({ 5.0f, 5.0f }));
        EXPECT_EQ (commands.size(), 3u);

        auto& scroll = z.getScrollBar();
        // The same call with an event from the scroll bar must add a fourth command, the fit for
        // the bar's direction.
        auto e = fervaline_test::MouseDriver (scroll, &services).makeEvent ({ 5.0f, 5.0f }).getEventRelativeTo (&scroll);
        z.mouseDoubleClick (e);
        ASSERT_EQ (commands.size(), 4u);
        EXPECT_EQ (commands.back(), vertical ? BuiltInCommandTable::IDs::zoomToFitTracks : BuiltInCommandTable::IDs::zoomToFit);
    }
}

TEST_F (ZoomComponentTest, ButtonsSitAtTheEndWithTheirLabelsAndTooltips)
{
    auto& z = open (true, tracks (1, 50));
    // Counted from the end: 400 - 2 - 14 = 384, then 14 less for each next button, 370 and 356.
    // The scroll bar stops 2 px before that, at 354.
    EXPECT_EQ (z.getZoomOutButton().getBounds(), juce::Rectangle<int> (0, 384, 14, 14));
    EXPECT_EQ (z.getFitButton().getBounds(), juce::Rectangle<int> (0, 370, 14, 14));
    EXPECT_EQ (z.getZoomInButton().getBounds(), juce::Rectangle<int> (0, 356, 14, 14));
    EXPECT_EQ (z.getFitButton().getName(), "Z");
    EXPECT_EQ (z.getFitButton().getTooltip(), "Zoom to fit %%Rescale all tracks to fit on-screen%%$verticalzoomtofit");

    auto& h = open (false, tracks (1, 50));
    // The same sum along the width: 600 - 2 - 14 = 584.
    EXPECT_EQ (h.getZoomOutButton().getBounds(), juce::Rectangle<int> (584, 0, 14, 14));
    EXPECT_EQ (h.getZoomInButton().getName(), "+");
    EXPECT_EQ (h.getZoomInButton().getTooltip(), "Zoom in %%Zoom in%%$horizontalzoomin");
    EXPECT_EQ (h.getScrollBar().getBounds(), juce::Rectangle<int> (0, 0, 554, 14));
}

TEST_F (ZoomComponentTest, AButtonLightsUpWhileHoveredOrHeld)
{
    auto& z = open (false, tracks (1, 50));
    auto& b = z.getZoomInButton();

    // Paints the button straight into a cleared image with the given states, so no mouse is
    // needed, and reads the corner pixel as the fill.
    auto fillWhen = [&] (bool over, bool down)
    {
        juce::Image image (juce::Image::ARGB, b.getWidth(), b.getHeight(), true);
        juce::Graphics g (image);
        b.paintButton (g, over, down);
        return image.getPixelAt (0, 0);
    };

    EXPECT_EQ (fillWhen (false, false), background);
    const auto lit = background.overlaidWith (warning.withAlpha (0.4f));

    // Either state alone must light the button, and both give the same colour.
    for (auto [over, down] : { std::pair { true, false }, std::pair { false, true } })
        EXPECT_EQ (fillWhen (over, down), lit);
}

TEST_F (ZoomComponentTest, TheButtonsRunTheApplicationsZoomCommandsOnTheCurrentEdit)
{
    FervalineCommandManager manager;
    manager.registerBuiltInCommands();
    auto& h = open (false, tracks (2, 50), false);
    // The zoom commands act on the active Edit, and open() makes a new one, so it is set again
    // after each open().
    services.setActiveEdit (edit.get());
    view().setVisibleTimeRange (0.0, 10.0, false);

    h.getZoomInButton().clicked();
    EXPECT_LT (view().viewRight.get() - view().viewLeft.get(), 10.0);

    auto& v = open (true, tracks (2, 50), false);
    services.setActiveEdit (edit.get());
    // Measured just before the click; the bottom must then move down by more than 5, as taller
    // tracks push it.
    const auto bottomBefore = view().getTrackListBottom();
    v.getZoomInButton().clicked();
    EXPECT_GT (view().getTrackListBottom(), bottomBefore + 5.0);

    // Cleared here so that the services do not keep pointing at an Edit the fixture is about to
    // drop.
    services.setActiveEdit (nullptr);
}
