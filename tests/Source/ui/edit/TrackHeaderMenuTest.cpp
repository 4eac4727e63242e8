/*
 * Checks the menu of a track header, the edits its items make, and what a preset dropped on the
 * header does, without opening a window. A test builds an Edit from XML strings, makes headers on
 * its tracks through the fixture, then either reads the menu model or passes an item ID straight
 * to the handler. Headers, selection and clipboard are shared state: the menu depends on the last
 * two at the moment it is built, so they are set up first. Drops go through the same header
 * object, with answers to the menus queued beforehand in the fixture's services.
 */
#include "EditWindowTestFixture.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/model/tracks/fervaline_FolderTrack.h>
#include <fervaline_engine/model/tracks/fervaline_MarkerTrack.h>
#include <fervaline_engine/model/tracks/fervaline_TrackOutput.h>
#include <fervaline_engine/plugins/fervaline_AudioFilterList.h>
#include <fervaline_engine/selection/fervaline_Clipboard.h>
#include <fervaline_engine/utilities/fervaline_MenuModel.h>
#include <fervaline_engine/utilities/fervaline_ReferenceCountedValueTree.h>

using namespace fervaline_engine;
using fervaline_test::EditWindowTest;

namespace
{
    // Gives the first match in the order of collectAllTracks, so names within a test's Edit have
    // to be unique. A missing name gives null.
    Track* trackNamed (const Edit& e, const juce::String& name)
    {
        for (auto* t : collectAllTracks (e))
            if (t->getName() == name)
                return t;

        return nullptr;
    }

    // The var holds a counted reference to the wrapper, so the wrapper lives as long as a copy of
    // the details does. There is no source component and the drop position is the origin.
    juce::DragAndDropTarget::SourceDetails presetDrag (const juce::ValueTree& preset)
    {
        return { juce::var (new ReferenceCountedValueTree (preset)), nullptr, {} };
    }

    // Builds PRESET > OUTPUTDEVICES > DEVICE with the device name on the innermost node. An empty
    // name still gives the full tree, which the "no name" case relies on.
    juce::ValueTree outputPreset (const juce::String& deviceName)
    {
        juce::ValueTree preset ("PRESET"), outputs ("OUTPUTDEVICES"), device ("DEVICE");
        device.setProperty ("name", deviceName, nullptr);
        outputs.appendChild (device, nullptr);
        preset.appendChild (outputs, nullptr);
        return preset;
    }
}

class TrackHeaderMenuTest  : public EditWindowTest
{
protected:
    void TearDown() override
    {
        // The headers were built from references to a track, the view and the selection, so they
        // go before the base class tears down. Left to the member's destructor, they would outlive
        // TearDown.
        rows.clear();
        // The clipboard is a singleton that outlasts a test, so its content would leak into the
        // next one. Asking without creating avoids making one just to empty it.
        if (auto* c = Clipboard::getInstanceWithoutCreating())
            c->clear();

        EditWindowTest::TearDown();
    }

    /** A header of its own for the track (the menu needs no window). */
    TrackComponent& rowFor (Track* t)
    {
        // Each call makes a fresh header, even for the same track. The array owns it by pointer,
        // so references handed out earlier stay valid as more are added.
        EXPECT_NE (t, nullptr);
        return *rows.add (new TrackComponent (*t, view(), *selection));
    }

    static juce::String markerTrack (int kind)
    {
        // The kind goes into the media ID too, so two marker tracks of different kinds in one Edit
        // get different IDs: kind 2 gives "1234/m2".
        return "<MARKERTRACK mediaId=\"1234/m" + juce::String (kind) + "\" trackType=\"" + juce::String (kind) + "\"/>";
    }

    juce::OwnedArray<TrackComponent> rows;
};

