/*
 * Edits the tracks and clips of small Edits and checks the result both in the state tree and
 * through the live track objects. The fixture writes a layout as a short text such as
 * "A,F(F1,F2),B", so tables of cases can state where a track should land. A typical test opens a
 * body, starts a new undo transaction, copies the state, makes one change and compares, then
 * undoes it and compares with the copy. Messages have to be delivered between these steps, because
 * re-sorts and status updates run after the change that caused them.
 */
#include "../fervaline_EditTestSupport.h"
#include "fervaline_engine/model/tracks/fervaline_TrackInsertPoint.h"
#include "fervaline_engine/model/clips/fervaline_CollectionClip.h"
#include "fervaline_engine/model/view/fervaline_EditViewState.h"
#include "fervaline_engine/plugins/fervaline_VolumeAndPanFilter.h"
#include "fervaline_engine/selection/fervaline_SelectionManager.h"
#include "fervaline_engine/playback/devices/fervaline_WaveInputDevice.h"
#include "fervaline_engine/model/tracks/fervaline_TrackOutput.h"

using namespace fervaline_engine;

namespace fervaline_test
{

// Owns the Edit under test and offers ways to name, find and describe its tracks.
class EditTrackEditing  : public EditTest
{
protected:
    std::unique_ptr<Edit> edit;

    // The Edit goes before the base class tears down. Left to the member's destructor it would
    // outlive that step, since gtest calls TearDown first.
    void TearDown() override
    {
        edit.reset();
        EditTest::TearDown();
    }

    /** Tracks named by letters; ids are 1234/<letter code>. */
    void openWith (const juce::String& body)
    {
        // The new Edit is built before the assignment destroys the previous one, so in the tests
        // that loop over cases two Edits exist for a moment. Pointers from an earlier case are
        // invalid afterwards.
        edit = openEdit ("<EDIT>" + body + "</EDIT>");
        settle();
    }

    /** Lets the re-sorts and status updates that follow a change run. */
    static void settle()        { EXPECT_TRUE (deliverPendingMessages()); }

    // Null when no track has that name, which several tests use to check that a track is gone.
    Track* named (const juce::String& name) const
    {
        return edit->findTrack ([&] (Track& t) { return t.getName() == name; });
    }

    // An empty or unknown name gives an invalid id. The tables rely on this: an empty parent means
    // the top level, and an empty preceding track means the first place.
    ProjectItemID idOf (const juce::String& name) const
    {
        auto* t = name.isNotEmpty() ? named (name) : nullptr;
        return t != nullptr ? t->itemID : ProjectItemID();
    }

    /** The names of the audio, folder and automation tracks under a node, in node order, with
        each folder's contents in brackets. */
    static juce::String describe (const juce::ValueTree& parent)
    {
        juce::StringArray parts;

        for (auto child : parent)
        {
            // Leaves out the tempo and marker tracks, and also clips and plugins, so that expected
            // strings list only the tracks a test is about.
            if (! Track::isSubTrackNode (child))
                continue;

            auto text = child[IDs::name].toString();

            // Folders recurse, so F holding F1 and a folder G with G1 reads "F(F1,G(G1))".
            if (child.hasType (IDs::FOLDERTRACK))
                text << "(" << describe (child) << ")";

            parts.add (text);
        }

        return parts.joinIntoString (",");
    }

    juce::String describe() const       { return describe (edit->state); }

    /** The names in the Edit's visit order, as the track objects see them. */
    juce::String visitOrder() const
    {
        // Compared with the description of the tree, this shows whether the track objects follow
        // the order of the nodes.
        juce::StringArray names;

        edit->forEachTrack ([&] (Track& t)
        {
            if (Track::isSubTrackNode (t.state))
                names.add (t.getName());

            // Returning true keeps the visit going.
            return true;
        });

        return names.joinIntoString (",");
    }

    /** The visit order that a description gives: each folder, then its contents. */
    static juce::String flatten (const juce::String& description)
    {
        // "A,F(F1,F2),B" becomes "A,F,F1,F2,B". The expected text must not contain an empty
        // folder, because "F()" would turn into "F," with a comma too many.
        return description.replace ("(", ",").removeCharacters (")");
    }

