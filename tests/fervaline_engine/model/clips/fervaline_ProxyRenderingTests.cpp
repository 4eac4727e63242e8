/*
 * Opens wave clips in a test Edit, lets their update timer or a hand-made job render a proxy, and
 * checks the resulting file's name, length, pitch, format and lifetime. A clip's settings decide
 * its hash and so its playback file; the update timer then asks the one generator for that file,
 * and a later update removes a proxy that no clip plays any more. Jobs run in the background while
 * the tests pump messages, so each step has to be waited for before its file is looked at. The
 * generator and the job pool outlive a single test, which is why the fixture drains them before
 * the Edit goes.
 */
#include "fervaline_WaveClipTestSupport.h"

#include <fervaline_engine/audio_files/fervaline_AudioFileInfo.h>
#include <fervaline_engine/audio_files/fervaline_AudioProxyGenerator.h>
#include <fervaline_engine/model/clips/fervaline_ProxyGeneratorJob.h>
#include <fervaline_engine/model/clips/fervaline_ProxyRenderingInfo.h>
#include <fervaline_engine/playback/fervaline_TransportControl.h>
#include <fervaline_engine/utilities/fervaline_BackgroundJobManager.h>

using namespace fervaline_engine;
using fervaline_test::pumpUntil;

namespace
{
    /** Clips whose proxies are rendered by the real generator into the Edit's temporary folder. */
    class ProxyTest  : public fervaline_test::WaveClipEditTest
    {
    protected:
        // The order matters: jobs may still use clips, so the pool has to be empty before the base
        // class takes the Edit down, and messages the jobs posted are delivered while their
        // receivers exist. The job manager is reset last, when nothing asks for its pool any more.
        void TearDown() override
        {
            // An EXPECT rather than an ASSERT, so that a job running past the 60 s is reported but
            // the remaining steps still happen.
            EXPECT_TRUE (pumpUntil ([] { return BackgroundJobManager::getInstance()->getPool().getNumJobs() == 0; }, 60000));
            fervaline_test::deliverPendingMessages();
            WaveClipEditTest::TearDown();
            BackgroundJobManager::resetForTests();
        }

        // The same generator serves the jobs that clips start from their timers and those the
        // tests begin by hand, so a query by proxy file finds either kind.
        static AudioProxyGenerator& generator()     { return AudioFileManager::getInstance().getAudioProxyGenerator(); }

        // Puts a single clip on a single track. The attributes are pasted into the clip's XML as
        // they are, so they need their own quotes. Callers check the result for null before using
        // it.
        WaveAudioClip* openClipOf (const ProjectItem::Ptr& item, const juce::String& attributes, int flags = Edit::noPlayback)
        {
            return open ("<TRACK mediaId=\"1/1\">" + clipOf (item, attributes) + "</TRACK>", flags);
        }

        /** Runs the clip's update timer to its end and waits for the proxy job it started. */
        static bool updateAndWait (AudioClipBase& clip)
        {
            // The two waits can't be swapped: it is the timer that starts the job, so asking the
            // generator first would find no job and return too early. True means only that no job
            // is left, which is also so after a failed render; callers therefore check the proxy
            // file themselves.
            clip.startUpdateTimer();
            clip.expediteUpdate();

            return pumpUntil ([&] { return ! clip.isUpdatePending(); }, 5000)
                && pumpUntil ([&] { return ! generator().hasActiveJobFor (clip.getPlaybackFile()); }, 120000);
        }

        // Looks only at the top level of the Edit's folder and needs a live Edit. An empty result
        // after a job has ended shows that the job renamed or removed what it was writing.
        juce::Array<juce::File> temporaryFiles() const
        {
            return edit->getTempDirectory (false).findChildFiles (juce::File::findFiles, false, "temp_proxy_*");
        }

        static double soxDuration (const juce::File& f)
        {
            // Takes the last line, as sox may print warnings before the number; without the trim,
            // the closing line break would make that last line empty and the duration 0. A failed
            // run gives -1, which no real length comes near.
            int exitCode = -1;
            auto out = fervaline_test::runProgram ({ "sox", "--i", "-D", f.getFullPathName() }, exitCode);
            return exitCode == 0 ? juce::StringArray::fromLines (out.trim()).strings.getLast().getDoubleValue() : -1.0;
        }

