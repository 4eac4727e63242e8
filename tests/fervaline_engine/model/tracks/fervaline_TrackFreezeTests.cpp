/*
 * Opens small Edits written as XML text, freezes a track through setFrozen and checks what that
 * did to the plug-in chain, the freeze file, the messages shown and the sound. Chains are compared
 * as text, where a star marks a plug-in whose effect is already in the freeze file; the plug-ins
 * behind freezePoint carry none and still run live. Freezing is checked straight after the call,
 * but reactions to a moved or deleted freeze point come on a later turn of the message loop, so
 * those tests pump it first.
 */
#include "fervaline_FreezeTestSupport.h"

#include <fervaline_engine/plugins/fervaline_FreezePointFilter.h>
#include <fervaline_engine/plugins/fervaline_EqualiserFilter.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>
#include <fervaline_engine/model/export/fervaline_RenderingGraph.h>

namespace fervaline_test
{

namespace fe = fervaline_engine;

class TrackFreezeTest  : public FreezeTest
{
protected:
    /** A 441 Hz sine through an EQ boost, Volume & Pan at -3 dB and a hard compressor. */
    juce::String heavyTrack (int id, double seconds = 1.0)
    {
        // The id is part of the file name, so tracks with different ids don't write over each
        // other's tone.
        const auto tone = makeTone ("tone" + juce::String (id) + ".wav", seconds, 441, 0.4f);
        // The boost sits on the tone's own 441 Hz, so an equaliser that runs twice or not at all
        // shifts the level clearly.
        return trackXml (id, waveClip (tone, 0.0, seconds)
                               + "<FILTER type=\"4bandEq\" midFreq1=\"441\" midGain1=\"9\" midQ1=\"1\"/>"
                               + "<FILTER type=\"volume\" volume=\"" + juce::String (fe::decibelsToFaderPosition (-3.0f), 7) + "\"/>"
                               + "<FILTER type=\"compressor\" threshold=\"0.1\" ratio=\"0.2\" attack=\"5\" release=\"40\"/>");
    }