    // The id is the hexadecimal part after the slash, so only hexadecimal digits may be passed.
    static juce::String track (const char* name, const char* id)
    {
        return juce::String ("<TRACK name=\"") + name + "\" mediaId=\"1234/" + id + "\"/>";
    }
};

//==============================================================================
TEST_F (EditTrackEditing, NewTracksGoRightAfterThePrecedingTrackOrFirst)
{
    // A folder between two audio tracks, so that a track placed after F can be told apart from one
    // placed inside it.
    const juce::String body = track ("A", "a") + "<FOLDERTRACK name=\"F\" mediaId=\"1234/f\">"
                              + track ("F1", "f1") + track ("F2", "f2") + "</FOLDERTRACK>" + track ("B", "b");

    // The parent and the preceding track are given by name and turned into ids for each freshly
    // opened Edit; expected is the layout after adding N.
    struct Case { const char* parent; const char* preceding; const char* expected; };

    const Case cases[] =
    {
        { "",   "",   "N,A,F(F1,F2),B" },
        { "",   "A",  "A,N,F(F1,F2),B" },
        { "",   "F",  "A,F(F1,F2),N,B" },
        { "",   "B",  "A,F(F1,F2),B,N" },
        { "F",  "",   "A,F(N,F1,F2),B" },
        { "F",  "F1", "A,F(F1,N,F2),B" },
        { "F",  "F2", "A,F(F1,F2,N),B" },
        { "F",  "A",  "A,F(N,F1,F2),B" },      // not one of the folder's tracks: first
        { "A",  "",   "N,A,F(F1,F2),B" },      // an audio track holds no tracks: top level
        { "gone", "A", "A,N,F(F1,F2),B" },     // a vanished parent: top level
        { "",   "gone", "N,A,F(F1,F2),B" },    // a vanished preceding track: first
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.parent) + " / " + c.preceding);
        openWith (body);

        auto id = [this] (juce::String name)
        {
            // "gone" becomes a well-formed id that no track here has. An empty name gives an
            // invalid id instead, so the two cases are really different input.
            return name == "gone" ? ProjectItemID (0x99, projectNumber) : idOf (name);
        };

        // Without a new transaction, the undo below could also take back earlier changes.
        edit->getUndoManager().beginNewTransaction();
        auto before = edit->state.createCopy();

        auto* t = edit->insertNewAudioTrack (nullptr, { id (c.parent), id (c.preceding) });
        ASSERT_NE (t, nullptr);
        // The rename falls into the same transaction as the insertion, so the single undo removes
        // both.
        t->setName ("N");

        EXPECT_EQ (describe(), c.expected);
        EXPECT_EQ (visitOrder(), flatten (c.expected));
        EXPECT_TRUE (TrackList::areTracksInCanonicalOrder (edit->state));

        // Checked again once pending re-sorts have run, because a track could stand in the right
        // place at first and then be moved by them.
        settle();
        EXPECT_EQ (describe(), c.expected);

        edit->getUndoManager().undo();
        settle();
        // Compares the whole tree, so leftovers of the insertion anywhere in the Edit would be
        // noticed.
        EXPECT_TRUE (edit->state.isEquivalentTo (before));
        EXPECT_EQ (named ("N"), nullptr);
    }
}

TEST_F (EditTrackEditing, NewTrackKindsCarryTheirPlugins)
{
    openWith (track ("A", "a"));
    // The same insert point is used for each of the five tracks. It refers to A, so it stays valid
    // while new tracks pile up behind A.
    auto after = makeTrackInsertPoint (nullptr, named ("A"));

    // Lists plugin types in node order, because the order of the chain matters: volume stands
    // before level.
    auto pluginTypes = [] (Track* t)
    {
        juce::StringArray types;

        for (auto child : t->state)
            if (child.hasType (IDs::FILTER))
                types.add (child[IDs::type].toString());

        return types.joinIntoString (",");
    };

    auto* audio = edit->insertNewAudioTrack (nullptr, after);
    auto* submix = edit->insertNewFolderTrack (after, nullptr, true);
    auto* folder = edit->insertNewFolderTrack (after, nullptr, false);
    auto* automation = edit->insertNewAutomationTrack (after, nullptr);
    // Made through the general insertNewTrack, which adds no plugins, unlike insertNewAudioTrack
    // for the same node type.
    auto* generic = edit->insertNewTrack (IDs::TRACK, nullptr, after);

    ASSERT_NE (audio, nullptr);
    ASSERT_NE (submix, nullptr);
    ASSERT_NE (folder, nullptr);
    ASSERT_NE (automation, nullptr);
    ASSERT_NE (dynamic_cast<AudioTrack*> (generic), nullptr);

    EXPECT_EQ (pluginTypes (audio), "volume,level");
    EXPECT_EQ (pluginTypes (submix), "volume,level");
    EXPECT_EQ (pluginTypes (folder), "vca");
    EXPECT_EQ (pluginTypes (automation), "");
    EXPECT_EQ (pluginTypes (generic), "");

    // The vca of a plain folder does not count as processing, whereas the volume and level of a
    // submix do.
    EXPECT_TRUE (submix->containsProcessingPlugins());
    EXPECT_FALSE (folder->containsProcessingPlugins());

    // Each went right after A, so the last one made stands first.
    EXPECT_EQ (edit->getTopLevelTracks().indexOf (generic) + 1, edit->getTopLevelTracks().indexOf (automation));
}

