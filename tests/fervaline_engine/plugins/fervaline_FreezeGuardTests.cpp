/*
 * Drives the engine's freezing and rendering guards through small Edits written as XML strings.
 * Most tests load an Edit into the fixture, reduce plug-in or track state to a short string, and
 * compare it before, during and after a change. The scoped guards sit in inner blocks, so the
 * closing brace triggers the restore that the next line checks. The last test replaces real
 * renders with jobs that finish on command, which lets it step through a hold's lifetime.
 */
#include "../model/fervaline_EditTestSupport.h"

#include <fervaline_engine/model/export/fervaline_RenderManager.h>
#include <fervaline_engine/utilities/fervaline_BackgroundJobManager.h>
#include <fervaline_engine/plugins/fervaline_FilterUnloadInhibitor.h>
#include <fervaline_engine/plugins/fervaline_FreezePointFilter.h>
#include <fervaline_engine/plugins/fervaline_ScopedPluginDisabler.h>
#include <fervaline_engine/plugins/fervaline_SoloSnapshot.h>
#include <fervaline_engine/plugins/fervaline_TextFilter.h>
#include <fervaline_engine/plugins/fervaline_TrackRenderIsolation.h>
#include <fervaline_engine/utilities/fervaline_Identifiers.h>

namespace fervaline_test
{

namespace fe = fervaline_engine;

class FreezeGuardTest  : public EditTest
{
protected:
    std::unique_ptr<fe::Edit> edit;

    void TearDown() override
    {
        // The Edit is destroyed first, while the managers and the base fixture are still up.
        edit.reset();

        // The render jobs' managers go with the test, so none is left running at the end.
        fe::RenderManager::cleanUpAndDelete();
        fe::BackgroundJobManager::resetForTests();
        EditTest::TearDown();
    }

    fe::AudioTrack* track (int id) const
    {
        // The number is the part after the slash in mediaId, so track (2) finds "1234/2". An
        // unknown id, or a track that isn't an audio track, gives nullptr, and callers dereference
        // the result unchecked.
        return dynamic_cast<fe::AudioTrack*> (edit->findTrackForID (fe::ProjectItemID ("1234/" + juce::String (id))));
    }

    /** "1" for an enabled plug-in, "0" for a disabled one, in chain order. */
    static juce::String enabledFlags (fe::Track& t)
    {
        juce::String s;

        for (auto* f : t.getPluginList().getFilters())
            s << (f->isEnabled() ? "1" : "0");

        return s;
    }

    static juce::String types (fe::Track& t)
    {
        juce::StringArray s;

        for (auto* f : t.getPluginList().getFilters())
            s.add (f->getPluginType());

        return s.joinIntoString (", ");
    }
};

//==============================================================================
TEST_F (FreezeGuardTest, TheDisablerSwitchesOffItsRangeAndGivesEachPluginItsOwnFlagBack)
{
    // The bounds may lie outside the chain: -3..1 reaches the plug-in at index 0, and 2..10 runs
    // to the end. A reversed range such as 3..1 touches nothing.
    struct Case { int from, to; const char* during; };

    // The chain starts as "1010": a restore that switched everything on would show "1111".
    const Case cases[] = {
        { 2, 10, "1000" },
        { -3, 1, "0010" },
        { 3, 1,  "1010" },
        { 0, 4,  "0000" },
    };

    edit = openEdit ("<EDIT><TRACK mediaId=\"1234/1\"><FILTER type=\"4bandEq\"/><FILTER type=\"reverb\" enabled=\"0\"/>"
                     "<FILTER type=\"chorus\"/><FILTER type=\"delay\" enabled=\"0\"/></TRACK></EDIT>");
    auto& t = *track (1);
    ASSERT_EQ (enabledFlags (t), "1010");

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.from) + ".." + juce::String (c.to));

        {
            // Must be a named object: a temporary would restore the flags before the next line
            // could read them. Every case relies on the previous one having put "1010" back.
            const fe::ScopedPluginDisabler disabler (t, c.from, c.to);
            EXPECT_EQ (enabledFlags (t), c.during);
        }

        EXPECT_EQ (enabledFlags (t), "1010");
    }
}

