/*
 * Opens Edits from short XML bodies and checks what the track objects make of their nodes: kind,
 * name, height, tags, nesting, audibility, plugins and undo. The Tracks fixture holds one Edit at
 * a time and finds its tracks by id. Changes to the tree reach the track objects at once, except
 * that a misplaced tempo track is sorted later, on the message loop. A second fixture adds time
 * signatures and keys at known times and checks the list the tempo track builds from them.
 */
#include "../fervaline_EditTestSupport.h"
#include "fervaline_engine/model/clips/fervaline_MarkerClip.h"
#include "fervaline_engine/model/tracks/fervaline_TempoTrack.h"
#include "fervaline_engine/model/tempo/fervaline_TimeSigSetting.h"
#include "fervaline_engine/model/tempo/fervaline_PitchSetting.h"
#include "fervaline_engine/model/tempo/fervaline_TempoSequence.h"
#include "fervaline_engine/model/tempo/fervaline_PitchSequence.h"
#include "fervaline_engine/selection/fervaline_SelectionManager.h"
#include "fervaline_engine/model/automation/fervaline_AutomatableParameter.h"
#include "fervaline_engine/plugins/fervaline_VolumeAndPanFilter.h"
#include "fervaline_engine/plugins/fervaline_EqualiserFilter.h"
#include "fervaline_engine/plugins/fervaline_LevelMeterFilter.h"
#include "fervaline_engine/plugins/fervaline_VcaFilter.h"
#include "fervaline_engine/utilities/fervaline_HeadlessApplicationServices.h"
#include "../../plugins/fervaline_PluginTestSupport.h"

using namespace fervaline_engine;

namespace fervaline_test
{

class Tracks  : public EditTest
{
protected:
    // Being a member of the derived fixture, the Edit is destroyed before anything EditTest itself
    // holds.
    std::unique_ptr<Edit> edit;

    // The new Edit is built before the assignment releases the previous one, so both exist for a
    // moment. Track pointers taken from the old Edit are dead after this call and have to be
    // looked up again.
    void openWith (const juce::String& body)
    {
        edit = openEdit ("<EDIT>" + body + "</EDIT>");
    }

