/*
 * Checks how changes to an Edit are grouped into undo steps, and what undo and redo do to its
 * state, transport and selections. A test makes a change through the undo manager and starts the
 * transaction timer. When the timer fires with no mouse button held, it closes the open step, and
 * the next change begins another. The tests therefore wait for the step to close before they count
 * steps, and they steer the button through the headless services.
 */
#include "fervaline_engine/model/fervaline_EditTestSupport.h"
#include "fervaline_engine/model/view/fervaline_EditViewState.h"
#include "fervaline_engine/model/edit/fervaline_UndoTransactionTimer.h"
#include "fervaline_engine/playback/fervaline_TransportControl.h"
#include "../../playback/fervaline_TransportTestSupport.h"
#include "fervaline_engine/selection/fervaline_SelectionManager.h"
#include "fervaline_engine/utilities/fervaline_HeadlessApplicationServices.h"

using namespace fervaline_engine;
using namespace fervaline_test;

namespace
{

/** An Edit with room for many undo steps, and the headless mouse state under the test's control. */
class UndoTransactions  : public EditServicesTest
{
protected:
    void TearDown() override
    {
        EditServicesTest::TearDown();
    }

    // Each call writes its XML and opens a separate Edit with its own history. Playback is off by
    // default; a test that needs the transport passes 0 for the flags.
    std::unique_ptr<Edit> openEditWithHistory (const juce::String& xml, int flags = Edit::noPlayback)
    {
        return std::make_unique<Edit> (flags, nullptr, 100, ProjectItemID (77, projectNumber), writeEditFile (xml));
    }

    /** One undoable change, as an editing operation makes it, followed by the timer call. */
    static void change (Edit& edit, const juce::String& value)
    {
        // A ValueTree records nothing when the new value equals the old one, so successive calls
        // need different values to count as changes.
        edit.state.setProperty ("testValue", value, &edit.getUndoManager());
        edit.startUndoTransactionTimer();
    }

    // Includes the step that is still open, so a count of 1 does not show that the timer has
    // fired.
    static int numUndoSteps (Edit& edit)
    {
        return edit.getUndoManager().getUndoDescriptions().size();
    }

    /** Waits for the timer to close the open step. */
    static bool waitForStepToClose (Edit& edit)
    {
        // An empty current transaction also describes an Edit that has not been changed, so call
        // this after a change; otherwise it succeeds at once and proves nothing.
        return pumpUntil ([&] { return edit.getUndoManager().getNumActionsInCurrentTransaction() == 0; });
    }

};

const char* const oneTrackEdit = "<EDIT><TRACK mediaId=\"1234/10\"/></EDIT>";

} // namespace

