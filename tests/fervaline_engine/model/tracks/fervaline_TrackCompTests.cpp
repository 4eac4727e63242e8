#include "../fervaline_EditTestSupport.h"
#include "../../playback/audionodes/fervaline_WrapperNodeTestSupport.h"
#include "fervaline_engine/model/tracks/fervaline_TrackComp.h"
#include "fervaline_engine/model/tracks/fervaline_TrackCompManager.h"
#include "fervaline_engine/model/tracks/fervaline_CompGateRanges.h"
#include "fervaline_engine/model/tempo/fervaline_TempoSequence.h"
#include "fervaline_engine/playback/audionodes/fervaline_FadeInOutAudioNode.h"
#include "fervaline_engine/playback/audionodes/fervaline_TimedMutingAudioNode.h"
#include "fervaline_engine/utilities/fervaline_GlobalFunctions.h"
#include "fervaline_engine/utilities/fervaline_HeadlessApplicationServices.h"
#include "fervaline_engine/utilities/fervaline_Identifiers.h"
#include "fervaline_engine/utilities/fervaline_LevelHelpers.h"

#include <gtest/gtest.h>

namespace fervaline_test
{

using fervaline_engine::TrackCompManager;
using fervaline_engine::CompGateRanges;
namespace IDs = fervaline_engine::IDs;

using Ranges = std::vector<juce::Range<double>>;

/** An Edit with audio tracks a, b and c, a folder f and one comp group whose sections the tests
    set; user settings in memory. */
class TrackComps  : public EditServicesTest
{
protected:
    std::unique_ptr<fervaline_engine::Edit> edit;

    void TearDown() override
    {
        // The edit has to go before the base class takes down what the edit was opened with.
        edit.reset();
        EditServicesTest::TearDown();
    }

    void open (const juce::String& tracksAttributes = "compGroup=\"0\"", const juce::String& extra = {})
    {
        // The attributes go on a and b only, so by default these two form group 0 while c and the
        // folder stay outside. The extra XML follows the tracks inside the EDIT element, which is
        // where tests put tempo maps or ready-made groups.
        edit = openEdit ("<EDIT>"
                         "<TRACK mediaId=\"1234/a\" " + tracksAttributes + "/>"
                         "<TRACK mediaId=\"1234/b\" " + tracksAttributes + "/>"
                         "<TRACK mediaId=\"1234/c\"/>"
                         "<FOLDERTRACK mediaId=\"1234/f\"/>"
                         + extra + "</EDIT>");
    }

    fervaline_engine::Track* track (const juce::String& id) const
    {
        return edit->findTrackForID (fervaline_engine::ProjectItemID ("1234/" + id));
    }

    /** Group 0, made when missing; its sections replaced by "a@4 b@8 -@12" (no undo). */
    TrackCompManager::TrackComp& group (const juce::String& sections = {})
    {
        // An edit opened without a TRACKCOMPS element has no group yet; later calls reuse the one
        // made here.
        if (manager().getNumComps() == 0)
            manager().addComp ({});

        // The first TRACKCOMP child is group 0. Its nodes are changed directly, and the group
        // object has to follow the tree by itself.
        auto comp = manager().getState().getChildWithName (IDs::TRACKCOMP);
        comp.removeAllChildren (nullptr);

        // An empty text has no tokens, which leaves the group without sections.
        for (auto& s : juce::StringArray::fromTokens (sections, " ", {}))
        {
            juce::ValueTree v (IDs::COMPSECTION);
            auto who = s.upToFirstOccurrenceOf ("@", false, false);
            // "0/0" is the id that does not count as valid, so describe prints it as "-" again.
            v.setProperty (IDs::track, who == "-" ? juce::String ("0/0") : "1234/" + who, nullptr);
            v.setProperty (IDs::end, s.fromFirstOccurrenceOf ("@", false, false), nullptr);
            comp.addChild (v, -1, nullptr);
        }

        // The set-up must not be undoable, or a test's undo could step back into it.
        edit->getUndoManager().clearUndoHistory();
        // Needs at least one audio track whose compGroup is 0, since findGroup reaches a group
        // only through its tracks.
        return *findGroup (0);
    }

    // Returns null when no audio track belongs to the group, even if the group itself exists. The
    // bare pointer keeps nothing alive.
    TrackCompManager::TrackComp* findGroup (int index)
    {
        for (auto* t : collectAudioTracks (*edit))
            if (TrackCompManager::getCompGroupOf (*t) == index)
                return manager().getTrackCompForTrack (t).get();

        return nullptr;
    }

    /** The sections as the objects see them, and, after a bar, as the nodes say. */
    static juce::String describe (const TrackCompManager::TrackComp& g)
    {
        juce::StringArray objects, nodes;
        auto shortName = [] (const fervaline_engine::ProjectItemID& id)
        {
            return id.isValid() ? id.toString().fromFirstOccurrenceOf ("/", false, false) : juce::String ("-");
        };

        // Ends are printed with three decimals in the group's own unit, seconds or beats, without
        // conversion.
        for (auto* s : g.objects)
            objects.add (shortName (s->getTrackID()) + "@" + juce::String (s->getEnd(), 3, false));

        for (auto v : g.state)
            nodes.add (shortName (fervaline_engine::readProjectItemIDProperty (v, IDs::track)) + "@"
                       + juce::String ((double) v[IDs::end], 3, false));

        auto o = objects.joinIntoString (" "), n = nodes.joinIntoString (" ");
        // When the two lists differ the result holds both around a bar and cannot equal a plain
        // expected text, so each comparison also proves that objects and tree agree.
        return o == n ? o : o + " | " + n;
    }