    // Gives null when no track has the id. The pointer is owned elsewhere and lasts no longer than
    // the track does, so tests that take a track out of the tree hold a Track::Ptr instead.
    Track* track (const juce::String& id) const
    {
        return edit->findTrackForID (ProjectItemID (id));
    }
};

// Kind numbers are written out as plain integers, so renumbering the kinds fails here even if the
// rest of the program still agrees with itself.
TEST_F (Tracks, KindsNamesAndHeightsFollowTheNode)
{
    openWith ("<TRACK mediaId=\"1234/1\" name=\"Bass\"/>"
              "<FOLDERTRACK mediaId=\"1234/2\" name=\"Group\"/>"
              "<AUTOMATIONTRACK mediaId=\"1234/3\"/>"
              "<TEMPOTRACK mediaId=\"1234/4\" name=\"Global\"/>"
              "<MARKERTRACK mediaId=\"1234/5\" name=\"M\" trackType=\"0\"/>"
              "<MARKERTRACK mediaId=\"1234/6\" name=\"M\" trackType=\"1\"/>"
              "<MARKERTRACK mediaId=\"1234/7\" name=\"M\" trackType=\"2\"/>"
              "<MARKERTRACK mediaId=\"1234/8\" name=\"M\" trackType=\"5\"/>");

    struct Case { const char* id; int kind; const char* name; const char* description; double def, min, max; bool pinned, curve, audioOrFolder; };

    // Some names do not come straight from the node. The tempo track ignores the stored "Global",
    // marker tracks of type 1 and 2 add a suffix, and the unknown type 5 is treated as type 0. A
    // track with an empty name is described without the quotes.
    const Case cases[] =
    {
        { "1234/1", 3, "Bass",  "Track - \"Bass\"",          50, 13, 2000, false, true,  true },
        { "1234/2", 4, "Group", "Folder - \"Group\"",        50, 13, 2000, false, true,  true },
        { "1234/3", 7, "",      "Automation",                50, 13, 2000, false, true,  false },
        { "1234/4", 6, "Tempo", "Global Track",              40, 13, 200,  true,  true,  false },
        { "1234/5", 0, "M",     "Marker Track - \"M\"",      40, 13, 60,   true,  false, false },
        { "1234/6", 1, "M - B&B", "Marker Track - \"M - B&B\"", 40, 13, 60, true, false, false },
        { "1234/7", 2, "M - TC", "Marker Track - \"M - TC\"", 40, 13, 60,  true,  false, false },
        { "1234/8", 0, "M",     "Marker Track - \"M\"",      40, 13, 60,   true,  false, false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        auto* t = track (c.id);
        ASSERT_NE (t, nullptr);
        EXPECT_EQ (t->getKind(), c.kind);
        EXPECT_EQ (t->getName(), c.name);
        EXPECT_EQ (t->getDescription(), c.description);
        EXPECT_EQ (t->defaultHeight, c.def);
        EXPECT_EQ (t->minHeight, c.min);
        EXPECT_EQ (t->maxHeight, c.max);
        EXPECT_EQ (t->isPinnedTrack(), c.pinned);
        EXPECT_EQ (t->showsCurveEditor(), c.curve);
        EXPECT_EQ (t->isAudioOrFolderTrack(), c.audioOrFolder);
        // A null plugin is passed on purpose: the answer here depends on the kind of track and not
        // on the plugin.
        EXPECT_EQ (t->canContainPlugin (nullptr), c.audioOrFolder);
        EXPECT_EQ (t->canHaveImage(), c.kind == 3 || c.kind == 4);
    }

    // The kind is read once: a later trackType does not change a live track.
    track ("1234/5")->state.setProperty (IDs::trackType, 2, nullptr);
    EXPECT_EQ (track ("1234/5")->getKind(), 0);
}

// The lane stores a plugin id and a parameter tag. Its name is put together from the track that
// holds plugin 1234/9, that plugin's name and the name of the "pan" parameter, and it becomes
// empty when the parameter is cleared.
TEST_F (Tracks, AnAutomationTrackIsNamedAfterTheParameterItShows)
{
    openWith ("<TRACK mediaId=\"1234/1\" name=\"Bass\"><FILTER type=\"volume\" id=\"1234/9\"/></TRACK>"
              "<AUTOMATIONTRACK mediaId=\"1234/2\" currentAutoParamFilter=\"1234/9\" currentAutoParamTag=\"pan\"/>");

    auto* lane = track ("1234/2");
    EXPECT_EQ (lane->getName(), "Bass >> Volume & Pan Plugin >> Pan");
    EXPECT_EQ (lane->getDescription(), "Automation - \"Bass >> Volume & Pan Plugin >> Pan\"");

    lane->setCurrentAutomationParameter (nullptr);
    EXPECT_EQ (lane->getName(), "");
    EXPECT_EQ (lane->getDescription(), "Automation");
}

TEST_F (Tracks, PluginDropsDependOnTheTrackAndItsVca)
{
    openWith ("<FOLDERTRACK mediaId=\"1234/1\"><FILTER type=\"vca\"/></FOLDERTRACK>"
              "<FOLDERTRACK mediaId=\"1234/2\"/>"
              "<TRACK mediaId=\"1234/3\"><FILTER type=\"volume\"/></TRACK>"
              "<MARKERTRACK mediaId=\"1234/4\" trackType=\"0\"/>");

    HeadlessApplicationServices services;
    // A local object becomes the global instance, so the previous one has to be put back before
    // the test returns. The checks in between are EXPECTs, because a failing ASSERT would return
    // early and leave a pointer to a dead object installed.
    auto* previous = ApplicationServices::setInstance (&services);

    // The plugins are offered to the tracks and not inserted by this test, so each row meets the
    // same chains as the row before.
    auto makePlugin = [this] (const char* type)     { return CountingFilter::create (*edit, type); };

    // The bubble flag tells whether the question also shows a message. That happens for the folder
    // whose chain holds just a VCA, and for a compressor but not for a text plugin, which is
    // accepted without turning the folder into a submix.
    struct Case { const char* track; const char* type; bool allowed, bubble; };

    const Case cases[] =
    {
        { "1234/1", "compressor", true,  true },    // only a VCA: becomes a submix
        { "1234/1", "vca",        false, false },   // a second VCA
        { "1234/1", "text",       true,  false },
        { "1234/2", "vca",        true,  false },
        { "1234/3", "compressor", true,  false },   // already processes
        { "1234/4", "compressor", false, false },
        { "1234/4", "text",       false, false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.track) + " " + c.type);
        // Shown messages pile up over the loop, so they are cleared to let each row count its own.
        services.clearShownItems();
        auto plugin = makePlugin (c.type);

        EXPECT_EQ (track (c.track)->canInsertPlugin (plugin.get()), c.allowed);
        auto shown = services.getShownItems();
        EXPECT_EQ (shown.size(), c.bubble ? 1u : 0u);

        if (c.bubble && ! shown.empty())
            EXPECT_EQ (shown[0].text, "Converted to submix track");
    }

    // This track accepts a compressor above, so the refusal comes from the null plugin.
    EXPECT_FALSE (track ("1234/3")->canInsertPlugin (nullptr));
    ApplicationServices::setInstance (previous);
}

TEST_F (Tracks, TogglingPluginsLeavesTheVolumeAlone)
{
    // The volume plugin is the only one in the chain, so a toggle that included it would leave it
    // disabled.
    openWith ("<TRACK mediaId=\"1234/1\"><FILTER type=\"volume\" enabled=\"1\"/></TRACK>");
    auto* t = track ("1234/1");

    t->toggleAllPluginsEnabled();
    ASSERT_NE (t->getPluginList().getVolumeAndPanFilter(), nullptr);
    EXPECT_TRUE (t->getPluginList().getVolumeAndPanFilter()->isEnabled());
}

TEST_F (Tracks, ChainQueriesFindTheFirstPluginOfTheirClassAndTheSidechainSources)
{
    // Equalisers sit at 0 and 3, level meters at 1 and 4, and the volume at 2, so a search from
    // the wrong end would return a different plugin. The sidechain ids in chain order are 3, 2, 3
    // and 99.
    openWith ("<TRACK mediaId=\"1234/1\">"
                "<FILTER type=\"4bandEq\" sidechainSourceID=\"1234/3\"/><FILTER type=\"level\"/>"
                "<FILTER type=\"volume\" sidechainSourceID=\"1234/2\"/><FILTER type=\"4bandEq\" sidechainSourceID=\"1234/3\"/>"
                "<FILTER type=\"level\" sidechainSourceID=\"1234/99\"/></TRACK>"
              "<TRACK mediaId=\"1234/2\"/><TRACK mediaId=\"1234/3\"/>"
              "<FOLDERTRACK mediaId=\"1234/4\"><FILTER type=\"vca\"/><FILTER type=\"volume\"/></FOLDERTRACK>");

    auto* t = track ("1234/1");
    auto filters = t->getPluginList().getFilters();
    ASSERT_EQ (filters.size(), 5);
    // The cast brings the plugin pointer to the type the filter list holds, so that the two can be
    // compared.
    EXPECT_EQ ((AudioFilter*) t->getEqualiserFilter(), filters[0]);
    EXPECT_EQ ((AudioFilter*) t->getLevelMeterFilter(), filters[1]);
    EXPECT_EQ ((AudioFilter*) t->getVolumeAndPanFilter(), filters[2]);
    EXPECT_EQ (t->getVcaFilter(), nullptr);

    // In chain order, each once; an id that names no track is skipped.
    EXPECT_EQ (t->getSidechainSourceTracks(), (juce::Array<Track*> { track ("1234/3"), track ("1234/2") }));
    EXPECT_TRUE (track ("1234/2")->getSidechainSourceTracks().isEmpty());

    auto* folder = dynamic_cast<FolderTrack*> (track ("1234/4"));
    ASSERT_NE (folder, nullptr);
    ASSERT_NE (folder->getVcaFilter(), nullptr);
    ASSERT_NE (folder->getVolumePlugin(), nullptr);
    // On a folder both calls have to give the same object, so that a change made through one is
    // seen through the other.
    EXPECT_EQ (folder->getVolumePlugin(), folder->getVolumeAndPanFilter());
    EXPECT_EQ (folder->getLevelMeterFilter(), nullptr);
}

TEST_F (Tracks, AnAudioTrackWithoutANameIsNumbered)
{
    // The first track has a name and still counts, so the nameless one is number 2 and not 1.
    openWith ("<TRACK mediaId=\"1234/1\" name=\"A\"/><TRACK mediaId=\"1234/2\"/>");
    EXPECT_EQ (track ("1234/2")->getName(), "Track 2");
    EXPECT_EQ (dynamic_cast<AudioTrack*> (track ("1234/2"))->getAudioTrackNumber(), 2);
}

TEST_F (Tracks, HeightsAreClampedToTheClassLimits)
{
    openWith ("<TRACK mediaId=\"1234/1\"/><MARKERTRACK mediaId=\"1234/2\" trackType=\"0\"/>");

    // Limits belong to the class of track: 100 is a valid height for an audio track but is cut to
    // 60 on a marker track.
    struct Case { const char* id; double set, expected; };
    const Case cases[] = { { "1234/1", 5, 13 }, { "1234/1", 3000, 2000 }, { "1234/1", 77, 77 }, { "1234/2", 100, 60 } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " " + juce::String (c.set));
        track (c.id)->setHeight (c.set);
        EXPECT_EQ (track (c.id)->getHeight(), c.expected);
        // The node must hold the clamped value too, otherwise the file would keep a height the
        // track never shows.
        EXPECT_EQ ((double) track (c.id)->state[IDs::height], c.expected);
    }