TEST_F (EditTrackEditing, BadNodesAreNotInserted)
{
    openWith (track ("A", "a"));
    auto before = edit->state.createCopy();

    // A valid node of the wrong type. The call after it passes an invalid tree, which must be
    // refused too.
    juce::ValueTree clip (IDs::CLIP);
    EXPECT_EQ (edit->insertTrack (nullptr, {}, clip), nullptr);
    EXPECT_EQ (edit->insertTrack (nullptr, {}, {}), nullptr);

    // A node already in a tree would be taken from its place.
    auto existing = named ("A")->state;
    EXPECT_EQ (edit->insertTrack (nullptr, {}, existing), nullptr);

    EXPECT_TRUE (edit->state.isEquivalentTo (before));
}

// A copied node carries the id of its source. The copy has to give way, because the live track is
// already registered under that id and other nodes may refer to it.
TEST_F (EditTrackEditing, APastedCopyOfALiveTrackGetsItsOwnId)
{
    openWith (track ("A", "a"));
    auto* a = named ("A");

    auto* copy = edit->insertTrack (nullptr, makeTrackInsertPoint (nullptr, a), a->state.createCopy());
    ASSERT_NE (copy, nullptr);
    EXPECT_NE (copy, a);
    EXPECT_NE (copy->itemID, a->itemID);
    // The fresh id must reach the node as well, or a saved file would hold the same id twice.
    EXPECT_EQ (readMediaId (copy->state), copy->itemID);
    EXPECT_EQ (edit->findTrackForID (ProjectItemID ("1234/a")), a);

    // An id that nobody uses is kept, so inserting does not hand out new ids without need.
    juce::ValueTree fresh (IDs::TRACK);
    fresh.setProperty (IDs::mediaId, "1234/77", nullptr);
    auto* kept = edit->insertTrack (nullptr, {}, fresh);
    ASSERT_NE (kept, nullptr);
    EXPECT_EQ (kept->itemID, ProjectItemID ("1234/77"));
}

TEST_F (EditTrackEditing, AnEditHoldsAtMost400Tracks)
{
    // The tempo and the three marker tracks count: 395 + 4 = 399.
    juce::String body;

    // Hexadecimal ids from 100 to 28a, which keeps all 395 distinct so that none has to be
    // replaced.
    for (int i = 0; i < 395; ++i)
        body << "<TRACK mediaId=\"1234/" << juce::String::toHexString (i + 0x100) << "\"/>";

    openWith (body);
    ASSERT_EQ (edit->getTotalNumTracks(), 399);

    // A folder of two tracks does not fit into the one place left.
    juce::ValueTree folder (IDs::FOLDERTRACK);
    // The folder counts along with its child: 399 + 2 = 401 is over the limit. Counting only the
    // inserted node would give 400 and let it in.
    folder.appendChild (juce::ValueTree (IDs::TRACK), nullptr);
    auto before = edit->state.createCopy();
    EXPECT_EQ (edit->insertTrack (nullptr, {}, folder), nullptr);
    EXPECT_TRUE (edit->state.isEquivalentTo (before));

    // Exactly 400 is still allowed; only the track after that is refused.
    EXPECT_NE (edit->insertNewAudioTrack (nullptr, {}), nullptr);
    EXPECT_EQ (edit->getTotalNumTracks(), 400);

    before = edit->state.createCopy();
    EXPECT_EQ (edit->insertNewAudioTrack (nullptr, {}), nullptr);
    EXPECT_EQ (edit->insertNewFolderTrack ({}, nullptr, false), nullptr);
    // The index lies past the last track, so this call would have to append one and meets the same
    // limit.
    EXPECT_EQ (edit->getOrInsertAudioTrackAt (1000), nullptr);
    // Refused insertions must leave the tree untouched, not merely return null.
    EXPECT_TRUE (edit->state.isEquivalentTo (before));
}

