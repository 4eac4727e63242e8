/*
 * Checks a wave clip's list of takes, the hash and file names of its renders, its reversed
 * playback, its loop information and how it follows changes of its source. Each test makes short
 * tones or noise as project items, opens an Edit from XML text with a clip on them, calls the clip
 * and looks at its source, takes, files or undo history. The current take is found through the
 * clip's source, so many checks look at both together. Work in the background is waited for by
 * pumping messages, and each listener is removed before it goes out of scope.
 */
#include "fervaline_WaveClipTestSupport.h"

#include <fervaline_engine/model/clips/fervaline_WaveAudioClip.h>
#include <fervaline_engine/model/clips/fervaline_ReverseRenderJob.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/audio_files/fervaline_AudioFileManager.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

using namespace fervaline_engine;

namespace
{
    using fervaline_test::readWaveFile;
    using fervaline_test::WaveClipTest;
}

//==============================================================================
TEST_F (WaveClipTest, CurrentTakeIsTheLastMatchAndSelectionClamps)
{
    // The clip's own source is the tone, which stands at index 1 and again at index 3. The takes
    // are in the order A, tone, B, tone.
    auto a = makeItem ("A", { "synth", "0.5", "sine", "300" });
    auto b = makeItem ("B", { "synth", "0.5", "sine", "400" });
    auto* clip = openClip ("", "<TAKES>" + take (a) + take (tone) + take (b) + take (tone) + "</TAKES>");
    ASSERT_NE (clip, nullptr);

    EXPECT_EQ (clip->getCurrentTake(), 3);      // the later of the two matches
    EXPECT_EQ (clip->getNumTakes (true), 4);

    // An index past either end goes to the nearest take: 99 to 3, the last of four, and -5 to 0.
    // The order of the cases matters too, because the last one leaves take 2 current for the undo
    // check below.
    struct Case { int asked; int current; ProjectItemID source; };
    const Case cases[] = { { 0, 0, a->getID() }, { 99, 3, tone->getID() }, { -5, 0, a->getID() }, { 2, 2, b->getID() } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.asked);
        clip->setCurrentTake (c.asked);
        EXPECT_EQ (clip->getSourceID(), c.source);
        EXPECT_EQ (clip->getCurrentTake(), c.current);
    }

    // The source follows an undo; so does the cached current take.
    edit->getUndoManager().beginNewTransaction();
    clip->setCurrentTake (0);
    edit->getUndoManager().beginNewTransaction();
    // Reading the current take here fills its cache with 0 before the undo. If the cache didn't
    // notice the undo, the last check would still get 0 instead of the 2 that the cases left
    // behind.
    EXPECT_EQ (clip->getCurrentTake(), 0);
    edit->getUndoManager().undo();
    EXPECT_EQ (clip->getCurrentTake(), 2);
}