    // Resizing is not a step the user can undo, so none of the calls above may have reached the
    // undo history.
    EXPECT_FALSE (edit->getUndoManager().canUndo());

    // A group-frozen track is drawn thin whatever it stores.
    track ("1234/1")->setFrozen (true, Track::groupFreeze);
    EXPECT_EQ (track ("1234/1")->getHeight(), 15.0);
}

TEST_F (Tracks, TracksTheUserAddsStartAtTheirDefaultHeightAndStoredOnesKeepTheirs)
{
    openWith ("<TRACK mediaId=\"1234/1\"/><TRACK mediaId=\"1234/3\" height=\"20\"/>");

    // Read from the file as they stand: no height is the minimum.
    EXPECT_EQ (track ("1234/1")->getHeight(), 13.0);
    EXPECT_EQ (track ("1234/3")->getHeight(), 20.0);

    // Inserting a track gives it the default height, unlike loading one, where a missing height
    // reads as the minimum of 13.
    auto* audio = edit->insertNewAudioTrack (nullptr, {});
    auto* folder = edit->insertNewFolderTrack ({}, nullptr, false);
    ASSERT_NE (audio, nullptr);
    ASSERT_NE (folder, nullptr);
    EXPECT_EQ (audio->getHeight(), 50.0);
    EXPECT_EQ (folder->getHeight(), 50.0);

    // A new Edit's own tracks are added the same way.
    auto fresh = openMissing (projectNumber);
    auto audioTracks = tracksOf<AudioTrack> (*fresh);
    ASSERT_EQ (audioTracks.size(), 8);

    for (auto* t : audioTracks)
        EXPECT_EQ (t->getHeight(), 50.0);
}

