/*
 * Checks how a track manager gathers tags from the tracks of an Edit, keeps the set of enabled
 * tags and decides which tracks are shown. Each test loads an Edit from a short XML body, acts
 * through the manager or the view state, and compares the manager's answers with the text that is
 * stored. Manager and view state are both reached through the one Edit the fixture owns, so
 * neither can be used before it is built or after it is reset. Change messages arrive through the
 * message loop, so tests pump it before they look at the count.
 */
#include "../fervaline_EditTestSupport.h"
#include "fervaline_engine/model/view/fervaline_EditViewState.h"
#include "fervaline_engine/model/view/fervaline_TrackManager.h"

#include <stdexcept>
#include <thread>

namespace fervaline_test
{

/** An Edit whose tracks are named and tagged by the test, and its track manager. */
class TrackManagerTest  : public EditTest,
                          private juce::ChangeListener
{
protected:
    // The order matters: the manager is reached through the Edit, so the listener has to come off
    // while the Edit still exists, and the Edit goes before the base fixture is taken down.
    void TearDown() override
    {
        // Null when a test stops before its Edit was built; then there is no manager to leave.
        if (edit != nullptr)
            manager().removeChangeListener (this);

        edit.reset();
        EditTest::TearDown();
    }

    // Takes the XML without the EDIT element around it. A failed ASSERT in here returns from this
    // helper only, so the calling test would still run on.
    void openWith (const juce::String& body)
    {
        edit = std::make_unique<fervaline_engine::Edit> (fervaline_engine::Edit::noPlayback, nullptr, 10,
                                                         fervaline_engine::ProjectItemID (77, projectNumber),
                                                         writeEditFile ("<EDIT>" + body + "</EDIT>"));
        listen();
        ASSERT_TRUE (deliverPendingMessages());     // the change messages of loading
        // The messages of loading have been delivered by now, so a later count above zero comes
        // from what the test itself did.
        numChangeMessages = 0;
    }

    fervaline_engine::TrackManager& manager() const     { return edit->getViewState().getTrackManager(); }
    void listen()                                       { manager().addChangeListener (this); }
    fervaline_engine::EditViewState& view() const       { return edit->getViewState(); }

    // Throws when no track matches, since a reference cannot be null; GoogleTest reports the
    // exception as a failure of the running test.
    fervaline_engine::Track& named (const juce::String& name) const
    {
        // By the stored name: a track without one shows a made-up name.
        auto* t = edit->findTrack ([&] (fervaline_engine::Track& tr) { return tr.state[fervaline_engine::IDs::name].toString() == name; });

        if (t == nullptr)
            throw std::runtime_error (("no track " + name).toStdString());

        return *t;
    }

    static juce::String joined (const juce::StringArray& a)    { return a.joinIntoString (","); }

    int numChangeMessages = 0;
    std::unique_ptr<fervaline_engine::Edit> edit;

private:
    // JUCE calls this on the message thread, where the tests also read the count, so a plain int
    // is enough.
    void changeListenerCallback (juce::ChangeBroadcaster*) override     { ++numChangeMessages; }
};

using namespace fervaline_engine;

// Tags are separated by "|". The set holds two tags that differ only in case, a track without
// tags, an automation track, a folder with a tag of its own, and a track inside that folder with
// two tags.
static const char* const taggedTracks =
    "<TRACK name=\"Kick\" tags=\"drums|Drums\"/>"
    "<TRACK name=\"Bass\" tags=\"bass\"/>"
    "<TRACK name=\"Pad\"/>"
    "<AUTOMATIONTRACK name=\"Auto\" tags=\"fx\"/>"
    "<FOLDERTRACK name=\"Folder\" tags=\"folderOnly\">"
      "<TRACK name=\"Inner\" tags=\"keys|big_lead\"/>"
    "</FOLDERTRACK>";

// The expected order follows character codes: D is 68 and b is 98, so Drums comes before bass, and
// bass comes before big_lead because a is below i.
TEST_F (TrackManagerTest, TagsAreCollectedFromAudioAndAutomationTracksAndSortedByCharacter)
{
    openWith (taggedTracks);

    // Upper case sorts first; a folder's own tags are not offered.
    EXPECT_EQ (joined (manager().getAllTags()), "Drums,bass,big_lead,drums,fx,keys");
    EXPECT_TRUE (manager().getEnabledTags().isEmpty());
    EXPECT_TRUE (manager().getDimmedTags().isEmpty());
    EXPECT_EQ (TrackManager::getRemoveTagWarning(), "This will remove the tag from all tracks");
}

// The enabled tags are stored as one text in the view state, and the manager tidies that text when
// it is read. The stored value and the manager's answer are therefore checked separately, and the
// order of the checks is part of the test.
TEST_F (TrackManagerTest, OnlyKnownTagsCanBeEnabledAndVanishedOnesAreDroppedAtTheNextRead)
{
    openWith (taggedTracks);
    auto& m = manager();

    // No track carries this tag, so the toggle leaves the stored text as it was.
    m.toggleTag ("strings");
    EXPECT_EQ (view().enabledTrackTags.get(), "");

    m.toggleTag ("fx");
    m.toggleTag ("big_lead");
    // The text keeps the order of enabling, not the sorted order of getAllTags, in which big_lead
    // comes before fx.
    EXPECT_EQ (view().enabledTrackTags.get(), "fx|big_lead");
    EXPECT_EQ (m.getEnabledTagsText(), "fx|big_lead");

    m.toggleTag ("fx");
    EXPECT_EQ (joined (m.getEnabledTags()), "big_lead");

    m.enableOnlyTag ("bass");
    EXPECT_EQ (joined (m.getEnabledTags()), "bass");
    // An unknown tag still switches off the one enabled before: the result is an empty set, not an
    // unchanged one.
    m.enableOnlyTag ("strings");
    EXPECT_TRUE (m.getEnabledTags().isEmpty());

    m.enableOnlyTag ("bass");
    named ("Bass").setTags ("");
    EXPECT_EQ (view().enabledTrackTags.get(), "bass");   // lazily: nothing read yet
    // This read drops the tag: no track carries bass any more, so the answer is empty and the
    // stored text is cleared with it. Placed before the check above, it would make that check
    // fail.
    EXPECT_TRUE (m.getEnabledTags().isEmpty());
    EXPECT_EQ (view().enabledTrackTags.get(), "");
    EXPECT_FALSE (m.getAllTags().contains ("bass"));

    // A folder that goes takes its tracks' tags along.
    m.enableOnlyTag ("keys");
    // Both keys and big_lead were carried by Inner alone, and bass was cleared earlier, so three
    // tags remain. Here getAllTags is the read after which the stored text is empty.
    edit->deleteTrack (&named ("Folder"));
    EXPECT_EQ (joined (m.getAllTags()), "Drums,drums,fx");
    EXPECT_EQ (view().enabledTrackTags.get(), "");

    // Changes are announced to the tag bars.
    EXPECT_TRUE (pumpUntil ([this] { return numChangeMessages > 0; }));
}

// The file enables two tags, of which Inner carries keys and no track carries gone. Loading must
// not clear the valid one while the tracks are being built, and the vanished one is gone from the
// stored text after the read.
TEST_F (TrackManagerTest, EnabledTagsInTheFileSurviveLoading)
{
    // The juce::String is needed because two plain character pointers cannot be added.
    openWith (juce::String ("<VIEWSTATE enabledTrackTags=\"keys|gone\"/>") + taggedTracks);

    EXPECT_EQ (joined (manager().getEnabledTags()), "keys");
    EXPECT_EQ (view().enabledTrackTags.get(), "keys");
}

// An Edit built off the message thread comes back from its constructor with the message thread's
// share of loading still to do. Until that has run, the manager may answer but must leave the
// stored tags alone.
TEST_F (TrackManagerTest, AnEditLoadingOnAnotherThreadKeepsItsEnabledTagsUntilLoadingHasFinished)
{
    auto file = writeEditFile (juce::String ("<EDIT><VIEWSTATE enabledTrackTags=\"keys|gone\"/>") + taggedTracks + "</EDIT>");
    juce::String enabledWhileLoading, storedWhileLoading;
    bool wasLoading = false;

    // The thread only collects values, and join comes before the first check, so the test reads
    // them and the new Edit without a race.
    std::thread loading ([&]
    {
        edit = std::make_unique<Edit> (Edit::noPlayback, nullptr, 1, ProjectItemID (77, projectNumber), file);

        // A read from the loading thread: answered, but nothing stored or posted from here.
        wasLoading = ! edit->hasMessageThreadLoadFinished();
        // The answer already leaves out gone, while the stored text read next still holds
        // "keys|gone": at this stage filtering does not write back.
        enabledWhileLoading = joined (manager().getEnabledTags());
        storedWhileLoading = view().enabledTrackTags.get();
    });
    loading.join();

    EXPECT_TRUE (wasLoading);
    EXPECT_EQ (enabledWhileLoading, "keys");
    EXPECT_EQ (storedWhileLoading, "keys|gone");

    // There was no manager to listen to before the thread had built the Edit. Registering before
    // the pump means that messages delivered while loading finishes are counted.
    listen();
    ASSERT_TRUE (pumpUntil ([this] { return edit->hasMessageThreadLoadFinished(); }));
    EXPECT_EQ (joined (manager().getEnabledTags()), "keys");
    EXPECT_EQ (view().enabledTrackTags.get(), "keys");
    EXPECT_TRUE (pumpUntil ([this] { return numChangeMessages > 0; }));
}

// Track A stores its tags unsorted, so "c|a" shows that removal cuts one tag out and does not
// rebuild the text from a sorted list.
TEST_F (TrackManagerTest, RemovingATagKeepsEveryTracksOtherTagsInOrderAndCanBeUndone)
{
    openWith ("<TRACK name=\"A\" tags=\"c|b|a\"/>"
              "<AUTOMATIONTRACK name=\"B\" tags=\"b|z\"/>"
              "<FOLDERTRACK name=\"F\" tags=\"b\"/>"
              "<TRACK name=\"C\" tags=\"x\"/>");

    // Opens a new undo step, so the single undo below takes back the removal and nothing before
    // it. A and B are both restored by it, so the removal is one step across tracks.
    edit->getUndoManager().beginNewTransaction();
    manager().removeTagFromAllTracks ("b");

    EXPECT_EQ (named ("A").state[IDs::tags].toString(), "c|a");
    EXPECT_EQ (named ("B").state[IDs::tags].toString(), "z");
    // The folder keeps its b, yet b is missing from the list below, as folder tags are not
    // collected there.
    EXPECT_EQ (named ("F").state[IDs::tags].toString(), "b");
    EXPECT_EQ (named ("C").state[IDs::tags].toString(), "x");
    EXPECT_EQ (joined (manager().getAllTags()), "a,c,x,z");

    edit->getUndoManager().undo();
    EXPECT_EQ (named ("A").state[IDs::tags].toString(), "c|b|a");
    EXPECT_EQ (named ("B").state[IDs::tags].toString(), "b|z");
    EXPECT_EQ (joined (manager().getAllTags()), "a,b,c,x,z");
}

// Runs a table of cases over one Edit and asks two questions about each track: whether it is shown
// at all, and whether it is shown as an audio or folder track. Automation, marker and tempo tracks
// can be true for the first but are false for the second.
TEST_F (TrackManagerTest, WhetherATrackIsShown)
{
    openWith ("<TRACK name=\"Kick\" tags=\"drums\"/>"
              "<TRACK name=\"Pad\"/>"
              "<TRACK name=\"Off\" process=\"0\"/>"
              "<TRACK name=\"Hidden\" hidden=\"1\"/>"
              "<AUTOMATIONTRACK name=\"Auto\" tags=\"drums\"/>"
              "<FOLDERTRACK name=\"Open\"><TRACK name=\"InOpen\"/></FOLDERTRACK>"
              "<FOLDERTRACK name=\"Shut\" expanded=\"0\"><TRACK name=\"InShut\" tags=\"drums\"/></FOLDERTRACK>"
              "<FOLDERTRACK name=\"Veiled\" hidden=\"1\"><TRACK name=\"InVeiled\"/></FOLDERTRACK>"
              "<FOLDERTRACK name=\"Silent\" process=\"0\"><TRACK name=\"InSilent\"/></FOLDERTRACK>");

    auto& m = manager();
    // The written-out return type is needed here and in the table: a lambda would otherwise deduce
    // a plain Track and not a reference.
    auto marker = [this] (int kind) -> Track& { return *edit->findMarkerTrack (kind); };

    struct Case
    {
        const char* name;
        std::function<void()> setUp;
        // A function and not a reference, so the track is looked up after setUp has run.
        std::function<Track&()> track;
        bool shown, audioOrFolderShown;
    };

    auto plain = [] {};
    auto tagsOn = [&] { view().showTaggedTracks = true; m.enableOnlyTag ("drums"); };
    // No track has the tag "none", so the filter is on with nothing enabled, and in that state Pad
    // must stay visible.
    auto tagsOnNoneEnabled = [&] { view().showTaggedTracks = true; m.enableOnlyTag ("none"); };
    auto tagsEnabledButOff = [&] { view().showTaggedTracks = false; m.enableOnlyTag ("drums"); };
    // The returned lambda outlives this call, so it has to hold its own copy of n.
    auto mode = [this] (int n) { return [this, n] { view().markerMode = n; }; };

    // A tag can hide a track but does not override the other reasons: InShut carries drums and
    // stays hidden because its folder is collapsed. For markers, mode 0 shows kind 0, mode 1 shows
    // kinds 1 and 2 but not 0, and mode 2 shows neither 0 nor 2.
    const Case cases[] =
    {
        { "an audio track",                       plain, [&]() -> Track& { return named ("Pad"); },      true,  true },
        { "switched off",                         plain, [&]() -> Track& { return named ("Off"); },      false, false },
        { "hidden",                               plain, [&]() -> Track& { return named ("Hidden"); },   false, false },
        { "a folder",                             plain, [&]() -> Track& { return named ("Open"); },     true,  true },
        { "in an open folder",                    plain, [&]() -> Track& { return named ("InOpen"); },   true,  true },
        { "in a collapsed folder",                plain, [&]() -> Track& { return named ("InShut"); },   false, false },
        { "in a hidden folder",                   plain, [&]() -> Track& { return named ("InVeiled"); }, false, false },
        { "in a switched-off folder",             plain, [&]() -> Track& { return named ("InSilent"); }, false, false },
        { "an automation track",                  plain, [&]() -> Track& { return named ("Auto"); },     true,  false },
        { "tagged, its tag enabled",              tagsOn, [&]() -> Track& { return named ("Kick"); },    true,  true },
        { "untagged, a tag enabled",              tagsOn, [&]() -> Track& { return named ("Pad"); },     false, false },
        { "automation, its tag enabled",          tagsOn, [&]() -> Track& { return named ("Auto"); },    true,  false },
        { "tags filter no folder",                tagsOn, [&]() -> Track& { return named ("Open"); },    true,  true },
        { "tagged but collapsed away",            tagsOn, [&]() -> Track& { return named ("InShut"); },  false, false },
        { "no tag enabled shows all",             tagsOnNoneEnabled, [&]() -> Track& { return named ("Pad"); }, true, true },
        { "enabled tags while the filter is off", tagsEnabledButOff, [&]() -> Track& { return named ("Pad"); }, true, true },
        { "mode 0: plain marker track",           mode (0), [&]() -> Track& { return marker (0); },     true,  false },
        { "mode 0: bars and beats markers",       mode (0), [&]() -> Track& { return marker (1); },     false, false },
        { "mode 1: plain marker track",           mode (1), [&]() -> Track& { return marker (0); },     false, false },
        { "mode 1: bars and beats markers",       mode (1), [&]() -> Track& { return marker (1); },     true,  false },
        { "mode 1: timecode markers",             mode (1), [&]() -> Track& { return marker (2); },     true,  false },
        { "mode 2: no marker track",              mode (2), [&]() -> Track& { return marker (0); },     false, false },
        { "mode 2: no timecode markers",          mode (2), [&]() -> Track& { return marker (2); },     false, false },
        { "the tempo track",                      plain, [&]() -> Track& { return *edit->getTempoTrack(); }, true, false },
        { "the tempo track switched off",         [&] { view().tempoTrackVisible = false; }, [&]() -> Track& { return *edit->getTempoTrack(); }, false, false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The cases share one view state, so it is put back first; otherwise a filter or marker
        // mode set by one case would carry into the next.
        view().showTaggedTracks = false;
        view().enabledTrackTags = juce::String();
        view().markerMode = 0;
        view().tempoTrackVisible = true;

        c.setUp();
        EXPECT_EQ (m.isTrackShown (c.track()), c.shown);
        EXPECT_EQ (m.isAudioOrFolderShown (c.track()), c.audioOrFolderShown);
    }

    // Expanding the folder shows its track again.
    named ("Shut").setExpanded (true);
    // The last case left the tag filter off, so the folder's state alone decides here.
    EXPECT_TRUE (m.isTrackShown (named ("InShut")));
}

} // namespace fervaline_test