TEST_F (WaveClipTest, TakesAppendDescribeAndDropDanglingOnes)
{
    auto a = makeItem ("A", { "synth", "0.5", "sine", "300" });
    auto b = makeItem ("B", { "synth", "0.5", "sine", "400" });
    // An ID in this project that no item was made for, as when an item has been removed from the
    // project while a clip still lists it.
    ProjectItemID gone (0x777, project->getProjectId());

    // Plain, comp, plain, comp, a take whose item has gone, a TAKE without an id (skipped).
    auto* clip = openClip ("", "<TAKES>" + take (a) + take (tone, true) + take (b) + take (tone, true)
                               + "<TAKE mediaId=\"" + gone.toString() + "\"/><TAKE/></TAKES>");
    ASSERT_NE (clip, nullptr);
    EXPECT_TRUE (clip->hasAnyTakes());
    EXPECT_EQ (clip->getTakes().size(), 5);
    EXPECT_EQ (clip->getNumTakes (false), 1);
    // The number in front counts the whole list, while the one after "Comp #" counts comps alone,
    // so the comp at place 4 is the second. A take without an item keeps its place and is shown as
    // deleted.
    EXPECT_EQ (clip->getTakeDescriptions(),
               juce::StringArray ({ "1. A", "2. Comp #1", "3. B", "4. Comp #2", "5. <Deleted>" }));

    // Selecting the take whose item has gone removes it and keeps the source.
    auto before = clip->getSourceID();
    // Index 4 is the take without an item. It is dropped from the list, the four others stay, and
    // the clip goes on playing what it had.
    clip->setCurrentTake (4);
    EXPECT_EQ (clip->getSourceID(), before);
    EXPECT_EQ (clip->getTakes().size(), 4);

    // A comp has no item yet, and is played all the same.
    clip->setCurrentTake (1);
    // Both comps were listed with the tone's ID, so the clip's source is the tone. That ID also
    // matches the comp at index 3, but the answer is a comp either way.
    EXPECT_EQ (clip->getSourceID(), tone->getID());
    EXPECT_TRUE (clip->isCurrentTakeComp());

    // Appending goes to the end, with undo.
    edit->getUndoManager().beginNewTransaction();
    // The transaction begun just before holds the append alone, so one undo removes the new take
    // and leaves the earlier changes to the list in place.
    clip->appendTake (b->getID());
    EXPECT_EQ (clip->getTakes().getLast(), b->getID());
    edit->getUndoManager().undo();
    EXPECT_EQ (clip->getTakes().getLast(), tone->getID());

    // Only the list goes. The source is a property of the clip itself and stays as it was last
    // set.
    clip->clearTakes();
    EXPECT_FALSE (clip->hasAnyTakes());
    EXPECT_EQ (clip->getSourceID(), tone->getID());

    // An empty TAKES is no takes at all.
    auto* empty = openClip ("", "<TAKES/>");
    EXPECT_FALSE (empty->hasAnyTakes());
    EXPECT_EQ (empty->getNumTakes (true), 0);
    // -1 stands for no current take. Selecting an index in an empty list must leave the source as
    // it is, since there is no take to clamp to.
    EXPECT_EQ (empty->getCurrentTake(), -1);
    empty->setCurrentTake (3);
    EXPECT_EQ (empty->getSourceID(), tone->getID());
}

TEST_F (WaveClipTest, RenamingAClipRenamesItsTakes)
{
    auto a = makeItem ("A", { "synth", "0.5", "sine", "300" });
    auto b = makeItem ("B", { "synth", "0.5", "sine", "400" });
    auto* clip = openClip ("", "<TAKES>" + take (tone) + take (a) + take (b) + "</TAKES>");
    ASSERT_NE (clip, nullptr);

    // The setting belongs to the user and not to the Edit, so it is switched off again right after
    // the rename. Left on, it would carry over into whatever runs later in the same process.
    GlobalFunctions::setUserSetting (fervaline_engine::SettingKeys::renameClipRenamesSource, true);
    clip->setName ("Vox");
    GlobalFunctions::setUserSetting (fervaline_engine::SettingKeys::renameClipRenamesSource, false);

    // The first take gets the bare name and the others their place in the list, counted from 1:
    // "Vox", "Vox #2", "Vox #3". The names are set on the project items.
    EXPECT_EQ (tone->getName(), "Vox");
    EXPECT_EQ (a->getName(), "Vox #2");
    EXPECT_EQ (b->getName(), "Vox #3");
}

TEST_F (WaveClipTest, UnpackTakesOnTheLastTrackMakesTracksForPlainTakes)
{
    auto a = makeItem ("A", { "synth", "0.5", "sine", "300" });
    auto b = makeItem ("B", { "synth", "0.5", "sine", "400" });
    // The comp in third place gets no clip when the takes are unpacked, so three takes make two
    // clips. The offset is there to show that it is carried over to them.
    auto* clip = openClip ("offset=\"0.1\"", "<TAKES>" + take (a) + take (b) + take (tone, true) + "</TAKES>");
    ASSERT_NE (clip, nullptr);
    ASSERT_EQ (collectAudioTracks (*edit).size(), 1);

    auto made = clip->unpackTakes (edit->getViewState(), false);
    ASSERT_EQ (made.size(), 2);
    // One track was there, and as nothing lies below it, each of the two plain takes needs a new
    // one: 1 + 2 = 3.
    EXPECT_EQ (collectAudioTracks (*edit).size(), 3);

    struct Case { int index; const char* name; ProjectItemID source; };
    const Case cases[] = { { 0, "1. A", a->getID() }, { 1, "2. B", b->getID() } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto m = made[c.index];
        EXPECT_EQ (m->getName(), c.name);
        EXPECT_EQ (m->getSourceID(), c.source);
        // Track 0 still holds the original clip, so the take at index 0 is expected on track 1 and
        // the next on track 2.
        EXPECT_EQ (m->getClipTrack(), collectAudioTracks (*edit)[c.index + 1]);
        EXPECT_DOUBLE_EQ (m->getStart(), clip->getStart());
        EXPECT_DOUBLE_EQ (m->getOffset(), 0.1);
        // An unpacked clip stands for one take and must not bring the list along, or it could be
        // unpacked again.
        EXPECT_FALSE (m->hasAnyTakes());
    }

    // With a track below, the first take goes onto it rather than onto a new one. The clips of
    // the first Edit go before it does.
    made.clear();
    auto* again = open ("<TRACK mediaId=\"1/1\"><CLIP type=\"wave\" name=\"c\" start=\"1\" length=\"1\" source=\""
                        + tone->getID().toString() + "\"><TAKES>" + take (a) + take (b) + "</TAKES></CLIP></TRACK>"
                        "<TRACK mediaId=\"1/2\"/>");
    ASSERT_NE (again, nullptr);
    auto second = again->unpackTakes (edit->getViewState(), false);
    ASSERT_EQ (second.size(), 2);
    // Track 1 was empty and takes the first clip. Just the second needs a new track, which makes
    // three in all, the same number as before although this Edit began with two.
    EXPECT_EQ (second[0]->getClipTrack(), collectAudioTracks (*edit)[1]);
    EXPECT_EQ (collectAudioTracks (*edit).size(), 3);
}