//==============================================================================
TEST_F (EditTrackEditing, MovesLandWhereTheUserAsked)
{
    // Three levels: G stands inside F, so moves out of a folder, into a nested one and into a
    // folder's own descendant can all be tried.
    const juce::String body = track ("A", "a") + track ("B", "b") + track ("C", "c")
                              + "<FOLDERTRACK name=\"F\" mediaId=\"1234/f\">" + track ("F1", "f1")
                              + "<FOLDERTRACK name=\"G\" mediaId=\"1234/9\">" + track ("G1", "91") + "</FOLDERTRACK>"
                              + "</FOLDERTRACK>" + track ("D", "d");

    // The table below stores pointers into this string, so it has to outlive cases and must not be
    // changed.
    const juce::String unchanged = "A,B,C,F(F1,G(G1)),D";

    struct Case { const char* track; const char* parent; const char* preceding; const char* expected; };

    const Case cases[] =
    {
        { "A",  "",  "C",    "B,C,A,F(F1,G(G1)),D" },   // down, after a later sibling
        { "C",  "",  "A",    "A,C,B,F(F1,G(G1)),D" },   // up, after an earlier sibling
        { "D",  "",  "",     "D,A,B,C,F(F1,G(G1))" },   // to the front: first, not second
        { "A",  "",  "",     unchanged.toRawUTF8() },   // already first
        { "B",  "",  "B",    unchanged.toRawUTF8() },   // after itself
        { "D",  "",  "gone", "D,A,B,C,F(F1,G(G1))" },   // a vanished preceding track: the front
        { "B",  "F", "",     "A,C,F(B,F1,G(G1)),D" },   // into a folder, first
        { "B",  "G", "G1",   "A,C,F(F1,G(G1,B)),D" },   // into a nested folder, last
        { "F1", "",  "A",    "A,F1,B,C,F(G(G1)),D" },   // out of a folder
        { "G",  "",  "",     "G(G1),A,B,C,F(F1),D" },   // a folder out of its folder, to the front
        { "F",  "F", "",     unchanged.toRawUTF8() },   // a folder into itself
        { "F",  "G", "",     unchanged.toRawUTF8() },   // a folder into its own sub-folder
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.track) + " -> " + c.parent + " / " + c.preceding);
        openWith (body);

        auto id = [this] (juce::String name)
        {
            return name == "gone" ? ProjectItemID (0x99, projectNumber) : idOf (name);
        };

        edit->getUndoManager().beginNewTransaction();
        auto before = edit->state.createCopy();
        // Held like a view would hold it: the object stays the same through undo and redo.
        Track::Ptr moved = named (c.track);
        ASSERT_NE (moved, nullptr);

        // The move uses ids and not pointers, so an insert point may name a track that no longer
        // exists.
        moved->moveToInsertPoint ({ id (c.parent), id (c.preceding) });

        EXPECT_EQ (describe(), c.expected);
        EXPECT_EQ (visitOrder(), flatten (c.expected));
        EXPECT_EQ (named (c.track), moved.get());     // the same object, wherever it went
        EXPECT_TRUE (TrackList::areTracksInCanonicalOrder (edit->state));

        settle();
        EXPECT_EQ (describe(), c.expected);

        // Moves that lead nowhere must not leave an undo step, or the user would press undo and
        // see nothing happen. This covers a folder dropped into itself or into G, which would
        // otherwise cut it off from the tree.
        if (unchanged == c.expected)
        {
            EXPECT_FALSE (edit->getUndoManager().canUndo());
            continue;
        }

        edit->getUndoManager().undo();
        settle();
        EXPECT_TRUE (edit->state.isEquivalentTo (before));
        EXPECT_EQ (describe(), unchanged);
        // Undo has to bring back the held object and not create a second one for the same node.
        EXPECT_EQ (named (c.track), moved.get());

        // Redo is compared as well, since putting the track back could have used up or changed the
        // recorded step.
        edit->getUndoManager().redo();
        settle();
        EXPECT_EQ (describe(), c.expected);
        EXPECT_EQ (named (c.track), moved.get());
    }
}

// A foreign track is a live object with a valid node in another Edit, so a null check alone would
// not stop it. Both Edits are compared afterwards, because moving it could change either one.
TEST_F (EditTrackEditing, NullAndForeignTracksAreNeitherMovedNorDeleted)
{
    openWith (track ("A", "a") + track ("B", "b"));
    auto other = openEdit ("<EDIT>" + track ("X", "7") + "</EDIT>");
    auto* foreign = other->findTrackForID (ProjectItemID ("1234/7"));
    ASSERT_NE (foreign, nullptr);

    auto before = edit->state.createCopy();
    auto otherBefore = other->state.createCopy();

    edit->moveTrack (nullptr, {});
    edit->moveTrack (foreign, makeTrackInsertPoint (nullptr, named ("A")));
    edit->deleteTrack (nullptr);
    edit->deleteTrack (foreign);

    EXPECT_TRUE (edit->state.isEquivalentTo (before));
    EXPECT_TRUE (other->state.isEquivalentTo (otherBefore));
    // Refusing has to happen before anything is recorded for undo.
    EXPECT_FALSE (edit->getUndoManager().canUndo());
}