        /** The frequency sox's "stat" reports for the file. */
        static double soxRoughFrequency (const juce::File& f)
        {
            // The exit code is not looked at: a failed run prints no frequency line and so ends at
            // the -1 below. The label has three spaces, as sox pads it, and must match exactly.
            int exitCode = -1;
            auto out = fervaline_test::runProgram ({ "sox", f.getFullPathName(), "-n", "stat" }, exitCode);

            for (auto& line : juce::StringArray::fromLines (out))
                if (line.startsWith ("Rough   frequency:"))
                    return line.fromFirstOccurrenceOf (":", false, false).trim().getDoubleValue();

            return -1.0;
        }
    };
}

//==============================================================================
TEST_F (ProxyTest, ProxyHashFollowsWhatTheStretchDependsOn)
{
    auto item = makeItem ("loop", { "synth", "2", "sine", "500" });

    // One change to a freshly opened clip, and whether it must lead to another proxy.
    struct Case
    {
        const char* name;
        std::function<void (AudioClipBase&)> change;
        bool hashChanges;
    };

    const Case cases[] =
    {
        { "renaming the clip",          [] (AudioClipBase& c) { c.setName ("other"); },                    false },
        { "loop 0.01 s longer",         [] (AudioClipBase& c) { c.setLoopRange ({ 0.0, 1.01 }); },        true },
        { "pitch up a semitone",        [] (AudioClipBase& c) { c.setPitchChange (4.0f); },                true },
        { "another stretch mode",       [] (AudioClipBase& c) { c.setTimeStretchMode (TimeStretcher::elastiqueEfficient); }, true },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Opened anew for each case, so that the changes do not add up and every one starts from
        // the same loop, speed, pitch and mode.
        auto* clip = openClipOf (item, "start=\"0\" length=\"4\" loopStart=\"0\" loopLength=\"1\" speed=\"0.9\" pitchChange=\"3\" elastiqueMode=\"6\"");
        ASSERT_NE (clip, nullptr);

        // Both values are taken before the change, as the clip works with its new settings
        // afterwards.
        auto before = clip->getProxyHash();
        auto fileBefore = clip->getPlaybackFile();
        c.change (*clip);
        fervaline_test::deliverPendingMessages();

        // Hash and playback file must move together. If the hash changed alone, the clip would go
        // on playing a proxy of the old settings; if the file changed alone, a rename would cost a
        // new render.
        EXPECT_EQ (clip->getProxyHash() != before, c.hashChanges);
        EXPECT_EQ (clip->getPlaybackFile() != fileBefore, c.hashChanges);
    }

    // Speeds within 1e-5 of 1 play the source itself in an unpitched clip.
    for (auto [speed, stretched] : { std::pair { "1.00001", false }, std::pair { "1.0001", true } })
    {
        SCOPED_TRACE (speed);
        auto* clip = openClipOf (item, "start=\"0\" length=\"1\" speed=\"" + juce::String (speed) + "\" elastiqueMode=\"6\"");
        ASSERT_NE (clip, nullptr);
        EXPECT_EQ (clip->usesTimeStretchedProxy(), stretched);
        EXPECT_EQ (clip->getPlaybackFile() != clip->getAudioFile(), stretched);
    }
}

TEST_F (ProxyTest, ProxyNamesSayWhoseAndWhichSettings)
{
    auto wave = makeItem ("wave", { "synth", "1", "sine", "500" });
    auto flac = makeItem ("flac", { "synth", "1", "sine", "500" }, {}, ".flac");

    auto* stretched = openClipOf (wave, "start=\"0\" length=\"1\" speed=\"0.9\" elastiqueMode=\"6\"");
    ASSERT_NE (stretched, nullptr);
    auto folder = edit->getTempDirectory (false);
    // The clip's ID says whose proxy it is and the hash, in hex, which settings it was made with.
    // Two clips with equal settings therefore still have a file each, unlike the plain copies
    // below, whose name has no clip ID and which clips can share.
    EXPECT_EQ (stretched->getPlaybackFile().getFile(),
               folder.getChildFile ("clip_" + stretched->itemID.toFileNameString() + "_"
                                    + juce::String::toHexString (stretched->getProxyHash()) + ".wav"));

    // A source the cache cannot map plays a plain copy, named by the clip's own hash.
    auto* compressed = openClipOf (flac, "start=\"0\" length=\"1\"");
    ASSERT_NE (compressed, nullptr);
    // The precondition of the rest: a source the cache could map would be played directly and no
    // copy would be made.
    ASSERT_TRUE (compressed->getAudioFile().getInfo().needsCachedProxy);
    EXPECT_EQ (compressed->getPlaybackFile().getFile().getFileName(), "proxy_" + juce::String (compressed->getHash()) + ".wav");

    ASSERT_TRUE (updateAndWait (*compressed));
    auto copy = fervaline_test::readWaveFile (compressed->getPlaybackFile().getFile());
    auto original = fervaline_test::readWaveFile (compressed->getAudioFile().getFile());
    ASSERT_EQ (copy.getNumSamples(), 44100);
    ASSERT_EQ (copy.getNumChannels(), 2);
    // The sample is taken away from a zero crossing (12345 / 44100 s at 500 Hz is 139.97 cycles),
    // so a silent copy would not pass. Channel 1 shows that the second channel was copied as well.
    EXPECT_FLOAT_EQ (copy.getSample (1, 12345), original.getSample (1, 12345));

    auto* plain = openClipOf (wave, "start=\"0\" length=\"1\"");
    EXPECT_EQ (plain->getPlaybackFile(), plain->getAudioFile());
}