TEST_F (WaveClipTest, UnusedTakesGoWithTheirFilesForGood)
{
    auto a = makeItem ("A", { "synth", "0.5", "sine", "300" });
    auto b = makeItem ("B", { "synth", "0.5", "sine", "400" });
    auto used = makeItem ("Used", { "synth", "0.5", "sine", "500" });
    // The paths are kept now, because an item that is deleted later can no longer be asked for its
    // file.
    auto aFile = a->getSourceFile(), bFile = b->getSourceFile(), usedFile = used->getSourceFile();

    // Each item has a different reason to stay or go: A is what the clip plays, Used is the source
    // of another clip in the Edit, and B is named by nothing but the take list.
    auto* clip = open ("<TRACK mediaId=\"1/1\">"
                       "<CLIP type=\"wave\" name=\"c\" start=\"0\" length=\"1\" source=\"" + a->getID().toString() + "\">"
                       "<TAKES>" + take (a) + take (b) + take (used) + "</TAKES></CLIP>"
                       "<CLIP type=\"wave\" name=\"other\" start=\"2\" length=\"1\" source=\"" + used->getID().toString() + "\"/>"
                       "</TRACK>");
    ASSERT_NE (clip, nullptr);

    // Cancelled: nothing changes.
    services.addAnswer (0);
    // The queued answer 0 is given to the dialog that this call opens. The answer has to be added
    // before the call.
    clip->deleteAllUnusedTakes (edit->getViewState(), true, false);
    EXPECT_EQ (clip->getNumTakes (true), 3);

    // OK with "Delete Source Files?" ticked: only B is unused.
    edit->getUndoManager().beginNewTransaction();
    services.addAnswer (2);
    clip->deleteAllUnusedTakes (edit->getViewState(), true, false);
    EXPECT_EQ (services.getShownItems().back().title, "Delete Unused Takes");
    // The whole list goes, including the takes whose files are kept. What protects A and Used is
    // that clips play them, not that they were listed.
    EXPECT_FALSE (clip->hasAnyTakes());
    EXPECT_EQ (clip->getSourceID(), a->getID());
    EXPECT_TRUE (aFile.existsAsFile());
    EXPECT_FALSE (bFile.existsAsFile());
    EXPECT_TRUE (usedFile.existsAsFile());
    EXPECT_EQ (project->getProjectItemForID (b->getID()), nullptr);

    // The files are gone: undo does not bring back takes that name them.
    edit->getUndoManager().beginNewTransaction();
    // Undoing here must not bring the list back, since it would name B, whose item and file no
    // longer exist. This is what sets deleting with files apart from merely dropping the list,
    // which is checked next.
    edit->getUndoManager().undo();
    EXPECT_FALSE (clip->hasAnyTakes());

    // Without deleting files the list is simply dropped, with undo.
    auto* kept = openClip ("", "<TAKES>" + take (tone) + take (used) + "</TAKES>");
    edit->getUndoManager().beginNewTransaction();
    // Without the question about files nothing on disk is touched, so this step can be undone in
    // full and the takes return.
    kept->deleteAllUnusedTakes (edit->getViewState(), false, false);
    EXPECT_FALSE (kept->hasAnyTakes());
    EXPECT_TRUE (usedFile.existsAsFile());
    edit->getUndoManager().beginNewTransaction();
    edit->getUndoManager().undo();
    EXPECT_TRUE (kept->hasAnyTakes());
}