TEST_F (EditTrackEditing, DeletingATrackLeavesEverySelectionAndUndoBringsItBackExactly)
{
    openWith (track ("A", "a") + "<FOLDERTRACK name=\"F\" mediaId=\"1234/f\">"
              "<TRACK name=\"F1\" mediaId=\"1234/f1\" inputDevice=\"Mic\">"
              "<CLIP type=\"midi\" name=\"c\" start=\"1\" length=\"2\" mediaId=\"1234/c1\"/></TRACK>"
              "</FOLDERTRACK>");

    // shown is tied to this Edit through its view state; elsewhere is not, and simply holds one of
    // its tracks.
    SelectionManager shown, elsewhere;
    shown.setEditViewState (&edit->getViewState(), edit.get());

    auto* a = named ("A");
    auto* f1 = named ("F1");
    // F1 is never deleted by itself, only together with its folder F, so the selection has to let
    // go of nested tracks as well.
    elsewhere.select (f1, false);
    shown.select (a, false);

    edit->getUndoManager().beginNewTransaction();
    auto before = edit->state.createCopy();

    edit->deleteTrack (named ("F"));
    EXPECT_EQ (named ("F"), nullptr);
    EXPECT_EQ (named ("F1"), nullptr);
    EXPECT_EQ (elsewhere.getNumObjectsSelected(), 0);
    // The track selected here was A, which still exists. It is deselected anyway, because deleting
    // clears what this Edit's own views have selected.
    EXPECT_EQ (shown.getNumObjectsSelected(), 0);       // this Edit's selections are cleared
    EXPECT_EQ (describe(), "A");

    edit->getUndoManager().undo();
    settle();
    EXPECT_TRUE (edit->state.isEquivalentTo (before));
    ASSERT_NE (named ("F1"), nullptr);
    // The parent link is rebuilt from the tree and has to lead to the F that came back.
    EXPECT_EQ (named ("F1")->getParentTrack(), named ("F"));
    EXPECT_EQ (named ("F1")->state[IDs::inputDevice].toString(), "Mic");
    EXPECT_NE (edit->findTrackItemForID (ProjectItemID ("1234/c1")), nullptr);
}

// B refers to A twice, as its input and as a ghost track. Both must be dropped with A, and both
// must come back with it on undo.
TEST_F (EditTrackEditing, OtherTracksForgetADeletedTrack)
{
    openWith (track ("A", "a")
              + "<TRACK name=\"B\" mediaId=\"1234/b\" inputDevice=\"1234/a A\" ghostTracks=\"1234/a\"/>");

    Track::Ptr a = named ("A");     // kept alive: the Edit must clear the slot, not the destructor
    auto* b = dynamic_cast<AudioTrack*> (named ("B"));
    auto* audioA = dynamic_cast<AudioTrack*> (a.get());
    // Shows that the text "1234/a A" was resolved to A's own input device. Without this, the null
    // check after the deletion would pass for a link that never existed.
    ASSERT_EQ (b->getInputDevice (0), &audioA->getWaveInputDevice());
    ASSERT_EQ (b->getGhostTracks().size(), 1);

    edit->getUndoManager().beginNewTransaction();
    edit->deleteTrack (a.get());

    EXPECT_EQ (b->getInputDevice (0), nullptr);
    EXPECT_EQ (b->getInputSlotText (0), "");
    EXPECT_EQ (b->state[IDs::ghostTracks].toString(), "");

    // Undoing the delete gives the other tracks their input and ghost back, whether the same
    // track object returns or a new one is made for the node.
    for (bool keepTrack : { true, false })
    {
        SCOPED_TRACE (keepTrack ? "kept" : "made again");

        // Drops the last reference held here, so the undo in this pass has to work without the old
        // object. The redo at the end of the first pass has already deleted A again.
        if (! keepTrack)
            a = nullptr;

        edit->getUndoManager().undo();
        settle();
        auto* back = dynamic_cast<AudioTrack*> (named ("A"));
        ASSERT_NE (back, nullptr);
        EXPECT_EQ (b->getInputSlotText (0), "1234/a A");
        // Compared with the device of the track that came back, since in the second pass the old
        // AudioTrack may no longer exist and audioA must not be used.
        EXPECT_EQ (b->getInputDevice (0), &back->getWaveInputDevice());
        EXPECT_TRUE (back->getWaveInputDevice().isEnabled());
        EXPECT_EQ (b->getGhostTracks(), juce::Array<AudioTrack*> { back });

        // Deletes A again, which sets up the next pass and checks that the links are dropped on
        // redo too.
        edit->getUndoManager().redo();
        settle();
        EXPECT_EQ (named ("A"), nullptr);
        EXPECT_EQ (b->getInputDevice (0), nullptr);
        EXPECT_EQ (b->getInputSlotText (0), "");
    }
}

// The clip is held from outside and therefore outlives its track. Its way back to the track must
// be cleared, although only the folder two levels up was deleted.
TEST_F (EditTrackEditing, ClipsOfADeletedFolderLetGoOfTheirTrack)
{
    openWith ("<FOLDERTRACK name=\"F\" mediaId=\"1234/f\"><TRACK name=\"F1\" mediaId=\"1234/f1\">"
              "<CLIP type=\"midi\" start=\"1\" length=\"2\" mediaId=\"1234/c1\"/></TRACK></FOLDERTRACK>");

    Clip::Ptr held = dynamic_cast<Clip*> (edit->findTrackItemForID (ProjectItemID ("1234/c1")));
    ASSERT_NE (held, nullptr);

    edit->deleteTrack (named ("F"));
    // The undo history could keep the deleted nodes alive, so it is emptied before the links are
    // checked.
    edit->getUndoManager().clearUndoHistory();
    settle();

    EXPECT_EQ (held->getClipTrack(), nullptr);
    EXPECT_EQ (held->getTrack(), nullptr);
}