TEST_F (Tracks, HeightsReadFromAFileAreClampedToo)
{
    struct Case { const char* stored; double expected; };
    // Text that is no number reads as zero and is raised to 13. Infinity is cut to the nearer
    // limit. NaN needs care, since comparisons with it are false and a plain clamp would pass it
    // through.
    const Case cases[] = { { "nan", 13 }, { "inf", 2000 }, { "-inf", 13 }, { "x", 13 }, { "120", 120 } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.stored);
        openWith (juce::String ("<TRACK mediaId=\"1234/1\" height=\"") + c.stored + "\"/>");
        EXPECT_EQ (track ("1234/1")->getHeight(), c.expected);
    }

    // The Edit of the last row is still open with a height of 120, so the 13 shows that NaN is
    // turned into the minimum and not merely ignored.
    track ("1234/1")->setHeight (std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ (track ("1234/1")->getHeight(), 13.0);
    EXPECT_EQ ((double) track ("1234/1")->state[IDs::height], 13.0);
}

TEST_F (Tracks, NamesAreCutAndUnchangedNamesAddNoUndoStep)
{
    openWith ("<TRACK mediaId=\"1234/1\"/>");
    auto* t = track ("1234/1");

    // Seventy characters go in and 64 are kept.
    t->setName (juce::String::repeatedString ("x", 70));
    EXPECT_EQ (t->getName().length(), 64);
    EXPECT_TRUE (edit->getUndoManager().canUndo());

    // Clearing the history lets the next check speak for the second setName alone, which must
    // write nothing because the name is the same.
    edit->getUndoManager().clearUndoHistory();
    t->setName (t->getName());
    EXPECT_FALSE (edit->getUndoManager().canUndo());
}

TEST_F (Tracks, TagsAreStoredTrimmedAndJoined)
{
    openWith ("<TRACK mediaId=\"1234/1\"/>");
    auto* t = track ("1234/1");

    // Commas inside quotes do not split, empty and blank parts are dropped, the rest is trimmed,
    // and inner spaces become underscores. The input has five parts, of which "drums", "big_room"
    // and the quoted "a,b" remain.
    t->setTags ("drums,, ,big room , \"a,b\"");
    EXPECT_EQ (t->state[IDs::tags].toString(), "drums|big_room|\"a,b\"");
    EXPECT_EQ (t->getTags().size(), 3);
    EXPECT_EQ (t->getTags()[1], "big_room");

    // Undo reaches the track before its cached text: the tags must come from the node.
    auto* um = &edit->getUndoManager();
    // The new transaction keeps "keys" apart from the first set of tags, so that one undo returns
    // to those tags and not to none at all.
    um->beginNewTransaction();
    t->setTags ("keys");
    EXPECT_EQ (t->getTags(), juce::StringArray ("keys"));
    um->undo();
    EXPECT_EQ (t->getTags().joinIntoString (","), "drums,big_room,\"a,b\"");
    um->redo();
    EXPECT_EQ (t->getTags(), juce::StringArray ("keys"));
}

// A track has a list of sub-tracks only while a suitable child node exists, so callers must expect
// null and must not keep the pointer across changes to the children.
TEST_F (Tracks, SubTrackListsFollowTheChildTrackNodes)
{
    openWith ("<FOLDERTRACK mediaId=\"1234/1\"/>");
    auto* folder = track ("1234/1");
    EXPECT_EQ (folder->getSubTrackList(), nullptr);

    // A marker track node alone does not bring the list into being, though it is counted once a
    // TRACK node has done so. That is why the size below is 2.
    folder->state.appendChild (juce::ValueTree (IDs::MARKERTRACK), nullptr);
    EXPECT_EQ (folder->getSubTrackList(), nullptr);

    juce::ValueTree child (IDs::TRACK);
    folder->state.appendChild (child, nullptr);
    ASSERT_NE (folder->getSubTrackList(), nullptr);
    EXPECT_EQ (folder->getAllSubTracks (false).size(), 2);   // once there, the list takes every track node

    // The marker node is still there, but with the last TRACK child gone the list goes as well.
    folder->state.removeChild (child, nullptr);
    EXPECT_EQ (folder->getSubTrackList(), nullptr);
}