//==============================================================================
// Which items each kind of track offers, and the texts that depend on counts.
TEST_F (TrackHeaderMenuTest, TheMenuHoldsTheItemsOfTheTrackKindInOrder)
{
    open ("<EDIT>" + markerTrack (0) + track ("a1", clip (1.0, 1.0, "c1")) + track ("a2") + folder ("f", track ("inner"))
            + folder ("v", {}) + "</EDIT>");
    auto* a1 = trackNamed (*edit, "a1");
    auto* a2 = trackNamed (*edit, "a2");
    auto* v = dynamic_cast<FolderTrack*> (trackNamed (*edit, "v"));
    ASSERT_NE (v, nullptr);
    juce::ValueTree vca ("FILTER");
    vca.setProperty ("type", "vca", nullptr);
    // With the filter in its chain, "v" becomes the folder that must not offer item 15, while "f"
    // stays without one and must.
    ASSERT_NE (v->getPluginList().insertFilter (vca, 0), nullptr);

    MarkerTrack* markers = nullptr;

    for (auto* t : collectAllTracks (*edit))
        if (auto* m = dynamic_cast<MarkerTrack*> (t))
            markers = m;

    ASSERT_NE (markers, nullptr);

    struct Case
    {
        const char* what;
        Track* track;
        juce::Array<Track*> selected;
        bool clipboard;
        // Neither list needs to be complete: an ID in neither goes unchecked.
        juce::Array<int> present, absent;
        juce::StringArray texts;
    };

    // Counts drive the texts: one selected track gives "Copy the selected track", two give "Copy
    // selected tracks". Track a1 holds one clip and shows items 7 and 6; a2 holds none and must
    // not.
    const Case cases[] = {
        { "tempo track", edit->getTempoTrack(), {}, true, { 5, 3, 4 }, { 1, 2, 11, 12, 13, 14, 8, 26 }, {} },
        { "plain marker track", markers, { a1 }, false, { 10004, 10005 }, { 1, 2, 3, 4, 8, 11, 26, 500 }, {} },
        { "audio, none selected", a1, {}, false, { 11, 12, 13, 14, 10000, 10001, 10002, 10003, 10, 7, 6, 3, 4, 8, 500, 503, 26 },
          { 1, 2, 5, 15, 10004 }, { "Select the clip in this track", "Fit all tracks on screen" } },
        { "audio, one selected", a1, { a1 }, false, { 1, 2 }, {}, { "Copy the selected track to clipboard", "Delete the selected track" } },
        { "audio, two selected", a2, { a1, a2 }, false, { 1, 2 }, { 7, 6 }, { "Copy selected tracks to clipboard", "Delete selected tracks" } },
        { "folder without a VCA", trackNamed (*edit, "f"), {}, false, { 15, 8, 26 }, { 10000, 500 }, {} },
        { "folder with a VCA", v, {}, false, { 26 }, { 15 }, {} },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ASSERT_NE (c.track, nullptr);
        // Selection and clipboard carry over from the previous case, so both are reset before this
        // case's own state goes in. The menu is built only after that.
        selection->deselectAll();

        for (auto* s : c.selected)
            selection->addToSelection (s);

        Clipboard::getInstance()->clear();

        if (c.clipboard)
            Clipboard::getInstance()->addEntry (juce::XmlElement ("CLIPSET"));

        auto menu = rowFor (c.track).createTrackMenu();
        auto ids = menu.getAllItemIDs();

        for (auto id : c.present)
            EXPECT_TRUE (ids.contains (id)) << id << "\n" << menu.describe();

        for (auto id : c.absent)
            EXPECT_FALSE (ids.contains (id)) << id << "\n" << menu.describe();

        for (auto& text : c.texts)
            EXPECT_TRUE (menu.describe().contains (text)) << text << "\n" << menu.describe();

        if (c.clipboard)
        {
            EXPECT_EQ (menu.getItems().front().itemID, 5) << "the clipboard item comes first on a global track";
        }
    }

    // Deselect is off while no clip is selected; on once one is.
    selection->deselectAll();
    EXPECT_TRUE (rowFor (a1).createTrackMenu().describe().contains ("Deselect the clip in this track [6] (disabled)"));
    // The menu is a snapshot, so a new one is built after the selection changes.
    selection->select (dynamic_cast<ClipTrack*> (a1)->getClips()[0], false);
    EXPECT_FALSE (rowFor (a1).createTrackMenu().describe().contains ("[6] (disabled)"));
}