//==============================================================================
TEST_F (WaveClipTest, HashesAndCompFileNames)
{
    // A clip with nothing applied has the hash of its source file and needs no render, as the file
    // itself can be played.
    auto* clip = openClip ("");
    ASSERT_NE (clip, nullptr);
    auto plain = clip->getHash();
    EXPECT_EQ (plain, AudioFile (tone->getSourceFile()).getHash());

    clip->setIsReversed (true);
    // Reversing changes the hash by XOR with a constant. Switching it off again gives the plain
    // hash back exactly, so the clip returns to its source file.
    EXPECT_EQ (clip->getHash(), plain ^ 768);
    EXPECT_TRUE (clip->needsRender());
    clip->setIsReversed (false);
    EXPECT_EQ (clip->getHash(), plain);
    EXPECT_FALSE (clip->needsRender());

    // Mode 5 never renders its source.
    clip->setIsReversed (true);
    clip->setTimeStretchMode (TimeStretcher::melodyne);
    EXPECT_FALSE (clip->needsRender());

    auto prefix = "comp_" + clip->itemID.toFileNameString() + "_";
    // The number is written as 64-bit hexadecimal without a sign: 31 is 1f, and -2 becomes its
    // two's complement, sixteen digits ending in e. The clip's ID in front keeps the comps of
    // different clips apart.
    EXPECT_EQ (clip->getCompFileFor (31).getFileName(), prefix + "1f.wav");
    EXPECT_EQ (clip->getCompFileFor (-2).getFileName(), prefix + "fffffffffffffffe.wav");
    EXPECT_EQ (clip->getCompFileFor (31).getParentDirectory(), edit->getTempDirectory (false));
}

TEST_F (WaveClipTest, ReversedClipPlaysAReverseEqualToSox)
{
    // Noise is used because two neighbouring samples hardly ever agree, so a result that is
    // shifted by one sample would show. The file is 1.3 s long and the clip 1 s, which also shows
    // that the whole file is reversed and not just the part in use.
    auto noise = makeItem ("noise", { "synth", "1.3", "whitenoise", "vol", "0.5" });
    auto* clip = open ("<TRACK mediaId=\"1/1\"><CLIP type=\"wave\" name=\"r\" start=\"0\" length=\"1\" source=\""
                       + noise->getID().toString() + "\"/></TRACK>");
    ASSERT_NE (clip, nullptr);

    // The update timer starts the reverse by itself.
    clip->setIsReversed (true);
    // The job may have started and ended between two looks, so a readable playback file counts as
    // well as a running job.
    ASSERT_TRUE (fervaline_test::pumpUntil ([clip] { return clip->getCurrentRenderJob() != nullptr
                                                             || clip->getPlaybackFile().getSampleRate() > 0.0; }, 20000));
    ASSERT_TRUE (fervaline_test::pumpUntil ([clip] { return clip->getCurrentRenderJob() == nullptr; }, 20000));
    EXPECT_FALSE (clip->hasRenderFailed());

    auto render = clip->getPlaybackFile().getFile();
    EXPECT_EQ (render.getFileName(), "render_" + juce::String (clip->getHash()) + ".wav");

    auto reference = project->getDirectory().getChildFile ("ref.wav");
    ASSERT_TRUE (fervaline_test::runSox ({ noise->getSourceFile().getFullPathName(), reference.getFullPathName(), "reverse" }));

    auto ours = readWaveFile (render), theirs = readWaveFile (reference);
    // The sizes are asserted first, because the loop below reads both buffers with the bounds of
    // ours.
    ASSERT_EQ (ours.getNumChannels(), theirs.getNumChannels());
    ASSERT_EQ (ours.getNumSamples(), theirs.getNumSamples());

    // Squares can't cancel each other out, so a sum of exactly 0 means that every sample is equal,
    // with no rounding or dither in between.
    double sumOfSquares = 0.0;

    for (int ch = 0; ch < ours.getNumChannels(); ++ch)
        for (int i = 0; i < ours.getNumSamples(); ++i)
            sumOfSquares += juce::square ((double) ours.getSample (ch, i) - theirs.getSample (ch, i));

    EXPECT_EQ (sumOfSquares, 0.0);


    // The control: the unreversed file differs.
    auto forwards = readWaveFile (noise->getSourceFile());
    EXPECT_NE (forwards.getSample (0, 0), ours.getSample (0, 0));
}