TEST_F (ProxyTest, StretchedProxyHasTheClipsLengthAndPitchAndIsMadeOnce)
{
    // 10 s at 1000 Hz played at 0.9 and 3 semitones up: 11.11 s at 1189 Hz.
    auto item = makeItem ("tone", { "synth", "10", "sine", "1000" });
    auto* clip = openClipOf (item, "start=\"2\" length=\"11.111111\" speed=\"0.9\" pitchChange=\"3\" elastiqueMode=\"6\"");
    ASSERT_NE (clip, nullptr);
    ASSERT_TRUE (clip->usesTimeStretchedProxy());
    // Only the name is settled here; the file does not exist until a job has run, which the check
    // during the drag relies on.
    auto proxy = clip->getPlaybackFile();

    // Nothing is asked for while the user drags in the Edit.
    edit->getTransport().setUserDragging (true);
    clip->startUpdateTimer();
    clip->expediteUpdate();
    fervaline_test::pumpFor (100);     // fixed: the 1 ms timer fires many times meanwhile, and must do nothing
    EXPECT_TRUE (clip->isUpdatePending());
    EXPECT_FALSE (generator().hasActiveJobFor (proxy) || proxy.getFile().exists());
    // Has to come before updateAndWait(): during a drag the update stays pending and its first
    // wait would run out after 5 s.
    edit->getTransport().setUserDragging (false);

    ASSERT_TRUE (updateAndWait (*clip));
    ASSERT_TRUE (proxy.getFile().existsAsFile()) << log.getLines().joinIntoString ("\n");
    EXPECT_EQ (clip->getLastProxyFile(), proxy);
    EXPECT_TRUE (temporaryFiles().isEmpty());

    // One sample of tolerance, as the length is no whole number of frames: 11.111111 s * 44100 is
    // 489999.995, and the file holds 490000.
    EXPECT_NEAR (soxDuration (proxy.getFile()), clip->getLength(), 1.0 / 44100.0);
    // sox's rough frequency is rough, but in proportion: the proxy's over the source's.
    auto sourceFrequency = soxRoughFrequency (clip->getAudioFile().getFile());
    // Guards the divisions below, as soxRoughFrequency() gives -1 when it finds no figure.
    ASSERT_GT (sourceFrequency, 0.0);
    // Three semitones are a factor of 1.189. The next semitone would be 1.260, so 0.01 is wide
    // enough for sox's estimate and still tells neighbouring pitches apart.
    EXPECT_NEAR (soxRoughFrequency (proxy.getFile()) / sourceFrequency, std::pow (2.0, 3.0 / 12.0), 0.01);

    // An existing proxy is used as it is.
    auto written = proxy.getFile().getLastModificationTime();
    auto size = proxy.getFile().getSize();
    // An old date makes a second render visible, as a rewritten file would carry the present time.
    // Months count from 0 in juce::Time, so this is 1 January.
    proxy.getFile().setLastModificationTime (juce::Time (2001, 0, 1, 12, 0));
    // Read back rather than compared with the value set, because a file system may store times
    // more coarsely.
    written = proxy.getFile().getLastModificationTime();
    ASSERT_TRUE (updateAndWait (*clip));
    EXPECT_EQ (proxy.getFile().getLastModificationTime(), written);
    EXPECT_EQ (proxy.getFile().getSize(), size);

    // New settings make a new proxy; the old one goes, as no clip plays it.
    clip->setPitchChange (5.0f);
    // The old proxy is removed in the course of this update, not by setPitchChange() alone, so
    // both files are checked only afterwards.
    ASSERT_TRUE (updateAndWait (*clip));
    auto newProxy = clip->getPlaybackFile();
    EXPECT_NE (newProxy, proxy);
    EXPECT_TRUE (newProxy.getFile().existsAsFile());
    EXPECT_FALSE (proxy.getFile().exists());
    EXPECT_NEAR (soxRoughFrequency (newProxy.getFile()) / sourceFrequency, std::pow (2.0, 5.0 / 12.0), 0.01);
}

