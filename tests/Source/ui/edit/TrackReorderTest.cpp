/*
 * Builds a small Edit of five plain tracks and one folder in an edit window, drags tracks over the
 * header rows by calling the rows' drag-and-drop methods directly, and checks where the tracks
 * land. The fixture turns track names into rows and drag descriptions, and the resulting order is
 * compared as one line of text. A drag goes through the row's enter and move calls before it is
 * dropped, and the window is updated after the drop so that the rows follow the model. Other tests
 * check the mapping from height to drop position, the indicator's bounds and visibility, undo, and
 * a folder's expand button.
 */
#include "EditWindowTestFixture.h"
#include "ui/edit/DragDestinationIndicator.h"
#include "ui/edit/DraggedTracks.h"
#include "ui/edit/PlusButton.h"
#include "../support/MouseDriver.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tracks/fervaline_FolderTrack.h>

using namespace fervaline_engine;
using fervaline_test::EditWindowTest;
using Indicator = TrackComponent::DragDestinationIndicator;

namespace
{
    // The first track of that name wins, so the names in a test's Edit must be unique; an unknown
    // name gives null, which the callers here pass on or dereference unchecked.
    Track* trackNamed (const Edit& e, const juce::String& name)
    {
        for (auto* t : collectAllTracks (e))
            if (t->getName() == name)
                return t;

        return nullptr;
    }

    // The audio and folder tracks in order, a folder's tracks in brackets: "a,f[d,e],g".
    juce::String layout (const juce::Array<Track*>& tracks)
    {
        juce::StringArray parts;

        for (auto* t : tracks)
        {
            // Pinned tracks are left out, so the expected strings hold just the tracks that
            // editXml() names.
            if (t->isPinnedTrack())
                continue;

            auto text = t->getName();

            // Calling itself for the folder's tracks puts a nested folder's brackets inside its
            // parent's.
            if (auto* f = dynamic_cast<FolderTrack*> (t))
                text << "[" << layout (f->getAllSubTracks (false)) << "]";

            parts.add (text);
        }

        return parts.joinIntoString (",");
    }

    // Reads as "a,b,c,f[d,e],g" through layout(), the starting point that the expected strings
    // below are worked out from.
    juce::String editXml()
    {
        return "<EDIT>" + EditWindowTest::track ("a") + EditWindowTest::track ("b") + EditWindowTest::track ("c")
                 + EditWindowTest::folder ("f", EditWindowTest::track ("d") + EditWindowTest::track ("e"))
                 + EditWindowTest::track ("g") + "</EDIT>";
    }
}

//==============================================================================
class TrackReorderTest  : public EditWindowTest
{
protected:
    // Needs a track whose row exists at the moment, so not one inside a collapsed folder: the
    // expectation reports a missing row but does not stop the test before the dereference.
    TrackComponent& row (const juce::String& name)
    {
        auto* r = stack().findTrackComponentFor (trackNamed (*edit, name));
        EXPECT_NE (r, nullptr) << name.toStdString();
        return *r;
    }

    // Keeps the order of the names given, not the Edit's order, so a test can hand over tracks out
    // of order. The var shares ownership of the DraggedTracks object, which therefore lives as
    // long as the drag details do.
    juce::var describe (const juce::StringArray& names)
    {
        juce::Array<Track*> tracks;

        for (auto& n : names)
            tracks.add (trackNamed (*edit, n));

        return juce::var (new DraggedTracks (tracks));
    }

    /** A drag of the tracks entering the row at fraction f of its height, moving there. */
    juce::DragAndDropTarget::SourceDetails over (TrackComponent& target, const juce::var& description, double f,
                                                 juce::Component* source = nullptr)
    {
        // The cast drops the fraction: at f = 0.5 a row 40 high gets y = (int) 20.5 = 20.
        juce::DragAndDropTarget::SourceDetails details (description, source,
                                                        { 20, (int) (f * (target.getHeight() + 1)) });
        // The order a real drag keeps: the target is asked for its interest first, then entered,
        // then moved over.
        EXPECT_TRUE (target.isInterestedInDragSource (details));
        target.itemDragEnter (details);
        target.itemDragMove (details);
        return details;
    }