TEST_F (WaveClipTest, AFailedReverseCachesNothingUnderTheReversedHash)
{
    auto broken = project->getDirectory().getChildFile ("broken.wav");
    broken.replaceWithText ("RIFF this is not audio at all");
    // No clip is opened in this test, so there may be no Edit to give a temporary directory; the
    // project's own directory serves then.
    auto destination = AudioFile (edit == nullptr ? project->getDirectory().getChildFile ("render_1.wav")
                                                  : edit->getTempDirectory (true).getChildFile ("render_1.wav"));

    // succeeded starts as true, so that the false expected below can only come from the callback.
    struct Waiter  : public RenderManager::Job::Listener
    {
        void renderJobFinished (RenderManager::Job&, bool ok) override   { finished = true; succeeded = ok; }
        bool finished = false, succeeded = true;
    } waiter;

    // The capture has to exist before the job is made, or the error line it is asked for below
    // could be missed.
    fervaline_test::LogCapture log;
    auto job = ReverseRenderJob::getOrCreateRenderJob (destination, broken);
    EXPECT_EQ (RenderManager::getInstance()->findJobForFile (destination).get(), job.get());   // the one kind of render job
    job->addListener (&waiter);
    EXPECT_EQ (ReverseRenderJob::getOrCreateRenderJob (destination, broken), job);   // one job per destination

    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return waiter.finished; }, 20000));
    job->removeListener (&waiter);
    EXPECT_FALSE (waiter.succeeded);
    // A file left here would be taken for a finished render the next time its hash was asked for,
    // so neither the destination nor a temporary file may remain.
    EXPECT_FALSE (destination.getFile().exists());
    EXPECT_TRUE (log.contains ("*** ERROR: Couldn't reverse"));
    EXPECT_EQ (destination.getFile().getParentDirectory().findChildFiles (juce::File::findFiles, false, "*.tmp").size(), 0);
}

TEST_F (WaveClipTest, MissingLoopInfoComesFromTheEditAndTheSource)
{
    auto* clip = openClip ("");
    ASSERT_NE (clip, nullptr);
    // A reference to the clip's own loop information, so the zeros set here are what
    // fillMissingLoopInfo finds. Zero counts as missing for both parts of the time signature and
    // for the number of beats.
    auto& info = clip->getLoopInfo();
    info.setIntProperty (LoopInfo::numeratorID, 0);
    info.setIntProperty (LoopInfo::denominatorID, 0);
    info.setDoubleProperty (LoopInfo::numBeatsID, 0.0);

    auto* timeSig = edit->getTempoSequence().getTimeSigAt (clip->getStart());
    auto* tempo = edit->getTempoSequence().getTempoAt (clip->getStart());
    ASSERT_NE (timeSig, nullptr);
    ASSERT_NE (tempo, nullptr);

    clip->fillMissingLoopInfo();
    EXPECT_EQ (info.getNumerator(), timeSig->getNumerator());
    EXPECT_EQ (info.getDenominator(), timeSig->getDenominator());
    // The beats follow from the tempo at the clip's start and the length of the source, not of the
    // clip: at 120 bpm, 120 / 60 * 2 s = 4 beats.
    EXPECT_NEAR (info.getNumBeats(), tempo->getBpm() / 60.0 * 2.0, 1.0e-6);   // the tone is 2 s long

    // What is there stays.
    info.setIntProperty (LoopInfo::numeratorID, 7);
    info.setDoubleProperty (LoopInfo::numBeatsID, 3.0);
    // A value other than 0 is kept even if it disagrees with the Edit, here 7 for the numerator
    // and 3 beats, so calling this again is harmless to what the user has set.
    clip->fillMissingLoopInfo();
    EXPECT_EQ (info.getNumerator(), 7);
    EXPECT_DOUBLE_EQ (info.getNumBeats(), 3.0);
}

