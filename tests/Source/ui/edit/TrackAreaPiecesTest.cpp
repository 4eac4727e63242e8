/*
 * Tests the small pieces drawn over and beside the tracks: the recording placeholder and its
 * waveform strip, the marquee, the track resizers, the ghost track layer and the big meter. The
 * time and waveform calculations are static functions fed with plain input structs, so they run
 * without an Edit. The other pieces, apart from the shared thumbnails, need EditWindowTest: a test
 * opens the three-track Edit, finds a track by name, goes from it to its row, lane or resizer in
 * the stack, and checks the model or the component afterwards.
 */
#include "EditWindowTestFixture.h"
#include "../support/MouseDriver.h"
#include "ui/edit/BigTrackMeterComp.h"
#include "ui/edit/DummyRecordingTrackItem.h"
#include "ui/edit/DummyRecordingTrackItemSelectableClass.h"
#include "ui/edit/GhostTrackContainer.h"
#include "ui/edit/MarquisComponent.h"
#include "ui/edit/RecordingStripComponent.h"
#include "ui/edit/TrackResizerComp.h"

#include <fervaline_engine/audio_files/fervaline_RecordingThumbnailManager.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/selection/fervaline_SelectableClass.h>

#include <support/fervaline_TestSupport.h>

#include <gtest/gtest.h>

using namespace fervaline_engine;
using fervaline_test::EditWindowTest;

namespace
{
    // Gives the first track of that name, or null. Several callers use the result unchecked, so
    // they must ask for a name that threeTracks() contains.
    Track* findTrack (const Edit& e, const juce::String& name)
    {
        for (auto* t : collectAllTracks (e))
            if (t->getName() == name)
                return t;

        return nullptr;
    }

    using Range = juce::Range<double>;
}

