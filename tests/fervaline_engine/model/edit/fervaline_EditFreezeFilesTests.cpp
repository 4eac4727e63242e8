/*
 * Freezes small Edits built from generated tones and checks the files this leaves on disk: how
 * many there are, how long and how loud each is, and when they are discarded or not made at all. A
 * typical test writes tones with makeTone, opens an Edit with openEditWith and freezes tracks with
 * freezeEditWide. It then finds a device's file through fileFor and measures it. The last test
 * calls updateFrozenTracks itself, to control exactly when the work happens.
 */
#include "../tracks/fervaline_FreezeTestSupport.h"

#include <fervaline_engine/model/edit/fervaline_EditTempFiles.h>

namespace fervaline_test
{

namespace fe = fervaline_engine;

class EditFreezeFilesTest  : public FreezeTest
{
protected:
    juce::File fileFor (const fe::OutputDevice& d) const
    {
        // The name is put together here from the Edit's prefix and the device ID, so a change to
        // the naming scheme has to be made here too.
        return edit->getTempDirectory (false).getChildFile (edit->getFreezeFilePrefix() + d.getDeviceID() + ".freeze");
    }

    float peakOf (const juce::File& f) const
    {
        // The reader takes over the stream, and the true has the stream deleted as well if no
        // reader can be made.
        std::unique_ptr<juce::AudioFormatReader> reader (fe::AudioFileFormatManager::getInstance().getFloatFormat()
                                                           ->createReaderFor (new juce::FileInputStream (f), true));

        // No real peak is negative, so an unreadable file fails the comparison instead of passing
        // for silence.
        if (reader == nullptr)
            return -1.0f;

        juce::AudioBuffer<float> b ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&b, 0, b.getNumSamples(), 0, true, true);
        return b.getMagnitude (0, b.getNumSamples());
    }

    void freezeEditWide (std::initializer_list<int> ids)
    {
        for (auto id : ids)
            track (id)->setFrozen (true, fe::Track::groupFreeze);

        // Freezing only requests the update, so it must still be pending here. A failed ASSERT
        // leaves just this helper, which is why the tests check the file count again.
        ASSERT_TRUE (edit->isFrozenTrackUpdatePending());
        ASSERT_TRUE (pumpUntil ([&] { return ! edit->isFrozenTrackUpdatePending() && ! edit->playbackRebuildInProgress; }));
    }
};

//==============================================================================
TEST_F (EditFreezeFilesTest, EachDeviceGetsOneFileOfItsOwnUnmutedTracksFiveSecondsLonger)
{
    // The two peaks differ so that a file's level shows which tone went into it.
    const auto quiet = makeTone ("quiet.wav", 0.5, 441, 0.25f), loud = makeTone ("loud.wav", 3.0, 441, 0.5f);
    openEditWith (trackXml (1, waveClip (quiet, 0.0, 0.5), "Speakers", "solo=\"1\"")
                   + trackXml (2, waveClip (quiet, 0.0, 1.0), "Headphones")
                   + trackXml (3, waveClip (loud, 0.0, 3.0), "Speakers", "mute=\"1\""));

    EXPECT_EQ (edit->getFreezeFilePrefix(), "freeze_" + edit->getProjectItemID().toFileNameString() + "_");
    freezeEditWide ({ 1, 2, 3 });

    ASSERT_EQ (edit->getFrozenTracksFiles().size(), 2) << bubbles().joinIntoString ("; ");
    // The unmuted clip's 0.5 s plus 5 s makes 5.5 s; counting the muted 3 s clip would give 8 s.
    EXPECT_EQ (readFloatHeader (fileFor (*speakers)), "44100 " + juce::String (5.5 * 44100) + " 2");
    EXPECT_EQ (readFloatHeader (fileFor (*headphones)), "44100 " + juce::String (6 * 44100) + " 2");

    // The muted loud track is left out of its device's file.
    EXPECT_NEAR (peakOf (fileFor (*speakers)), 0.25f, 0.01f);
    EXPECT_NEAR (peakOf (fileFor (*headphones)), 0.25f, 0.01f);

    // Freezing clears the solo track 1 was opened with but leaves track 3's mute alone.
    EXPECT_FALSE (track (1)->isSolo (false));
    EXPECT_TRUE (track (3)->isMuted (false));

    // The files count as derived: a purge may take them.
    EXPECT_TRUE (fe::EditTempFiles::isDerived (fe::EditTempFiles::getKind (fileFor (*speakers).getFileName())));
}

TEST_F (EditFreezeFilesTest, FilesThatNoLongerFitTheDevicesOrTracksAreThrownAway)
{
    const auto tone = makeTone ("tone.wav", 0.5, 441, 0.25f);

    struct Case { const char* name; juce::String extraFile; bool unfreezeTracks; bool keeps; };

    const Case cases[] = {
        { "every file has its device",      {},                       false, true },
        { "a file of an unknown device",    "ffff0000.freeze",        false, false },
        { "a junk name after the prefix",   "not a device id.freeze", false, false },
        { "no track frozen any more",       {},                       true,  false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        openEditWith (trackXml (1, waveClip (tone, 0.0, 0.5)) + trackXml (2, waveClip (tone, 0.0, 0.5), "Headphones"));
        freezeEditWide ({ 1, 2 });
        ASSERT_EQ (edit->getFrozenTracksFiles().size(), 2);

        // With the Edit's own prefix the planted file is taken for one of its freeze files.
        if (c.extraFile.isNotEmpty())
            edit->getTempDirectory (false).getChildFile (edit->getFreezeFilePrefix() + c.extraFile).replaceWithText ("x");

        if (c.unfreezeTracks)
            for (int id : { 1, 2 })
                track (id)->state.setProperty (fe::IDs::frozen, false, nullptr);

        // One misfit is enough: the two good files are dropped with it and both tracks come out
        // unfrozen.
        edit->readFrozenTracksFiles();

        EXPECT_EQ (edit->getFrozenTracksFiles().isEmpty(), ! c.keeps);
        EXPECT_EQ (track (1)->isFrozen (fe::Track::groupFreeze), c.keeps);
        EXPECT_EQ (track (2)->isFrozen (fe::Track::groupFreeze), c.keeps);

        // Only the case that keeps its files has any listed here; they are deleted so that none
        // are left for the next case.
        for (auto& f : edit->getFrozenTracksFiles())
            f.deleteFile();
    }
}

TEST_F (EditFreezeFilesTest, ASuspendedEditMakesNoFreezeFiles)
{
    const auto tone = makeTone ("tone.wav", 0.5, 441, 0.25f);
    openEditWith (trackXml (1, waveClip (tone, 0.0, 0.5), "Speakers", "frozen=\"0\""));
    track (1)->state.setProperty (fe::IDs::frozen, true, nullptr);

    {
        // Suspensions nest, so the end of the inner one must not lift the outer one.
        const fe::Edit::ScopedPlaybackSuspension outer (*edit);

        {
            const fe::Edit::ScopedPlaybackSuspension inner (*edit);
        }

        EXPECT_TRUE (edit->playbackRebuildInProgress);
        edit->updateFrozenTracks();
        EXPECT_TRUE (edit->getFrozenTracksFiles().isEmpty());
    }

    EXPECT_FALSE (edit->playbackRebuildInProgress);
    edit->updateFrozenTracks();
    EXPECT_EQ (edit->getFrozenTracksFiles().size(), 1);
}

} // namespace fervaline_test