    // Prints the bounds as the group holds them; for a group in beats these are beats, not
    // seconds.
    static juce::String describeTimes (const juce::Array<TrackCompManager::TrackComp::TimedSection>& times)
    {
        juce::StringArray s;

        for (auto& t : times)
            s.add ("[" + juce::String (t.start, 3, false) + "," + juce::String (t.end, 3, false) + "]");

        return s.joinIntoString (" ");
    }

    // The text of the whole tree, so that comparing it before an edit and after its undo also
    // catches changes outside the group.
    juce::String treeText() const   { return edit->state.toXmlString(); }
    TrackCompManager& manager() const   { return edit->getTrackCompManager(); }
};

//==============================================================================
TEST_F (TrackComps, NamesIndexesAndMembership)
{
    // No track carries a compGroup here, and the group list is present but empty.
    open ("", "<TRACKCOMPS/>");
    EXPECT_EQ (manager().getNumComps(), 0);
    EXPECT_EQ (manager().addComp ("Vocals"), 0);
    // Without a name the group is called after its index, here "Comp Group 1".
    EXPECT_EQ (manager().addComp ({}), 1);
    EXPECT_EQ (manager().getNumComps(), 2);

    EXPECT_EQ (manager().getCompNames().joinIntoString ("|"), "Vocals|Comp Group 1");
    EXPECT_EQ (manager().getCompName (-1), "<None>");
    EXPECT_EQ (manager().getCompName (1), "Comp Group 1");
    // An index without a group still gets a name of that pattern, while -1 reads as no group.
    EXPECT_EQ (manager().getCompName (7), "Comp Group 7");

    // Renaming an index that does not exist must neither fail nor add a group; the next comparison
    // would show either.
    manager().renameComp (5, "nowhere");
    manager().renameComp (1, "Guitars");
    EXPECT_EQ (manager().getCompNames().joinIntoString ("|"), "Vocals|Guitars");

    track ("a")->state.setProperty (IDs::compGroup, 1, nullptr);
    // Index 7 has no group behind it, so b must come out as having none, not the nearest one.
    track ("b")->state.setProperty (IDs::compGroup, 7, nullptr);

    struct Case { const char* track; int expectedGroup; };
    const Case cases[] = { { "a", 1 }, { "b", -1 }, { "c", -1 }, { "f", -1 } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.track);
        auto comp = manager().getTrackCompForTrack (track (c.track));

        if (c.expectedGroup < 0)
        {
            EXPECT_EQ (comp, nullptr);
        }
        else
        {
            ASSERT_NE (comp, nullptr) << "no group";
            EXPECT_EQ (comp->name.get(), "Guitars");
        }
    }

    EXPECT_EQ (manager().getTrackCompForTrack (nullptr), nullptr);
    EXPECT_EQ (manager().getTracksInComp (1).size(), 1);
    // The index -1 collects tracks without a group. b is not among them, because it still stores
    // 7.
    EXPECT_EQ (manager().getTracksInComp (-1).size(), 1) << "c; the folder is no audio track";

    auto comp = manager().getTrackCompForTrack (track ("a"));
    EXPECT_EQ (comp->getDescription(), "Track Comp Group");
    // The values a group has when nothing has set them: green for included, red for excluded, and
    // ends in seconds.
    EXPECT_EQ (comp->includedColour.get(), juce::Colour ((juce::uint8) 0, 128, 0));
    EXPECT_EQ (comp->excludedColour.get(), juce::Colour ((juce::uint8) 255, 0, 0));
    EXPECT_FALSE (comp->isInBeats());
}

TEST_F (TrackComps, RemovingAGroupKeepsTheLaterGroupsTracksAndUndoes)
{
    // Tracks refer to a group by its position in the list, so removing one in the middle must
    // renumber the tracks of the groups behind it. Here c is in group 2 and has to move to 1, b in
    // group 0 keeps its number, and a, whose group goes, ends up with -1.
    open ("", "<TRACKCOMPS><TRACKCOMP name=\"zero\"/><TRACKCOMP name=\"one\"/><TRACKCOMP name=\"two\">"
              "<COMPSECTION track=\"1234/c\" end=\"4\"/></TRACKCOMP></TRACKCOMPS>");
    track ("a")->state.setProperty (IDs::compGroup, 1, nullptr);
    track ("b")->state.setProperty (IDs::compGroup, 0, nullptr);
    track ("c")->state.setProperty (IDs::compGroup, 2, nullptr);

    auto& um = edit->getUndoManager();
    // The properties above were set without undo; clearing the history leaves the removal as the
    // only thing to undo.
    um.clearUndoHistory();
    auto before = treeText();

    um.beginNewTransaction();
    manager().removeComp (1);
    // There is no group 9, so this call changes nothing. Both calls share a transaction, and one
    // undo has to bring back the node and the tracks' numbers together.
    manager().removeComp (9);
    um.beginNewTransaction();
    auto after = treeText();

    auto groupOf = [this] (const char* t) { return TrackCompManager::getCompGroupOf (*track (t)); };
    EXPECT_EQ (manager().getCompNames().joinIntoString ("|"), "zero|two");
    EXPECT_EQ (groupOf ("a"), -1);
    EXPECT_EQ (groupOf ("b"), 0);
    EXPECT_EQ (groupOf ("c"), 1) << "c stays with its group";
    ASSERT_NE (manager().getTrackCompForTrack (track ("c")), nullptr);
    EXPECT_EQ (manager().getTrackCompForTrack (track ("c"))->name.get(), "two");
    // Reaching the section through c shows that the new number leads to the group's old contents.
    EXPECT_EQ (describe (*manager().getTrackCompForTrack (track ("c"))), "c@4.000");

    um.undo();
    EXPECT_EQ (treeText(), before);
    EXPECT_EQ (manager().getCompNames().joinIntoString ("|"), "zero|one|two");
    EXPECT_EQ (manager().getTrackCompForTrack (track ("a"))->name.get(), "one");
    EXPECT_EQ (describe (*manager().getTrackCompForTrack (track ("c"))), "c@4.000");

    um.redo();
    EXPECT_EQ (treeText(), after);
    EXPECT_EQ (manager().getCompNames().joinIntoString ("|"), "zero|two");
}