    // No exit is sent before the drop, so itemDropped() itself has to take the indicator away. The
    // row is looked up afresh on each call and not used after update().
    void drop (const juce::String& target, const juce::StringArray& dragged, double f)
    {
        auto& r = row (target);
        auto details = over (r, describe (dragged), f);
        r.itemDropped (details);
        EXPECT_EQ (r.getDragDestinationIndicator(), nullptr);
        update();
    }
};

TEST (DragDestinationIndicator, FoldersTakeTheirMiddleAndOtherTracksSplitInHalves)
{
    // Both folder limits belong to the middle: 0.30 and 0.70 still mean into, 0.29 and 0.71 no
    // longer do. For other tracks 0.50 already counts as below.
    struct Case { double f; bool folder, dragged; Indicator::Position expected; };
    const Case cases[] = {
        { 0.29, true,  true,  Indicator::above },
        { 0.30, true,  true,  Indicator::into },
        { 0.70, true,  true,  Indicator::into },
        { 0.71, true,  true,  Indicator::below },
        { 0.49, false, true,  Indicator::above },
        { 0.50, false, true,  Indicator::below },
        { 0.10, false, false, Indicator::into },    // a drag of no tracks (a track preset)
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.f) + (c.folder ? " folder" : " track"));
        EXPECT_EQ (Indicator::getPositionFor (c.f, c.folder, c.dragged), c.expected);
    }
}

TEST_F (TrackReorderTest, DropsOnHeadersMoveTheTracksThere)
{
    // expanded is the state of folder f before the drop, and after is the whole layout expected
    // once it is done.
    struct Case { const char* name; const char* target; juce::StringArray dragged; double f; bool expanded; const char* after; };

    // In the first case 0.2 lies in g's upper half, so the tracks go above g; dragged as c, a, b
    // they still land as a, b, c, their order in the Edit.
    const Case cases[] = {
        { "three tracks above a target keep their order", "g", { "c", "a", "b" }, 0.2, true,  "f[d,e],a,b,c,g" },
        { "below a plain track",                          "c", { "a" },           0.8, true,  "b,c,a,f[d,e],g" },
        { "into a folder's middle: at its top",           "f", { "a" },           0.5, true,  "b,c,f[a,d,e],g" },
        { "below an expanded folder: inside, at the top", "f", { "g" },           0.9, true,  "a,b,c,f[g,d,e]" },
        { "below a collapsed folder: after it",           "f", { "a" },           0.9, false, "b,c,f[d,e],a,g" },
        { "above a folder's first track",                 "d", { "g" },           0.1, true,  "a,b,c,f[g,d,e]" },
        { "a folder above a plain track",                 "a", { "f" },           0.1, true,  "f[d,e],a,b,c,g" },
        // A folder dropped on its own tracks, or into itself, would hang under itself: refused whole.
        { "a folder above its own track",                 "d", { "f" },           0.1, true,  "a,b,c,f[d,e],g" },
        { "a folder below its own last track",            "e", { "f", "a" },      0.9, true,  "a,b,c,f[d,e],g" },
        { "a folder into itself, with another track",    "f", { "f", "a" },      0.5, true,  "a,b,c,f[d,e],g" },
    };

    // Each case opens a new Edit, so no move carries over into the next one.
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        open (editXml());
        trackNamed (*edit, "f")->setExpanded (c.expanded);
        update();
        ASSERT_EQ (layout (edit->getTopLevelTracks()), "a,b,c,f[d,e],g");

        drop (c.target, c.dragged, c.f);
        EXPECT_EQ (layout (edit->getTopLevelTracks()), juce::String (c.after));
    }
}

