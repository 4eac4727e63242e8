#include "EditWindowTestFixture.h"
#include "../support/MouseDriver.h"
#include "../support/ComponentTestHelpers.h"
#include "ui/edit/MarquisComponent.h"
#include "ui/edit/TrackResizerComp.h"

#include <fervaline_engine/model/clips/fervaline_Clip.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/model/tracks/fervaline_TempoTrack.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/utilities/fervaline_Identifiers.h>

using namespace fervaline_engine;
using fervaline_test::EditWindowTest;

namespace
{
    juce::StringArray rowNames (const TrackComponentHolder& stack)
    {
        juce::StringArray names;

        for (auto* r : stack.getRows())
            if (! r->getTrack().isPinnedTrack())
                names.add (r->getTrack().getName());

        return names;
    }

    Track* trackNamed (const Edit& e, const juce::String& name)
    {
        for (auto* t : collectAllTracks (e))
            if (t->getName() == name)
                return t;

        return nullptr;
    }
}

//==============================================================================
TEST_F (EditWindowTest, RowsFollowTheShownTracksInTreeOrder)
{
    open ("<EDIT>" + track ("a") + folder ("f", track ("b") + track ("c")) + track ("d") + "</EDIT>");
    EXPECT_EQ (rowNames (stack()), juce::StringArray ({ "a", "f", "b", "c", "d" }));
    EXPECT_EQ (stack().getRows().size(), stack().getResizers().size());

    auto* b = trackNamed (*edit, "b");
    b->state.setProperty (IDs::hidden, true, nullptr);
    update();
    EXPECT_EQ (rowNames (stack()), juce::StringArray ({ "a", "f", "c", "d" }));

    b->state.setProperty (IDs::hidden, false, nullptr);
    update();
    EXPECT_EQ (rowNames (stack()), juce::StringArray ({ "a", "f", "b", "c", "d" }));

    // Each resizer belongs to its row and sits under it.
    for (int i = 0; i < stack().getRows().size(); ++i)
    {
        auto* row = stack().getRows()[i];
        auto* bar = stack().getResizers()[i];
        EXPECT_EQ (&bar->getTrack(), &row->getTrack());
        EXPECT_EQ (bar->getY(), row->getBottom());
    }

    // A collapsed folder hides its tracks.
    trackNamed (*edit, "f")->setExpanded (false);
    update();
    EXPECT_EQ (rowNames (stack()), juce::StringArray ({ "a", "f", "d" }));
}

TEST_F (EditWindowTest, PinnedRowsStayAtTheTopAndOnlyTheLastOfThemInTheFirstFiveIsASeparator)
{
    open ("<EDIT>" + track ("a") + track ("b") + track ("c") + track ("d") + track ("e") + "</EDIT>");
    view().tempoTrackVisible = true;
    view().markerMode = 0;
    update();

    auto separatorName = [this]
    {
        juce::String name;

        for (auto* r : stack().getResizers())
            if (r->isSeparator)
                name << r->getTrack().state.getType().toString();

        return name;
    };

    auto* tempo = edit->getTempoTrack();
    ASSERT_NE (tempo, nullptr);
    auto* tempoRow = stack().findTrackComponentFor (tempo);
    ASSERT_NE (tempoRow, nullptr);
    EXPECT_EQ (tempoRow->getY(), 0);

    // Scrolled down, the pinned rows stay put while the others move under them.
    auto* a = stack().findTrackComponentFor (trackNamed (*edit, "a"));
    auto aTop = a->getY();
    view().trackTop = -30.0;
    update();
    EXPECT_EQ (tempoRow->getY(), 0);
    EXPECT_EQ (a->getY(), aTop - 30);

    const auto pinnedFirst = separatorName();
    EXPECT_TRUE (pinnedFirst == "TEMPOTRACK" || pinnedFirst == "MARKERTRACK") << pinnedFirst;

    // The tempo track moved to sixth place: only a marker track can be the separator now.
    auto node = tempo->state;
    auto state = edit->state;
    state.moveChild (state.indexOf (node), state.indexOf (trackNamed (*edit, "e")->state), nullptr);
    update();
    stack().resized();
    ASSERT_GT (collectAllTracks (*edit).indexOf (tempo), 4);
    EXPECT_EQ (separatorName(), "MARKERTRACK");

    // With the marker tracks hidden as well (marker mode 2 shows none of them): no separator.
    view().markerMode = 2;
    update();
    stack().resized();
    EXPECT_EQ (separatorName(), "");
}