//==============================================================================
TEST_F (TrackComps, SectionsTileTheTimelineFromZero)
{
    open();
    // Only ends are stored: a runs from 0 to 4, b from there to 8, and a again to 12.
    auto& g = group ("a@4 b@8 a@12");
    auto* a = track ("a");
    auto* b = track ("b");

    EXPECT_EQ (describeTimes (g.getSectionsWithTimes (a)), "[0.000,4.000] [8.000,12.000]");
    EXPECT_EQ (describeTimes (g.getSectionsWithTimes (b)), "[4.000,8.000]");
    EXPECT_EQ (describeTimes (g.getSectionsWithTimes (track ("c"))), "");
    // Without a track the call returns all sections in timeline order.
    EXPECT_EQ (describeTimes (g.getSectionsWithTimes()), "[0.000,4.000] [4.000,8.000] [8.000,12.000]");

    struct AtCase { double time; int section; };
    // A section holds its start but not its end: 4.0 already belongs to section 1, and 12.0, like
    // times before 0, to none.
    const AtCase atCases[] = { { 0.0, 0 }, { 3.999, 0 }, { 4.0, 1 }, { 11.999, 2 }, { 12.0, -1 }, { -0.5, -1 } };

    for (auto& c : atCases)
    {
        SCOPED_TRACE (c.time);
        // An index of -1 gives null from the object array, which is how the rows say that no
        // section is expected.
        EXPECT_EQ (g.findSectionAt (c.time), g.objects[c.section]);
    }

    struct EdgeCase { const char* track; double from, to; int section; bool startEdge; };
    // A boundary is named by the section that ends there, since that is the end to move when it is
    // dragged. For a's second start at 8 this is section 1, b's, with the flag telling that the
    // edge is a start for a.
    const EdgeCase edgeCases[] =
    {
        { "a", 3.5, 4.5, 0, false },    // a's first end
        { "a", 7.5, 8.5, 1, true },     // a's second start: the section before it, b's
        { "b", 3.5, 4.5, 0, true },     // b's start
        { "a", -1.0, 0.5, -1, true },   // the first section's start has no section before it
        { "a", 5.0, 7.0, -1, false },   // no edge of a's in there
        { "a", 4.0, 4.0, -1, false },   // an empty range holds nothing
    };

    for (auto& c : edgeCases)
    {
        SCOPED_TRACE (juce::String (c.track) + " " + juce::String (c.from) + ".." + juce::String (c.to));
        // The flag begins as the opposite of the expected value, so the check passes only if the
        // call writes it.
        bool isStart = ! c.startEdge;
        EXPECT_EQ (g.findSectionBoundary (track (c.track), c.from, c.to, isStart), g.objects[c.section]);

        // With no boundary found the flag is compared only for the first section's start, which
        // reports a start although it has no section to return.
        if (c.section >= 0 || c.startEdge)
        {
            EXPECT_EQ (isStart, c.startEdge);
        }
    }
}

