/*
 * Checks the strips for markers, folder groups, time signatures and pitch changes: which class the
 * factory picks, how they lay out text, buttons and handles, what their tooltips say and which
 * pixels they paint. SetUp opens one Edit with two markers and a folder of two tracks, and
 * generates the folder's group clips, on which the factory and folder tests depend. Tests that
 * need a lane or a view take the strip from the laid-out rows; the others construct one directly
 * on the model object.
 */
#include "TrackItemTestFixture.h"
#include "ui/ColourVariables.h"
#include "ui/DarkLookAndFeel.h"
#include "ui/LightLookAndFeel.h"
#include "../../PixelProbe.h"
#include "ui/edit/trackitems/CollectionClipStrip.h"
#include "ui/edit/trackitems/MarkerStrip.h"
#include "ui/edit/trackitems/MarkerStripButtons.h"
#include "ui/edit/trackitems/PitchSettingStrip.h"
#include "ui/edit/trackitems/TimeSigStrip.h"
#include "../../support/ComponentTestHelpers.h"

#include <fervaline_engine/model/clips/fervaline_MarkerClip.h>
#include <fervaline_engine/model/tempo/fervaline_PitchSequence.h>
#include <fervaline_engine/model/tempo/fervaline_TempoSequence.h>
#include <fervaline_engine/model/tracks/fervaline_ClipTrack.h>
#include <fervaline_engine/model/tracks/fervaline_FolderTrack.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>

using namespace fervaline_engine;
using namespace fervaline_test;
using fervaline_test::TrackItemTest;

namespace
{
    juce::String markerTrack (const juce::String& clips)
    {
        return "<MARKERTRACK mediaId=\"1234/m\" height=\"60\">" + clips + "</MARKERTRACK>";
    }

    // The number serves as the marker's id and as part of its media id, so two markers in one Edit
    // need different numbers. Each is 2 s long; sync chooses the type the clip is loaded with, 0
    // unless given.
    juce::String marker (const juce::String& name, double start, int number, int sync = 0)
    {
        return "<CLIP type=\"marker\" name=\"" + name + "\" start=\"" + juce::String (start) + "\" length=\"2\" markerId=\""
                 + juce::String (number) + "\" sync=\"" + juce::String (sync) + "\" colour=\"ffff0000\" mediaId=\"1234/k"
                 + juce::String (number) + "\"/>";
    }

    // Gives the folder a height of 60, so that its group clips get strip components a test can
    // fetch.
    juce::String tallFolder (const juce::String& inside)
    {
        return "<FOLDERTRACK name=\"f\" mediaId=\"1234/f\" height=\"60\">" + inside + "</FOLDERTRACK>";
    }

    juce::String grouped (const char* group)    { return juce::String ("groupId=\"1234/") + group + "\""; }

    /** Whether any pixel of the rows differs from the strip's background at the strip's left. */
    bool rowsHoldInk (const juce::Image& image, int y0, int y1, juce::Colour background)
    {
        // y1 itself is not looked at. The comparison is exact, so even a faint antialiased pixel
        // counts as ink.
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y) != background)
                    return true;

        return false;
    }
}

//==============================================================================
class MarkerAndGroupStripsTest  : public TrackItemTest
{
protected:
    void SetUp() override
    {
        TrackItemTest::SetUp();
        // Verse and Chorus are loaded with different sync types, so the toggle can be tested in
        // both directions.
        openRows (markerTrack (marker ("Verse", 1.0, 7) + marker ("Chorus", 5.0, 8, 1))
                  + tallFolder (row ("a1", namedClip ("x", 2.0, 2.0, grouped ("g1")) + namedClip ("y", 3.0, 2.0))
                                 + row ("a2", namedClip ("z", 0.0, 1.0))));
        view().markerMode = 0;
        relayOut();

        // The group clips are generated from the clips inside the folder, so this has to come
        // after the Edit is open; the second relayOut then gives the new items their strips.
        if (auto* f = dynamic_cast<FolderTrack*> (trackNamed ("f")))
            f->generateCollectionClips (*selection);

        relayOut();
    }

    MarkerClip& markerNamed (const juce::String& name)
    {
        auto* m = dynamic_cast<MarkerClip*> (clipNamed (name));
        EXPECT_NE (m, nullptr) << name;
        return *m;
    }
};