TEST_F (Tracks, VisitOrderIsDepthFirstInsideFolders)
{
    // In document order d opens after c and closes before f, so its child e has to come between d
    // and f in the visit.
    openWith ("<TRACK mediaId=\"1234/a\"/>"
              "<FOLDERTRACK mediaId=\"1234/b\">"
                "<TRACK mediaId=\"1234/c\"/>"
                "<FOLDERTRACK mediaId=\"1234/d\"><TRACK mediaId=\"1234/e\"/></FOLDERTRACK>"
                "<TRACK mediaId=\"1234/f\"/>"
              "</FOLDERTRACK>"
              "<TRACK mediaId=\"1234/10\"/>");

    juce::StringArray order;

    // Tempo and marker tracks are visited as well and come first; the filter keeps them out of the
    // compared order.
    for (auto* t : collectAllTracks (*edit))
        if (t->isAudioOrFolderTrack())
            order.add (t->itemID.toString().fromFirstOccurrenceOf ("/", false, false));

    EXPECT_EQ (order.joinIntoString (","), "a,b,c,d,e,f,10");

    auto* e = track ("1234/e");
    // Depth counts the folders above a track: e lies in d, which lies in b. A track is not a child
    // of itself.
    EXPECT_EQ (e->getTrackDepth(), 2);
    EXPECT_EQ (track ("1234/a")->getTrackDepth(), 0);
    EXPECT_TRUE (e->isAChildOf (track ("1234/b")));
    EXPECT_FALSE (e->isAChildOf (e));
    EXPECT_EQ (e->getParentFolderTrack(), track ("1234/d"));

    // The flag keeps the search inside the same parent. As the last child of b, f has no next
    // sibling there, but without the flag the search goes on to the track that follows the folder.
    EXPECT_EQ (track ("1234/f")->getSiblingTrack (1, true), nullptr);
    EXPECT_EQ (track ("1234/f")->getSiblingTrack (1, false), track ("1234/10"));
    EXPECT_EQ (track ("1234/c")->getSiblingTrack (1, true), track ("1234/d"));
    EXPECT_EQ (track ("1234/a")->getSiblingTrack (1, true), track ("1234/b"));

    // A visit that stops early reports it.
    int visited = 0;
    // Returning false from the callback stops the visit. It stops at c after the four tracks that
    // come first and then a, b and c, seven in all.
    EXPECT_FALSE (edit->getTrackList()->forEachTrack ([&] (Track& t) { ++visited; return &t != track ("1234/c"); }));
    EXPECT_EQ (visited, 4 + 3);   // tempo and three marker tracks first
}

TEST_F (Tracks, ProcessingFollowsTheAncestors)
{
    openWith ("<FOLDERTRACK mediaId=\"1234/1\"><TRACK mediaId=\"1234/2\"/></FOLDERTRACK>");
    auto* inner = track ("1234/2");
    // The argument asks whether the folders above are taken into account. With false only the
    // track's own switch counts, and that one is not touched when the folder is switched off.
    EXPECT_TRUE (inner->isProcessing (true));

    track ("1234/1")->setProcessing (false);
    EXPECT_FALSE (inner->isProcessing (true));
    EXPECT_TRUE (inner->isProcessing (false));
}

TEST_F (Tracks, AudibilityFollowsSoloAndMute)
{
    openWith ("<TRACK mediaId=\"1234/1\"/><TRACK mediaId=\"1234/2\"/><TRACK mediaId=\"1234/3\"/>");
    auto* a = track ("1234/1");
    auto* b = track ("1234/2");
    auto* c = track ("1234/3");

    struct Case { const char* name; bool soloA, muteB, isolateC; bool audibleA, audibleB, audibleC; };

    // A solo silences the tracks that are neither soloed nor isolated, which is why c is heard in
    // the last row and b is not.
    const Case cases[] =
    {
        { "nothing set",            false, false, false, true,  true,  true },
        { "b muted",                false, true,  false, true,  false, true },
        { "a soloed",               true,  false, false, true,  false, false },
        { "a soloed, c isolated",   true,  false, true,  true,  false, true },
    };

    // Each row sets all three switches, including those that are off, so nothing carries over from
    // the row before.
    for (auto& cs : cases)
    {
        SCOPED_TRACE (cs.name);
        a->setSolo (cs.soloA);
        b->setMute (cs.muteB);
        c->setSoloIsolate (cs.isolateC);
        // The audible state is cached, so it has to be brought up to date after the switches
        // change and before it is read.
        edit->updateTrackStatuses();

        EXPECT_EQ (a->isAudibleCached(), cs.audibleA);
        EXPECT_EQ (b->isAudibleCached(), cs.audibleB);
        EXPECT_EQ (c->isAudibleCached(), cs.audibleC);
    }
}