// As a section's start is the previous one's end, removal has to protect its neighbour. Taking b
// out of "a@4 b@8 a@12" only clears its track, because the last a would otherwise begin at 4
// instead of 8. Before a trackless section it can go entirely, as the gap simply grows, and a
// trackless section left at the end goes too.
TEST_F (TrackComps, EditingKeepsSectionsSortedAndUndoesExactly)
{
    open();
    using Group = TrackCompManager::TrackComp;
    using Section = TrackCompManager::CompSection;

    struct Case
    {
        const char* name;
        const char* initial;
        // The section arguments come from the case's initial text. In a group of one, first and
        // last are the same object and second is null; in an empty group all are null.
        std::function<void (Group&, Section* first, Section* second, Section* last)> edit;
        const char* expected;
    };

    // The cases capture these pointers by value, which holds because one edit stays open for the
    // whole table.
    auto* a = track ("a");
    auto* b = track ("b");

    // A section keeps a length of at least 0.01, so an end asked for at 4.005 after one at 4
    // becomes 4.01. Moving shifts the previous end as well: b from 4 to 8 moved by 5 covers 9 to
    // 13, the a before it stretches to 9, and the a ending at 12 is covered and goes. Moving the
    // first section later puts a trackless one in front, and a move by -5 stops b at 0 with its
    // length of 4 intact.
    const Case cases[] =
    {
        { "add inside", "a@4 b@8 a@12", [=] (Group& g, Section*, Section*, Section*) { g.addSectionAt (6, b); }, "a@4.000 b@6.000 b@8.000 a@12.000" },
        { "add after the end without track", "a@4 b@8", [] (Group& g, Section*, Section*, Section*) { g.addSectionAt (20, nullptr); }, "a@4.000 b@8.000 -@20.000" },
        { "add at an existing end goes before it", "a@4 b@8", [=] (Group& g, Section*, Section*, Section*) { auto* s = g.addSectionAt (4, b); EXPECT_EQ (s, g.objects[0]); }, "b@4.000 a@4.000 b@8.000" },
        { "add to an empty group", "", [=] (Group& g, Section*, Section*, Section*) { g.addSectionAt (3, a); }, "a@3.000" },
        { "a NaN end adds nothing", "a@4", [=] (Group& g, Section*, Section*, Section*) { EXPECT_EQ (g.addSectionAt (std::nan (""), a), nullptr); }, "a@4.000" },
        { "split keeps the track", "a@4 b@8 a@12", [] (Group& g, Section*, Section*, Section*) { g.splitSectionAt (6); }, "a@4.000 b@6.000 b@8.000 a@12.000" },
        { "split beyond the end has no track", "a@4", [] (Group& g, Section*, Section*, Section*) { g.splitSectionAt (9); }, "a@4.000 -@9.000" },
        { "set track", "a@4 b@8", [=] (Group& g, Section* s, Section*, Section*) { g.setSectionTrack (s, b); }, "b@4.000 b@8.000" },
        { "clear track", "a@4 b@8", [] (Group& g, Section*, Section* s, Section*) { g.setSectionTrack (s, nullptr); }, "a@4.000 -@8.000" },
        { "end 0.005 after the previous end: 0.01 long", "a@4 b@8 a@12", [] (Group& g, Section*, Section* s, Section*) { g.setSectionEnd (4.005, s); }, "a@4.000 b@4.010 a@12.000" },
        { "end before the previous end: 0.01 long", "a@4 b@8", [] (Group& g, Section*, Section* s, Section*) { g.setSectionEnd (1.0, s); }, "a@4.000 b@4.010" },
        { "end earlier", "a@4 b@8 a@12", [] (Group& g, Section*, Section* s, Section*) { g.setSectionEnd (6, s); }, "a@4.000 b@6.000 a@12.000" },
        { "end later covers the next", "a@4 b@8 a@12 b@16", [] (Group& g, Section*, Section* s, Section*) { g.setSectionEnd (13, s); }, "a@4.000 b@13.000 b@16.000" },
        { "move the first later", "a@4 b@8 a@12", [] (Group& g, Section* s, Section*, Section*) { g.moveSection (2, s); }, "-@2.000 a@6.000 b@8.000 a@12.000" },
        { "the first does not move earlier", "a@4 b@8", [] (Group& g, Section* s, Section*, Section*) { g.moveSection (-1, s); }, "a@4.000 b@8.000" },
        { "move by 0", "a@4 b@8", [] (Group& g, Section*, Section* s, Section*) { g.moveSection (0, s); }, "a@4.000 b@8.000" },
        { "move a middle one later", "a@4 b@8 a@12", [] (Group& g, Section*, Section* s, Section*) { g.moveSection (2, s); }, "a@6.000 b@10.000 a@12.000" },
        { "move earlier", "a@4 b@8 a@12", [] (Group& g, Section*, Section* s, Section*) { g.moveSection (-2, s); }, "a@2.000 b@6.000 a@12.000" },
        { "move over the next", "a@4 b@8 a@12", [] (Group& g, Section*, Section* s, Section*) { g.moveSection (5, s); }, "a@9.000 b@13.000" },
        { "move before 0 stops at 0", "a@4 b@8 a@12", [] (Group& g, Section*, Section* s, Section*) { g.moveSection (-5, s); }, "b@4.000 a@12.000" },
        { "move to an end", "a@4 b@8 a@12", [] (Group& g, Section*, Section* s, Section*) { g.moveSectionTo (10, s); }, "a@6.000 b@10.000 a@12.000" },
        { "remove before a tracked one: loses its track", "a@4 b@8 a@12", [] (Group& g, Section*, Section* s, Section*) { g.removeSection (s); }, "a@4.000 -@8.000 a@12.000" },
        { "remove before a trackless one: goes", "a@4 b@8 -@12", [] (Group& g, Section*, Section* s, Section*) { g.removeSection (s); }, "a@4.000 -@12.000" },
        { "remove the last after a trackless one: both go", "a@4 -@8 a@12", [] (Group& g, Section*, Section*, Section* s) { g.removeSection (s); }, "a@4.000" },
        { "remove the last after a tracked one", "a@4 b@8 a@12", [] (Group& g, Section*, Section*, Section* s) { g.removeSection (s); }, "a@4.000 b@8.000" },
        { "the only section stays", "a@4", [] (Group& g, Section* s, Section*, Section*) { g.removeSection (s); }, "a@4.000" },
        { "remove within a range", "a@4 b@8 a@12 b@16", [] (Group& g, Section*, Section*, Section*) { EXPECT_EQ (g.removeSectionsWithinRange (nullptr, 4, 12), 2); }, "a@4.000 b@16.000" },
        { "remove within a range but one", "a@4 b@8 a@12 b@16", [] (Group& g, Section*, Section* s, Section*) { EXPECT_EQ (g.removeSectionsWithinRange (s, 4, 12), 1); }, "a@4.000 b@8.000 b@16.000" },
        { "null sections do nothing", "a@4 b@8", [=] (Group& g, Section*, Section*, Section*)
          {
              // Times of 1 would visibly alter "a@4 b@8" if one of these calls fell back to some
              // section instead of ignoring null.
              g.setSectionEnd (1, nullptr); g.moveSection (1, nullptr); g.moveSectionTo (1, nullptr);
              g.removeSection (nullptr); g.setSectionTrack (nullptr, a);
          }, "a@4.000 b@8.000" },
    };

    auto& um = edit->getUndoManager();

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Rewrites the sections and clears the undo history, so no case sees what the one before
        // it left.
        auto& g = group (c.initial);
        auto initial = describe (g);
        auto before = treeText();

        // A transaction on either side of the edit makes everything the case does a single undo
        // step, however many nodes it touches.
        um.beginNewTransaction();
        c.edit (g, g.objects.getFirst(), g.objects[1], g.objects.getLast());
        um.beginNewTransaction();
        EXPECT_EQ (describe (g), c.expected);
        auto after = treeText();

        // For a case that changes nothing the texts before and after are the same, so undo and
        // redo must leave the tree as it is.
        um.undo();
        EXPECT_EQ (treeText(), before) << "undo";
        EXPECT_EQ (describe (g), initial);
        um.redo();
        // The objects are checked along with the tree after both steps, since they have to follow
        // changes made by the undo manager and not only those made through the group's methods.
        EXPECT_EQ (treeText(), after) << "redo";
        EXPECT_EQ (describe (g), c.expected);
    }
}