TEST_F (FreezeGuardTest, TheFreezePointAndTheTextPluginAnswerAsMarkersThatProcessNothing)
{
    edit = openEdit ("<EDIT><TRACK mediaId=\"1234/1\"><FILTER type=\"text\"/><FILTER type=\"text\" title=\"Verse notes\"/>"
                     "<FILTER type=\"freezePoint\"/></TRACK></EDIT>");
    auto filters = track (1)->getPluginList().getFilters();
    ASSERT_EQ (filters.size(), 3);

    auto* untitled = dynamic_cast<fe::TextFilter*> (filters[0]);
    auto* titled = dynamic_cast<fe::TextFilter*> (filters[1]);
    auto* point = dynamic_cast<fe::FreezePointFilter*> (filters[2]);
    // An assertion rather than an expectation, since the lines below dereference all three
    // pointers.
    ASSERT_TRUE (untitled != nullptr && titled != nullptr && point != nullptr);

    EXPECT_EQ (untitled->getName(), "Text Plugin");
    EXPECT_EQ (titled->getName(), "Verse notes");
    EXPECT_TRUE (titled->isNonProcessing());
    EXPECT_EQ (point->getName(), "Freeze");
    EXPECT_EQ (point->getDescription(), "Freeze Point Plugin");
    // The freeze point reports as many outputs as it is given inputs, here 6 for 6.
    EXPECT_EQ (point->getNumOutputChannels (6), 6);

    // The freeze point cannot be switched off, nor placed on a clip, in a rack or on the master.
    point->setEnabled (false);
    EXPECT_TRUE (point->isEnabled());
    EXPECT_FALSE (point->allowedOnClips() || point->allowedInRacks() || point->allowedOnMaster());
    EXPECT_EQ (edit->getMasterPluginList().insertFilter (fe::FreezePointFilter::createState(), -1), nullptr);
    // The same insert succeeds with a text plug-in, so the nullptr above comes from the filter's
    // type and not from the master list refusing inserts.
    EXPECT_NE (edit->getMasterPluginList().insertFilter (fe::TextFilter::createState(), -1), nullptr);

    // A folder takes none; an audio track only one.
    edit->insertNewFolderTrack ({}, nullptr, false);
    auto* folder = edit->getTracksOfType<fe::FolderTrack>().getFirst();
    ASSERT_NE (folder, nullptr);
    EXPECT_EQ (folder->getPluginList().insertFilter (fe::FreezePointFilter::createState(), -1), nullptr);
    // Track 1 already has the freezePoint from its XML, so a second one is refused.
    EXPECT_EQ (track (1)->getPluginList().insertFilter (fe::FreezePointFilter::createState(), -1), nullptr);
}

TEST_F (FreezeGuardTest, SettingTheFreezePointAfterAPluginLeavesExactlyOne)
{
    edit = openEdit ("<EDIT><TRACK mediaId=\"1234/1\"><FILTER type=\"4bandEq\"/><FILTER type=\"freezePoint\"/>"
                     "<FILTER type=\"reverb\"/></TRACK><TRACK mediaId=\"1234/2\"><FILTER type=\"chorus\"/></TRACK></EDIT>");
    auto& t = *track (1);
    auto* reverb = t.getPluginList().getFilters()[2];

    // The marker moves from index 1 to the end instead of being added again.
    t.setFreezePointAfter (reverb);
    EXPECT_EQ (types (t), "4bandEq, reverb, freezePoint");

    // A plug-in from another track's chain is no valid anchor, and the existing marker stays where
    // it was.
    t.setFreezePointAfter (track (2)->getPluginList().getFilters()[0]);
    EXPECT_EQ (types (t), "4bandEq, reverb, freezePoint");

    // Moving back towards the start works too: index 0 is the 4bandEq, so the marker lands between
    // it and the reverb.
    t.setFreezePointAfter (t.getPluginList().getFilters()[0]);
    EXPECT_EQ (types (t), "4bandEq, freezePoint, reverb");

    t.clearFreezePoints();
    EXPECT_EQ (types (t), "4bandEq, reverb");
}