TEST_F (TrackReorderTest, AMoveIsUndoneInOneStep)
{
    open (editXml());
    // Starts a new undo step, so that undo() takes back the drop alone and not changes made before
    // it. Both tracks must move within this one step, or a single undo would leave one of them
    // behind.
    edit->getUndoManager().beginNewTransaction();
    drop ("g", { "a", "b" }, 0.2);
    ASSERT_EQ (layout (edit->getTopLevelTracks()), "c,f[d,e],a,b,g");

    edit->getUndoManager().undo();
    EXPECT_EQ (layout (edit->getTopLevelTracks()), "a,b,c,f[d,e],g");
}

TEST_F (TrackReorderTest, TheIndicatorMarksTheBoundaryUnlessTheDropWouldChangeNothing)
{
    open (editXml());
    auto& b = row ("b");
    auto& f = row ("f");
    const auto h = b.getHeight();

    // Below b: a soft line centred on b's lower edge.
    over (b, describe ({ "a" }), 0.8);
    // This pointer is used again after the later drags over b: no exit is sent to b in between,
    // and the row keeps the same indicator.
    auto* indicator = b.getDragDestinationIndicator();
    ASSERT_NE (indicator, nullptr);
    // The indicator is a sibling of the row, not its child, as a child would be clipped at the
    // row's edge and this one reaches past it.
    EXPECT_EQ (indicator->getParentComponent(), b.getParentComponent());
    EXPECT_EQ (indicator->getPosition(), Indicator::below);
    EXPECT_TRUE (indicator->isVisible());
    // As tall as the row but half a row lower: for a row at y 100 and 40 high it spans 120 to 160,
    // with its centre on the row's lower edge at 140.
    EXPECT_EQ (indicator->getBounds(), juce::Rectangle<int> (b.getX(), b.getY() + h / 2, b.getWidth(), h));

    // Above b, when a is the track right above it: nothing would change, so nothing shows.
    over (b, describe ({ "a" }), 0.2);
    EXPECT_EQ (indicator->getPosition(), Indicator::above);
    EXPECT_FALSE (indicator->isVisible());
    EXPECT_EQ (indicator->getY(), b.getY() - h / 2);

    // The control: above b while c is dragged it shows.
    over (b, describe ({ "c" }), 0.2);
    EXPECT_TRUE (indicator->isVisible());

    // Over its own source row, nothing.
    over (b, describe ({ "b" }), 0.5, &b);
    EXPECT_FALSE (indicator->isVisible());

    // Into a folder: over the folder's whole header.
    over (f, describe ({ "a" }), 0.5);
    // The folder's row has an indicator of its own, so it is asked for here instead of using the
    // pointer taken from b.
    ASSERT_NE (f.getDragDestinationIndicator(), nullptr);
    EXPECT_EQ (f.getDragDestinationIndicator()->getBounds(), f.getBounds());

    // Leaving takes it away.
    f.itemDragExit (juce::DragAndDropTarget::SourceDetails (describe ({ "a" }), nullptr, {}));
    EXPECT_EQ (f.getDragDestinationIndicator(), nullptr);
}

TEST_F (TrackReorderTest, TheFoldersBoxShowsAndHidesItsTracks)
{
    open (editXml());
    auto* button = row ("f").getPlusButton();
    ASSERT_NE (button, nullptr);
    ASSERT_NE (row ("a").getPlusButton(), nullptr);   // an audio track without sub-tracks: hidden
    EXPECT_FALSE (row ("a").getPlusButton()->isVisible());
    EXPECT_TRUE (button->isVisible());
    EXPECT_FALSE (button->getBounds().isEmpty());
    // The control: while the folder is expanded, d has a row.
    ASSERT_NE (stack().findTrackComponentFor (trackNamed (*edit, "d")), nullptr);

    // The click changes the folder's state in the model at once; the rows follow with update(),
    // after which d has no row at all, not just a hidden one.
    fervaline_test::MouseDriver (*button).click (button->getLocalBounds().getCentre().toFloat());
    EXPECT_FALSE (trackNamed (*edit, "f")->isExpanded());
    update();
    EXPECT_EQ (stack().findTrackComponentFor (trackNamed (*edit, "d")), nullptr);
}