// An insert point names the track in front, so "before F2" is written as after F1, and "before F1"
// as the folder F with nothing preceding.
TEST_F (EditTrackEditing, InsertPointsBesideATrack)
{
    openWith (track ("A", "a") + "<FOLDERTRACK name=\"F\" mediaId=\"1234/f\">" + track ("F1", "f1")
              + track ("F2", "f2") + "</FOLDERTRACK>");

    struct Case { const char* track; bool before; const char* parent; const char* preceding; };

    const Case cases[] =
    {
        { "F1", true,  "F", "" },
        { "F1", false, "F", "F1" },
        { "F2", true,  "F", "F1" },
        { "A",  false, "",  "A" },
        { "F",  true,  "",  "A" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.track) + (c.before ? " before" : " after"));
        // Top-level tracks give an invalid parent id, which matches what idOf returns for an empty
        // name.
        auto ip = getTrackInsertPointNextTo (*named (c.track), c.before);
        EXPECT_EQ (ip.parentTrackID, idOf (c.parent));
        EXPECT_EQ (ip.precedingTrackID, idOf (c.preceding));
    }

    // Before the first top-level track: nothing precedes (the tempo track stands first).
    EXPECT_FALSE (getTrackInsertPointNextTo (*edit->getTopLevelTracks().getFirst(), true).precedingTrackID.isValid());
}

TEST_F (EditTrackEditing, GetOrInsertAudioTrackAtFindsOrAppends)
{
    openWith ("<FOLDERTRACK name=\"F\" mediaId=\"1234/f\">" + track ("F1", "f1") + "</FOLDERTRACK>"
              "<AUTOMATIONTRACK name=\"Auto\" mediaId=\"1234/e\"/>");

    // Tempo and three marker tracks, then F (4), F1 (5), Auto (6).
    EXPECT_EQ (named ("F1")->getIndexInEditTrackList(), 5);
    // The result is the first audio track at or after the index. Index 0 is the tempo track, so
    // the search runs on to F1 at 5, and a negative index behaves like 0.
    EXPECT_EQ (edit->getOrInsertAudioTrackAt (0), named ("F1"));
    EXPECT_EQ (edit->getOrInsertAudioTrackAt (5), named ("F1"));
    EXPECT_EQ (edit->getOrInsertAudioTrackAt (-3), named ("F1"));

    // Index 6 is the automation track and no audio track follows it, so a new one is appended and
    // gets index 7.
    auto* added = edit->getOrInsertAudioTrackAt (6);
    ASSERT_NE (added, nullptr);
    added->setName ("N");
    EXPECT_EQ (describe(), "F(F1),Auto,N");     // after everything, not first
    EXPECT_EQ (added->getIndexInEditTrackList(), 7);

    auto other = openEdit ("<EDIT/>");
    // The index is counted in the track's own Edit: four tempo and marker tracks stand before it
    // there, although this Edit does not hold it at all.
    Track* notThere = other->getFirstAudioTrack();
    EXPECT_EQ (notThere->getIndexInEditTrackList(), 4);
    EXPECT_EQ (collectAllTracks (*edit).indexOf (notThere), -1);
}

//==============================================================================
TEST_F (EditTrackEditing, LookupsFindTracksAndItemsByIdNodeAndPlugin)
{
    openWith ("<FOLDERTRACK name=\"F\" mediaId=\"1234/f\"><TRACK name=\"F1\" mediaId=\"1234/f1\">"
              "<CLIP type=\"midi\" start=\"1\" length=\"2\" mediaId=\"1234/c1\"/>"
              "<FILTER type=\"volume\"/></TRACK></FOLDERTRACK>"
              "<TRACK name=\"B\" mediaId=\"1234/b\" mute=\"1\"/>");

    auto* f1 = dynamic_cast<AudioTrack*> (named ("F1"));
    ASSERT_NE (f1, nullptr);
    auto* clip = f1->getClips().getFirst();
    ASSERT_NE (clip, nullptr);

    EXPECT_EQ (edit->findTrackForID (ProjectItemID ("1234/f1")), f1);
    EXPECT_EQ (edit->findTrackForState (f1->state), f1);
    EXPECT_EQ (edit->findTrackFor (f1->getPluginList().getVolumeAndPanFilter()), f1);
    EXPECT_EQ (edit->getFirstAudioTrack(), f1);
    EXPECT_EQ (edit->findClipForState (clip->state), clip);
    // Clips are found by node identity. A copy has the same content and even the same id, but it
    // is another node.
    EXPECT_EQ (edit->findClipForState (clip->state.createCopy()), nullptr);
    EXPECT_EQ (edit->findTrackItemForID (ProjectItemID ("1234/c1")), clip);
    // The id exists but belongs to a track, and tracks are not track items.
    EXPECT_EQ (edit->findTrackItemForID (ProjectItemID ("1234/f1")), nullptr);
    EXPECT_TRUE (edit->containsTrackItem (clip));
    EXPECT_TRUE (edit->containsTrack (f1));
    EXPECT_TRUE (edit->areAnyTracksMuted());
    EXPECT_FALSE (edit->areAnyTracksSoloIsolate());
    // The folder is left out of the five, since it holds no clips itself.
    EXPECT_EQ (edit->getClipTracks().size(), 3 + 2);   // three marker tracks, F1 and B

    int visited = 0;
    edit->visitAllTrackItems ([&] (TrackItem&) { ++visited; return false; });
    EXPECT_EQ (visited, 1);
}

