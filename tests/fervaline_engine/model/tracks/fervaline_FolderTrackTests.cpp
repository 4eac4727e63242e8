/*
 * Checks what a folder track derives from the tracks inside it: its name, mute, solo and
 * audibility, frozen state, outputs, and the collection clips that summarise runs of overlapping
 * clips. Each test builds a nested layout from XML and finds tracks by their short ids. Collection
 * clips don't follow edits by themselves: a change marks the folder as needing a rebuild, and the
 * next generate call does the work and carries the selection over. That is why the tests call
 * generate before they read the collections.
 */
#include "fervaline_RoutingTestSupport.h"
#include "fervaline_engine/model/clips/fervaline_CollectionClip.h"
#include "fervaline_engine/selection/fervaline_SelectionManager.h"

using namespace fervaline_engine;

namespace fervaline_test
{

using FolderTracks = RoutingTest;

// The id becomes the part after the slash in the clip's media id, which lets expectations name
// clips by short numbers. Further attributes, such as a group id, go in as ready-made XML.
static juce::String clipXml (const juce::String& id, double start, double length, const juce::String& extra = {})
{
    return "<CLIP type=\"midi\" mediaId=\"1234/" + id + "\" start=\"" + juce::String (start)
             + "\" length=\"" + juce::String (length) + "\" " + extra + "/>";
}

/** Each collection clip as "start-end:member,member". */
static juce::StringArray describe (const FolderTrack& f)
{
    juce::StringArray result;

    for (auto* cc : f.getCollectionClips())
    {
        juce::StringArray members;

        // An index can give no clip, so each one is tested before its id is read.
        for (int i = 0; i < cc->getNumClips(); ++i)
            if (auto* c = cc->getClip (i))
                members.add (c->itemID.toString().fromFirstOccurrenceOf ("/", false, false));

        // A collection that has lost all its members still gets an entry, with nothing after the
        // colon.
        result.add (juce::String (cc->getStart()) + "-" + juce::String (cc->getEnd()) + ":" + members.joinIntoString (","));
    }

    return result;
}

TEST_F (FolderTracks, NamesFollowPositionAndKind)
{
    struct Case { const char* stored; bool submix; const char* name; };

    // A stored name made of "Folder" or "Submix" with an optional number counts as automatic,
    // whatever its case or trailing space, and is replaced by the current kind and position. Any
    // further word, as in "Folder 3 drums", makes it a name to keep.
    const Case cases[] =
    {
        { "",                false, "Folder 2" },
        { "",                true,  "Submix 2" },
        { "Folder 7",        true,  "Submix 2" },
        { "submix 3 ",       false, "Folder 2" },
        { "Folder ",         false, "Folder 2" },
        { "Folder 3 drums",  true,  "Folder 3 drums" },
        { "Drums",           false, "Drums" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.stored);
        // The volume filter is what turns the second folder into a submix. The audio track between
        // the folders takes no number, so the second folder is 2 and not 3.
        openWith (folderXml ("1", false, {}) + audioTrackXml ("a")
                  + "<FOLDERTRACK mediaId=\"1234/2\" name=\"" + c.stored + "\">"
                  + (c.submix ? "<FILTER type=\"volume\"/>" : "") + "</FOLDERTRACK>");
        EXPECT_EQ (anyTrack ("2")->getName(), c.name);
        EXPECT_EQ (anyTrack ("1")->getName(), "Folder 1");
    }
}

TEST_F (FolderTracks, MuteAndSoloNestUnlessInsideASubmix)
{
    // Two pairs with the same nesting: a plain folder inside a plain folder, and a plain folder
    // inside a submix.
    openWith (folderXml ("1", false, folderXml ("2", false, {})) + folderXml ("3", true, folderXml ("4", false, {})));

    anyTrack ("1")->setMute (true);
    anyTrack ("3")->setMute (true);
    anyTrack ("3")->setSolo (true);

    // Passing true includes the mute of the parents, while false asks for the track's own switch
    // alone. A submix doesn't pass its mute or solo on to the tracks inside in this way.
    EXPECT_TRUE (anyTrack ("2")->isMuted (true));
    EXPECT_FALSE (anyTrack ("2")->isMuted (false));
    EXPECT_FALSE (anyTrack ("4")->isMuted (true));
    EXPECT_FALSE (anyTrack ("4")->isSolo (true));
}

TEST_F (FolderTracks, ASoloOnOrInsideASubmixIsHeardThroughIt)
{
    // Submix 2 holds b and submix 3 (holding f); c feeds b from outside (so follows its solo);
    // e stands alone.
    openWith (folderXml ("2", true, audioTrackXml ("b") + folderXml ("3", true, audioTrackXml ("f")))
              + audioTrackXml ("c", "track 1") + audioTrackXml ("e"));
    // A precondition for the cases below: "track 1" must resolve to b, or the rows that expect c
    // to follow b would test nothing.
    ASSERT_EQ (destinationOf (audio ("c")), "b");

    struct Case
    {
        const char* name;
        std::function<void()> set;
        const char* audible;    // the tracks heard, in this order: 2 3 b f c e
    };

    // Solo works along the signal path. Soloing b keeps c, which feeds it, and submix 2, which
    // carries it, but not f or submix 3 beside it. Soloing f needs both submixes around it. In the
    // last row submix 2 is silenced by its own mute, though b and c still count as audible.
    const Case cases[] =
    {
        { "submix soloed",                [&] { anyTrack ("2")->setSolo (true); },                               "2 3 b f" },
        { "inner submix soloed",          [&] { anyTrack ("3")->setSolo (true); },                               "2 3 f" },
        { "track inside soloed",          [&] { audio ("b")->setSolo (true); },                                  "2 b c" },
        { "track deep inside soloed",     [&] { audio ("f")->setSolo (true); },                                  "2 3 f" },
        { "feeder of a track inside",     [&] { audio ("c")->setSolo (true); },                                  "2 b c" },
        { "isolated inside, other solo",  [&] { audio ("e")->setSolo (true); audio ("f")->setSoloIsolate (true); }, "2 3 f e" },
        { "other track soloed",           [&] { audio ("e")->setSolo (true); },                                  "e" },
        { "muted submix stays muted",     [&] { audio ("b")->setSolo (true); anyTrack ("2")->setMute (true); },  "b c" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        // The cases share one Edit, and each expected list holds only if the switches of the case
        // before are no longer set.
        applySwitchesAlone (c.set);
        juce::StringArray heard;

        // This id order fixes the order of the joined text, so the expected strings must list the
        // tracks in the same order.
        for (auto* id : { "2", "3", "b", "f", "c", "e" })
            if (anyTrack (id)->isAudibleCached())
                heard.add (id);

        EXPECT_EQ (heard.joinIntoString (" "), c.audible);
    }
}

TEST_F (FolderTracks, FrozenStateAndOutputsOfTheTracksInside)
{
    openWith (folderXml ("1", false, folderXml ("2", false, audioTrackXml ("a", "Synth Port")) + audioTrackXml ("b"))
              + audioTrackXml ("c"));
    auto* folder = dynamic_cast<FolderTrack*> (anyTrack ("1"));
    ASSERT_NE (folder, nullptr);

    EXPECT_FALSE (folder->isFrozen (Track::anyFreeze));
    // The track lies two levels down, so the folder has to look through its sub-folder. Asking for
    // any freeze accepts the group kind; asking for the individual kind doesn't.
    audio ("a")->setFrozen (true, Track::groupFreeze);
    EXPECT_TRUE (folder->isFrozen (Track::groupFreeze));
    EXPECT_TRUE (folder->isFrozen (Track::anyFreeze));
    EXPECT_FALSE (folder->isFrozen (Track::individualFreeze));

    // b names the default output, which is the speakers.
    EXPECT_TRUE (folder->anySubTrackOutputsTo (*synth));
    EXPECT_TRUE (folder->anySubTrackOutputsTo (*speakers));
    EXPECT_FALSE (folder->anySubTrackOutputsTo (*headphones));
    // The inner folder holds only the track on the synth port, so the speakers used by its
    // neighbour b must not count for it.
    EXPECT_FALSE (dynamic_cast<FolderTrack*> (anyTrack ("2"))->anySubTrackOutputsTo (*speakers));

    // Clearing the freeze on a folder leaves the tracks inside as they are.
    folder->setFrozen (false, Track::anyFreeze);
    EXPECT_TRUE (audio ("a")->isFrozen (Track::groupFreeze));
}

TEST_F (FolderTracks, CollectionClipsSpanRunsOfOverlappingClips)
{
    struct Case { const char* name; juce::String tracks; juce::StringArray expected; };

    // The clips of all the tracks inside are gathered and joined while they truly overlap: 0-4 and
    // 3-6 make 0-6, but 0-4 and 4-6 stay apart. A length of 0.0000005 counts as zero, so that clip
    // isn't a member even though it lies inside another. Group 77 reaches from 0 to 6, which draws
    // in the ungrouped clip at 3, and the members are listed by start.
    const Case cases[] =
    {
        { "overlaps join, gaps part",
          audioTrackXml ("a", {}, {}, clipXml ("1", 0, 4))
            + audioTrackXml ("b", {}, {}, clipXml ("2", 3, 3) + clipXml ("3", 10, 2)),
          { "0-6:1,2", "10-12:3" } },
        { "touching clips stay apart",
          audioTrackXml ("a", {}, {}, clipXml ("1", 0, 4) + clipXml ("2", 4, 2)),
          { "0-4:1", "4-6:2" } },
        { "zero-length clips are in none",
          audioTrackXml ("a", {}, {}, clipXml ("1", 0, 4) + clipXml ("2", 2, 0.0000005)) + audioTrackXml ("b", {}, {}, clipXml ("3", 8, 0)),
          { "0-4:1" } },
        { "a grouped clip spans its group",
          audioTrackXml ("a", {}, {}, clipXml ("1", 0, 1, "groupId=\"1234/77\"") + clipXml ("2", 5, 1, "groupId=\"1234/77\""))
            + audioTrackXml ("b", {}, {}, clipXml ("3", 3, 1)),
          { "0-6:1,3,2" } },
        { "tracks in sub-folders count",
          folderXml ("2", false, audioTrackXml ("a", {}, {}, clipXml ("1", 1, 1))),
          { "1-2:1" } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        openWith (folderXml ("1", false, c.tracks));
        auto* folder = dynamic_cast<FolderTrack*> (anyTrack ("1"));
        ASSERT_NE (folder, nullptr);
        SelectionManager sm;

        folder->generateCollectionClips (sm);
        EXPECT_EQ (describe (*folder), c.expected);
        // The folder's items are its collections alone, so the two counts must agree.
        EXPECT_EQ (folder->getNumTrackItems(), c.expected.size());
    }

    // The next item at a time: the one under it, else the next one to start.
    openWith (folderXml ("1", false, audioTrackXml ("a", {}, {}, clipXml ("1", 0, 6) + clipXml ("2", 10, 2))));
    auto* folder = dynamic_cast<FolderTrack*> (anyTrack ("1"));
    SelectionManager sm;
    folder->generateCollectionClips (sm);

    // The collections here cover 0-6 and 10-12. The gap at 8 leads on to index 1, and 13 lies past
    // both, which gives the count, 2. The item lookup must agree with the index even then.
    for (auto [time, index] : { std::pair { 0.0, 0 }, { 5.0, 0 }, { 8.0, 1 }, { 11.0, 1 }, { 13.0, 2 } })
    {
        SCOPED_TRACE (time);
        EXPECT_EQ (folder->getIndexOfNextTrackItemAt (time), index);
        EXPECT_EQ (folder->getNextTrackItemAt (time), folder->getTrackItem (index));
    }
}

TEST_F (FolderTracks, RegeneratingKeepsLockedCollectionsAndTheSelection)
{
    openWith (folderXml ("1", false, audioTrackXml ("a", {}, {}, clipXml ("1", 0, 2) + clipXml ("2", 1, 2) + clipXml ("3", 5, 1))
                                       + audioTrackXml ("b", {}, {}, clipXml ("4", 8, 1))));
    auto* folder = dynamic_cast<FolderTrack*> (anyTrack ("1"));
    SelectionManager sm;
    folder->generateCollectionClips (sm);
    ASSERT_EQ (describe (*folder), juce::StringArray ({ "0-3:1,2", "5-6:3", "8-9:4" }));

    // These copies hold references, so the old collections outlive a rebuild and comparing
    // pointers afterwards is meaningful.
    auto first = folder->getCollectionClips()[0];
    auto locked = folder->getCollectionClips()[2];
    locked->setLocked (true);
    sm.selectOnly (first.get());

    // Without a change inside nothing is rebuilt.
    folder->generateCollectionClips (sm);
    EXPECT_EQ (folder->getCollectionClips()[0], first);
    EXPECT_TRUE (sm.isSelected (first.get()));

    // A clip moved inside: rebuilt, with the locked one kept and the selection carried over.
    audio ("b")->getClips()[0]->setStart (20.0, false, true);
    // Clip 3 now covers 2.5 to 3.5 and overlaps the run ending at 3, so the two former collections
    // merge into 0-3.5.
    audio ("a")->getClips()[2]->setStart (2.5, false, true);
    folder->generateCollectionClips (sm);

    // The locked collection follows its member to 20 and comes first in the list although it
    // starts later: kept collections stand ahead of rebuilt ones, so the list isn't in start order
    // here.
    EXPECT_EQ (describe (*folder), juce::StringArray ({ "20-21:4", "0-3.5:1,2,3" }));
    EXPECT_EQ (folder->getCollectionClips()[0], locked);
    // The selected collection was replaced by a new object, which takes over its selection. The
    // count of one shows that the old object isn't left selected beside it.
    EXPECT_TRUE (sm.isSelected (folder->getCollectionClips()[1].get()));
    EXPECT_EQ (sm.getNumObjectsSelected(), 1);

    // A locked collection drops a member that left its track.
    audio ("b")->getClips()[0]->removeFromParentTrack();
    // Marks the collections as out of date explicitly, so the next call is certain to rebuild
    // them.
    folder->invalidateCollectionClips();
    folder->generateCollectionClips (sm);
    // A locked collection stays in the list even when its last member is gone, with an empty span
    // of 0-0.
    EXPECT_EQ (describe (*folder), juce::StringArray ({ "0-0:", "0-3.5:1,2,3" }));

    // Item lookups run over the collections.
    EXPECT_EQ (folder->getTrackItem (1), folder->getCollectionClips()[1].get());
    EXPECT_EQ (folder->getTrackItem (5), nullptr);
    EXPECT_EQ (folder->indexOfTrackItem (folder->getCollectionClips()[1].get()), 1);
    EXPECT_TRUE (folder->containsTrackItem (folder->getCollectionClips()[1].get()));
    // A clip on a track inside isn't an item of the folder, though one of the folder's collections
    // contains it.
    EXPECT_FALSE (folder->containsTrackItem (audio ("a")->getClips()[0]));
}

TEST_F (FolderTracks, InvalidatingReachesTheFoldersAbove)
{
    openWith (folderXml ("1", false, folderXml ("2", false, audioTrackXml ("a", {}, {}, clipXml ("1", 0, 1)))));
    auto* outer = dynamic_cast<FolderTrack*> (anyTrack ("1"));
    auto* inner = dynamic_cast<FolderTrack*> (anyTrack ("2"));
    SelectionManager sm;
    // Both folders are generated first so that their marks are clear; otherwise the checks after
    // invalidating would pass without any effect from it.
    outer->generateCollectionClips (sm);
    inner->generateCollectionClips (sm);
    ASSERT_FALSE (outer->needsCollectionClipsRebuilt());

    // The call is made on the inner folder only. The outer one summarises the same clips, so it
    // would show outdated spans if the mark didn't travel upwards.
    inner->invalidateCollectionClips();
    EXPECT_TRUE (outer->needsCollectionClipsRebuilt());
    EXPECT_TRUE (inner->needsCollectionClipsRebuilt());
}

} // namespace fervaline_test