TEST_F (Tracks, MuteSoloAndIsolateNestThroughFolders)
{
    openWith ("<FOLDERTRACK mediaId=\"1234/a\"><FOLDERTRACK mediaId=\"1234/b\"><TRACK mediaId=\"1234/c\"/>"
              "</FOLDERTRACK></FOLDERTRACK>");
    auto* outer = track ("1234/a");
    auto* inner = track ("1234/b");
    auto* audio = track ("1234/c");

    // Pointers to member functions let one loop check three pairs of setter and query that must
    // behave alike. The query's argument includes the parent folders.
    struct Switch { const char* name; void (Track::*set) (bool); bool (Track::*query) (bool) const; };

    const Switch switches[] =
    {
        { "mute",    &Track::setMute,        &Track::isMuted },
        { "solo",    &Track::setSolo,        &Track::isSolo },
        { "isolate", &Track::setSoloIsolate, &Track::isSoloIsolate },
    };

    for (auto& sw : switches)
    {
        // Only the outer folder is switched. The audio track two levels down has to report it when
        // parents count, and neither it nor the inner folder may take on the switch as its own.
        SCOPED_TRACE (sw.name);
        (outer->*sw.set) (true);

        EXPECT_TRUE ((audio->*sw.query) (true));
        EXPECT_FALSE ((audio->*sw.query) (false));
        EXPECT_TRUE ((inner->*sw.query) (true));
        EXPECT_FALSE ((inner->*sw.query) (false));

        (outer->*sw.set) (false);
        // Switching the folder off must clear the inherited answer as well, which also leaves a
        // clean start for the next pair.
        EXPECT_FALSE ((audio->*sw.query) (true));
    }
}

TEST_F (Tracks, ATempoTrackAddedAtTheEndIsSortedAfterTheUpdate)
{
    openWith ("<TRACK mediaId=\"1234/1\"/>");

    // Replace the Edit's tempo track by one appended at the end.
    edit->state.removeChild (edit->getTempoTrack()->state, nullptr);
    juce::ValueTree tempo (IDs::TEMPOTRACK);
    edit->state.appendChild (tempo, &edit->getUndoManager());
    // Right after the call the node is still last. Sorting waits for the message loop, so code
    // that appends a tempo track cannot rely on its position at once.
    EXPECT_EQ (edit->state.indexOf (tempo), edit->state.getNumChildren() - 1);

    // Messages are run until the node has moved, or until the limit is reached, in which case the
    // comparison below fails.
    pumpUntil ([&] { return edit->state.indexOf (tempo) < edit->state.getNumChildren() - 1; }, 2000);

    int firstTrackIndex = -1;

    // The Edit's node may have children that are not tracks, so the expected place is the index of
    // the first track node and not simply zero.
    for (int i = 0; i < edit->state.getNumChildren(); ++i)
        if (Track::isTrackNode (edit->state.getChild (i)))
            if (firstTrackIndex < 0)
                firstTrackIndex = i;

    EXPECT_EQ (edit->state.indexOf (tempo), firstTrackIndex);
    EXPECT_NE (edit->getTempoTrack(), nullptr);
}

TEST_F (Tracks, AMovedTrackNodeKeepsItsTrackObject)
{
    openWith ("<TRACK mediaId=\"1234/1\"/><FOLDERTRACK mediaId=\"1234/2\"/>");
    // Between the removal and the append the node is in no tree, and this reference keeps the
    // object alive so that it can be compared afterwards.
    Track::Ptr moving (track ("1234/1"));
    auto node = moving->state;
    auto* um = &edit->getUndoManager();

    // A node can have one parent at a time, so it is removed before it is added to the folder. No
    // new transaction is begun in between, so the single undo below takes both steps back.
    edit->state.removeChild (node, um);
    track ("1234/2")->state.appendChild (node, um);

    EXPECT_EQ (track ("1234/1"), moving.get());
    EXPECT_EQ (moving->getParentFolderTrack(), track ("1234/2"));

    um->undo();
    EXPECT_EQ (track ("1234/1"), moving.get());
    EXPECT_EQ (moving->getParentFolderTrack(), nullptr);
    EXPECT_EQ (moving->getTrackDepth(), 0);
}

TEST_F (Tracks, ACopiedTrackNodeGetsItsOwnTrack)
{
    openWith ("<TRACK mediaId=\"1234/1\" name=\"orig\"/>");
    auto* original = track ("1234/1");

    // The copy carries the same mediaId as the original. Two tracks with one id would make lookups
    // ambiguous, so the added node gets a new id, written into the node as well, and the original
    // keeps its own.
    auto copy = original->state.createCopy();
    edit->state.appendChild (copy, nullptr);

    auto* copied = edit->findTrackForState (copy);
    ASSERT_NE (copied, nullptr);
    EXPECT_NE (copied, original);
    EXPECT_NE (copied->itemID, original->itemID);
    EXPECT_EQ (readMediaId (copy), copied->itemID);
    EXPECT_EQ (track ("1234/1"), original);
}