TEST_F (EditTrackEditing, ATrackFeedsTheTracksAlongItsOutputChain)
{
    openWith (track ("A", "a") + track ("B", "b") + track ("C", "c") + track ("D", "d"));
    auto at = [this] (const char* n) { return dynamic_cast<AudioTrack*> (named (n)); };
    // Builds the chain A to B to C, while D stays on its own.
    at ("A")->getOutput().setOutputToTrack (at ("B"));
    at ("B")->getOutput().setOutputToTrack (at ("C"));

    juce::Array<Track*> list { at ("C"), at ("D") };
    juce::BigInteger onlyD;
    // Bits are positions in list and not track indices: bit 1 selects D, so with this mask C no
    // longer counts as a target.
    onlyD.setBit (1);

    EXPECT_TRUE (isTrackFeedingAnyOf (list, *at ("A")));        // through B
    EXPECT_TRUE (isTrackFeedingAnyOf (list, *at ("B")));
    EXPECT_FALSE (isTrackFeedingAnyOf (list, *at ("C")));       // not into itself
    EXPECT_FALSE (isTrackFeedingAnyOf (list, *at ("D")));
    EXPECT_FALSE (isTrackFeedingAnyOf (list, *at ("A"), &onlyD));
    EXPECT_FALSE (isTrackFeedingAnyOf (list, *edit->getTempoTrack()));      // no output at all
}

// Collapsing F hides F1 and its clip, so both must leave the selection, while B and its clip lie
// outside the folder and stay selected.
TEST_F (EditTrackEditing, CollapsingATrackDeselectsWhatItHides)
{
    openWith ("<FOLDERTRACK name=\"F\" mediaId=\"1234/f\"><TRACK name=\"F1\" mediaId=\"1234/f1\">"
              "<CLIP type=\"midi\" start=\"1\" length=\"2\" mediaId=\"1234/c1\"/>"
              "<FILTER type=\"volume\"/></TRACK></FOLDERTRACK>"
              "<TRACK name=\"B\" mediaId=\"1234/b\"><CLIP type=\"midi\" start=\"1\" length=\"2\" mediaId=\"1234/c2\"/></TRACK>");

    auto* f1 = dynamic_cast<AudioTrack*> (named ("F1"));
    auto* b = dynamic_cast<AudioTrack*> (named ("B"));

    // Clips and tracks are selected in separate managers, so each kind is checked by itself.
    SelectionManager clips, tracks;
    clips.select (f1->getClips().getFirst(), false);
    // Passing true adds to the selection; with false the clip of F1 would be replaced.
    clips.select (b->getClips().getFirst(), true);
    tracks.select (f1, false);
    tracks.select (b, true);

    named ("F")->setExpanded (false);

    EXPECT_EQ (clips.getNumObjectsSelected(), 1);
    EXPECT_TRUE (clips.isSelected (b->getClips().getFirst()));
    EXPECT_EQ (tracks.getNumObjectsSelected(), 1);
    EXPECT_TRUE (tracks.isSelected (b));
}

TEST_F (EditTrackEditing, TheLengthIsCachedUntilAClipChanges)
{
    // An empty body gives the default audio track and no clips, so both times start at zero.
    openWith ({});
    EXPECT_EQ (edit->getLength(), 0.0);
    EXPECT_EQ (edit->getFirstClipStart(), 0.0);

    auto* t = edit->getFirstAudioTrack();
    auto* c = t->insertNewClip (TrackItem::Type::midi, { 20.0, 30.0 }, nullptr);
    ASSERT_NE (c, nullptr);
    EXPECT_EQ (edit->getLength(), 30.0);

    // The clip starts at 20, so a length of 5 moves its end from 30 to 25, and the cached length
    // has to follow without a settle.
    c->setLength (5.0, true);
    EXPECT_EQ (edit->getLength(), 25.0);

    t->insertNewClip (TrackItem::Type::midi, { 2.0, 3.0 }, nullptr);
    // The new clip ends at 3, well before 25, so the length must not move to the clip added last.
    EXPECT_EQ (edit->getLength(), 25.0);
    settle();
    EXPECT_EQ (edit->getFirstClipStart(), 2.0);

    c->removeFromParentTrack();
    // With the long clip gone, the end of the remaining one decides.
    EXPECT_EQ (edit->getLength(), 3.0);
}