TEST_F (MarkerAndGroupStripsTest, TheFactoryMakesTheStripOfEachKind)
{
    // SetUp leaves markers and a folder group; the time signature and the pitch change are added
    // here, so that there is an object of each kind to hand to the factory.
    auto& tempo = edit->getTempoSequence();
    auto* sig = tempo.insertTimeSig (4.0);
    auto* pitch = edit->getPitchSequence().insertPitch (8.0, 62);
    ASSERT_NE (sig, nullptr);
    ASSERT_NE (pitch, nullptr);

    auto* folderTrack = dynamic_cast<FolderTrack*> (trackNamed ("f"));
    ASSERT_NE (folderTrack, nullptr);
    ASSERT_GT (folderTrack->getNumTrackItems(), 0);

    // The strip returned is a temporary that lives to the end of the statement, long enough for
    // the cast and the comparison.
    EXPECT_NE (dynamic_cast<TimeSigStrip*> (TrackItemComponentManager::createComponentFor (*sig, *selection).get()), nullptr);
    EXPECT_NE (dynamic_cast<PitchSettingStrip*> (TrackItemComponentManager::createComponentFor (*pitch, *selection).get()), nullptr);
    EXPECT_NE (dynamic_cast<MarkerStrip*> (TrackItemComponentManager::createComponentFor (markerNamed ("Verse"), *selection).get()), nullptr);
    EXPECT_NE (dynamic_cast<CollectionClipStrip*> (TrackItemComponentManager::createComponentFor (*folderTrack->getTrackItem (0), *selection).get()),
               nullptr);
}

TEST_F (MarkerAndGroupStripsTest, AMarkerStripLaysOutItsButtonAndTextByItsSize)
{
    MarkerStrip strip (markerNamed ("Verse"), *selection);

    struct Case { int width, height; bool button; std::vector<MarkerStrip::TextLine> lines; };
    const Case cases[] =
    {
        { 40, 48, false, { { "7 Verse", 4, 32 } } },
        { 41, 48, true,  { { "7 Verse", 20, 32 } } },
        { 41, 49, true,  { { "Verse", 4, 45 }, { "7", 20, 32 } } },
        { 40, 60, false, { { "Verse", 4, 56 }, { "7", 4, 32 } } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));
        strip.setBounds (0, 0, c.width, c.height);
        EXPECT_EQ (strip.getToggleSyncButton().isVisible(), c.button);
        const auto lines = strip.getTextLines();
        ASSERT_EQ (lines.size(), c.lines.size());

        for (size_t i = 0; i < lines.size(); ++i)
        {
            EXPECT_EQ (lines[i].text, c.lines[i].text);
            EXPECT_EQ (lines[i].x, c.lines[i].x);
            EXPECT_EQ (lines[i].baseline, c.lines[i].baseline);
        }
    }

    // Drawn: at 49 pixels the bottom rows carry the name, at 48 they stay empty.
    strip.setBounds (0, 0, 200, 48);
    // Sampled at the far right, away from the text. The same colour then serves for the 49-pixel
    // painting, where the name has to show up against it in rows 36 to 45.
    const auto background = paintToImage (strip).getPixelAt (199, 44);
    EXPECT_FALSE (rowsHoldInk (paintToImage (strip), 36, 46, background));
    strip.setBounds (0, 0, 200, 49);
    EXPECT_TRUE (rowsHoldInk (paintToImage (strip), 36, 46, background));
}

TEST_F (MarkerAndGroupStripsTest, TheSyncButtonTogglesTheTypeAndSelectsOnlyInsideALane)
{
    auto& verse = markerNamed ("Verse");
    auto& chorus = markerNamed ("Chorus");

    // Outside a lane there is no view state: nothing happens.
    {
        MarkerStrip loose (verse, *selection);
        loose.setBounds (0, 0, 100, 60);
        loose.getToggleSyncButton().triggerClick();
        // triggerClick only posts a message, so the click takes effect when the queue is
        // delivered. Without this the unchanged sync type below would prove nothing.
        deliverPendingMessages();
        EXPECT_EQ (verse.getSyncType(), Clip::syncBarsBeats);
    }

    // One marker starts as type 0 and the other as type 1, so a button that could only set a fixed
    // type would fail for one of them.
    for (auto* m : { &verse, &chorus })
    {
        auto* strip = dynamic_cast<MarkerStrip*> (componentOf (m));
        ASSERT_NE (strip, nullptr) << m->getName();
        ASSERT_NE (strip->getEditViewState(), nullptr);
        const auto before = m->getSyncType();
        // The other marker is selected first, so the check below shows that the click replaces the
        // selection and does not merely add to it.
        selection->selectOnly (m == &verse ? &chorus : &verse);

        strip->getToggleSyncButton().triggerClick();
        deliverPendingMessages();

        EXPECT_NE (m->getSyncType(), before) << m->getName();
        EXPECT_EQ (selection->getSelectedObjectsOf<Clip>(), juce::Array<Clip*> ({ m }));
    }
}