TEST_F (ProxyTest, OnlyUnusedProxiesOfTheEditsOwnFolderAreDeleted)
{
    auto flac = makeItem ("shared", { "synth", "1", "sine", "500" }, {}, ".flac");

    // Two clips of one compressed source share its plain proxy; one of them moving to a
    // stretched proxy leaves it to the other.
    auto* first = open ("<TRACK mediaId=\"1/1\">" + clipOf (flac, "start=\"0\" length=\"1\"")
                        + clipOf (flac, "start=\"2\" length=\"1\"") + "</TRACK>");
    ASSERT_NE (first, nullptr);
    auto* second = dynamic_cast<AudioClipBase*> (track->getClips()[1]);
    ASSERT_NE (second, nullptr);
    ASSERT_TRUE (updateAndWait (*first));
    ASSERT_TRUE (updateAndWait (*second));
    auto shared = first->getPlaybackFile();
    // The clips have different IDs but one file, as a plain proxy is named by a hash that is equal
    // for both.
    ASSERT_EQ (shared, second->getPlaybackFile());
    ASSERT_TRUE (shared.getFile().existsAsFile());

    first->setPitchChange (2.0f);
    ASSERT_TRUE (updateAndWait (*first));
    EXPECT_TRUE (first->getPlaybackFile().getFile().existsAsFile());
    EXPECT_TRUE (shared.getFile().existsAsFile()) << "the other clip still plays it";

    // With this change the last user of the plain proxy leaves it, so this clip's update is the
    // one that must delete the file.
    second->setPitchChange (2.0f);
    ASSERT_TRUE (updateAndWait (*second));
    EXPECT_FALSE (shared.getFile().exists()) << "nobody plays it any more";

    // A file the clip played that is not the Edit's own stays, also one whose folder differs
    // from the temporary folder only in case.
    auto tempFolder = edit->getTempDirectory (true);
    // Where file names are case-sensitive, the upper-case sibling is a different folder. A
    // comparison of paths that ignored case would take it for the Edit's own and delete the user's
    // file in it.
    struct Case { const char* name; juce::File folder; };
    const Case cases[] =
    {
        { "beside the project", project->getDirectory().getChildFile ("elsewhere") },
        { "temporary folder in other case", tempFolder.getSiblingFile (tempFolder.getFileName().toUpperCase()) },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_TRUE (c.folder.createDirectory());
        auto played = c.folder.getChildFile ("played.wav");
        ASSERT_TRUE (fervaline_test::runSox ({ "-n", "-r", "44100", "-c", "2", "-b", "16", played.getFullPathName(), "synth", "1", "sine", "300" }));
        auto item = project->createNewItem (played, "wave", "played", {}, 5, false);
        auto next = makeItem (juce::String ("next ") + c.name, { "synth", "1", "sine", "200" });

        auto* clip = openClipOf (item, "start=\"0\" length=\"1\"");
        ASSERT_NE (clip, nullptr);
        ASSERT_TRUE (updateAndWait (*clip));
        // The clip has to remember the file as the last one it played; otherwise the change of
        // source would leave nothing to consider for deletion and the check at the end would prove
        // nothing.
        ASSERT_EQ (clip->getLastProxyFile(), AudioFile (played));

        clip->setSourceID (next->getID());
        ASSERT_TRUE (updateAndWait (*clip));
        EXPECT_EQ (clip->getLastProxyFile(), AudioFile (next->getSourceFile()));
        EXPECT_TRUE (played.existsAsFile());
    }
}