//==============================================================================
TEST_F (UndoTransactions, ChangesCloserThanTheTimerFormOneStep)
{
    // The first two gaps are meant to lie on either side of UndoTransactionTimer::intervalMs, so a
    // new interval may need new gaps. The third is the longest, yet expects one step because the
    // button is down.
    struct Case { const char* name; int gapMs; bool buttonHeldDuringGap; int expectedSteps; };

    const Case cases[] =
    {
        { "30 ms apart",                      30,  false, 1 },
        { "80 ms apart",                      80,  false, 2 },
        { "200 ms apart, button held down",   200, true,  1 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        // A loaded machine may stretch a short gap past the timer: measure it and try again.
        for (int attempt = 0; attempt < 5; ++attempt)
        {
            // A fresh Edit for each attempt, so a discarded one leaves no steps behind to upset
            // the count.
            auto edit = openEditWithHistory (oneTrackEdit);
            ASSERT_EQ (numUndoSteps (*edit), 0);

            auto start = juce::Time::getMillisecondCounterHiRes();
            change (*edit, "first");
            // Pressed after the first change and before messages are pumped, so the timer cannot
            // close the step before it sees the button.
            services.setMouseButtonDown (c.buttonHeldDuringGap);
            pumpFor (c.gapMs);          // the gap under test: a fixed wait

            // A loaded machine may deliver the timer late: a gap longer than the timer lasts
            // until the timer has closed the step.
            if (! c.buttonHeldDuringGap && c.gapMs > UndoTransactionTimer::intervalMs)
                EXPECT_TRUE (waitForStepToClose (*edit));

            change (*edit, "second");
            // Read after the second change, so the figure covers the whole distance between the
            // two and does not understate it.
            auto gap = juce::Time::getMillisecondCounterHiRes() - start;
            // Released before the retry check and the final wait: a held button would keep the
            // step open and would carry over into the next attempt.
            services.setMouseButtonDown (false);

            // Applies to the 30 ms case alone. A gap that came within 5 ms of the interval, or
            // passed it, may have let the timer in between the changes, so the result says nothing
            // and the attempt is repeated.
            if (! c.buttonHeldDuringGap && c.gapMs < UndoTransactionTimer::intervalMs
                  && gap >= UndoTransactionTimer::intervalMs - 5)
                continue;

            EXPECT_TRUE (waitForStepToClose (*edit));
            EXPECT_EQ (numUndoSteps (*edit), c.expectedSteps);

            edit->undo();
            // With one step, undo takes back both changes; with two, it takes back the second and
            // leaves "first".
            EXPECT_EQ (edit->state["testValue"].toString(), c.expectedSteps == 1 ? "" : "first");
            break;
        }
    }
}

TEST_F (UndoTransactions, AHeldButtonKeepsTheStepOpenUntilItIsReleased)
{
    auto edit = openEditWithHistory (oneTrackEdit);

    change (*edit, "before the drag");
    services.setMouseButtonDown (true);
    pumpFor (120);      // held past the timer on purpose (here and below): the step must stay open
    change (*edit, "during the drag");
    pumpFor (120);
    // Both changes share one step although 240 ms have been spent waiting with the button down.
    EXPECT_EQ (numUndoSteps (*edit), 1);

    services.setMouseButtonDown (false);
    EXPECT_TRUE (waitForStepToClose (*edit));
    change (*edit, "after the drag");
    EXPECT_TRUE (waitForStepToClose (*edit));

    EXPECT_EQ (numUndoSteps (*edit), 2);
    edit->undo();
    EXPECT_EQ (edit->state["testValue"].toString(), "during the drag");
    edit->undo();
    // The second undo removes the property altogether, because "before the drag" was part of the
    // same step and never had one of its own.
    EXPECT_FALSE (edit->state.hasProperty ("testValue"));
}

TEST_F (UndoTransactions, UndoAndRedoRestoreTheEditExactly)
{
    auto edit = openEditWithHistory ("<EDIT><TRACK mediaId=\"1234/10\" name=\"Drums\">"
                                     "<CLIP type=\"midi\" mediaId=\"1234/11\" start=\"1\" length=\"2\"/></TRACK></EDIT>");
    auto* um = &edit->getUndoManager();
    // A deep copy, detached from the Edit, so the edits below cannot alter the snapshot.
    auto original = edit->state.createCopy();

    auto* track = dynamic_cast<AudioTrack*> (edit->findTrackForID (ProjectItemID (juce::String ("1234/10"))));
    ASSERT_NE (track, nullptr);
    track->setName ("Bass");
    auto clip = track->state.getChildWithName (IDs::CLIP);
    // The clip is changed and then removed, so undo has to put it back before restoring its start
    // from 4 to 1. Reversing the actions in any other order would not give the original tree.
    clip.setProperty (IDs::start, 4.0, um);
    track->state.removeChild (clip, um);
    edit->insertNewAudioTrack (nullptr, makeTrackInsertPoint (nullptr, track));
    auto* tempo = edit->getTempoSequence().getTempo (0);
    auto originalBpm = tempo->getBpm();
    tempo->bpm.setValue (originalBpm + 30.0, um);
    // One timer call after the whole batch puts the rename, clip changes, new track and tempo into
    // a single step.
    edit->startUndoTransactionTimer();
    ASSERT_TRUE (waitForStepToClose (*edit));

    auto changed = edit->state.createCopy();
    // Counted with the new track in place, hence one fewer after undo and the same number again
    // after redo.
    auto numTracks = collectAllTracks (*edit).size();
    ASSERT_FALSE (changed.isEquivalentTo (original));

    edit->undo();
    EXPECT_TRUE (edit->state.isEquivalentTo (original)) << edit->state.toXmlString();
    EXPECT_EQ (collectAllTracks (*edit).size(), numTracks - 1);
    // The live objects are checked as well as the tree, since a track or tempo could hold on to an
    // old value while the state is right.
    EXPECT_EQ (track->getName(), "Drums");
    EXPECT_DOUBLE_EQ (edit->getTempoSequence().getTempo (0)->getBpm(), originalBpm);
    // Nothing is left to undo after one call, which shows that the batch really was one step.
    EXPECT_FALSE (edit->getUndoManager().canUndo());

    edit->redo();
    EXPECT_TRUE (edit->state.isEquivalentTo (changed)) << edit->state.toXmlString();
    EXPECT_EQ (collectAllTracks (*edit).size(), numTracks);
    EXPECT_EQ (track->getName(), "Bass");
    EXPECT_DOUBLE_EQ (edit->getTempoSequence().getTempo (0)->getBpm(), originalBpm + 30.0);
}

TEST_F (UndoTransactions, TheHistoryStartsEmptyAfterLoading)
{
    // Loading adds tracks and sorts nodes through the undo manager; none of it is a user's step.
    for (auto* xml : { "<EDIT/>", oneTrackEdit })
    {
        SCOPED_TRACE (xml);
        auto edit = openEditWithHistory (xml);
        auto before = edit->state.createCopy();

        EXPECT_FALSE (edit->getUndoManager().canUndo());
        // Undo on an empty history must leave the loaded state as it was.
        edit->undo();
        EXPECT_TRUE (edit->state.isEquivalentTo (before));
    }
}

TEST_F (UndoTransactions, UndoStopsARecordingButNotPlainPlayback)
{
    struct Case { const char* name; bool record; bool playingAfterUndo; };
    // Declared before the card, so it is destroyed after it and the cleanup runs once the fake
    // card is gone.
    ScopedDeviceListCleanup cleanup;
    ScopedFakeAudioCard card;
    ASSERT_TRUE (deliverPendingMessages());     // the device manager hears of the card

    for (auto c : { Case { "recording", true, false }, Case { "playing", false, true } })
    {
        SCOPED_TRACE (c.name);
        // Opened without the noPlayback flag, as the transport has to run here.
        auto edit = openEditWithHistory (oneTrackEdit, 0);
        auto& transport = edit->getTransport();

        change (*edit, "x");
        // The step is closed before the transport starts, so the undo below has a finished step to
        // take back.
        ASSERT_TRUE (waitForStepToClose (*edit));

        if (c.record)
        {
            // An input has to be armed first to give the recording a source.
            ASSERT_NE (armTestInput (*edit), nullptr);
            transport.record (false);
        }
        else
            transport.play (false);

        ASSERT_TRUE (transport.isPlaying());

        edit->undo();
        EXPECT_EQ (transport.isPlaying(), c.playingAfterUndo);
        EXPECT_FALSE (transport.isRecording());
        // The change is undone in both cases; whether playback goes on is the one difference
        // between them.
        EXPECT_FALSE (edit->state.hasProperty ("testValue"));
    }

}

TEST_F (UndoTransactions, UndoRefreshesTheSelectionsShowingTheEdit)
{
    auto edit = openEditWithHistory (oneTrackEdit);
    auto other = openEditWithHistory (oneTrackEdit);

    // Declared after the Edits, so the selection managers are destroyed first and do not outlive
    // the Edits they point to.
    SelectionManager shown, elsewhere;
    shown.setEditViewState (&edit->getViewState(), edit.get());
    elsewhere.setEditViewState (&other->getViewState(), other.get());
    shown.selectOnly (collectAllTracks (*edit).getFirst());

    // Read after the track is selected, so that change is not part of the count.
    auto shownBefore = shown.getChangeCount(), elsewhereBefore = elsewhere.getChangeCount();

    // Nothing to undo still refreshes the selection.
    edit->undo();
    edit->redo();

    // One refresh for the undo and one for the redo. The manager showing the other Edit must not
    // move at all.
    EXPECT_EQ (shown.getChangeCount(), shownBefore + 2);
    EXPECT_EQ (elsewhere.getChangeCount(), elsewhereBefore);
}

TEST_F (UndoTransactions, AFailedRedoLeavesTheOpenStepToTheTimer)
{
    auto edit = openEditWithHistory (oneTrackEdit);

    change (*edit, "first");
    edit->redo();       // nothing to redo: the timer must still close "first"
    EXPECT_TRUE (waitForStepToClose (*edit));
    change (*edit, "second");
    EXPECT_TRUE (waitForStepToClose (*edit));

    // Had the failed redo stopped the timer, "first" would have stayed open and taken in "second",
    // giving one step.
    EXPECT_EQ (numUndoSteps (*edit), 2);
}

TEST_F (UndoTransactions, AStepUndoneMidBurstIsGoneAndTheNextChangeStartsANewOne)
{
    auto edit = openEditWithHistory (oneTrackEdit);

    change (*edit, "first");
    ASSERT_TRUE (waitForStepToClose (*edit));
    change (*edit, "second");
    edit->undo();       // undoes "second" while its timer still runs
    EXPECT_EQ (edit->state["testValue"].toString(), "first");

    change (*edit, "third");
    EXPECT_TRUE (waitForStepToClose (*edit));
    // Undoing "second" left one step and "third" added its own: 1 + 1 = 2. The undo below returns
    // to "first", so "third" was not merged into the earlier step.
    EXPECT_EQ (numUndoSteps (*edit), 2);
    edit->undo();
    EXPECT_EQ (edit->state["testValue"].toString(), "first");
}