TEST_F (EditWindowTest, AResizerDragGrowsItsTrackFromItsShownHeight)
{
    open (threeTracks());
    auto* a = trackNamed (*edit, "a1");
    a->setHeight (60.0);
    update();

    auto* bar = stack().getResizers()[stack().getRows().indexOf (stack().findTrackComponentFor (a))];
    fervaline_test::MouseDriver mouse (*bar, &services);
    mouse.dragFromTo ({ 10.0f, 1.0f }, { 10.0f, 31.0f });
    EXPECT_DOUBLE_EQ (a->getHeight(), 90.0);

    // Alt leaves it alone.
    mouse.dragFromTo ({ 10.0f, 1.0f }, { 10.0f, 21.0f }, 4, juce::ModifierKeys::altModifier);
    EXPECT_DOUBLE_EQ (a->getHeight(), 90.0);
}

//==============================================================================
TEST_F (EditWindowTest, ARightClickOpensTheMenuButARightDragZooms)
{
    open (threeTracks());
    auto x = (float) stack().getHeaderWidth() + 200.0f;
    auto y = (float) stack().getHeight() - 40.0f;   // background below the tracks
    fervaline_test::MouseDriver mouse (stack(), &services);
    auto right = juce::ModifierKeys::rightButtonModifier;

    struct Case { const char* name; float dx; bool menu; };

    for (auto c : { Case { "still", 0.0f, true }, Case { "5 px", 5.0f, true }, Case { "6 px zooms", 60.0f, false } })
    {
        SCOPED_TRACE (c.name);
        services.clearShownItems();
        view().viewLeft = 0.0;
        view().viewRight = 10.0;
        update();
        services.addAnswer (0);

        mouse.down ({ x, y }, right);
        mouse.drag ({ x + c.dx, y });
        mouse.up ({ x + c.dx, y });

        bool menuShown = false;

        for (auto& item : services.getShownItems())
            menuShown = menuShown || item.kind.startsWith ("menu");

        EXPECT_EQ (menuShown, c.menu);

        if (! c.menu)
            EXPECT_LT (view().viewRight.get() - view().viewLeft.get(), 10.0);
        else if (c.dx == 0.0f)
            EXPECT_DOUBLE_EQ (view().viewRight.get() - view().viewLeft.get(), 10.0);
    }
}