TEST_F (ProxyTest, FailedOrCancelledJobsKeepTheOldProxyAndLeaveNoTemporaryFile)
{
    // A minute of sound, which at 0.9 becomes 66.67 s, keeps the render going long enough to be
    // caught in the middle.
    auto item = makeItem ("long", { "synth", "60", "sine", "440" });
    auto* clip = openClipOf (item, "start=\"0\" length=\"66.666\" speed=\"0.9\" elastiqueMode=\"6\"");
    ASSERT_NE (clip, nullptr);

    auto proxy = clip->getPlaybackFile();
    // Any short file will do as the old proxy: it is only compared byte by byte and never played.
    auto oldProxy = makeItem ("old", { "synth", "0.5", "sine", "300" })->getSourceFile();
    juce::MemoryBlock oldBytes;
    oldProxy.loadFileAsData (oldBytes);

    // Holds when a job writes to a temporary file and replaces the proxy only after success. A job
    // that wrote straight to the proxy would fail the byte comparison, and one that forgot to tidy
    // up would fail the second check.
    auto expectOldProxyKept = [&]
    {
        juce::MemoryBlock now;
        proxy.getFile().loadFileAsData (now);
        EXPECT_TRUE (now == oldBytes);
        EXPECT_TRUE (temporaryFiles().isEmpty());
    };

    // Cancelled in the middle, run by the generator (which must not hold its lock meanwhile).
    {
        auto* job = new ProxyGeneratorJob (clip->getAudioFile(), proxy, *clip, true);
        generator().beginJob (job);
        ASSERT_TRUE (oldProxy.copyFileTo (proxy.getFile()));   // after the check for a valid proxy
        // Progress above 5% shows that the render itself is running, so the cancel below hits it
        // halfway and not while it waits in the pool.
        ASSERT_TRUE (pumpUntil ([&] { return generator().getJobProgressFor (proxy) > 0.05f; }, 60000));

        // Times a single query made during the render. Had the generator kept its lock for the
        // whole job, the query would last until the render ended, far beyond 100 ms.
        auto asked = juce::Time::getMillisecondCounterHiRes();
        EXPECT_TRUE (generator().hasActiveJobFor (proxy));
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - asked, 100.0) << "the render holds no lock the queries wait for";

        job->signalJobShouldExit();
        ASSERT_TRUE (pumpUntil ([&] { return ! generator().hasActiveJobFor (proxy); }, 10000));
        expectOldProxyKept();
    }

    // A source that cannot be read, or an empty one, fails with a message.
    auto empty = project->getDirectory().getChildFile ("empty.wav");
    // Trimming to nothing leaves a proper WAV header with no frames, so this source can be opened
    // and fails for its length, while the text file below fails as no audio at all.
    ASSERT_TRUE (fervaline_test::runSox ({ "-n", "-r", "44100", "-c", "2", "-b", "16", empty.getFullPathName(), "trim", "0", "0" }));
    auto garbage = project->getDirectory().getChildFile ("garbage.wav");
    garbage.replaceWithText ("not audio at all");

    for (auto& source : { empty, garbage })
    {
        SCOPED_TRACE (source.getFileName());
        // Cleared for each source, so that the message of the first cannot stand in for a missing
        // one from the second.
        log.clear();
        // Rendered directly on the test's thread without the generator, which gives the result as
        // a return value. The proxy still holds the old bytes from the cancelled job above.
        ProxyGeneratorJob job (AudioFile (source), proxy, *clip, true);
        EXPECT_FALSE (job.render());
        expectOldProxyKept();
        EXPECT_TRUE (log.contains ("*** ERROR: Could not create the proxy")) << log.getLines().joinIntoString ("\n");
    }

    // A target that takes no more bytes.
    {
        ProxyGeneratorJob job (clip->getAudioFile(), proxy, *clip, true);
        // On Linux this device can be opened but fails each write as if the disk were full. A
        // render that checked only the opening of its target would report success here.
        EXPECT_FALSE (job.renderToFile (AudioFile (juce::File ("/dev/full"))));
    }
}

