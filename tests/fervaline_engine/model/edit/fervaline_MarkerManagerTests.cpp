/*
 * Checks the order, numbering, creation and key handling of markers, and which changes the marker
 * manager announces. Each test gives openWith a short list of markers, which becomes the XML of an
 * Edit with three marker tracks and one audio track, and then works through the Edit's
 * MarkerManager. Expected marker numbers are compared in the manager's own order, which runs track
 * by track and by time within a track. The selection manager is tied to the Edit's view state and
 * must be released before the Edit.
 */
#include "../fervaline_EditTestSupport.h"
#include "fervaline_engine/model/view/fervaline_EditViewState.h"
#include "fervaline_engine/model/edit/fervaline_MarkerManager.h"
#include "fervaline_engine/model/clips/fervaline_MarkerClip.h"
#include "fervaline_engine/playback/fervaline_TransportControl.h"
#include "fervaline_engine/selection/fervaline_SelectionManager.h"
#include "fervaline_engine/utilities/fervaline_HeadlessApplicationServices.h"

using namespace fervaline_engine;

namespace fervaline_test
{

namespace
{
/** Markers given as (number, start, sync) on the marker track of each kind; an audio track A. */
class MarkerManagerTest  : public EditServicesTest
{
protected:
    // The selection manager points to the Edit and its view state, so it goes first; the Edit goes
    // before the services beneath it.
    void TearDown() override
    {
        selection.reset();
        edit.reset();
        EditServicesTest::TearDown();
    }

    // The kind is both the index of the marker track and its trackType, so it must be 0, 1 or 2.
    struct M { int kind, number; double start; };

    // Writes each marker to the track of its kind: { 1, 2, 5.0 } becomes a clip on track type 1 at
    // 5, numbered 2 and named Marker 2, with sync 0. Only kind 2 gets sync 1. Numbers are written
    // as given, duplicates included, so a test can load a file with clashes.
    void openWith (std::initializer_list<M> markers)
    {
        juce::String tracks[3];
        int n = 0;

        for (auto& m : markers)
            tracks[m.kind] << "<CLIP type=\"marker\" start=\"" << m.start << "\" length=\"1\" markerId=\""
                           << m.number << "\" name=\"Marker " << m.number << "\" sync=\"" << (m.kind == 2 ? 1 : 0)
                           << "\" mediaId=\"1234/" << ++n << "\"/>";

        juce::String body;

        // All three marker tracks are written even when they hold no markers, so tests can look up
        // types 1 and 2 without checking for null.
        for (int kind = 0; kind < 3; ++kind)
            body << "<MARKERTRACK trackType=\"" << kind << "\" mediaId=\"1234/e" << kind << "\">" << tracks[kind]
                 << "</MARKERTRACK>";

        body << "<TRACK name=\"A\" mediaId=\"1234/a\"><CLIP type=\"midi\" start=\"0\" length=\"2\" mediaId=\"1234/c\"/></TRACK>";

        edit = openEdit ("<EDIT>" + body + "</EDIT>");
        // Delivers what loading has posted before a test adds its listener, which would otherwise
        // count those messages too.
        EXPECT_TRUE (deliverPendingMessages());
        selection = std::make_unique<SelectionManager>();
        selection->setEditViewState (&edit->getViewState(), edit.get());
    }

    MarkerManager& markers() const      { return edit->getMarkerManager(); }

    juce::Array<int> numbers() const
    {
        juce::Array<int> result;

        for (auto* m : markers().getMarkers())
            result.add (m->getMarkerID());

        return result;
    }