//==============================================================================
TEST (DummyRecordingTrackItem, TheRecordedSpanStaysInTheViewTheMarksAndTheLoop)
{
    using In = DummyRecordingTrackItem::TimesInput;

    // In the rows below the first number is the punch-in time, where -1 leaves the start alone,
    // followed by the start and end of the recording, looping with its range, punching with its
    // marks, and the visible range.
    struct Case { const char* name; In in; Range expected; };
    // The span is cut down by whichever limits are on. A recording from 2 to 9.5 s has passed the
    // end of a 1 to 6 s loop, so the whole loop is shown; at 4 s it has not wrapped and stays 2 to
    // 4 s. With nothing left in view the result is an empty range at the view's left edge, 6 to 6,
    // and not a reversed one.
    const Case cases[] = {
        { "plain",                  { -1.0, 2.0, 5.0, false, {}, false, {}, { 0.0, 10.0 } },         { 2.0, 5.0 } },
        { "punched in",             { 3.0, 2.0, 5.0, false, {}, false, {}, { 0.0, 10.0 } },          { 3.0, 5.0 } },
        { "scrolled right of start",{ -1.0, 2.0, 5.0, false, {}, false, {}, { 4.0, 14.0 } },         { 4.0, 5.0 } },
        { "scrolled left of end",   { -1.0, 2.0, 15.0, false, {}, false, {}, { 0.0, 10.0 } },        { 2.0, 10.0 } },
        { "scrolled past it all",   { -1.0, 2.0, 5.0, false, {}, false, {}, { 6.0, 16.0 } },         { 6.0, 6.0 } },
        { "wrapped loop",           { -1.0, 2.0, 9.5, true, { 1.0, 6.0 }, false, {}, { 0.0, 10.0 } }, { 1.0, 6.0 } },
        { "inside the loop",        { -1.0, 2.0, 4.0, true, { 1.0, 6.0 }, false, {}, { 0.0, 10.0 } }, { 2.0, 4.0 } },
        { "between the marks",      { -1.0, 1.0, 8.0, false, {}, true, { 2.0, 6.0 }, { 0.0, 10.0 } }, { 2.0, 6.0 } },
        { "zero loop length",       { -1.0, 2.0, 5.0, true, { 3.0, 3.0 }, false, {}, { 0.0, 10.0 } }, { 2.0, 3.0 } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto r = DummyRecordingTrackItem::computeTimes (c.in);
        EXPECT_DOUBLE_EQ (r.getStart(), c.expected.getStart());
        EXPECT_DOUBLE_EQ (r.getEnd(), c.expected.getEnd());
        // Holds for the empty result too: the placeholder never starts left of the view.
        EXPECT_LE (c.in.view.getStart(), r.getStart());
    }
}

TEST (RecordingStripComponent, AfterALoopWrapOnlyTheCurrentPassIsDrawnAndTheRestDarkened)
{
    using Strip = TrackItemHolder::RecordingStripComponent;
    // One input is reused to the end of the test, so each step keeps whatever the earlier steps
    // set and it does not reset.
    Strip::WaveformInput in;
    in.thumbnailStart = 0.0;
    in.view = { 0.0, 10.0 };
    in.stripTimes = { 0.0, 4.0 };
    // 400 pixels for 4 s make 100 pixels a second, so the 2 s take below ends at pixel 200.
    in.width = 400;

    // Plain: the whole take, from the strip's left edge.
    in.recordedLength = 2.0;
    auto p = Strip::computeWaveformPlace (in);
    EXPECT_FALSE (p.wrapped);
    EXPECT_EQ (p.area.getX(), 0);
    EXPECT_EQ (p.area.getRight(), 200);
    EXPECT_NEAR (p.span.getStart(), 0.0, 1.0e-9);
    EXPECT_NEAR (p.span.getEnd(), 2.0, 1.0e-9);

    // Looping 0..4 s, 10 s recorded, the play head at 2 s of its third pass: the area ends at
    // the play head and shows take time 8..10 s.
    in.looping = true;
    in.loop = { 0.0, 4.0 };
    in.recordedLength = 10.0;
    // Two full passes of 4 s make 8 s, and the third is 2 s in. The area therefore ends at 2 s,
    // pixel 200, and the take time shown runs from 10 - 2 = 8 to 10 s.
    in.playPosition = 2.0;
    p = Strip::computeWaveformPlace (in);
    EXPECT_TRUE (p.wrapped);
    EXPECT_EQ (p.area.getRight(), 200);
    EXPECT_NEAR (p.span.getStart(), 8.0, 1.0e-9);
    EXPECT_NEAR (p.span.getEnd(), 10.0, 1.0e-9);

    // A zero loop length shifts nothing and divides by nothing.
    in.loop = { 0.0, 0.0 };
    // Looping is still on and 10 s are still recorded, so the loop length alone makes the
    // difference here.
    p = Strip::computeWaveformPlace (in);
    EXPECT_TRUE (std::isfinite (p.span.getStart()));
    EXPECT_NEAR (p.span.getStart(), 0.0, 1.0e-9);

    // Between the marks the area stops at the later mark.
    in.looping = false;
    // Looping is switched off first, as the loop and play position of the earlier steps are still
    // in the input.
    in.punchInOut = true;
    in.laterMark = 1.0;
    in.recordedLength = 3.0;
    p = Strip::computeWaveformPlace (in);
    // The 3 s recorded would reach pixel 300; the mark at 1 s stops the area at 100.
    EXPECT_EQ (p.area.getRight(), 100);

    // A strip of no width draws nothing.
    in.width = 0;
    EXPECT_TRUE (Strip::computeWaveformPlace (in).area.isEmpty());
}

TEST (RecordingThumbnailManager, TwoRecordersOfOneFileShareOneThumbnail)
{
    // The test writes no file here; two paths are enough to tell the thumbnails apart.
    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("take-shared.wav");
    // The three results are held until the comparisons are done, so the addresses compared belong
    // to objects that exist at the same time.
    auto a = RecordingThumbnailManager::getInstance()->getThumbnailFor (file);
    auto b = RecordingThumbnailManager::getInstance()->getThumbnailFor (file);
    auto other = RecordingThumbnailManager::getInstance()->getThumbnailFor (file.getSiblingFile ("take-other.wav"));
    EXPECT_EQ (a.get(), b.get());
    EXPECT_NE (a.get(), other.get());
}

TEST_F (EditWindowTest, ThePlaceholdersClassIsFoundForItAndShowsNothing)
{
    open (threeTracks());
    SelectableClass::Registrations registrations;
    DummyRecordingTrackItemSelectableClass::registerWith (registrations);

    DummyRecordingTrackItem::Ptr item = new DummyRecordingTrackItem (*findTrack (*edit, "a1"));
    // The cast gives null when no class is found and also when a different class is, so the
    // assertion below covers both.
    auto* c = dynamic_cast<DummyRecordingTrackItemSelectableClass*> (SelectableClass::findClassFor (item.get()));
    ASSERT_NE (c, nullptr);
    EXPECT_EQ (c->createPropertySet ({ item.get() }).getNumComponents(), 0);
    EXPECT_TRUE (c->getProperty ({}).isVoid());
    EXPECT_EQ (item->getName(), "Recording");
    EXPECT_EQ (item->type, DummyRecordingTrackItem::recordingType);
}

//==============================================================================
TEST_F (EditWindowTest, AMarqueeDraggedUpAndLeftHasAPositiveSize)
{
    open (threeTracks());
    TrackComponentHolder::MarquisComponent marquee (stack(), 0);
    // Start and end are swapped on both axes, as they are after a drag up and to the left;
    // updateBounds() has to sort them.
    marquee.startTime = 6.0;
    marquee.endTime = 2.0;
    marquee.startTrackPosition = 2.0;
    marquee.endTrackPosition = 0.5;
    marquee.updateBounds();

    EXPECT_EQ (marquee.getX(), stack().timeToX (2.0));
    // Compared as a difference of two pixel positions, because both edges are rounded to whole
    // pixels and a width converted from 4 s could differ by one.
    EXPECT_EQ (marquee.getWidth(), stack().timeToX (6.0) - stack().timeToX (2.0));
    EXPECT_EQ (marquee.getY(), stack().trackPositionToY (0.5));
    EXPECT_GT (marquee.getHeight(), 0);
}

TEST_F (EditWindowTest, ALeftDragResizesOneTrackARightDragRescalesAllAndAFrozenTrackStartsAt15)
{
    open (threeTracks());
    auto* a1 = findTrack (*edit, "a1");
    auto* a2 = findTrack (*edit, "a2");
    // Resizers are matched to rows by index, so the two lists must stay in the same order. The
    // lookup is repeated for each drag instead of keeping a resizer across update().
    auto resizerOf = [this] (Track* t) { return stack().getResizers()[stack().getRows().indexOf (stack().findTrackComponentFor (t))]; };

    fervaline_test::MouseDriver left (*resizerOf (a1), &services);
    left.dragFromTo ({ 10.0f, 1.0f }, { 10.0f, 21.0f });
    // 20 pixels down take the track from 50 to 70, while its neighbour keeps its 50.
    EXPECT_DOUBLE_EQ (a1->getHeight(), 70.0);
    EXPECT_DOUBLE_EQ (a2->getHeight(), 50.0);

    // Noted beforehand because the test checks that the rescale made the other track taller, not
    // by how much.
    const auto a2Before = a2->getHeight();
    update();
    fervaline_test::MouseDriver right (*resizerOf (a1), &services);
    right.dragFromTo ({ 10.0f, 1.0f }, { 10.0f, 71.0f }, 4, juce::ModifierKeys::rightButtonModifier);
    EXPECT_GT (a2->getHeight(), a2Before);     // every track was rescaled

    // Frozen with the Edit the track shows 15 pixels, and a drag of 10 starts from there.
    auto* audio = dynamic_cast<AudioTrack*> (a2);
    ASSERT_NE (audio, nullptr);
    audio->setFrozen (true, Track::groupFreeze);
    // The drag below is measured from this height, so the test stops if the freeze has not brought
    // it to 15.
    ASSERT_DOUBLE_EQ (a2->getHeight(), 15.0);
    fervaline_test::MouseDriver frozen (*resizerOf (a2), &services);
    frozen.dragFromTo ({ 10.0f, 1.0f }, { 10.0f, 11.0f });
    // Unfrozen before the check, since a frozen track answers 15 and would hide the height the
    // drag set. The result is 15 + 10 = 25; starting from the unfrozen height, which the right
    // drag had raised above 50, would give more than 60.
    audio->setFrozen (false, Track::groupFreeze);
    EXPECT_DOUBLE_EQ (a2->getHeight(), 25.0);
}

TEST_F (EditWindowTest, TheGhostLayerFollowsTheGhostTrackListAndForgetsDeletedTracks)
{
    open (threeTracks());
    auto* a2 = dynamic_cast<AudioTrack*> (findTrack (*edit, "a2"));
    auto* a3 = dynamic_cast<AudioTrack*> (findTrack (*edit, "a3"));
    auto* row = stack().findTrackComponentFor (a2);
    ASSERT_NE (row, nullptr);

    row->updateGhostTracks();
    EXPECT_EQ (row->getGhostTrackContainer(), nullptr);     // no ghost tracks, no layer

    // A separate layer made straight on the lane, since the row has just shown that it makes none
    // without ghost tracks.
    TrackComponent::GhostTrackContainer layer (row->getLane());
    // The same track goes in twice and both entries are kept, so the deletion below has to remove
    // more than the first match.
    layer.setGhostTracks ({ a3, a3 });
    EXPECT_EQ (layer.getGhostTracks().size(), 2);
    // Both start as true, so a false can only have been written by the call.
    bool clicks = true, childClicks = true;
    layer.getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks);

    // A ghost track that goes leaves the list, every occurrence of it.
    edit->deleteTrack (a3);
    update();
    // The layer may hear of the deletion later, so messages are pumped until its list is empty or
    // the wait runs out.
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return layer.getGhostTracks().isEmpty(); }, 2000));
}

TEST_F (EditWindowTest, TheBigMeterShowsNothingWithoutAnInputAimedAtTheTrack)
{
    open (threeTracks());
    auto* row = stack().findTrackComponentFor (findTrack (*edit, "a1"));
    TrackItemHolder::BigTrackMeterComp meter;
    meter.update();                                             // no lane
    EXPECT_EQ (meter.getMeterHolder(), nullptr);

    row->getLane().addAndMakeVisible (meter);
    // With a lane and a real size in place, the missing input is what keeps the meter empty in the
    // second check.
    meter.setBounds (row->getLane().getLocalBounds());
    meter.update();                                             // no input aimed at the track
    EXPECT_EQ (meter.getMeterHolder(), nullptr);
    // A JUCE parent does not own its children. The meter is a local variable and the lane outlives
    // it, so it is taken off before it goes.
    row->getLane().removeChildComponent (&meter);
}