TEST_F (TrackHeaderMenuTest, MarkerTracksOfOneKindOfferOnlyTheirMarker)
{
    open ("<EDIT>" + markerTrack (1) + markerTrack (2) + track ("a") + "</EDIT>");

    for (auto* t : collectAllTracks (*edit))
    {
        auto* m = dynamic_cast<MarkerTrack*> (t);

        if (m == nullptr)
            continue;

        auto kind = MarkerTrack::getKindForNode (m->state);
        SCOPED_TRACE (kind);
        auto ids = rowFor (m).createTrackMenu().getAllItemIDs();
        // Kind 1 offers 10004 alone and kind 2 offers 10005 alone; kind 0, used in the test above,
        // offers both.
        EXPECT_EQ (ids.contains (10004), kind != 2);
        EXPECT_EQ (ids.contains (10005), kind != 1);
        EXPECT_FALSE (ids.contains (3)) << "no expand item on a marker track";
    }

    // The type is not the ID minus a constant: 10002 gives 3, yet 10005 gives 5. An ID outside the
    // clip items gives 0.
    EXPECT_EQ (TrackComponent::getClipTypeForMenuItem (10002), 3);
    EXPECT_EQ (TrackComponent::getClipTypeForMenuItem (10005), 5);
    EXPECT_EQ (TrackComponent::getClipTypeForMenuItem (9999), 0);
    EXPECT_FALSE (TrackComponent::insertNewClipForMenuItem (view(), nullptr, *trackNamed (*edit, "a"), 42));
    EXPECT_TRUE (TrackComponent::insertNewClipForMenuItem (view(), nullptr, *trackNamed (*edit, "a"), 10001));
    // One clip after both calls shows that the unknown ID 42 added nothing.
    EXPECT_EQ (dynamic_cast<ClipTrack*> (trackNamed (*edit, "a"))->getClips().size(), 1);
}

//==============================================================================
TEST_F (TrackHeaderMenuTest, MenuChoicesChangeTheEditAsTheySay)
{
    open ("<EDIT>" + track ("a") + folder ("f", track ("child")) + track ("b") + "</EDIT>");
    auto* a = trackNamed (*edit, "a");
    auto* f = trackNamed (*edit, "f");
    auto* child = trackNamed (*edit, "child");
    auto& row = rowFor (a);

    // "Select all tracks" takes the audio tracks only.
    row.handleTrackMenuResult (TrackComponent::selectAllTracksID);
    // The three are "a", "b" and "child", which sits inside the folder.
    EXPECT_EQ (selection->getSelectedObjectsOf<AudioTrack>().size(), 3);
    EXPECT_FALSE (selection->isSelected (f));

    // A folder and its child into a new folder: the folder moves, with its child inside.
    selection->deselectAll();
    selection->addToSelection (f);
    selection->addToSelection (child);
    // The header belongs to "a", which is not selected here: the selection decides what is moved,
    // not the header's track. The argument picks a plain folder (false) or a submix (true).
    row.createFolderTrackContaining (false);
    auto* outer = dynamic_cast<FolderTrack*> (f->getParentTrack());
    ASSERT_NE (outer, nullptr);
    // Both were selected, but the child must stay in "f" and not be lifted out beside it.
    EXPECT_EQ (child->getParentTrack(), f);
    EXPECT_NE (outer, f);

    // Two top-level tracks into a submix keep their order.
    selection->deselectAll();
    auto* b = trackNamed (*edit, "b");
    selection->addToSelection (a);
    selection->addToSelection (b);
    row.createFolderTrackContaining (true);
    auto* submix = dynamic_cast<FolderTrack*> (a->getParentTrack());
    ASSERT_NE (submix, nullptr);
    EXPECT_EQ (b->getParentTrack(), submix);
    EXPECT_LT (a->getIndexInEditTrackList(), b->getIndexInEditTrackList());

    // The VCA item puts a VCA first in the folder's chain.
    rowFor (f).handleTrackMenuResult (TrackComponent::insertVcaID);
    EXPECT_NE (f->getPluginList().getVcaFilter(), nullptr);

    // A new track goes right after this one, inside its parent.
    auto before = collectAudioTracks (*edit).size();
    // By now "a" lies in the submix, so that is where the new track must appear.
    row.handleTrackMenuResult (TrackComponent::newTrackID);
    EXPECT_EQ (collectAudioTracks (*edit).size(), before + 1);
    auto siblings = submix->getAllSubTracks (false);
    ASSERT_EQ (siblings.size(), 3);
    EXPECT_EQ (siblings[0], a);
    // With "a" first and "b" last of three, the new track can only be the one between them.
    EXPECT_EQ (siblings[2], b);

    // Zero is what a JUCE popup menu gives when it is dismissed; the handler has to accept it.
    row.handleTrackMenuResult (0);
}