// An Edit just opened fills its clips' missing loop information by itself: the user's first
// undo must not take that back, nor must the Edit ask to be saved for it. A clip's fill-in after
// a change of the user's stays in the user's undo step (the control: the history is kept).
TEST_F (WaveClipTest, LoopInfoFilledInAfterLoadingLeavesNothingToUndo)
{
    auto* clip = openClip ("");
    ASSERT_NE (clip, nullptr);
    auto& undoManager = edit->getUndoManager();
    auto& info = clip->getLoopInfo();
    // First the fill-in must be seen to have happened. Otherwise the empty undo history below
    // would prove nothing.
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return info.getNumBeats() > 0.0; })) << "the fill-in after loading did not run";
    fervaline_test::pumpFor (300);      // past the reset of the changes made while loading

    EXPECT_FALSE (undoManager.canUndo());
    EXPECT_FALSE (edit->hasChangedSinceSaved());

    // The rename puts a change of the user's into the history. The beats are then cleared so that
    // there is something to fill in, and the history must still be there afterwards.
    clip->setName ("Renamed");
    info.setDoubleProperty (LoopInfo::numBeatsID, 0.0);
    clip->fillMissingLoopInfo();
    EXPECT_GT (info.getNumBeats(), 0.0);
    EXPECT_TRUE (undoManager.canUndo());
    EXPECT_TRUE (edit->hasChangedSinceSaved());
}

TEST_F (WaveClipTest, ReassigningATakeMovesOnlyTheFirstIntoTheTrimmedFile)
{
    auto a = makeItem ("A", { "synth", "0.5", "sine", "300" });
    auto b = makeItem ("B", { "synth", "0.5", "sine", "400" });
    auto trimmed = makeItem ("trimmed", { "synth", "0.5", "sine", "500" });
    auto* clip = openClip ("offset=\"1\" speed=\"2\"", "<TAKES>" + take (a) + take (tone) + take (b) + "</TAKES>");
    ASSERT_NE (clip, nullptr);
    // The source is the tone, which stands at index 1. That makes index 1 the current take for the
    // first call and index 0 a take that is not current for the second.
    ASSERT_EQ (clip->getCurrentTake(), 1);

    // A take that is not the first keeps the clip where it is; the current one re-points the clip.
    clip->reassignReferencedItem (1, trimmed->getID(), 0.5);
    // The source changes with the take because that take is the one being played. The offset stays
    // at 1 although a start of 0.5 was passed, since only the first take moves the clip.
    EXPECT_EQ (clip->getSourceID(), trimmed->getID());
    EXPECT_EQ (clip->getTakes()[1], trimmed->getID());
    EXPECT_DOUBLE_EQ (clip->getOffset(), 1.0);

    clip->reassignReferencedItem (0, b->getID(), 0.5);
    EXPECT_EQ (clip->getTakes()[0], b->getID());
    // Index 0 was not the current take, so the source is left alone, yet the offset moves. The 0.5
    // s are source time, and at speed 2 they last 0.25 s in the Edit, which is taken off the
    // offset.
    EXPECT_EQ (clip->getSourceID(), trimmed->getID());
    EXPECT_DOUBLE_EQ (clip->getOffset(), 0.75);     // 1 - 0.5 / 2
}

TEST_F (WaveClipTest, SourcePathsDifferingOnlyInCaseAreDifferentFiles)
{
    auto lower = makeItem ("take", { "synth", "0.5", "sine", "300" });
    auto upperFile = project->getDirectory().getChildFile ("Take.wav");
    // The second file is written directly under a name that differs from the first in one capital
    // letter. The test needs a file system that tells the two apart.
    ASSERT_TRUE (fervaline_test::runSox ({ "-n", "-r", "44100", "-c", "2", "-b", "16", upperFile.getFullPathName(), "synth", "0.5", "sine", "600" }));
    auto upper = project->createNewItem (upperFile, "wave", "Take", {}, 5, false);
    ASSERT_NE (upper, nullptr);

    auto* clip = openClip ("", "<TAKES>" + take (lower) + take (upper) + "</TAKES>");
    ASSERT_NE (clip, nullptr);

    clip->setCurrentTake (0);
    EXPECT_EQ (clip->getSourceFile(), lower->getSourceFile());
    clip->setCurrentTake (1);
    // The paths are compared as text, because juce::File's own comparison ignores case on some
    // platforms and would accept the wrong file there.
    EXPECT_EQ (clip->getSourceFile().getFullPathName(), upperFile.getFullPathName());
    EXPECT_EQ (clip->getHash(), AudioFile (upperFile).getHash());
}

namespace
{
    /** A reversed wave clip whose render job is one the test drives, with a progress it sets. */
    class WaveClipWithProgressJob  : public WaveAudioClip
    {
    public:
        using WaveAudioClip::WaveAudioClip;