TEST_F (ProxyTest, SourceDeletedWhileRenderingFailsTheJob)
{
    auto item = makeItem ("doomed", { "synth", "60", "sine", "440" });
    auto* clip = openClipOf (item, "start=\"0\" length=\"66.666\" speed=\"0.9\" elastiqueMode=\"6\"");
    ASSERT_NE (clip, nullptr);
    auto proxy = clip->getPlaybackFile();

    generator().beginJob (new ProxyGeneratorJob (clip->getAudioFile(), proxy, *clip, true));
    // The source must go in the middle of the render; deleted earlier, it would test only a job
    // that cannot start.
    ASSERT_TRUE (pumpUntil ([&] { return generator().getJobProgressFor (proxy) > 0.05f; }, 60000));
    ASSERT_TRUE (clip->getAudioFile().deleteFile());

    ASSERT_TRUE (pumpUntil ([&] { return ! generator().hasActiveJobFor (proxy); }, 60000));
    // Unlike in the cancelled case there was no proxy before, so nothing at all may stand at its
    // path: a half-written file there would later be taken for a finished one.
    EXPECT_FALSE (proxy.getFile().exists());
    EXPECT_TRUE (temporaryFiles().isEmpty());
    EXPECT_TRUE (log.contains ("*** ERROR: Cannot read")) << log.getLines().joinIntoString ("\n");
}