    std::unique_ptr<Edit> edit;
    std::unique_ptr<SelectionManager> selection;

private:
};

// Counts callbacks. A ChangeBroadcaster posts its messages and may merge several into one, so
// tests should ask whether any came, not how many.
struct ChangeCounter  : public juce::ChangeListener
{
    void changeListenerCallback (juce::ChangeBroadcaster*) override    { ++count; }
    int count = 0;
};
}

//==============================================================================
TEST_F (MarkerManagerTest, MarkersComeTrackByTrackAndNumbersFillTheGaps)
{
    openWith ({ { 0, 4, 9.0 }, { 1, 2, 5.0 }, { 1, 1, 1.0 }, { 2, 7, 3.0 } });

    // The track of type 2 comes first with 7, then type 1 with its markers sorted by time, 1 at
    // 1.0 before 2 at 5.0, and last type 0 with 4. The order in the file has no say.
    EXPECT_EQ (numbers(), juce::Array<int> ({ 7, 1, 2, 4 }));
    // With 1, 2, 4 and 7 taken, counting up from 1 stops at 3.
    EXPECT_EQ (markers().findUnusedMarkerNumber (1), 3);
    EXPECT_EQ (markers().findUnusedMarkerNumber (5), 5);
    EXPECT_EQ (markers().findUnusedMarkerNumber (-4), -4);   // from first up, whatever first is
    EXPECT_EQ (markers().findUnusedMarkerNumber (0), 0);
    EXPECT_EQ (markers().getMarkerByNumber (2)->getStart(), 5.0);
    EXPECT_EQ (markers().getMarkerByNumber (3), nullptr);
}

TEST_F (MarkerManagerTest, PrevAndNextIgnoreMarkersWithinAMillisecond)
{
    openWith ({ { 1, 1, 1.0 }, { 1, 2, 4.0 }, { 1, 3, 4.0005 }, { 2, 4, 8.0 } });

    // A 0 stands for no marker, which is why the markers here are numbered from 1.
    struct Case { double time; int prev, next; };
    const Case cases[] =
    {
        { 4.0,    1, 4 },    // the marker 0.5 ms later is not "next"
        { 4.0005, 1, 4 },    // nor the one 0.5 ms earlier "previous"
        { 4.01,   3, 4 },
        { 0.5,    0, 1 },
        { 9.0,    4, 0 },
    };

    for (auto& c : cases)
    {
        // At 4.01 marker 3 is 9.5 ms back, outside the millisecond, and is chosen over marker 2
        // because it is nearer. Marker 4 sits on another track than the rest, so the search has to
        // span the tracks.
        SCOPED_TRACE (c.time);
        auto* prev = markers().getPrevMarker (c.time);
        auto* next = markers().getNextMarker (c.time);
        EXPECT_EQ (prev != nullptr ? prev->getMarkerID() : 0, c.prev);
        EXPECT_EQ (next != nullptr ? next->getMarkerID() : 0, c.next);
    }
}

TEST_F (MarkerManagerTest, DuplicateNumbersFromAFileAreResolved)
{
    openWith ({ { 1, 3, 1.0 }, { 1, 3, 2.0 }, { 1, 4, 3.0 } });

    // The first wins for the keys.
    auto* first = markers().getMarkerByNumber (3);
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first->getStart(), 1.0);

    // The given marker keeps 3 and the other one moves. 4 is taken, so it gets 5, and its name
    // follows the number.
    markers().checkForDuplicateMarkerNumbers (*first, true);
    EXPECT_EQ (numbers(), juce::Array<int> ({ 3, 5, 4 }));
    EXPECT_EQ (markers().getMarkers()[1]->getName(), "Marker 5");

    // Without renumberOthers the marker given is the one that moves.
    auto* last = markers().getMarkers()[2].get();
    last->setMarkerNumber (3);
    // The last marker gave up 4 when it took 3, so 4 is the first free number and it moves back
    // there.
    markers().checkForDuplicateMarkerNumbers (*last, false);
    EXPECT_EQ (numbers(), juce::Array<int> ({ 3, 5, 4 }));
}