        // Does no work and tells no listener anything, so the clip sees a job that stays in
        // progress until the test cancels it. The negative progress it starts with stands for "not
        // known yet".
        struct Job  : public fervaline_engine::SourceRenderJob
        {
            explicit Job (const AudioFile& f) : destination (f) {}
            const AudioFile& getDestination() const override    { return destination; }
            float getProgress() const override                  { return progress; }
            bool shouldExit() const override                    { return false; }
            void cancelJob() override                           {}
            void addListener (Listener*) override               {}
            void removeListener (Listener*) override            {}

            AudioFile destination;
            float progress = -1.0f;
        };

        // Called by the clip when it wants its source rendered. The job is kept in the field as
        // well as returned, so the test can set its progress; another call would replace it with a
        // new one.
        SourceRenderJob::Ptr getRenderJob (const AudioFile& f) override
        {
            job = new Job (f);
            return job.get();
        }

        juce::ReferenceCountedObjectPtr<Job> job;
    };
}

TEST_F (WaveClipTest, RenderMessageShowsTheKindAndProgress)
{
    // The clip opened here isn't used itself. It provides the Edit and the track that the clip
    // under test is built on.
    openClip ("");
    juce::ValueTree v (IDs::CLIP);
    // The properties are set without an undo manager, as the tree belongs to no Edit yet.
    v.setProperty (IDs::type, "wave", nullptr).setProperty (IDs::length, 1.0, nullptr)
     .setProperty (IDs::source, tone->getID().toString(), nullptr).setProperty (IDs::isReversed, true, nullptr);

    juce::ReferenceCountedObjectPtr<WaveClipWithProgressJob> clip (new WaveClipWithProgressJob (v, *track, edit->createNewProjectItemID()));
    clip->initialise();
    EXPECT_EQ (clip->getRenderMessage(), "");       // no job yet

    // This makes the clip ask for its render at once, without waiting for the timer. The assertion
    // after it guards the loop, which writes through the job pointer.
    clip->updateSourceFile();
    ASSERT_NE (clip->job, nullptr);

    struct Case { float progress; const char* expected; };
    // A negative progress gives no percentage, while 0 does, so the two must not be treated alike.
    // 0.426 is 42.6 %, which is rounded to 43 and not cut to 42.
    const Case cases[] = { { -1.0f, "Reversing..." }, { 0.426f, "Reversing: 43%" }, { 0.0f, "Reversing: 0%" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.expected);
        clip->job->progress = c.progress;
        EXPECT_EQ (clip->getRenderMessage(), c.expected);
    }

    clip->cancelCurrentRender();
}

TEST_F (WaveClipTest, ACancelledReverseReportsFailureOnceAndLeavesNoFile)
{
    // 20 s of noise gives the job enough work that it should not be done before the cancel just
    // below reaches it.
    auto noise = makeItem ("long", { "synth", "20", "whitenoise" });
    // Opened for the sake of the Edit, whose temporary directory is used for the destination.
    openClip ("");
    AudioFile destination (edit->getTempDirectory (true).getChildFile ("render_2.wav"));

    // Counts the calls instead of setting a flag, because a second report would go unnoticed with
    // a flag. succeeded starts as true so that the callback has to change it.
    struct Counter  : public RenderManager::Job::Listener
    {
        void renderJobFinished (RenderManager::Job&, bool ok) override   { ++calls; succeeded = ok; }
        int calls = 0;
        bool succeeded = true;
    } counter;

    auto job = ReverseRenderJob::getOrCreateRenderJob (destination, noise->getSourceFile());
    job->addListener (&counter);
    // The listener is added before the cancel, since a cancelled job still owes it one report, and
    // that report says failure.
    job->cancelJob();
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return counter.calls > 0; }, 20000));
    EXPECT_EQ (counter.calls, 1);
    EXPECT_FALSE (counter.succeeded);

    // A new request for the destination makes a new job rather than the cancelled one.
    EXPECT_NE (ReverseRenderJob::findRunningJob (destination), job);

    fervaline_test::pumpFor (300);     // fixed: the cancelled job must stay silent
    // The listener stays on the job throughout the wait, so a late second report would have been
    // counted. It is removed before the counter goes out of scope.
    job->removeListener (&counter);
    EXPECT_EQ (counter.calls, 1);
    EXPECT_FALSE (destination.getFile().exists());
}