TEST_F (TrackComps, TimeFormatConvertsEveryEndThroughTheTempoMap)
{
    // 120 bpm for 8 beats (4 s), then 60 bpm.
    open ("compGroup=\"0\"", "<TEMPOSEQUENCE><TEMPO startBeat=\"0\" bpm=\"120\" curve=\"1\"/>"
                             "<TEMPO startBeat=\"8\" bpm=\"60\" curve=\"1\"/></TEMPOSEQUENCE>");
    auto& tempo = edit->getTempoSequence();
    // Beat 12 is 4 s for the first 8 beats plus 4 s for the next 4. Without this check a fault in
    // the tempo map would look like one in the comp group.
    ASSERT_NEAR (tempo.beatsToTime (12.0), 8.0, 1.0e-9) << "the map the numbers below assume";

    auto& g = group ("a@2 b@4 a@8");
    auto& um = edit->getUndoManager();
    auto before = treeText();

    um.beginNewTransaction();
    // At two beats a second 2 s and 4 s become beats 4 and 8; the 4 s after the change add only
    // four beats, so 8 s is beat 12. With the first tempo alone it would be 16.
    g.setTimeFormat (TrackCompManager::TrackComp::beats);
    EXPECT_TRUE (g.isInBeats());
    EXPECT_EQ (describe (g), "a@4.000 b@8.000 a@12.000");
    EXPECT_EQ (describeTimes (g.getSectionsWithTimes (track ("a"))), "[0.000,4.000] [8.000,12.000]");

    g.setTimeFormat (7);
    // Converting a second time would read beat 4 as 4 s and turn it into 8.
    g.setTimeFormat (TrackCompManager::TrackComp::beats);
    EXPECT_EQ (describe (g), "a@4.000 b@8.000 a@12.000") << "an unknown or unchanged format converts nothing";

    // In beats, times the group hands out are still seconds.
    auto range = g.getTimeRange();
    // The sections reach from beat 0 to beat 12, which is 0 to 8 s, and the range is 0.01 s wider
    // at both ends.
    EXPECT_NEAR (range.getStart(), -0.01, 1.0e-9);
    EXPECT_NEAR (range.getEnd(), 8.01, 1.0e-9);

    g.setTimeFormat (TrackCompManager::TrackComp::seconds);
    EXPECT_EQ (describe (g), "a@2.000 b@4.000 a@8.000");

    // The format was changed there and back within one transaction, so a single undo must restore
    // the nodes exactly as they were stored.
    um.undo();
    EXPECT_EQ (treeText(), before);
}

TEST_F (TrackComps, TimeRangeSpansTheTrackedSections)
{
    open();
    struct Case { const char* sections; double start, end; bool empty; };
    // Trackless sections at either end do not count: in the second row only b's 4 to 8 remains,
    // widened by 0.01. The start may fall below 0, and a group with no tracked section gives an
    // empty range.
    const Case cases[] =
    {
        { "a@4 b@8 a@12", -0.01, 12.01, false },
        { "-@4 b@8 -@12", 3.99, 8.01, false },
        { "-@4 -@8", 0.0, 0.0, true },
        { "", 0.0, 0.0, true },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.sections);
        auto r = group (c.sections).getTimeRange();
        EXPECT_EQ (r.isEmpty(), c.empty);

        if (! c.empty)
        {
            EXPECT_NEAR (r.getStart(), c.start, 1.0e-9);
            EXPECT_NEAR (r.getEnd(), c.end, 1.0e-9);
        }
    }
}