TEST_F (MarkerManagerTest, NewMarkerSyncFollowsTheSetting)
{
    openWith ({});

    struct Case { int setting; const char* format; int sync; };
    // Settings 0 and 1 are fixed answers, and each is paired with the time format for which
    // setting 2 gives the opposite: millisecs gives 1 under setting 2 but 0 under setting 0. A
    // fixed setting that followed the format would therefore fail.
    const Case cases[] =
    {
        { 0, "millisecs", 0 },
        { 1, "barsbeats", 1 },
        { 2, "barsbeats", 0 },
        { 2, "millisecs", 1 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.setting) + " " + c.format);
        services.setUserSetting ("newMarker", c.setting);
        edit->timecodeFormat = c.format;
        EXPECT_EQ (markers().getNewMarkerSync(), c.sync);
    }
}

TEST_F (MarkerManagerTest, CreatedMarkersGoToTheTrackOfTheirSync)
{
    openWith ({ { 1, 1, 1.0 } });
    auto& view = edit->getViewState();

    // Number 6, length 3, sync 1, start 10. Sync 1 sends the marker to the track of type 2.
    auto* timecode = markers().createMarker (view, 6, 3.0, 1, nullptr, 10.0);
    ASSERT_NE (timecode, nullptr);
    EXPECT_EQ (timecode->getClipTrack(), edit->findMarkerTrack (2));
    EXPECT_EQ (timecode->getMarkerID(), 6);
    EXPECT_DOUBLE_EQ (timecode->getStart(), 10.0);
    EXPECT_DOUBLE_EQ (timecode->getLength(), 3.0);

    // A number of -1 asks for the first free one, here 2, and a length of 0 must be replaced by
    // some positive length.
    auto* numbered = markers().createMarker (view, -1, 0.0, 0, selection.get(), 20.0);
    ASSERT_NE (numbered, nullptr);
    EXPECT_EQ (numbered->getClipTrack(), edit->findMarkerTrack (1));
    EXPECT_EQ (numbered->getMarkerID(), 2);
    EXPECT_GT (numbered->getLength(), 0.0);
}

TEST_F (MarkerManagerTest, AKeyForAnUnknownNumberMakesTheMarkerThenJumpsThere)
{
    openWith ({ { 1, 1, 1.0 } });
    auto& view = edit->getViewState();
    auto& transport = edit->getTransport();

    transport.setCurrentPosition (6.0, false, false);
    markers().handleMarkerKey (view, 5, false, false);

    auto* made = markers().getMarkerByNumber (5);
    ASSERT_NE (made, nullptr);
    EXPECT_DOUBLE_EQ (made->getStart(), 6.0);

    // Moves away first, so that the position of 6 afterwards can only come from the jump. The
    // count of 2 shows that the second key press made no new marker.
    transport.setCurrentPosition (30.0, false, false);
    markers().handleMarkerKey (view, 5, false, false);
    EXPECT_DOUBLE_EQ (transport.getPosition(), 6.0);
    EXPECT_EQ (markers().getMarkers().size(), 2);

    // A timecode marker track selected: the new marker is fixed in time.
    selection->selectOnly (edit->findMarkerTrack (2));
    markers().handleMarkerKey (view, 8, false, false);
    ASSERT_NE (markers().getMarkerByNumber (8), nullptr);
    EXPECT_EQ (markers().getMarkerByNumber (8)->getClipTrack(), edit->findMarkerTrack (2));
}

TEST_F (MarkerManagerTest, OnlyMarkerTrackChangesSendMessages)
{
    openWith ({ { 1, 1, 1.0 } });
    ChangeCounter counter;
    markers().addChangeListener (&counter);

    auto* audio = dynamic_cast<ClipTrack*> (collectAudioTracks (*edit).getFirst())->getClips().getFirst();
    audio->setName ("renamed");
    EXPECT_TRUE (deliverPendingMessages());
    // The messages were delivered before this check, so a zero means that nothing was sent, not
    // that it is still on its way.
    EXPECT_EQ (counter.count, 0);

    // The control: a marker's change is heard.
    markers().getMarkerByNumber (1)->setName ("Verse");
    EXPECT_TRUE (pumpUntil ([&] { return counter.count > 0; }));

    // The counter is a local, while the manager lives until TearDown, so it must not be left
    // registered.
    markers().removeChangeListener (&counter);
}

} // namespace fervaline_test