TEST_F (MarkerAndGroupStripsTest, TheMarkerBarHasOnlyTheStartAndEndHandles)
{
    auto* strip = dynamic_cast<MarkerStrip*> (componentOf (&markerNamed ("Verse")));
    ASSERT_NE (strip, nullptr);
    strip->showButtons();
    auto* bar = dynamic_cast<MarkerStripButtons*> (strip->getButtons());
    ASSERT_NE (bar, nullptr);
    EXPECT_FALSE (bar->canStretch());

    // The modes up to endKeepSync are the handles of other clip bars; a marker's bar must return
    // null for each of them and offer its two plain handles instead.
    for (int mode = 0; mode <= DragClipsOperation::endKeepSync; ++mode)
        EXPECT_EQ (bar->getButton (mode), nullptr) << mode;

    auto* start = bar->getButton (DragClipsOperation::plainStart);
    auto* end = bar->getButton (DragClipsOperation::plainEnd);
    ASSERT_NE (start, nullptr);
    ASSERT_NE (end, nullptr);

    bar->setSize (100, 18);
    // At a width of 100 both handles are 18 pixels wide: the start one covers x 2 to 20, the end
    // one 72 to 90.
    EXPECT_EQ (start->getBounds(), juce::Rectangle<int> (2, 0, 18, 18));
    EXPECT_EQ (end->getBounds(), juce::Rectangle<int> (72, 0, 18, 18));
    EXPECT_TRUE (start->isVisible());

    bar->setSize (12, 18);   // a handle of 2 pixels is no handle
    EXPECT_FALSE (start->isVisible());
    EXPECT_FALSE (end->isVisible());
}

// The group begins before the visible time, so its first bar must be cut at the strip's left edge
// and not be dropped or drawn at a negative x.
TEST_F (MarkerAndGroupStripsTest, AFolderGroupDrawsAMemberThatStartsLeftOfTheViewFromXZero)
{
    auto* folderTrack = trackNamed ("f");
    auto& lane = laneOf (folderTrack);

    // The view starts at 2.5 s: "x" (2..4) on the first row begins left of it.
    view().viewLeft = 2.5;
    view().viewRight = 12.5;
    relayOut();

    TrackItem* overlapping = nullptr;

    // Picks the group by a time inside it: 3.0 lies in both x and y, while z ends at 1.0.
    for (int i = 0; i < folderTrack->getNumTrackItems(); ++i)
        if (folderTrack->getTrackItem (i)->getEditTimeRange().contains (3.0))
            overlapping = folderTrack->getTrackItem (i);

    ASSERT_NE (overlapping, nullptr);
    auto* group = dynamic_cast<CollectionClipStrip*> (componentOf (overlapping));
    ASSERT_NE (group, nullptr);
    EXPECT_TRUE (group->isOnFolderTrack());
    EXPECT_TRUE (group->getTooltip().startsWith ("Click to select this group"));
    // Places the strip for the changed view before its size and bars are read.
    group->updatePosition (lane);
    ASSERT_GT (group->getWidth(), 0);

    const auto bars = group->getSummaryBars();
    // The folder holds two tracks, so each takes half of the strip's height; the bars of the first
    // start at y 0, those of the second at rowHeight.
    const int rowHeight = group->getHeight() / 2;
    auto onRow = [&] (int row)
    {
        std::vector<juce::Rectangle<int>> found;

        for (auto& b : bars)
            if (b.area.getY() == row * rowHeight)
                found.push_back (b.area);

        return found;
    };

    ASSERT_FALSE (onRow (0).empty());
    // A start value beyond the bars' positions, so that the first bar found replaces it.
    int leftmost = 10000;

    for (auto& r : onRow (0))
        leftmost = juce::jmin (leftmost, r.getX());

    EXPECT_EQ (leftmost, 0);

    // Painted: the first row has the member's colour at x 0.
    auto image = paintToImage (*group);
    // An alpha above 0 at the left edge, halfway down the first row, shows that the bar is painted
    // as well as listed.
    EXPECT_GT (image.getPixelAt (0, rowHeight / 2).getAlpha(), 0);
}