//==============================================================================
TEST (CompGateRanges, PlayAndMuteRangesAroundTheSections)
{
    // The last mute range runs to the largest double, so a track stays silent however far playback
    // goes.
    const double largest = std::numeric_limits<double>::max();

    struct Case
    {
        const char* name;
        Ranges sections;
        double crossfade;
        Ranges play, mute;
    };

    // A play range is its section widened by half the crossfade: 0 to 4 becomes -0.01 to 4.01.
    // Where two would overlap they meet in the middle of the gap, so sections ending at 4 and
    // starting at 4.005 both stop at 4.0025. Mute ranges fill the space before, between and after,
    // always one more than the play ranges, and are kept even when empty, as the { 0, 0 } shows.
    const Case cases[] =
    {
        { "A of A, B, A at 4, 8, 12", { { 0, 4 }, { 8, 12 } }, 0.02,
          { { -0.01, 4.01 }, { 7.99, 12.01 } }, { { 0, 0 }, { 4.01, 7.99 }, { 12.01, largest } } },
        { "a 5 ms gap meets in the middle", { { 0, 4 }, { 4.005, 8 } }, 0.02,
          { { -0.01, 4.0025 }, { 4.0025, 8.01 } }, { { 0, 0 }, { 4.0025, 4.0025 }, { 8.01, largest } } },
        { "no sections: muted throughout", {}, 0.02, {}, { { 0, largest } } },
        { "no crossfade", { { 1, 2 } }, 0.0, { { 1, 2 } }, { { 0, 1 }, { 2, largest } } },
        { "a zero-length section between two", { { 0, 4 }, { 4, 4 }, { 4, 8 } }, 0.02,
          { { -0.01, 4 }, { 4, 4 }, { 4, 8.01 } }, { { 0, 0 }, { 4, 4 }, { 4, 4 }, { 8.01, largest } } },
    };

    auto expectRanges = [] (const juce::Array<juce::Range<double>>& got, const Ranges& expected, const char* what)
    {
        // A failed size check leaves only this lambda, before the loop would index past the end;
        // the calling test goes on.
        ASSERT_EQ ((size_t) got.size(), expected.size()) << what;

        for (size_t i = 0; i < expected.size(); ++i)
        {
            EXPECT_NEAR (got[(int) i].getStart(), expected[i].getStart(), 1.0e-9) << what << " " << i;
            // The tolerance grows with the end, as a fixed 1.0e-9 means nothing beside the largest
            // double.
            EXPECT_NEAR (got[(int) i].getEnd(), expected[i].getEnd(), 1.0e-9 * juce::jmax (1.0, expected[i].getEnd()))
                << what << " " << i;
        }
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto g = CompGateRanges::fromSections ({ c.sections.data(), (int) c.sections.size() }, c.crossfade);
        expectRanges (g.playRanges, c.play, "play");
        expectRanges (g.muteRanges, c.mute, "mute");
        // The fades pair up with the play ranges by index.
        ASSERT_EQ (g.fades.size(), g.playRanges.size());

        for (int i = 0; i < g.fades.size(); ++i)
        {
            auto& f = g.fades.getReference (i);
            auto& p = g.playRanges.getReference (i);
            // Fades reach 0.1 ms beyond the play range at both ends: for a section from 0 to 4 and
            // 20 ms the fade-in is -0.0101 to 0.0099 and the fade-out 3.9901 to 4.0101. They keep
            // their full length even where a play range was cut short by its neighbour.
            EXPECT_NEAR (f.fadeIn.getStart(), p.getStart() - 0.0001, 1.0e-9);
            EXPECT_NEAR (f.fadeIn.getLength(), c.crossfade, 1.0e-9);
            EXPECT_NEAR (f.fadeOut.getEnd(), p.getEnd() + 0.0001, 1.0e-9);
            EXPECT_NEAR (f.fadeOut.getLength(), c.crossfade, 1.0e-9);
        }
    }
}