TEST_F (FreezeGuardTest, RenderGuardsPutBackOnlyWhatTheyChanged)
{
    // Track 1 muted and isolated, 2 soloed, 3 plain.
    edit = openEdit ("<EDIT><TRACK mediaId=\"1234/1\" mute=\"1\" soloIsolate=\"1\"/><TRACK mediaId=\"1234/2\" solo=\"1\"/>"
                     "<TRACK mediaId=\"1234/3\"/></EDIT>");
    // Gives three characters per track, for mute, solo and isolate, with "-" for off. Track 1
    // muted and isolated reads "m-i".
    auto switches = [&]
    {
        juce::String s;

        for (int id = 1; id <= 3; ++id)
            s << (track (id)->isMuted (false) ? "m" : "-") << (track (id)->isSolo (false) ? "s" : "-")
              << (track (id)->isSoloIsolate (false) ? "i" : "-") << " ";

        return s.trim();
    };

    const auto before = switches();
    ASSERT_EQ (before, "m-i -s- ---");

    {
        // Track 1 loses its mute and track 3 gains isolation, while track 2 isn't listed and keeps
        // its solo. The result has to be held in a variable, as its destruction puts the switches
        // back.
        auto isolation = fe::isolateTracksForRender (this, { track (1), track (3) });
        EXPECT_EQ (switches(), "--i -s- --i");
    }

    EXPECT_EQ (switches(), before);

    {
        // Clears solo and isolate on all three tracks but leaves the mute on track 1.
        const fe::SoloSnapshot solos (*edit);
        EXPECT_EQ (switches(), "m-- --- ---");
    }

    EXPECT_EQ (switches(), before);
}

//==============================================================================
namespace
{
    /** A job that reports no progress until it is let go. */
    class HeldRenderJob  : public fe::RenderManager::Job
    {
    public:
        HeldRenderJob() : Job (fe::AudioFile()) {}

        bool setUpRender() override         { return true; }
        bool completeRender() override      { return true; }

        // Returning true ends the job. Until released it sleeps briefly on each call instead of
        // spinning, and still ends if asked to stop.
        bool renderNextBlock() override
        {
            if (released)
            {
                progress = 1.0f;
                return true;
            }

            juce::Thread::sleep (1);
            return shouldStop();
        }

        // Atomic because the test sets it while the job may be reading it on another thread.
        std::atomic<bool> released { false };
    };
}

TEST_F (FreezeGuardTest, AnInhibitorKeepsThePluginProcessingUntilItsLastJobHasFinished)
{
    // Starts with processing off, so that a hold makes a visible difference.
    edit = openEdit ("<EDIT><TRACK mediaId=\"1234/1\"><FILTER type=\"reverb\" process=\"0\"/></TRACK></EDIT>");
    fe::AudioFilter::Ptr reverb (track (1)->getPluginList().getFilters()[0]);
    // Declared outside the block because the callbacks capture it by reference and must not
    // outlive it.
    int calls = 0;

    {
        fe::FilterUnloadInhibitor inhibitor (reverb, [&] { ++calls; });
        EXPECT_EQ (calls, 0);

        fe::RenderManager::Job::Ptr first (new HeldRenderJob()), second (new HeldRenderJob());
        inhibitor.holdForJob (first);
        inhibitor.holdForJob (second);
        EXPECT_TRUE (reverb->isProcessing());
        // Both jobs share a single hold, so the count is 1 and not 2.
        EXPECT_EQ (inhibitor.getHoldCount(), 1);

        dynamic_cast<HeldRenderJob&> (*first).released = true;
        ASSERT_TRUE (pumpUntil ([&] { return first->getProgress() >= 1.0f; }));
        // Called directly so that the check for finished jobs happens now, not at the timer's next
        // tick. The second job is still running, so the plug-in stays on.
        inhibitor.timerCallback();
        EXPECT_TRUE (reverb->isProcessing());

        dynamic_cast<HeldRenderJob&> (*second).released = true;
        ASSERT_TRUE (pumpUntil ([&] { return second->getProgress() >= 1.0f; }));
        inhibitor.timerCallback();
        EXPECT_FALSE (reverb->isProcessing());
        EXPECT_EQ (inhibitor.getHoldCount(), 0);
        // The total matches one call for switching on and one for switching off; the second job
        // joining and the first finishing add none.
        EXPECT_EQ (calls, 2);

        // A guard holds on its own.
        {
            const fe::FilterUnloadInhibitor::HoldGuard guard (inhibitor);
            EXPECT_TRUE (reverb->isProcessing());
        }

        EXPECT_FALSE (reverb->isProcessing());
    }

    // A plug-in that was processing already is told once at once.
    reverb->setProcessFlag (true);
    // Reset so that the count below covers only the new inhibitor's constructor, which made no
    // call earlier when processing was off.
    calls = 0;
    const fe::FilterUnloadInhibitor inhibitor (reverb, [&] { ++calls; });
    EXPECT_EQ (calls, 1);
}

} // namespace fervaline_test