TEST_F (EditWindowTest, TheBackgroundMenuOffersWhatTheEditsTracksAllow)
{
    struct Case { const char* name; juce::String edit; juce::StringArray items; };

    const Case cases[] = {
        { "no audio tracks", "<EDIT/>", { "Create a new track", "Create a new folder track" } },
        { "one audio track", "<EDIT>" + track ("a") + "</EDIT>",
          { "Create a new track", "Create a new folder track", "Select track", "Fit track on screen", "Set track to default height" } },
        { "two audio tracks", "<EDIT>" + track ("a") + track ("b") + "</EDIT>",
          { "Create a new track", "Create a new folder track", "Select all tracks", "Fit all tracks on screen", "Set all tracks to default height" } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        open (c.edit);

        // A loaded Edit always gets an audio track; the first case takes them away again.
        if (c.items.size() == 2)
            for (int i = edit->state.getNumChildren(); --i >= 0;)
                if (edit->state.getChild (i).hasType (IDs::TRACK))
                    edit->state.removeChild (i, nullptr);

        services.addAnswer (0);
        stack().showBackgroundMenu();
        auto described = services.getLastMenu().describe();

        for (auto& item : c.items)
            EXPECT_TRUE (described.contains (item)) << described;

        EXPECT_EQ (described.contains ("Select"), c.items.joinIntoString ("|").contains ("Select"));
    }

    // Choosing "Create a new track" adds one.
    auto before = collectAllTracks (*edit).size();
    services.addAnswer (1);
    stack().showBackgroundMenu();
    EXPECT_EQ (collectAllTracks (*edit).size(), before + 1);
}

TEST_F (EditWindowTest, MarqueesSelectZoomOrMarkByTheirModifiers)
{
    open ("<EDIT>" + track ("a1", clip (1.0, 1.0, "c1") + clip (4.0, 1.0, "c2")) + track ("a2", clip (2.0, 1.0, "c3")) + "</EDIT>");
    auto* a1 = dynamic_cast<AudioTrack*> (trackNamed (*edit, "a1"));
    auto* row = stack().findTrackComponentFor (a1);
    auto* c1 = a1->getClips()[0];
    auto* c2 = a1->getClips()[1];
    const juce::ModifierKeys alt (juce::ModifierKeys::altModifier);
    fervaline_test::MouseDriver mouse (stack(), &services);

    auto xAt = [this] (double t) { return (float) stack().timeToX (t); };
    auto yMid = (float) row->getY() + 20.0f;

    // A marquee under 5 pixels leaves the selection alone.
    selection->selectOnly (c2);
    mouse.dragFromTo ({ xAt (1.5), yMid }, { xAt (1.5) + 3.0f, yMid + 3.0f }, 2, alt);
    EXPECT_TRUE (selection->isSelected (c2));
    EXPECT_FALSE (selection->isSelected (c1));

    // Over the first clip: it alone is selected.
    mouse.dragFromTo ({ xAt (0.5), yMid - 10.0f }, { xAt (1.5), yMid + 10.0f }, 4, alt);
    EXPECT_TRUE (selection->isSelected (c1));
    EXPECT_FALSE (selection->isSelected (c2));
    EXPECT_EQ (stack().getMarquee(), nullptr);

    // Ctrl-Alt marks the range, snapped as the view snaps (off here).
    mouse.dragFromTo ({ xAt (2.0), yMid }, { xAt (3.0), yMid + 10.0f }, 4, alt.withFlags (juce::ModifierKeys::ctrlModifier));
    EXPECT_NEAR (juce::jmin (view().markIn.get(), view().markOut.get()), 2.0, 0.05);
    EXPECT_NEAR (juce::jmax (view().markIn.get(), view().markOut.get()), 3.0, 0.05);

    // Shift-Alt zooms to the rectangle; a Shift-Alt click steps back again.
    mouse.dragFromTo ({ xAt (2.0), yMid }, { xAt (4.0), yMid + 10.0f }, 4, alt.withFlags (juce::ModifierKeys::shiftModifier));
    EXPECT_NEAR (view().viewLeft.get(), 2.0, 0.05);
    EXPECT_NEAR (view().viewRight.get(), 4.0, 0.05);
    update();

    mouse.click ({ (float) stack().getHeaderWidth() + 100.0f, yMid }, alt.withFlags (juce::ModifierKeys::shiftModifier));
    EXPECT_NEAR (view().viewLeft.get(), 0.0, 1.0e-6);
    EXPECT_NEAR (view().viewRight.get(), 10.0, 1.0e-6);
}

TEST_F (EditWindowTest, GridBarLinesAreStrongerThanBeatLines)
{
    open (threeTracks());
    edit->setTimecodeFormat (TimeDisplayFormat::barsBeats);
    view().viewLeft = 0.0;
    view().viewRight = 4.0;   // 120 bpm: two bars of 4/4, 8 beats
    update();

    auto lines = stack().getGridLines (stack().getLocalBounds());
    ASSERT_GE (lines.getNumRectangles(), 8);

    juce::Rectangle<float> bar, beat;

    for (auto& r : lines)
    {
        auto t = stack().xToTime (juce::roundToInt (r.getX() + 0.5f));

        if (std::abs (t - 2.0) < 0.01)
            bar = r;
        else if (std::abs (t - 2.5) < 0.01)
            beat = r;
    }

    EXPECT_FLOAT_EQ (bar.getWidth(), 0.2f);
    EXPECT_FLOAT_EQ (beat.getWidth(), 0.08f);

    // Painted: a bar line's pixel stands further from the background than a beat line's.
    auto image = fervaline_test::paintToImage (stack());
    auto y = stack().getHeight() - 10;
    auto brightnessAt = [&] (float x) { return image.getPixelAt ((int) std::floor (x), y).getPerceivedBrightness(); };
    auto backgroundBrightness = brightnessAt ((bar.getX() + beat.getX()) * 0.5f);
    EXPECT_GT (std::abs (brightnessAt (bar.getX()) - backgroundBrightness), std::abs (brightnessAt (beat.getX()) - backgroundBrightness));
    EXPECT_NE (brightnessAt (beat.getX()), backgroundBrightness);

    // Lines closer than 4 pixels are thinned: zoomed far out there are fewer lines than beats.
    view().viewRight = 400.0;
    update();
    EXPECT_LT (stack().getGridLines (stack().getLocalBounds()).getNumRectangles(), 800);
}

// The grid's own line fill gives what an anti-aliased fill of the same lines gives: thin
// lines within a pixel, lines across two pixels, a whole-pixel line and a wide one.
TEST (GridLineFill, MatchesAnAntiAliasedFillOfTheSameLines)
{
    juce::RectangleList<float> lines;

    for (auto r : { juce::Rectangle<float> (3.5f, 0.0f, 0.08f, 20.0f), { 10.3f, 2.0f, 0.2f, 10.0f },
                    { 20.9f, 0.0f, 0.2f, 20.0f }, { 30.0f, 0.0f, 1.0f, 20.0f }, { 40.25f, 5.0f, 2.5f, 15.0f } })
        lines.addWithoutMerging (r);

    const auto colour = juce::Colour (0xff8a8f99);
    auto paint = [&] (std::function<void (juce::Graphics&)> fill)
    {
        juce::Image image (juce::Image::ARGB, 50, 20, true);
        juce::Graphics g (image);
        g.fillAll (juce::Colour (0xff202428));
        fill (g);
        return image;
    };

    auto reference = paint ([&] (juce::Graphics& g) { g.setColour (colour); g.fillRectList (lines); });
    auto ours = paint ([&] (juce::Graphics& g) { TrackComponentHolder::fillVerticalLines (g, lines, colour); });
    auto nothing = paint ([] (juce::Graphics&) {});

    auto largestDifference = [] (const juce::Image& a, const juce::Image& b)
    {
        int largest = 0;

        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
            {
                auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
                largest = juce::jmax (largest, std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                      std::abs (p.getBlue() - q.getBlue()));
            }

        return largest;
    };

    EXPECT_LE (largestDifference (ours, reference), 2);
    EXPECT_GT (largestDifference (nothing, reference), 20);     // control: the lines show
}

TEST_F (EditWindowTest, FilesDroppedOnTheBackgroundAreSortedAndIgnoredOutsideAProject)
{
    auto drop = TrackComponentHolder::sortDroppedFiles ({ "/x/b.wav", "/x/a.wav", "/x/a.wav", "/x/s.mid", "/x/r.fvlnrack", "/x/notes.txt", "/x/e.fervalineedit" });
    EXPECT_EQ (drop.audio, juce::StringArray ({ "/x/a.wav", "/x/b.wav" }));
    EXPECT_EQ (drop.midi, juce::StringArray ({ "/x/s.mid" }));
    EXPECT_EQ (drop.racks, juce::StringArray ({ "/x/r.fvlnrack" }));

    open (threeTracks());
    EXPECT_TRUE (stack().isInterestedInFileDrag ({ "/x/notes.txt", "/x/a.WAV" }));
    EXPECT_FALSE (stack().isInterestedInFileDrag ({ "/x/notes.txt", "/x/dir" }));
    EXPECT_FALSE (stack().isInterestedInFileDrag ({ "/x/a.wav", "/x/sound.fvlnpreset" })) << "the window imports presets";

    // The test Edit belongs to no listed project: nothing is imported, nothing is added.
    auto tracksBefore = collectAllTracks (*edit).size();
    stack().filesDropped ({ "/x/a.wav" }, 300, 400);
    EXPECT_EQ (collectAllTracks (*edit).size(), tracksBefore);
}

//==============================================================================
// Rows scrolled away are not brought up to date on every layout; whatever changed meanwhile
// shows when they come back, as a window opened afresh on the same Edit draws it.
// Rows that stay off screen through a layout keep their old bounds (each changed bound of a
// window on screen costs an X round trip), and a row off screen when the window opens is laid
// out when it first shows; scrolled into view, every row lies where a window opened afresh puts
// it, also one that grew while it was away.
TEST_F (EditWindowTest, RowsScrolledIntoViewLieWhereAFreshWindowPutsThem)
{
    juce::String tracks;

    // The far row's clip is placed when the row first shows.
    for (int i = 0; i < 30; ++i)
        tracks += track ("t" + juce::String (i), i == 25 ? clip (1.0, 2.0, "c25") : juce::String(), "height=\"50\"");

    open ("<EDIT>" + tracks + "</EDIT>");

    // The tracks whose place in the view lies on the stack but whose row does not lie there.
    auto rowsMissing = [this]
    {
        juce::StringArray missing;
        const auto area = stack().getLocalBounds();

        for (auto* t : collectAllTracks (*edit))
        {
            if (t->isPinnedTrack())
                continue;

            const auto y = (int) view().getTrackY (*t);
            const auto shouldShow = juce::Rectangle<int> (0, y, area.getWidth(), (int) t->getHeight() - 2).intersects (area);
            auto* row = stack().findTrackComponentFor (t);

            if (shouldShow && (row == nullptr || row->getY() != y || ! row->getBounds().intersects (area)))
                missing.add (t->getName());
        }

        return missing.joinIntoString (",");
    };

    auto* far = stack().findTrackComponentFor (trackNamed (*edit, "t25"));
    ASSERT_NE (far, nullptr);
    EXPECT_TRUE (far->getBounds().isEmpty()) << "a row off screen is not laid out at the first layout";
    EXPECT_EQ (rowsMissing(), "");

    // A row that was on screen and stays off it is not moved.
    auto* first = stack().findTrackComponentFor (trackNamed (*edit, "t0"));
    view().trackTop = -150.0;
    update();
    const auto firstBounds = first->getBounds();
    ASSERT_LT (firstBounds.getBottom(), 0);
    view().trackTop = -200.0;
    update();
    EXPECT_EQ (first->getBounds(), firstBounds) << "a row that stays off screen is not moved";
    EXPECT_EQ (rowsMissing(), "");

    trackNamed (*edit, "t25")->setHeight (90.0);
    update();

    for (auto top : { -300.0, -700.0, -1000.0 })
    {
        SCOPED_TRACE (top);
        view().trackTop = top;
        update();

        StripWindow fresh (view(), edit->getTransport(), *selection);
        fresh.setBounds (window->getBounds());
        fresh.getTreeWatcher().handleUpdateNowIfNeeded();

        for (auto* t : collectAllTracks (*edit))
        {
            auto* row = stack().findTrackComponentFor (t);
            auto* expected = fresh.getTrackStack().findTrackComponentFor (t);

            if (row != nullptr && expected != nullptr && expected->getBounds().intersects (fresh.getTrackStack().getLocalBounds()))
                EXPECT_EQ (row->getBounds(), expected->getBounds()) << t->getName();
        }

        EXPECT_EQ (fervaline_test::countDifferingPixels (stack().createComponentSnapshot (stack().getLocalBounds()),
                                                         fresh.getTrackStack().createComponentSnapshot (fresh.getTrackStack().getLocalBounds())), 0);
        EXPECT_EQ (rowsMissing(), "");
    }

    // Control: a row on screen that was not laid out is reported.
    auto* shown = stack().findTrackComponentFor (trackNamed (*edit, "t25"));
    ASSERT_TRUE (shown->getBounds().intersects (stack().getLocalBounds()));
    shown->setBounds ({});
    EXPECT_EQ (rowsMissing(), "t25");
}

TEST_F (EditWindowTest, ARowScrolledAwayShowsWhatChangedMeanwhileWhenItComesBack)
{
    juce::String tracks;

    for (int i = 0; i < 20; ++i)
        tracks += track ("t" + juce::String (i), i == 0 ? clip (1.0, 2.0, "c0") : juce::String(), "height=\"50\"");

    struct Change
    {
        const char* what;
        std::function<void (Edit&, EditViewState&)> apply;
    };

    const Change changes[] =
    {
        { "its clip moved",          [] (Edit& e, EditViewState&) { trackNamed (e, "t0")->state.getChildWithName (IDs::CLIP).setProperty (IDs::start, 4.0, nullptr); } },
        { "its clip grew",           [] (Edit& e, EditViewState&) { trackNamed (e, "t0")->state.getChildWithName (IDs::CLIP).setProperty (IDs::length, 5.0, nullptr); } },
        { "the view zoomed",         [] (Edit&, EditViewState& v) { v.viewRight = 5.0; } },
        { "the view scrolled",       [] (Edit&, EditViewState& v) { v.viewLeft = 0.5; v.viewRight = 10.5; } },
        { "the track was renamed",   [] (Edit& e, EditViewState&) { trackNamed (e, "t0")->setName ("renamed"); } },
        { "the track grew",          [] (Edit& e, EditViewState&) { trackNamed (e, "t0")->setHeight (90.0); } },
    };

    auto snapshot = [] (StripWindow& w)
    {
        auto& s = w.getTrackStack();
        return s.createComponentSnapshot (s.getLocalBounds(), true, 1.0f);
    };

    for (auto& change : changes)
    {
        SCOPED_TRACE (change.what);
        open ("<EDIT>" + tracks + "</EDIT>");
        auto before = snapshot (*window);
        auto* t0 = trackNamed (*edit, "t0");
        auto* row = stack().findTrackComponentFor (t0);
        ASSERT_NE (row, nullptr);
        const auto top = row->getY();

        view().trackTop = -700.0;
        update();
        ASSERT_LT (row->getBottom(), 0);

        change.apply (*edit, view());
        update();
        view().trackTop = 0.0;
        update();
        auto shown = snapshot (*window);
        EXPECT_EQ (row->getY(), top);

        StripWindow fresh (view(), edit->getTransport(), *selection);
        fresh.setBounds (window->getBounds());
        fresh.getTreeWatcher().handleUpdateNowIfNeeded();
        auto expected = snapshot (fresh);

        EXPECT_GT (fervaline_test::countDifferingPixels (before, expected), 0);   // the change shows
        EXPECT_EQ (fervaline_test::countDifferingPixels (shown, expected), 0);
    }
}