// Compares the first time signature and pitch, which the Edit already has at time zero, with ones
// inserted later: only the later ones offer to be dragged.
TEST_F (MarkerAndGroupStripsTest, TempoItemsAtTimeZeroOnlyOfferToBeSelected)
{
    auto& tempo = edit->getTempoSequence();
    auto* first = tempo.getTimeSig (0);
    auto* later = tempo.insertTimeSig (4.0);
    auto* pitchAtZero = edit->getPitchSequence().getPitch (0);
    auto* pitch = edit->getPitchSequence().insertPitch (8.0, 61);
    ASSERT_NE (first, nullptr);
    ASSERT_NE (later, nullptr);
    ASSERT_NE (pitchAtZero, nullptr);
    ASSERT_NE (pitch, nullptr);

    EXPECT_EQ (TimeSigStrip (first, *selection).getTooltip(), "Click to select$globaltimesignaturechange");
    EXPECT_EQ (TimeSigStrip (later, *selection).getTooltip(),
               "Click and drag to change the position of this time signature$globaltimesignaturechange");
    EXPECT_EQ (PitchSettingStrip (*pitchAtZero, *selection).getTooltip(), "Click to select$globalpitchchange");
    EXPECT_EQ (PitchSettingStrip (*pitch, *selection).getTooltip(),
               "Click and drag to change the position of this pitch-change$globalpitchchange");
    // Note 61 is one semitone above the C at 60, hence the sharp name.
    EXPECT_EQ (PitchSettingStrip (*pitch, *selection).getKeyText(), "C#");
}

//==============================================================================
// The frame drawn over a marker clip is its own cut-corner outline, in dark at 0.64 for the
// dark look and 0.12 for the light one; other clips keep the box frame, whose top-right corner
// is drawn where a marker's is cut away.
TEST_F (MarkerAndGroupStripsTest, AMarkerClipsFrameIsItsCutCornerOutlineInEachLook)
{
    // Declared before the loop because a component keeps only a pointer to its look; each round
    // takes the look off again, so no strip refers to these two once the test ends.
    DarkLookAndFeel darkLook;
    LightLookAndFeel lightLook;

    struct Case { const char* name; juce::LookAndFeel* look; bool isMarker; float alpha; };
    const Case cases[] = {
        { "Verse", &darkLook,  true,  0.64f },
        { "Verse", &lightLook, true,  0.12f },
        { "y",     &darkLook,  false, 0.64f },   // control: the box frame
    };

    const auto white = juce::Colours::white;
    // No clip is selected, so the frame drawn is the ordinary one.
    selection->deselectAll();

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.name) + (c.look == &darkLook ? " dark" : " light"));
        auto* strip = componentOf (clipNamed (c.name));
        ASSERT_NE (strip, nullptr);
        ASSERT_GT (strip->getWidth(), 40);
        strip->setLookAndFeel (c.look);

        // A white ground makes the expected colour computable: the dark colour at the look's alpha
        // laid over white.
        PixelProbe probe (strip->getWidth(), strip->getHeight(), white);
        probe.paint ([strip] (juce::Graphics& g) { strip->drawOutline (g); });
        strip->setLookAndFeel (nullptr);

        // The bottom edge in the look's colour; a marker's right edge lies at its end.
        const auto range = strip->getTimeRange();
        const int w = strip->getWidth(), h = strip->getHeight();
        // A marker's outline ends where its time ends, which can lie left of the component's edge,
        // so that x is worked out and held between 1 and the width. The box frame of other clips
        // uses the full width.
        const int right = c.isMarker ? juce::jlimit (1, w, (int) std::floor (strip->timeToX (range.getEnd()))) : w;
        EXPECT_TRUE (probe.hasColourAt (w / 2, h - 1, white.overlaidWith (dark.withAlpha (c.alpha)), 4));

        // Inside the cut: 3 pixels down from the top-right corner.
        EXPECT_EQ ((bool) probe.isUntouchedAt (right - 1, 3), c.isMarker);
    }
}