TEST_F (EditTrackEditing, ClipEdgesSkipTheEdgeAtTheTime)
{
    // Clip A covers 2 to 5 and clip B covers 4 to 10, so the edges in order are 2, 4, 5 and 10.
    // They come from different tracks and overlap, so they have to be merged before the search.
    openWith (track ("A", "a") + track ("B", "b"));
    named ("A")->state.appendChild (juce::ValueTree::fromXml ("<CLIP type=\"midi\" start=\"2\" length=\"3\"/>"), nullptr);
    named ("B")->state.appendChild (juce::ValueTree::fromXml ("<CLIP type=\"midi\" start=\"4\" length=\"6\"/>"), nullptr);

    struct Case { double time, previous, next; };

    // At 2.001 the start at 2 is a full millisecond away and counts as the previous edge again.
    // Before the first edge the previous result is 0, and -1 gives 0 in both directions.
    const Case cases[] =
    {
        { -1.0,    0.0, 0.0 },
        { 0.0,     0.0, 2.0 },
        { 2.0,     0.0, 4.0 },      // the start at the time itself is skipped
        { 2.00005, 0.0, 4.0 },      // and so is one within 0.1 ms
        { 2.001,   2.0, 4.0 },
        { 4.5,     4.0, 5.0 },
        { 10.0,    5.0, 10.0 },     // past the last edge: the Edit's length
        { 12.0,   10.0, 10.0 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.time);
        EXPECT_EQ (edit->getPreviousClipEdge (c.time), c.previous);
        EXPECT_EQ (edit->getNextClipEdge (c.time), c.next);
    }
}

// Each operation must close its own transaction, so that one undo takes back that operation and
// nothing else.
TEST_F (EditTrackEditing, EachEditingOperationIsItsOwnUndoStep)
{
    // A history long enough for every step.
    edit = std::make_unique<Edit> (Edit::noPlayback, nullptr, 100, ProjectItemID (77, projectNumber),
                                   writeEditFile ("<EDIT>" + track ("A", "a") + track ("B", "b")
                                                  + "<FOLDERTRACK name=\"F\" mediaId=\"1234/f\"/></EDIT>"));
    auto* a = dynamic_cast<AudioTrack*> (named ("A"));
    auto* b = dynamic_cast<AudioTrack*> (named ("B"));
    Clip::Ptr clip = b->insertNewClip (TrackItem::Type::midi, { 0.0, 8.0 }, nullptr);
    // A current transaction without actions means that the set-up has been closed off. Otherwise
    // the first step could join it, and undoing that step would remove the clip too.
    ASSERT_TRUE (pumpUntil ([&] { return edit->getUndoManager().getNumActionsInCurrentTransaction() == 0; }));   // the step is closed

    struct Step { const char* name; std::function<void()> run; };

    // The order matters, since later steps work on what earlier ones left: N is inserted before it
    // is moved and deleted, and the clip is handed to A before it is split at 4, the middle of its
    // 0 to 8.
    const Step steps[] =
    {
        { "insert",       [&] { edit->insertNewAudioTrack (nullptr, makeTrackInsertPoint (nullptr, b))->setName ("N"); } },
        { "move",         [&] { edit->moveTrack (named ("N"), makeTrackInsertPoint (named ("F"), nullptr)); } },
        { "add clip",     [&] { a->addClip (clip); } },
        { "split",        [&] { a->splitClip (*clip, 4.0); } },
        { "delete region", [&] { a->deleteRegion ({ 1.0, 2.0 }, nullptr); } },
        { "insert space", [&] { a->insertSpaceIntoTrack (0.5, 3.0); } },
        { "new clip",     [&] { b->insertNewClip (TrackItem::Type::midi, { 1.0, 2.0 }, nullptr); } },
        { "delete",       [&] { edit->deleteTrack (named ("N")); } },
    };

    juce::Array<juce::ValueTree> before;

    for (auto& step : steps)
    {
        before.add (edit->state.createCopy());
        step.run();
        // Steps run back to back would share a transaction, so the loop waits until each one has
        // been closed.
        ASSERT_TRUE (pumpUntil ([&] { return edit->getUndoManager().getNumActionsInCurrentTransaction() == 0; })) << step.name;
        // A step without any effect would make its undo check pass for no reason.
        EXPECT_FALSE (edit->state.isEquivalentTo (before.getLast())) << step.name;

    }

    // Walks backwards with one undo per step. The index is signed, because the loop ends when it
    // reaches -1.
    for (int i = (int) std::size (steps); --i >= 0;)
    {
        SCOPED_TRACE (steps[i].name);
        edit->undo();
        settle();

        // before[i] was taken just before step i ran, so a step split into two transactions or
        // merged with its neighbour fails here under its own name.
        EXPECT_TRUE (edit->state.isEquivalentTo (before[i]));
    }
}

} // namespace fervaline_test