TEST_F (ProxyTest, ProxyFilesFollowTheSourceFormat)
{
    struct Case
    {
        const char* name;
        juce::StringArray format;
        const char* extension;
        // What the proxy must have, not what the source has.
        int bits, channels;
        double rate;
    };

    // Sources of 8 bits are raised to 16 while 24 bits are kept, six channels are reduced to two
    // while mono stays mono, and the sample rate is always the source's.
    const Case cases[] =
    {
        { "8 bit",      { "-b", "8" },          ".wav",  16, 2, 44100.0 },
        { "24 bit",     { "-b", "24" },         ".wav",  24, 2, 44100.0 },
        { "aiff",       { "-t", "aiff" },       ".aiff", 16, 2, 44100.0 },
        { "6 channels", { "-c", "6" },          ".wav",  16, 2, 44100.0 },
        { "192 kHz",    { "-r", "192000" },     ".wav",  16, 2, 192000.0 },
        { "mono",       { "-c", "1" },          ".wav",  16, 1, 44100.0 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto item = makeItem (juce::String ("source ") + c.name, { "synth", "1", "sine", "700" }, c.format, c.extension);
        auto* clip = openClipOf (item, "start=\"0\" length=\"1.111111\" speed=\"0.9\" elastiqueMode=\"6\"");
        ASSERT_NE (clip, nullptr);

        // Makes sure the source does carry the AIFF mark; without it the check that the proxy
        // lacks the mark would pass for no reason.
        if (juce::String (c.name) == "aiff")
        {
            ASSERT_EQ (clip->getAudioFile().getMetadata().getValue ("MetaDataSource", {}), "AIFF");
        }

        ASSERT_TRUE (updateAndWait (*clip));
        auto proxy = clip->getPlaybackFile();
        ASSERT_TRUE (proxy.getFile().existsAsFile()) << log.getLines().joinIntoString ("\n");

        auto info = AudioFileInfo::readFrom (proxy);
        EXPECT_EQ (info.bitsPerSample, c.bits);
        EXPECT_EQ (info.numChannels, c.channels);
        EXPECT_EQ (info.sampleRate, c.rate);
        // The proxy is a WAV file whatever its source was, so metadata that names AIFF as its
        // origin must not be copied into it.
        EXPECT_NE (info.metadata.getValue ("MetaDataSource", {}), "AIFF");
        // The length is rounded, not cut off: 1.111111 s gives 48999.995 frames at 44100 Hz, so
        // 49000, and 213333.3 at 192 kHz, so 213333.
        EXPECT_EQ (info.lengthInSamples, (juce::int64) std::llround (1.111111 * c.rate));
    }
}

TEST_F (ProxyTest, RenderWritesWholeBlocksAndEndsAtTheClipEnd)
{
    auto item = makeItem ("ten", { "synth", "10", "sine", "500" });
    auto* clip = openClipOf (item, "start=\"0\" length=\"10\" pitchChange=\"1\" elastiqueMode=\"6\"");
    ASSERT_NE (clip, nullptr);

    auto info = clip->createProxyRenderingInfo();
    // Ten seconds are 441000 frames, which 431 equal blocks cannot divide evenly. The last block
    // therefore reaches past the clip's end, and the length check below shows that the surplus is
    // not written.
    EXPECT_EQ (info->getNumBlocks (44100.0), 431);
    EXPECT_EQ (info->mode, TimeStretcher::elastiquePro);
    ASSERT_EQ (info->segments.size(), (size_t) 1);
    EXPECT_DOUBLE_EQ (info->segments[0].time, 0.0);

    ASSERT_TRUE (updateAndWait (*clip));
    EXPECT_EQ (clip->getPlaybackFile().getLengthInSamples(), 441000);

    // A loop played four times: four blocks joined by crossfades, and no gap between them.
    auto* looped = openClipOf (item, "start=\"0\" length=\"4\" loopStart=\"0.5\" loopLength=\"1\" pitchChange=\"1\" elastiqueMode=\"6\"");
    ASSERT_NE (looped, nullptr);
    auto loopInfo = looped->createProxyRenderingInfo();
    // A 4 s clip over a 1 s loop gives one segment for each pass.
    ASSERT_EQ (loopInfo->segments.size(), (size_t) 4);
    // Segment 1 has a neighbour on either side, so it must fade at both of its ends.
    EXPECT_TRUE (loopInfo->segments[1].crossfadeIn && loopInfo->segments[1].crossfadeOut);
    ASSERT_TRUE (updateAndWait (*looped));
    auto audio = fervaline_test::readWaveFile (looped->getPlaybackFile().getFile());
    ASSERT_EQ (audio.getNumSamples(), 4 * 44100);

    // Steps through the file in windows of 441 frames, or 10 ms. The tone, 500 Hz raised a
    // semitone to about 530 Hz, completes some five cycles in each, so the level stays steady and
    // only missing sound can bring it below 0.1.
    for (int window = 0; window < 4 * 44100 - 441; window += 441)
        ASSERT_GT (audio.getRMSLevel (0, window, 441), 0.1f) << "a gap at " << window / 44100.0 << " s";

    clip = openClipOf (item, "start=\"0\" length=\"10\" pitchChange=\"1\" elastiqueMode=\"6\"");

    // A mode 0 clip that still needs a proxy (its pitch) renders with the default stretcher.
    clip->setTimeStretchMode (TimeStretcher::disabled);
    EXPECT_TRUE (clip->usesTimeStretchedProxy());
    EXPECT_EQ (clip->createProxyRenderingInfo()->mode, TimeStretcher::elastiquePro);
}

// A clip that follows the tempo, at its file's own tempo, plays its file untouched: the proxy is
// the file's frames as they are. At another tempo it is stretched (the control).
TEST_F (ProxyTest, AClipFollowingTheTempoAtItsFilesOwnTempoIsACopyOfTheFile)
{
    // Noise never repeats itself, so even a shift by one frame gives large differences, where a
    // sine could still line up with itself.
    auto item = makeItem ("beat", { "synth", "2", "whitenoise", "vol", "0.5" });
    auto source = fervaline_test::readWaveFile (item->getSourceFile());

    struct Case { const char* name; double bpm; bool copied; };
    const Case cases[] = { { "the file's own tempo", 120.0, true }, { "a slower Edit", 100.0, false } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The clip spans four beats at either tempo: 2 s at 120 bpm and 2.4 s at 100. The file has
        // four beats in 2 s, so its own tempo is 120 and only the second case needs stretching.
        auto* clip = open ("<TEMPOSEQUENCE><TEMPO startBeat=\"0\" bpm=\"" + juce::String (c.bpm) + "\" curve=\"1\"/>"
                           "<TIMESIG numerator=\"4\" denominator=\"4\" startBeat=\"0\"/></TEMPOSEQUENCE>"
                           "<TRACK mediaId=\"1/1\">"
                           + clipOf (item, "start=\"0\" length=\"" + juce::String (2.0 * 120.0 / c.bpm) + "\" autoTempo=\"1\"",
                                     "<LOOPINFO numBeats=\"4\" numerator=\"4\" denominator=\"4\" rootNote=\"-1\"/>")
                           + "</TRACK>");
        ASSERT_NE (clip, nullptr);
        // True for both tempos: even at the file's own tempo the clip plays a rendered proxy, so
        // the comparison below is about the render and not about the source played directly.
        ASSERT_TRUE (clip->usesTimeStretchedProxy());
        ASSERT_TRUE (updateAndWait (*clip));

        auto proxy = fervaline_test::readWaveFile (clip->getPlaybackFile().getFile());
        // Keeps the loop below inside the proxy, which may be longer than the source, as it is at
        // 100 bpm.
        ASSERT_GE (proxy.getNumSamples(), source.getNumSamples());
        float worst = 0.0f;

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < source.getNumSamples(); ++i)
                worst = juce::jmax (worst, std::abs (proxy.getSample (ch, i) - source.getSample (ch, i)));

        // The toolkit's writer scales floats by 2^31 - 1 before it drops to 16 bits, so a sample
        // above 0.5 may come back one step lower: that is all a copy may differ by.
        if (c.copied)
            EXPECT_LE (worst, 1.0f / 32768.0f);
        else
            EXPECT_GT (worst, 0.1f);
    }
}