    // Returns nothing because a freeze may be refused; callers ask isFrozen afterwards.
    void freeze (fe::AudioTrack& t)
    {
        t.setFrozen (true, fe::Track::individualFreeze);
    }
};

//==============================================================================
TEST_F (TrackFreezeTest, AFrozenTrackPlaysItsFileAsItPlayedLive)
{
    openEditWith (heavyTrack (1));
    auto& t = *track (1);

    // Rendered as the track plays live, then through its freeze node: the plug-ins marked frozen
    // pass their input on in playback, as switched-off ones do in a render.
    auto render = [&] (fe::AudioNode* node, const juce::String& name)
    {
        auto f = out (name);
        // The range is one second, the default clip length of heavyTrack.
        auto p = audioParams (f, { 0.0, 1.0 });
        fe::Renderer::RenderTask task (name, p, node);
        EXPECT_TRUE (services.runTaskWithProgressBar (task));
        EXPECT_TRUE (task.errorMessage.isEmpty()) << task.errorMessage;
        return f;
    };

    // options holds only the address of the bit set, so the set must outlive the last render that
    // uses options, the one for changed.wav.
    fe::CreateAudioNodeParams options;
    juce::BigInteger only;
    only.setBit (t.getIndexInEditTrackList());
    options.allowedTracks = &only;
    // Must come before the freeze, which changes the chain this render is the reference for.
    const auto live = render (fe::createRenderingAudioNode (options, *edit, false), "live.wav");

    freeze (t);
    ASSERT_TRUE (t.isFrozen (fe::Track::individualFreeze)) << bubbles().joinIntoString ("; ");
    EXPECT_EQ (chainOf (t), "4bandEq*, freezePoint, volume, compressor");
    EXPECT_EQ (readFloatHeader (t.getFreezeFile()), "44100 44100 2");
    EXPECT_TRUE (t.getFreezeFile().getFileName().startsWith ("trackFreeze_" + t.itemID.toFileNameString()));

    bool toldProgress = false;

    for (auto& item : services.getShownItems())
        toldProgress = toldProgress || (item.kind == "progress" && item.text == "Creating track freeze for \"T1\"...");

    EXPECT_TRUE (toldProgress);

    auto* eq = t.getPluginList().getFilters()[0];
    eq->setEnabled (false);
    // The node plays the file with the equaliser baked in, then volume and compressor live, so the
    // sum of both halves must equal the whole live chain.
    const auto frozen = render (t.createFreezeAudioNode (false), "frozen.wav");
    EXPECT_LT (peakOfDifferenceDb (live, frozen), -90.0);

    // Controls: the baked-in equaliser processing again, and a change made after unfreezing.
    eq->setEnabled (true);
    // Shows that the comparison can fail: the boost is now applied once in the file and once more
    // live.
    const auto twice = render (t.createFreezeAudioNode (false), "twice.wav");
    EXPECT_GT (peakOfDifferenceDb (live, twice), -40.0);

    t.setFrozen (false, fe::Track::individualFreeze);
    EXPECT_EQ (chainOf (t), "4bandEq, volume, compressor");
    // The gain drops from 9 to 3. Hearing the difference proves that the unfrozen track plays its
    // plug-ins again and not the old file.
    eq->state.setProperty ("midGain1", 3.0f, nullptr);
    const auto changed = render (fe::createRenderingAudioNode (options, *edit, false), "changed.wav");
    EXPECT_GT (peakOfDifferenceDb (frozen, changed), -40.0);
}

TEST_F (TrackFreezeTest, TheFreezePointGoesWhereTheSettingSaysAndUnfreezingTakesItOut)
{
    struct Case { int setting; bool withVolume; const char* frozenChain; const char* unfrozenChain; };

    // Setting 0 puts the point first, so nothing is baked in; 1 puts it before the volume plug-in
    // and 2 behind it. In the last row setting 1 finds no volume plug-in, so the point goes to the
    // end and the reverb is baked in as well.
    const Case cases[] = {
        { 0, true,  "freezePoint, 4bandEq, volume, reverb",   "4bandEq, volume, reverb" },
        { 1, true,  "4bandEq*, freezePoint, volume, reverb",  "4bandEq, volume, reverb" },
        { 2, true,  "4bandEq*, volume*, freezePoint, reverb", "4bandEq, volume, reverb" },
        { 1, false, "4bandEq*, reverb*, freezePoint",         "4bandEq, reverb" },
    };

    const auto tone = makeTone ("tone.wav", 0.5, 441, 0.4f);

    for (auto& c : cases)
    {
        SCOPED_TRACE ("setting " + juce::String (c.setting) + (c.withVolume ? " with" : " without") + " Volume & Pan");
        // Written before the freeze, since the point is inserted during it.
        fe::GlobalFunctions::setUserSetting (fe::SettingKeys::freezePoint, c.setting);
        openEditWith (trackXml (1, waveClip (tone, 0.0, 0.5) + "<FILTER type=\"4bandEq\"/>"
                                     + (c.withVolume ? "<FILTER type=\"volume\"/>" : "") + "<FILTER type=\"reverb\"/>"));
        auto& t = *track (1);

        freeze (t);
        EXPECT_TRUE (t.isFrozen (fe::Track::individualFreeze));
        EXPECT_EQ (chainOf (t), c.frozenChain);

        t.setFrozen (false, fe::Track::individualFreeze);
        EXPECT_EQ (chainOf (t), c.unfrozenChain);
    }
}

TEST_F (TrackFreezeTest, AMutedTrackRendersAudiblyWhateverIsSoloedAndEverySwitchComesBack)
{
    const auto tone = makeTone ("tone.wav", 0.5, 441, 0.4f);
    // Track 1 is muted while another track is soloed, so in an ordinary mix it would be silent for
    // two reasons at once.
    openEditWith (trackXml (1, waveClip (tone, 0.0, 0.5), "Speakers", "mute=\"1\"")
                   + trackXml (2, waveClip (tone, 0.0, 0.5), "Speakers", "solo=\"1\"")
                   + trackXml (3, {}, "Speakers", "soloIsolate=\"1\""));
    auto& t = *track (1);

    freeze (t);
    ASSERT_TRUE (t.isFrozen (fe::Track::individualFreeze));

    fe::AudioFile file (t.getFreezeFile());
    EXPECT_GT (file.getLengthInSeconds(), 0.4);

    // The file is sound, not silence: its peak is the tone's.
    juce::AudioBuffer<float> b (2, 20000);
    // The reader takes over the stream; passing true has the stream deleted even if no reader can
    // be made.
    std::unique_ptr<juce::AudioFormatReader> reader (fe::AudioFileFormatManager::getInstance().getFloatFormat()
                                                       ->createReaderFor (new juce::FileInputStream (t.getFreezeFile()), true));
    ASSERT_NE (reader, nullptr);
    // 20000 samples at 44100 Hz are about 0.45 s, which stays inside the 0.5 s clip.
    reader->read (&b, 0, b.getNumSamples(), 0, true, true);
    EXPECT_NEAR (b.getMagnitude (0, b.getNumSamples()), 0.4f, 0.02f);

    // The freeze must leave each switch as the XML set it; a solo left behind on track 1 would
    // show in the last check.
    EXPECT_TRUE (t.isMuted (false));
    EXPECT_TRUE (track (2)->isSolo (false));
    EXPECT_TRUE (track (3)->isSoloIsolate (false));
    EXPECT_FALSE (t.isSolo (false));
}

TEST_F (TrackFreezeTest, NothingToRenderLeavesTheTrackAsItWas)
{
    // Plug-ins but no clip, so there is no sound to render.
    openEditWith (trackXml (1, "<FILTER type=\"4bandEq\"/><FILTER type=\"volume\"/>"));
    auto& t = *track (1);

    freeze (t);

    EXPECT_FALSE (t.isFrozen (fe::Track::anyFreeze));
    EXPECT_EQ (chainOf (t), "4bandEq, volume");
    EXPECT_TRUE (bubbles().contains ("Nothing to freeze")) << bubbles().joinIntoString ("; ");
    // A refused freeze must not leave this flag set either.
    EXPECT_FALSE (edit->playbackRebuildInProgress);
}

TEST_F (TrackFreezeTest, DeletingTheFreezePointUnfreezesAtTheNextTurn)
{
    openEditWith (heavyTrack (1, 0.3));
    auto& t = *track (1);
    freeze (t);
    ASSERT_TRUE (t.isFrozen (fe::Track::individualFreeze));

    t.getPluginList().getFilters()[t.indexOfFreezePoint()]->removeFromParent();
    // Removing the plug-in doesn't unfreeze at once, so the loop has to run until the track
    // notices.
    EXPECT_TRUE (pumpUntil ([&] { return ! t.isFrozen (fe::Track::individualFreeze); }));
    EXPECT_EQ (chainOf (t), "4bandEq, volume, compressor");
}

TEST_F (TrackFreezeTest, MovingTheFreezePointRefreezesOnceButLoadingDoesNot)
{
    openEditWith (heavyTrack (1, 0.3));
    auto& t = *track (1);
    freeze (t);
    ASSERT_EQ (chainOf (t), "4bandEq*, freezePoint, volume, compressor");
    const auto firstWrite = t.getFreezeFile().getLastModificationTime();

    // Moved behind the compressor, as a drop does it: the keeper around the move.
    auto* point = t.getPluginList().getFilters()[1];
    // The keeper has to be made before the move and restored after it.
    auto keeper = fe::FreezePointFilter::createFreezeStateKeeper (point);
    ASSERT_NE (keeper, nullptr);
    // Index -1 appends, which puts the point behind the compressor.
    t.getPluginList().insertFilter (point->state, -1);
    keeper->restoreFreezeState();

    EXPECT_TRUE (pumpUntil ([&] { return chainOf (t) == "4bandEq*, volume*, compressor*, freezePoint"; }))
        << chainOf (t);
    EXPECT_TRUE (t.isFrozen (fe::Track::individualFreeze));
    // Counts the progress messages shown so far, which stand for the renders started.
    const auto renders = [&]
    {
        int n = 0;

        for (auto& item : services.getShownItems())
            n += item.kind == "progress" ? 1 : 0;

        return n;
    };

    const auto shownAfterRefreeze = renders();
    pumpFor (50);   // fixed: nothing more may happen
    EXPECT_EQ (renders(), shownAfterRefreeze);
    // Not strictly later: two writes close together can carry the same file time.
    EXPECT_GE (t.getFreezeFile().getLastModificationTime(), firstWrite);

    // Put back to the same place: no new freeze.
    keeper = fe::FreezePointFilter::createFreezeStateKeeper (point);
    // Nothing moved between making this keeper and restoring it, so the count must stand still.
    keeper->restoreFreezeState();
    pumpFor (50);   // fixed: nothing may happen
    EXPECT_EQ (renders(), shownAfterRefreeze);

    // Saved and opened again: the frozen track stays frozen and nothing renders.
    auto text = edit->state.createXml()->toString();
    // Taken before the Edit closes; the messages belong to services, which outlives it.
    const auto shownBefore = renders();
    edit = nullptr;
    auto editFile = project->getDirectory().getChildFile ("song.fervalineedit");
    editFile.replaceWithText (text);
    edit = std::make_unique<fe::Edit> (fe::Edit::noPlayback, nullptr, 1, fe::ProjectItemID (77, project->getProjectId()), editFile);
    pumpFor (50);   // fixed: a refreeze would show here
    // Looked up afresh, because t and point went with the old Edit.
    ASSERT_NE (track (1), nullptr);
    EXPECT_TRUE (track (1)->isFrozen (fe::Track::individualFreeze));
    EXPECT_EQ (renders(), shownBefore);
}

TEST_F (TrackFreezeTest, AFreezeWhoseFileHasGoneIsUndoneWhenTheEditLoads)
{
    openEditWith (heavyTrack (1, 0.3));
    freeze (*track (1));
    ASSERT_TRUE (track (1)->isFrozen (fe::Track::individualFreeze));

    auto text = edit->state.createXml()->toString();
    // The path is fetched while the track still exists; the saved text goes on describing a frozen
    // track.
    auto freezeFile = track (1)->getFreezeFile();
    edit = nullptr;
    ASSERT_TRUE (freezeFile.deleteFile());

    auto editFile = project->getDirectory().getChildFile ("song.fervalineedit");
    editFile.replaceWithText (text);
    edit = std::make_unique<fe::Edit> (fe::Edit::noPlayback, nullptr, 1, fe::ProjectItemID (77, project->getProjectId()), editFile);

    // No pumping here: the freeze must already be undone when the constructor returns.
    EXPECT_FALSE (track (1)->isFrozen (fe::Track::individualFreeze));
    EXPECT_EQ (chainOf (*track (1)), "4bandEq, volume, compressor");
}

TEST_F (TrackFreezeTest, ATrackThatFeedsAnotherIsNotFrozen)
{
    const auto tone = makeTone ("tone.wav", 0.3, 441, 0.4f);
    // Track 1 sends its output to track 2 instead of a device.
    openEditWith (trackXml (1, waveClip (tone, 0.0, 0.3), "track 2") + trackXml (2, {}));

    freeze (*track (1));

    EXPECT_FALSE (track (1)->isFrozen (fe::Track::anyFreeze));
    EXPECT_EQ (chainOf (*track (1)), "");
    // The answer is true for the receiving track only, so the refusal above can't be explained by
    // track 1 being fed itself.
    EXPECT_TRUE (track (2)->isFedByOtherTrack());
    EXPECT_FALSE (track (1)->isFedByOtherTrack());
}

} // namespace fervaline_test