TEST_F (Tracks, MarkerClipsAreCollectedByStartKeepingTheTrackOrder)
{
    // The starts are 5, 2 and 5, so "a" comes first. The tie between b and c is settled by their
    // order in the track, and the MIDI clip is passed over although it starts earliest.
    openWith ("<MARKERTRACK mediaId=\"1234/1\" trackType=\"0\">"
              "<CLIP type=\"marker\" name=\"b\" start=\"5\" length=\"1\" markerId=\"1\"/>"
              "<CLIP type=\"marker\" name=\"a\" start=\"2\" length=\"1\" markerId=\"2\"/>"
              "<CLIP type=\"marker\" name=\"c\" start=\"5\" length=\"1\" markerId=\"3\"/>"
              "<CLIP type=\"midi\" name=\"not a marker\" start=\"1\" length=\"1\"/>"
              "</MARKERTRACK>");

    auto* mt = dynamic_cast<MarkerTrack*> (track ("1234/1"));
    ASSERT_NE (mt, nullptr);

    juce::Array<MarkerClip*> markers;
    mt->collectMarkerClips (markers);

    juce::StringArray names;
    for (auto* m : markers)
        names.add (m->getName());

    EXPECT_EQ (names.joinIntoString (","), "a,b,c");
}

// A new Edit's sequences hold one 4/4 and one key at the start; at 120 bpm beat 4 is 2 s.
class TempoTrackItems  : public Tracks
{
protected:
    TempoTrack* tempo = nullptr;

    void SetUp() override
    {
        // The base set-up runs first, since the Edit is opened on top of what it prepares. A
        // failed ASSERT in here makes the framework skip the test body, so the tests can use tempo
        // without checking it.
        Tracks::SetUp();
        openWith ("");
        tempo = edit->getTempoTrack();
        ASSERT_NE (tempo, nullptr);

        // The two calls count differently: the key is placed by beat and the time signature by
        // seconds. At 120 bpm a beat lasts half a second, so beat 4 is at 2 s.
        edit->getPitchSequence().insertPitch (4.0, 62);     // 2 s
        edit->getTempoSequence().insertTimeSig (4.0);       // beat 8
        // Sections are rebuilt after a time signature changes and before item times are read.
        edit->getTempoSequence().rebuildSections();
    }

    // Writes the list as type@start in seconds, so that one comparison covers order, kind and
    // time.
    juce::String describe() const
    {
        juce::StringArray s;

        for (int i = 0; i < tempo->getNumTrackItems(); ++i)
        {
            auto* item = tempo->getTrackItem (i);
            s.add (TrackItem::typeToString (item->type) + "@" + juce::String (item->getStart()));
        }

        return s.joinIntoString (",");
    }
};

TEST_F (TempoTrackItems, TimeSignaturesComeBeforeKeysAtEqualStarts)
{
    // At 0 s both kinds start together and the time signature goes first; otherwise the list runs
    // by start time across both kinds.
    EXPECT_EQ (describe(), "timesig@0,pitch@0,pitch@2,timesig@4");
    EXPECT_EQ (tempo->getTrackItem (4), nullptr);
    EXPECT_EQ (tempo->getTrackItem (-1), nullptr);

    for (int i = 0; i < tempo->getNumTrackItems(); ++i)
    {
        auto* item = tempo->getTrackItem (i);
        // Index and item must lead to each other in both directions, and the Edit must find the
        // same object by its id.
        EXPECT_EQ (tempo->indexOfTrackItem (item), i);
        EXPECT_TRUE (tempo->containsTrackItem (item));
        EXPECT_EQ (item->getTrack(), tempo);
        EXPECT_EQ (edit->findElementForID (item->itemID), item);
    }

    // The items are the sequences' own settings, so selecting one selects the setting.
    EXPECT_EQ (tempo->getTrackItem (0), edit->getTempoSequence().getTimeSig (0));
    EXPECT_EQ (tempo->getTrackItem (2), edit->getPitchSequence().getPitch (1));

    EXPECT_EQ (tempo->getTrackItem (0)->getName(), "4/4");
    EXPECT_EQ (tempo->getTrackItem (2)->getName(), "D");
    // An item lasts until the next one of its own kind, so the first key ends at 2 s although the
    // time signature goes on to 4 s. The last of a kind has no successor and is given one second,
    // from 4 to 5.
    EXPECT_EQ (tempo->getTrackItem (1)->getEnd(), 2.0);
    EXPECT_EQ (tempo->getTrackItem (3)->getEnd(), 5.0);
    EXPECT_EQ (tempo->getTrackItem (0)->getDescription(), TRANS ("Time Signature"));
}