TEST_F (ProxyTest, EditsWithoutProxiesTouchNoProxies)
{
    auto item = makeItem ("tone", { "synth", "1", "sine", "500" });
    auto* clip = openClipOf (item, "start=\"0\" length=\"1.111111\" speed=\"0.9\" elastiqueMode=\"6\"");
    ASSERT_TRUE (updateAndWait (*clip));
    auto proxy = clip->getPlaybackFile();
    ASSERT_TRUE (proxy.getFile().existsAsFile());

    // A second Edit object of the same Edit, opened to render, shares its temporary folder: its
    // clips play their sources and leave every proxy alone, also when their settings change.
    Edit rendering (Edit::noPlayback | Edit::noProxies, nullptr, 1, edit->getProjectItemID(),
                    project->getDirectory().getChildFile ("song.fervalineedit"));
    // The precondition: only with a shared folder could the second Edit reach the first one's
    // proxy at all.
    ASSERT_EQ (rendering.getTempDirectory (false), edit->getTempDirectory (false));
    auto* renderingClip = dynamic_cast<AudioClipBase*> (collectAudioTracks (rendering)[0]->getClips()[0]);
    ASSERT_NE (renderingClip, nullptr);
    // The clip has a speed of 0.9 and would need a proxy in an ordinary Edit; the noProxies flag
    // makes it play its source.
    EXPECT_EQ (renderingClip->getPlaybackFile(), renderingClip->getAudioFile());

    renderingClip->setPitchChange (2.0f);
    renderingClip->startUpdateTimer();
    EXPECT_FALSE (renderingClip->isUpdatePending());

    fervaline_test::pumpFor (700);     // fixed: past a 600 ms timer, during which nothing may happen
    EXPECT_TRUE (proxy.getFile().existsAsFile());
    // The first Edit's proxy must be the only file, which rules out a new proxy for the changed
    // pitch as well as a temporary one.
    EXPECT_EQ (edit->getTempDirectory (false).findChildFiles (juce::File::findFiles, false).size(), 1);
}

TEST_F (ProxyTest, ClosingAnEditEndsItsProxyJobsAndKeepsFinishedProxies)
{
    auto shortItem = makeItem ("short", { "synth", "1", "sine", "500" });
    auto longItem = makeItem ("long", { "synth", "60", "sine", "440" });
    open ("<TRACK mediaId=\"1/1\">" + clipOf (shortItem, "start=\"0\" length=\"1.111111\" speed=\"0.9\" elastiqueMode=\"6\"")
            + clipOf (longItem, "start=\"2\" length=\"66.666\" speed=\"0.9\" elastiqueMode=\"6\"") + "</TRACK>");
    auto clips = track->getClips();
    ASSERT_EQ (clips.size(), 2);
    auto* finished = dynamic_cast<AudioClipBase*> (clips[0]);
    auto* running = dynamic_cast<AudioClipBase*> (clips[1]);
    ASSERT_TRUE (updateAndWait (*finished));

    // Copied now, because the clips are gone once the Edit is closed and could not be asked for
    // their files.
    auto finishedProxy = finished->getPlaybackFile(), runningProxy = running->getPlaybackFile();
    ASSERT_TRUE (finishedProxy.getFile().existsAsFile());
    // Begun by hand, as updateAndWait() would return only after the render had ended, and the Edit
    // has to be closed in the middle of it.
    generator().beginJob (new ProxyGeneratorJob (running->getAudioFile(), runningProxy, *running, true));
    ASSERT_TRUE (pumpUntil ([&] { return generator().getJobProgressFor (runningProxy) > 0.05f; }, 60000));

    edit = nullptr;

    // Asked once, without pumping: closing the Edit must itself have ended the job, as the job was
    // given a clip that no longer exists.
    EXPECT_FALSE (generator().hasActiveJobFor (runningProxy));
    EXPECT_FALSE (runningProxy.getFile().exists());
    EXPECT_TRUE (finishedProxy.getFile().existsAsFile());
    // Searches the folder through the proxy's own path, since temporaryFiles() needs the Edit that
    // has just been closed.
    EXPECT_TRUE (runningProxy.getFile().getParentDirectory().findChildFiles (juce::File::findFiles, false, "temp_proxy_*").isEmpty());
}