TEST_F (TrackComps, CrossfadeSettingIsHeldWithinLimits)
{
    struct Case { const char* name; juce::var stored; double seconds; };
    // The setting is in milliseconds and the result in seconds, held between 0 and 1. A NaN cannot
    // be limited by comparison, so it falls back to the 20 ms used when nothing is stored.
    const Case cases[] =
    {
        { "not stored", juce::var(), 0.02 },
        { "5 ms", 5, 0.005 },
        { "0", 0, 0.0 },
        { "negative", -30, 0.0 },
        { "huge", 1.0e9, 1.0 },
        { "not a number", std::numeric_limits<double>::quiet_NaN(), 0.02 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Without this the value of the previous row would still be there for a row that stores
        // none.
        services.clearUserSettings();

        if (! c.stored.isVoid())
            fervaline_engine::GlobalFunctions::setUserSetting (fervaline_engine::SettingKeys::compCrossfadeMs, c.stored);

        EXPECT_NEAR (CompGateRanges::getCrossfadeSeconds(), c.seconds, 1.0e-12);
    }
}

//==============================================================================
namespace
{
    /** The kinds of a node tree's nodes, outermost first. */
    juce::String compGateNodeShape (fervaline_engine::AudioNode& root)
    {
        struct Collect  : fervaline_engine::AudioNode::Visitor
        {
            juce::StringArray kinds;

            void visit (fervaline_engine::AudioNode* n) override
            {
                // Whatever is neither a fade nor a mute node counts as the source, so a new kind
                // of wrapper would show up here as an extra "source".
                if (dynamic_cast<fervaline_engine::FadeInOutAudioNode*> (n) != nullptr)           kinds.add ("fade");
                else if (dynamic_cast<fervaline_engine::TimedMutingAudioNode*> (n) != nullptr)    kinds.add ("mute");
                else                                                                              kinds.add ("source");
            }
        } collect;

        root.visitNodes (collect);
        return collect.kinds.joinIntoString (" ");
    }

    /** Renders a node from 0 to the end at the rate, in 0.1 s blocks; channel 0's samples. */
    std::vector<float> renderCompGate (fervaline_engine::AudioNode& node, double rate, double end)
    {
        fervaline_engine::PlayHead playHead;
        playHead.play (0.0, 1000.0, false);

        // At 10000 Hz a block is 1000 samples.
        const int blockSize = (int) std::round (rate * 0.1);
        fervaline_engine::NodePrepareInfo info;
        info.sampleRate = rate;
        info.blockSizeSamples = blockSize;
        info.playHead = &playHead;
        // Preparing has to come before the first block, with the same rate and block size that the
        // loop uses.
        node.prepareAudioNodeToPlay (info);

        std::vector<float> out;
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::Array<juce::MidiMessage> midi;

        // The small allowance keeps rounding from adding a block: 14 s gives 140 blocks even if
        // the product lands a hair below 14.
        for (int block = 0; block * 0.1 < end - 1.0e-9; ++block)
        {
            fervaline_engine::NodeRenderContext rc;
            rc.playHead = &playHead;
            // Both edges are worked out from sample counts, so one block's end is the very same
            // number as the next one's start and no rounding error builds up.
            rc.streamTime = { block * blockSize / rate, (block + 1) * blockSize / rate };
            rc.destBuffer = &buffer;
            rc.bufferNumSamples = blockSize;
            rc.midiBuffer = &midi;
            // One buffer serves all the blocks, so the last block's samples have to go before the
            // next render.
            buffer.clear();
            node.renderOver (rc);

            for (int i = 0; i < blockSize; ++i)
                out.push_back (buffer.getSample (0, i));
        }

        node.releaseResources();
        return out;
    }
}

TEST_F (TrackComps, GateNodeShapeFollowsTheTracksSections)
{
    open();
    group ("a@4 b@8 a@12 -@16");

    struct Case { const char* name; const char* track; juce::var crossfadeMs; const char* shape; };
    // Each of the track's sections brings its own fade node, and a single mute node serves them
    // all. A track without sections is still wrapped, since otherwise it would play throughout,
    // and a crossfade of 0 leaves the fades out but keeps the muting.
    const Case cases[] =
    {
        { "two sections, two fades", "a", juce::var(), "fade fade mute source" },
        { "one section", "b", juce::var(), "fade mute source" },
        { "no section: muted only", "c", juce::var(), "mute source" },
        { "no crossfade: no fades", "a", 0, "mute source" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        services.clearUserSettings();

        if (! c.crossfadeMs.isVoid())
            fervaline_engine::GlobalFunctions::setUserSetting (fervaline_engine::SettingKeys::compCrossfadeMs, c.crossfadeMs);

        std::unique_ptr<fervaline_engine::AudioNode> node (findGroup (0)->createAudioNode (*track (c.track),
                                                              new StreamTimeNode (10000.0, -1, 1.0f)));
        ASSERT_NE (node, nullptr);
        EXPECT_EQ (compGateNodeShape (*node), c.shape);
    }

    // Without a source there is nothing to gate, and the result is null rather than a wrapper
    // around nothing.
    EXPECT_EQ (findGroup (0)->createAudioNode (*track ("a"), nullptr), nullptr);
}

TEST_F (TrackComps, GateRenderIsSilentOutsideTheSectionsAndCrossfadesAtEachBoundary)
{
    // c is in no group's sections; ff names a track that is not there.
    open ("compGroup=\"0\"");
    group ("a@4 b@8 a@12 ff@13");
    // A sample lasts 0.1 ms, so a 20 ms crossfade spans 200 samples.
    const double rate = 10000.0;
    auto& g = *findGroup (0);

    auto render = [&] (const char* t)
    {
        // The source plays at a steady 1.0, so the rendered samples are the gate's gain itself. A
        // new node is built for each track.
        std::unique_ptr<fervaline_engine::AudioNode> node (g.createAudioNode (*track (t), new StreamTimeNode (rate, -1, 1.0f)));
        return renderCompGate (*node, rate, 14.0);
    };

    auto a = render ("a"), b = render ("b"), c = render ("c");
    // Rounds to the nearest sample, so 4.0 is index 40000; times must stay below the 14 s
    // rendered.
    auto at = [rate] (const std::vector<float>& v, double t) { return v[(size_t) std::round (t * rate)]; };

    // Plain stretches: one track alone at full level, or all silent. (The first section fades in
    // over the first 10 ms too: its play range starts half a crossfade before 0.)
    struct Stretch { double from, to; float a, b; };
    // The stretches stay 15 ms away from the boundaries, where fades reach about 10 ms. The first
    // can start at 0.01 because its fade-in ends at 0.0099.
    const Stretch stretches[] = { { 0.01, 3.985, 1.0f, 0.0f }, { 4.015, 7.985, 0.0f, 1.0f },
                                  { 8.015, 11.985, 1.0f, 0.0f }, { 12.015, 14.0, 0.0f, 0.0f } };

    for (auto& st : stretches)
    {
        for (double t = st.from; t < st.to - 1.0e-9; t += 0.001)
        {
            // Compared exactly: away from the fades the gate must pass samples unchanged or
            // silence them fully, with no gain that is merely close.
            ASSERT_EQ (at (a, t), st.a) << "a at " << t;
            ASSERT_EQ (at (b, t), st.b) << "b at " << t;
            ASSERT_EQ (at (c, t), 0.0f) << "c at " << t;
        }
    }

    // Across each boundary the two tracks trade places over 20 ms with convex (equal-power)
    // fades: half-way at the boundary itself, their powers summing to one throughout.
    for (double boundary : { 4.0, 8.0 })
    {
        SCOPED_TRACE (boundary);
        // At 4 a gives way to b, at 8 b gives way to a.
        auto& out = boundary == 4.0 ? a : b;
        auto& in = boundary == 4.0 ? b : a;
        float lastOut = 1.0f;

        // Steps of 0.5 ms up to 9.5 ms on either side stay within the crossfade.
        for (double t = boundary - 0.0095; t <= boundary + 0.0095; t += 0.0005)
        {
            auto o = at (out, t), i = at (in, t);
            // The outgoing fade runs from 3.9901 to 4.0101 and the incoming one from 3.9899 to
            // 4.0099. This shift of 0.2 ms keeps the sum of the powers from being exactly one,
            // which the tolerance allows for.
            EXPECT_NEAR (o * o + i * i, 1.0f, 0.03f) << "at " << t;
            // The outgoing gain may only fall; a rise would mean that the track comes back during
            // its own fade-out.
            EXPECT_LE (o, lastOut) << "at " << t;
            lastOut = o;
        }

        auto half = fervaline_engine::getFadeCurveGain (fervaline_engine::convexFade, 0.5f);
        EXPECT_NEAR (at (out, boundary), half, 0.02f);
        EXPECT_NEAR (at (in, boundary), half, 0.02f);
    }

    // The section of the missing track is silent for every track; a fades out into it.
    EXPECT_GT (at (a, 11.995), 0.0f);
    // 12.5 s lies in the section from 12 to 13 that names ff. An unknown track takes up its time
    // like a trackless gap, so neither neighbour extends into it.
    EXPECT_EQ (at (a, 12.5), 0.0f);
    EXPECT_EQ (at (b, 12.5), 0.0f);
}

TEST_F (TrackComps, BeatsGroupGatesThroughTheTempoMap)
{
    // 120 bpm for 8 beats (4 s), then 60 bpm: beat 8 is 4 s, beat 12 is 8 s.
    open ("compGroup=\"0\"", "<TEMPOSEQUENCE><TEMPO startBeat=\"0\" bpm=\"120\" curve=\"1\"/>"
                             "<TEMPO startBeat=\"8\" bpm=\"60\" curve=\"1\"/></TEMPOSEQUENCE>");
    auto& g = group ("a@8 b@12");
    // Sets the unit alone, without the conversion that setTimeFormat makes, so the ends 8 and 12
    // stay and are now read as beats.
    g.timeFormat = TrackCompManager::TrackComp::beats;

    const double rate = 10000.0;
    std::unique_ptr<fervaline_engine::AudioNode> node (g.createAudioNode (*track ("b"), new StreamTimeNode (rate, -1, 1.0f)));
    auto b = renderCompGate (*node, rate, 9.0);

    struct Case { double time; float gain; };
    // b plays from beat 8 to beat 12, which is 4 to 8 s. Taken as seconds its section would run
    // from 8 to 12, and the rows at 4.02 and 7.98 would be silent. The points lie 20 ms from the
    // boundaries, clear of the fades.
    const Case cases[] = { { 2.0, 0.0f }, { 3.98, 0.0f }, { 4.02, 1.0f }, { 7.98, 1.0f }, { 8.02, 0.0f }, { 8.5, 0.0f } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.time);
        EXPECT_EQ (b[(size_t) std::round (c.time * rate)], c.gain);
    }
}

//==============================================================================
TEST_F (TrackComps, DamagedSectionsFromAFileNeverTurnInsideOut)
{
    // The ends are negative, not a number, out of order, infinite and absent, and the last section
    // has no track. They are read straight from the XML, without the checks that the editing
    // methods make.
    open ("compGroup=\"0\"",
          "<TRACKCOMPS><TRACKCOMP timecodeFormat=\"1\">"
          "<COMPSECTION track=\"1234/a\" end=\"-3\"/><COMPSECTION track=\"1234/b\" end=\"nan\"/>"
          "<COMPSECTION track=\"1234/a\" end=\"10\"/><COMPSECTION track=\"1234/b\" end=\"6\"/>"
          "<COMPSECTION track=\"1234/a\" end=\"inf\"/><COMPSECTION track=\"1234/b\"/>"
          "<COMPSECTION end=\"12\"/></TRACKCOMP></TRACKCOMPS>");
    auto* g = findGroup (0);
    ASSERT_NE (g, nullptr);

    // Carries the end of the previous section along, starting at 0, so the loop also proves that
    // nothing begins before the timeline does.
    double lastEnd = 0.0;

    for (auto& t : g->getSectionsWithTimes())
    {
        EXPECT_TRUE (std::isfinite (t.start) && std::isfinite (t.end));
        EXPECT_LE (t.start, t.end);
        EXPECT_GE (t.start, lastEnd) << "sections follow each other";
        lastEnd = t.end;
    }

    for (auto* t : { "a", "b" })
    {
        SCOPED_TRACE (t);
        juce::Array<juce::Range<double>> times;

        // The gate ranges work in seconds, while sections come in the group's own unit, hence the
        // conversion for each.
        for (auto& s : g->getSectionsWithTimes (track (t)))
            times.add (g->toSeconds (s));

        auto gate = CompGateRanges::fromSections (times, CompGateRanges::getCrossfadeSeconds());

        for (auto& r : gate.playRanges)
            EXPECT_LE (r.getStart(), r.getEnd());

        // Two play ranges of one track may touch but not overlap, or a mute range between them
        // would run backwards.
        for (int i = 0; i + 1 < gate.playRanges.size(); ++i)
            EXPECT_LE (gate.playRanges[i].getEnd(), gate.playRanges[i + 1].getStart());

        std::unique_ptr<fervaline_engine::AudioNode> node (g->createAudioNode (*track (t), new StreamTimeNode (1000.0, -1, 1.0f)));
        EXPECT_NE (node, nullptr);
    }

    // An edit sorts the damaged order out.
    edit->getUndoManager().beginNewTransaction();
    // Splitting goes through the editing path, which sorts the sections. The comparison of
    // neighbours below would also fail on an end that is still not a number.
    g->splitSectionAt (11.0);

    for (int i = 0; i + 1 < g->objects.size(); ++i)
        EXPECT_LE (g->objects[i]->getEnd(), g->objects[i + 1]->getEnd());
}

} // namespace fervaline_test