TEST_F (TempoTrackItems, NextItemAtATime)
{
    // Items: ts 0..4, key 0..2, key 2..3, ts 4..5.
    struct Case { double time; int index; int item; };
    // The latest item to start before the time is the answer while it still lasts, otherwise the
    // one after it. At 2.5 s that is the key from 2 to 3; at 3 s the key is over and the answer
    // moves to index 3. Past the end the index equals the number of items and the item is null.
    const Case cases[] = {
        { 0.0,  0, 0 },     // nothing starts before it: the first item
        { 1.0,  1, 1 },     // inside the first key
        { 2.5,  2, 2 },
        { 3.0,  3, 3 },     // the last key has ended: the next item
        { 4.5,  3, 3 },
        { 5.0,  4, -1 },    // past the last item's end
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.time);
        EXPECT_EQ (tempo->getIndexOfNextTrackItemAt (c.time), c.index);
        EXPECT_EQ (tempo->getNextTrackItemAt (c.time), c.item < 0 ? nullptr : tempo->getTrackItem (c.item));
    }
}

TEST_F (TempoTrackItems, ItemsFollowTheSequencesAndKeepTheirIdentity)
{
    // Kept to show that rebuilding the list does not replace the settings that remain.
    auto* key = tempo->getTrackItem (2);
    auto* lastSig = dynamic_cast<TimeSigSetting*> (tempo->getTrackItem (3));
    ASSERT_NE (lastSig, nullptr);

    auto& tempos = edit->getTempoSequence();
    // Removal goes by the index among the time signatures, which is not the index in the merged
    // list: this item is number 3 there but only the second time signature.
    tempos.removeTimeSig (tempos.indexOfTimeSig (lastSig));
    tempos.rebuildSections();

    EXPECT_EQ (describe(), "timesig@0,pitch@0,pitch@2");
    EXPECT_EQ (tempo->getTrackItem (2), key);

    // A setting made by undo or by the sequence is gathered at once.
    edit->getPitchSequence().insertPitch (2.0, 64);
    EXPECT_EQ (describe(), "timesig@0,pitch@0,pitch@1,pitch@2");
    EXPECT_EQ (tempo->getTrackItem (3), key);
}

// A selected time signature or key leaves the selection when undo or an edit removes it.
TEST_F (TempoTrackItems, SelectedSettingsLeaveTheSelectionWhenTheyGo)
{
    SelectionManager sm;
    auto* lastSig = tempo->getTrackItem (3);
    auto* key = tempo->getTrackItem (2);
    sm.selectOnly (lastSig);
    // The second argument adds to the selection instead of replacing it, so both items are
    // selected.
    sm.select (key, true);
    ASSERT_EQ (sm.getNumObjectsSelected(), 2);

    auto& tempos = edit->getTempoSequence();
    // The selection must let go of the setting as it is removed, or it would be left pointing at
    // an object no longer in the sequence. The key stays selected, which shows that the selection
    // is not simply emptied.
    tempos.removeTimeSig (tempos.indexOfTimeSig (dynamic_cast<TimeSigSetting*> (lastSig)));
    EXPECT_EQ (sm.getNumObjectsSelected(), 1);
    EXPECT_TRUE (sm.isSelected (key));

    edit->getPitchSequence().clear();
    EXPECT_EQ (sm.getNumObjectsSelected(), 0);
}

TEST_F (Tracks, OnlyTheEditsOwnSettingsAreTempoItems)
{
    openWith ("");
    // The second Edit has to stay open for the whole test, since the item taken from it belongs to
    // it.
    auto other = openEdit ("<EDIT/>");
    auto* foreign = other->getTempoTrack()->getTrackItem (0);
    ASSERT_NE (foreign, nullptr);

    // Both Edits start with a time signature at 0 s, so equal contents are not enough: an item
    // counts only if it is this Edit's own object.
    EXPECT_FALSE (edit->getTempoTrack()->containsTrackItem (foreign));
    EXPECT_FALSE (edit->getTempoTrack()->containsTrackItem (nullptr));
    EXPECT_EQ (edit->getTempoTrack()->indexOfTrackItem (foreign), -1);
}

TEST_F (Tracks, TheTrackNodeRoutineGivesNewIdsToPastedTracks)
{
    // The routine works on plain XML before any track exists, so this test needs no open Edit. The
    // clip is nested inside the inner track to cover both levels.
    juce::XmlElement xml ("FOLDERTRACK");
    xml.setAttribute (IDs::mediaId, "1234/1");
    auto* inner = xml.createNewChildElement ("TRACK");
    inner->setAttribute (IDs::mediaId, "1234/2");
    auto* clip = inner->createNewChildElement ("CLIP");
    clip->setAttribute (IDs::mediaId, "1234/3");

    // Track ids are moved to the given project at each level, so a pasted folder and the tracks in
    // it do not clash with those they were copied from.
    Track::giveNewIDsToTrackXml (xml, 0x99);

    EXPECT_EQ (ProjectItemID (xml.getStringAttribute (IDs::mediaId)).getProjectNumber(), 0x99);
    EXPECT_EQ (ProjectItemID (inner->getStringAttribute (IDs::mediaId)).getProjectNumber(), 0x99);
    // Clips are treated differently from tracks: the old id is taken away and no new one is
    // written.
    EXPECT_FALSE (clip->hasAttribute (IDs::mediaId));
}

} // namespace fervaline_test