//==============================================================================
// An output preset routes by name; one that routes the track into itself or closes a loop,
// or that names nothing, changes nothing.
TEST_F (TrackHeaderMenuTest, OutputPresetsThatWouldLoopAreRefused)
{
    open ("<EDIT>" + track ("one") + track ("two") + track ("three") + "</EDIT>");
    auto* one = dynamic_cast<AudioTrack*> (trackNamed (*edit, "one"));
    auto* two = dynamic_cast<AudioTrack*> (trackNamed (*edit, "two"));
    // Since "two" already feeds "one", sending "one" to "two" would close a loop.
    two->getOutput().setOutputToTrack (one);
    auto& row = rowFor (one);

    struct Case { const char* what; juce::String name; bool changes; };
    // The names go by track position, not by the names in the XML: "Track 3" ends at "three". The
    // one case that changes the routing comes last, so the refused ones all start from the same
    // output.
    const Case cases[] = {
        { "into itself",              "Track 1", false },
        { "into the one feeding it",  "Track 2", false },
        { "no name",                  "", false },
        { "into another track",       "Track 3", true },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A bubble left from the case before would otherwise count as a refusal in this one.
        services.clearShownItems();
        auto before = one->getOutput().getOutputName();
        // The header takes an interest even in presets it will refuse; the decision falls in the
        // drop.
        ASSERT_TRUE (row.isInterestedInDragSource (presetDrag (outputPreset (c.name))));
        row.itemDropped (presetDrag (outputPreset (c.name)));
        EXPECT_EQ (one->getOutput().getOutputName() != before, c.changes);

        bool refused = false;

        for (auto& item : services.getShownItems())
            refused = refused || item.kind == "bubble";

        // A refusal is told to the user in a bubble, but an empty name is passed over silently.
        // "Track 1" expects one, "" and "Track 3" expect none.
        EXPECT_EQ (refused, ! c.changes && c.name.isNotEmpty());
    }

    EXPECT_EQ (one->getOutput().getDestinationTrack(), trackNamed (*edit, "three"));
}

// A track preset asks "Replace items"; dismissing it changes nothing.
TEST_F (TrackHeaderMenuTest, ATrackPresetReplacesTheItemsOnlyWhenAsked)
{
    open ("<EDIT>" + track ("one") + "</EDIT>");
    auto* one = trackNamed (*edit, "one");
    auto& row = rowFor (one);

    // A TRACK child, in place of OUTPUTDEVICES, makes this a track preset.
    juce::ValueTree preset ("PRESET"), content ("TRACK");
    content.setProperty ("name", "Lead", nullptr);
    preset.appendChild (content, nullptr);
    ASSERT_TRUE (row.isInterestedInDragSource (presetDrag (preset)));

    // The answer is queued before the drop, because the drop itself asks the question. Zero stands
    // for dismissing the menu.
    services.addAnswer (0);
    row.itemDropped (presetDrag (preset));
    EXPECT_EQ (one->getName(), "one");
    EXPECT_TRUE (services.getLastMenu().describe().contains ("Replace items [1]"));

    // One is the ID of "Replace items", as the menu text above shows; the new name proves that the
    // content was taken over.
    services.addAnswer (1);
    row.itemDropped (presetDrag (preset));
    EXPECT_EQ (one->getName(), "Lead");
}
