#include "fervaline_WaveClipTestSupport.h"

#include <fervaline_engine/model/clips/fervaline_EditClip.h>
#include <fervaline_engine/model/clips/fervaline_EditRenderJob.h>
#include <fervaline_engine/model/edit/fervaline_XmlEdit.h>
#include <fervaline_engine/model/export/fervaline_RenderOptions.h>
#include <fervaline_engine/utilities/fervaline_BackgroundJobManager.h>
#include <fervaline_engine/utilities/fervaline_Identifiers.h>
#include <fervaline_engine/audio_files/fervaline_AudioFileFormatManager.h>
#include <fervaline_engine/project/fervaline_ProjectManager.h>

#include <sys/stat.h>

using namespace fervaline_engine;

namespace
{
    /** An Edit of the project whose clips play other items: sources rendered in the background. */
    class EditClipRenderTest  : public fervaline_test::WaveClipEditTest
    {
    protected:
        void SetUp() override
        {
            WaveClipEditTest::SetUp();
            // Loud at its end: a reversed render is loud at its start.
            tone = makeItem ("tone", { "synth", "2", "sine", "440", "fade", "q", "1.9" });
        }

        void TearDown() override
        {
            edit = nullptr;
            EXPECT_TRUE (fervaline_test::pumpUntil ([] { return RenderManager::getInstance()->countRunningJobs() == 0; }, 30000));
            RenderManager::cleanUpAndDelete();
            BackgroundJobManager::resetForTests();
            tone = nullptr;
            WaveClipEditTest::TearDown();
        }

        /** An Edit item of the project with the tracks given (and the file's attributes). */
        ProjectItem::Ptr makeEditItem (const juce::String& name, const juce::String& tracks, double length,
                                       const juce::String& attributes = {})
        {
            auto f = project->getDirectory().getChildFile (name + ".fervalineedit");
            f.replaceWithText ("<EDIT " + attributes + ">" + tracks + "</EDIT>");
            auto item = project->createNewItem (f, "edit", name, {}, 1, false);

            if (item != nullptr)
                item->setLength (length);

            return item;
        }

        juce::String toneTrack (const juce::String& trackAttributes = {}) const
        {
            return "<TRACK mediaId=\"3/" + juce::String (++trackNumber) + "\" " + trackAttributes + ">"
                   + clipOf (tone, "start=\"0\" length=\"2\"") + "</TRACK>";
        }

        static juce::String editClipOf (const ProjectItem::Ptr& item, const juce::String& attributes = "start=\"0\" length=\"2\"")
        {
            return "<CLIP type=\"edit\" name=\"e\" source=\"" + item->getID().toString() + "\" " + attributes + "/>";
        }

        /** The host Edit with one edit clip of the source. */
        EditClip* openHost (const ProjectItem::Ptr& source, const juce::String& attributes = "start=\"0\" length=\"2\"")
        {
            open ("<TRACK mediaId=\"1/1\">" + editClipOf (source, attributes) + "</TRACK>");
            return track != nullptr ? dynamic_cast<EditClip*> (track->getClips()[0]) : nullptr;
        }

        /** Waits for the clip to play a finished render. */
        static bool waitForRender (EditClip& clip)
        {
            return fervaline_test::pumpUntil ([&clip] { return clip.getCurrentRenderJob() == nullptr
                                                                 && clip.getAudioFile().getFile().getFileName().startsWith ("render_")
                                                                 && clip.getAudioFile().getFile().existsAsFile(); }, 60000);
        }

        static juce::String soxStat (const juce::File& f, const juce::String& what, double start = 0.0, double length = -1.0)
        {
            int code = 0;
            juce::StringArray args { "sox", f.getFullPathName(), "-n" };

            if (length > 0.0)
                args.addArray ({ "trim", juce::String (start), juce::String (length) });

            args.add ("stat");
            auto out = fervaline_test::runProgram (args, code, 30000);

            for (auto& line : juce::StringArray::fromLines (out))
                if (line.startsWith (what))
                    return line.fromFirstOccurrenceOf (":", false, false).trim();

            return {};
        }

        static double soxiLength (const juce::File& f)
        {
            // The last line: sox may warn before it.
            int code = 0;
            auto lines = juce::StringArray::fromLines (fervaline_test::runProgram ({ "soxi", "-D", f.getFullPathName() }, code).trim());
            return lines[lines.size() - 1].getDoubleValue();
        }

        /** A value of `sox <file> -n stats` (its first column), e.g. "Pk lev dB" or "Length s". */
        static juce::String soxStats (const juce::File& f, const juce::String& what)
        {
            int code = 0;
            auto out = fervaline_test::runProgram ({ "sox", f.getFullPathName(), "-n", "stats" }, code, 30000);

            for (auto& line : juce::StringArray::fromLines (out))
                if (line.startsWith (what))
                    return line.substring (what.length()).trim().upToFirstOccurrenceOf (" ", false, false);

            return {};
        }

        /** The renders and hidden temporary files of a folder, by name. */
        static juce::StringArray renderFilesIn (const juce::File& folder)
        {
            juce::StringArray names;

            for (auto& f : folder.findChildFiles (juce::File::findFiles, false, "*"))
                if (f.getFileName().startsWith (".") || f.getFileName().startsWith ("render_"))
                    names.add (f.getFileName());

            names.sort (false);
            return names;
        }

        ProjectItem::Ptr tone;
        mutable int trackNumber = 0;
    };
}

//==============================================================================
TEST_F (EditClipRenderTest, AnEditClipPlaysARenderOfItsSourceAndItsReverse)
{
    auto source = makeEditItem ("source", toneTrack(), 2.0);
    auto* clip = openHost (source);
    ASSERT_NE (clip, nullptr);

    ASSERT_TRUE (waitForRender (*clip));
    EXPECT_FALSE (clip->hasRenderFailed());
    auto render = clip->getAudioFile().getFile();
    EXPECT_EQ (render.getFileName(), "render_" + juce::String (clip->getHash()) + ".wav");
    EXPECT_NEAR (soxiLength (render), 2.0, 0.01);
    EXPECT_GT (soxStat (render, "RMS     amplitude").getDoubleValue(), 0.05);
    EXPECT_EQ (clip->getClipMessage(), "");

    // Reversed: another hash in the low word only, and the loud end comes first.
    auto forwards = clip->getHash();
    clip->setIsReversed (true);
    EXPECT_EQ (clip->getHash() ^ forwards, (juce::int64) 768);
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return clip->getAudioFile().getFile() != render; }, 10000));
    ASSERT_TRUE (waitForRender (*clip));
    auto reversed = clip->getAudioFile().getFile();
    EXPECT_GT (soxStat (reversed, "RMS     amplitude", 0.0, 0.2).getDoubleValue(),
               5.0 * soxStat (reversed, "RMS     amplitude", 1.8, 0.2).getDoubleValue());
    EXPECT_LT (soxStat (render, "RMS     amplitude", 0.0, 0.2).getDoubleValue(),      // the control
               soxStat (render, "RMS     amplitude", 1.8, 0.2).getDoubleValue());
}

TEST_F (EditClipRenderTest, NothingToHearRendersSilenceOfTheRenderLength)
{
    auto source = makeEditItem ("quiet", toneTrack ("mute=\"1\""), 2.0);
    auto* clip = openHost (source);
    ASSERT_NE (clip, nullptr);

    // A muted track, then no track selected at all (the render writes the silence itself).
    for (auto noTracks : { false, true })
    {
        SCOPED_TRACE (noTracks ? "no tracks" : "muted");

        if (noTracks)
        {
            auto before = clip->getAudioFile().getFile();
            clip->setTracksToRender ({});
            ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return clip->getAudioFile().getFile() != before; }, 10000));
        }

        ASSERT_TRUE (waitForRender (*clip));
        EXPECT_FALSE (clip->hasRenderFailed());
        auto render = clip->getAudioFile().getFile();
        EXPECT_NEAR (soxiLength (render), 2.0, 0.01);
        EXPECT_EQ (soxStat (render, "Maximum amplitude").getDoubleValue(), 0.0);
    }
}

// No track listed: the job surely writes the silence itself (three blocks for 2 s), and is held
// after its first block. Cancelled there, it leaves neither its file nor a temporary one, and
// nothing of it is known to the file cache; let go (the control), the file is 2 s of silence.
TEST_F (EditClipRenderTest, CancellingWhileSilenceIsWrittenLeavesNoFileAndNothingCached)
{
    for (auto cancel : { false, true })
    {
        SCOPED_TRACE (cancel ? "cancelled" : "let go");

        // Stamps of their own: stamp-less files written in one second would share a render name.
        auto source = makeEditItem (cancel ? "held2" : "held1", toneTrack(), 2.0,
                                    "lastSignificantChange=\"" + juce::String (cancel ? 1002 : 1001) + "\"");
        auto* clip = openHost (source);
        ASSERT_NE (clip, nullptr);
        ASSERT_TRUE (waitForRender (*clip));
        const auto before = renderFilesIn (edit->getTempDirectory (false));

        // Only now held, so that nothing but this render can be caught.
        juce::WaitableEvent held (true), release (true);
        EditRenderJob::setSilenceBlockWrittenForTests ([&]
        {
            held.signal();
            release.wait (120000);
        });

        // Whatever fails below, the writer is let go and the seam cleared once no job runs.
        struct LetGo
        {
            juce::WaitableEvent& release;
            ~LetGo()
            {
                release.signal();
                fervaline_test::pumpUntil ([] { return RenderManager::getInstance()->countRunningJobs() == 0; }, 30000);
                EditRenderJob::setSilenceBlockWrittenForTests ({});
            }
        } letGo { release };

        clip->setTracksToRender ({});
        ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return held.wait (0); }, 60000)) << "the silence writer never ran";

        auto job = clip->getCurrentRenderJob();
        ASSERT_NE (job, nullptr);
        const auto destination = job->getDestination();
        auto running = RenderManager::getInstance()->findJobForFile (destination);
        ASSERT_NE (running, nullptr);
        EXPECT_LT (running->getProgress(), 1.0f);

        if (cancel)
            running->cancelJob();

        release.signal();
        running = nullptr;
        job = nullptr;

        // The clip hears of the end only once the pool has let the job go.
        ASSERT_TRUE (fervaline_test::pumpUntil ([clip] { return clip->getCurrentRenderJob() == nullptr; }, 60000));

        const auto file = destination.getFile();
        EXPECT_EQ (file.existsAsFile(), ! cancel);
        EXPECT_EQ (clip->hasRenderFailed(), cancel);
        EXPECT_EQ (AudioFile (file).getSampleRate() > 0.0, ! cancel) << "the file cache knows the render";

        auto made = renderFilesIn (file.getParentDirectory());

        for (auto& name : before)
            made.removeString (name);

        EXPECT_EQ (made, cancel ? juce::StringArray() : juce::StringArray (file.getFileName()));

        if (! cancel)
        {
            EXPECT_EQ (soxStats (file, "Pk lev dB"), "-inf");
            EXPECT_NEAR (soxStats (file, "Length s").getDoubleValue(), 2.0, 0.01);
        }
    }
}

TEST_F (EditClipRenderTest, AChangeSavedTwoLevelsDownGivesANewHashAndRender)
{
    auto c = makeEditItem ("C", toneTrack(), 2.0, "lastSignificantChange=\"100\"");
    auto b = makeEditItem ("B", "<TRACK mediaId=\"3/9\">" + editClipOf (c) + "</TRACK>", 2.0);
    auto a = makeEditItem ("A", "<TRACK mediaId=\"3/8\">" + editClipOf (b) + "</TRACK>" + toneTrack(), 2.0);
    auto* clip = openHost (a);
    ASSERT_NE (clip, nullptr);
    ASSERT_TRUE (fervaline_test::pumpUntil ([clip] { return clip->getReferencedEdits().size() == 3; }, 5000));
    ASSERT_TRUE (waitForRender (*clip));
    auto before = clip->getHash();
    auto firstRender = clip->getAudioFile().getFile();

    // C is saved with a new change stamp.
    auto xml = juce::parseXML ("<EDIT lastSignificantChange=\"200\">" + toneTrack() + "</EDIT>");
    auto summary = XmlEdit::getFor (c->getID());
    ASSERT_NE (summary, nullptr);
    summary->setXml (2.0, std::move (xml));
    summary->refresh();

    EXPECT_NE (clip->getHash(), before);
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return clip->getAudioFile().getFile() != firstRender; }, 10000));
    ASSERT_TRUE (waitForRender (*clip));
}

TEST_F (EditClipRenderTest, RenderingDisabledShowsSoAndCancelsTheRender)
{
    // Long enough to be still rendering when it is switched off.
    auto source = makeEditItem ("long", toneTrack(), 600.0);
    auto* clip = openHost (source);
    ASSERT_NE (clip, nullptr);
    ASSERT_TRUE (fervaline_test::pumpUntil ([clip] { return clip->getCurrentRenderJob() != nullptr; }, 20000));
    auto destination = clip->getCurrentRenderJob()->getDestination();

    clip->setRenderEnabled (false);
    EXPECT_EQ (clip->getClipMessage(), "Rendering disabled");
    ASSERT_TRUE (fervaline_test::pumpUntil ([clip] { return clip->getCurrentRenderJob() == nullptr; }, 20000));
    EXPECT_TRUE (fervaline_test::pumpUntil ([] { return RenderManager::getInstance()->countRunningJobs() == 0; }, 30000));
    EXPECT_FALSE (destination.getFile().existsAsFile());

    clip->setRenderEnabled (true);
    EXPECT_TRUE (fervaline_test::pumpUntil ([clip] { return clip->getCurrentRenderJob() != nullptr; }, 20000));
    clip->setRenderEnabled (false);
}

TEST_F (EditClipRenderTest, SourcesWithoutLengthOrTracksAndSourceTempo)
{
    // A source of no length: five seconds of wave info, nothing rendered.
    auto empty = makeEditItem ("empty", toneTrack(), 0.0);
    auto* clip = openHost (empty);
    ASSERT_NE (clip, nullptr);
    fervaline_test::pumpFor (50);
    EXPECT_EQ (clip->getWaveInfo().lengthInSamples, (juce::int64) (5.0 * clip->getWaveInfo().sampleRate));
    EXPECT_FALSE (clip->needsRender());

    // No tracks selected, and no source at all.
    auto source = makeEditItem ("src", toneTrack(), 2.0);
    clip = openHost (source);
    ASSERT_TRUE (fervaline_test::pumpUntil ([clip] { return clip->getSourceEdit() != nullptr; }, 5000));
    clip->setTracksToRender ({});
    EXPECT_EQ (clip->getClipMessage(), "No tracks selected to render");

    open ("<TRACK mediaId=\"1/1\"><CLIP type=\"edit\" name=\"e\" start=\"0\" length=\"2\"/></TRACK>");
    auto* unset = dynamic_cast<EditClip*> (track->getClips()[0]);
    ASSERT_NE (unset, nullptr);
    EXPECT_EQ (unset->getClipMessage(), "No source set");

    // A 12 s source at 100 bpm in a host at 120 bpm lasts as many beats: 10 s, following the tempo.
    auto slow = makeEditItem ("slow", "<TEMPOSEQUENCE><TEMPO startBeat=\"0\" bpm=\"100\"/>"
                                      "<TIMESIG numerator=\"3\" denominator=\"4\"/></TEMPOSEQUENCE>" + toneTrack(), 12.0);
    auto* followed = openHost (slow, "start=\"0\" length=\"12\"");
    ASSERT_NE (followed, nullptr);
    ASSERT_TRUE (fervaline_test::pumpUntil ([followed] { return followed->getAutoTempo(); }, 5000));
    EXPECT_NEAR (followed->getLength(), 10.0, 1e-6);
    EXPECT_EQ (followed->getLoopInfo().getNumerator(), 3);
}

TEST_F (EditClipRenderTest, OneFilePerTrackNamedAfterTheTrackAndCountingUp)
{
    auto source = makeEditItem ("multi", "<TRACK mediaId=\"3/1\" name=\"Drums\">" + clipOf (tone, "start=\"0\" length=\"2\"") + "</TRACK>"
                                         "<TRACK mediaId=\"3/2\" name=\"../Bass/x\">" + clipOf (tone, "start=\"0\" length=\"2\"") + "</TRACK>", 2.0);
    openHost (source);
    auto folder = project->getDirectory().getChildFile ("renders");
    folder.createDirectory();
    auto destination = AudioFile (folder.getChildFile ("out.wav"));
    folder.getChildFile ("out Drums Render 1.wav").replaceWithText ("taken");

    juce::ValueTree options (IDs::RENDER);
    {
        RenderOptions o (options, nullptr);
        o.renderTracksToSeparateFiles = true;
        o.setTrackIDs ({ ProjectItemID ("3/1"), ProjectItemID ("3/2") });
    }

    EditRenderJob::SourceRender render;
    render.options = options;
    render.sourceEdit = source->getID();

    struct Waiter  : public RenderManager::Job::Listener
    {
        void renderJobFinished (RenderManager::Job&, bool ok) override    { finished = true; succeeded = ok; }
        bool finished = false, succeeded = false;
    } waiter;

    auto job = EditRenderJob::getOrCreateRenderJob (destination, render);
    EXPECT_EQ (EditRenderJob::getOrCreateRenderJob (destination, render), job);
    job->addListener (&waiter);
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return waiter.finished; }, 60000));
    job->removeListener (&waiter);

    auto files = folder.findChildFiles (juce::File::findFiles, false, "*.wav");
    juce::StringArray names;

    for (auto& f : files)
        names.add (f.getFileName());

    names.sort (true);
    EXPECT_EQ (names.joinIntoString ("|"), "out ..Bassx Render 1.wav|out Drums Render 1.wav|out Drums Render 2.wav");
    EXPECT_NEAR (soxiLength (folder.getChildFile ("out Drums Render 2.wav")), 2.0, 0.01);
    EXPECT_EQ (project->getDirectory().getChildFile ("Bass").exists(), false);
}

//==============================================================================
TEST_F (EditClipRenderTest, ARenderIntoAReadOnlyProjectKeepsItsFileAndSaysWhyNoItemWasMade)
{
    auto render = [this] (const juce::String& name)
    {
        Renderer::Parameters p;
        p.edit = edit.get();
        p.outputFile = project->getDirectory().getChildFile (name);
        p.outputFormat = AudioFileFormatManager::getInstance().getWavFormat();
        p.bitDepth = 16;
        p.blockSize = 512;
        p.sampleRate = 44100.0;
        p.timeRange = { 0.0, edit->getLength() };
        p.tracksToRender.setRange (0, edit->getTotalNumTracks(), true);
        p.itemCategory = 5;

        struct Waiter  : public RenderManager::Job::Listener
        {
            void renderJobFinished (RenderManager::Job&, bool ok) override    { finished = true; succeeded = ok; }
            bool finished = false, succeeded = false;
        } waiter;

        RenderManager::JobPtr job (new EditRenderJob (p, false));
        job->addListener (&waiter);
        EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return waiter.finished; }, 60000));
        job->removeListener (&waiter);
        EXPECT_TRUE (waiter.succeeded) << name;
        return dynamic_cast<EditRenderJob*> (job.get())->getCreatedItems().size();
    };

    auto bubbles = [this]
    {
        juce::StringArray texts;

        for (auto& item : services.getShownItems())
            if (item.kind == "bubble")
                texts.add (item.text);

        return texts.joinIntoString ("|");
    };

    open (toneTrack());
    ASSERT_GT (edit->getLength(), 0.0);

    // The control: a writable project lists the render as a new item and says nothing.
    EXPECT_EQ (render ("listed.wav"), 1);
    EXPECT_EQ (bubbles(), "");

    // Read-only: the file stays, no item is made, and the bubble says why.
    auto projectFile = project->getFile();
    ASSERT_TRUE (project->save());
    ASSERT_EQ (::chmod (projectFile.getFullPathName().toRawUTF8(), 0444), 0);
    ProjectManager::resetForTests();
    auto* pm = ProjectManager::getInstance();
    project = pm->addProjectToFolder (projectFile, true, -1, pm->getActiveProjectsFolder());
    ASSERT_NE (project, nullptr);
    ASSERT_TRUE (project->isReadOnly());
    const auto itemsBefore = project->getNumItems();

    EXPECT_EQ (render ("unlisted.wav"), 0);
    EXPECT_EQ (bubbles(), "Couldn't add the new file to the project (because this project is read-only)");
    EXPECT_NEAR (soxiLength (project->getDirectory().getChildFile ("unlisted.wav")), edit->getLength(), 0.01);
    EXPECT_EQ (project->getNumItems(), itemsBefore);

    ::chmod (projectFile.getFullPathName().toRawUTF8(), 0644);
}
// A source Edit whose file keeps no tempo plays at the default tempo when it is loaded to render:
// in a host at that tempo its render plays at its own speed, as long as it is.
TEST_F (EditClipRenderTest, ASourceThatKeepsNoTempoPlaysInTimeAtTheDefaultTempo)
{
    auto source = makeEditItem ("untimed", toneTrack(), 2.0);
    ASSERT_FALSE (source->getSourceFile().loadFileAsString().contains ("TEMPO"));
    auto* clip = openHost (source);
    ASSERT_NE (clip, nullptr);
    ASSERT_TRUE (waitForRender (*clip));

    EXPECT_NEAR (clip->getLoopInfo().getNumBeats(), 4.0, 1.0e-9);     // 2 s at 120 bpm
    EXPECT_NEAR (clip->getEffectiveSpeedRatio(), 1.0, 1.0e-6);
    EXPECT_NEAR (clip->getLength(), 2.0, 1.0e-6);
}

// Two sources without change stamps, written in the same second, of different tones: each clip
// plays a render of its own source (judged by the tone's frequency), in a file of its own.
TEST_F (EditClipRenderTest, SourcesOfOneStampNeverShareARender)
{
    auto high = makeItem ("high", { "synth", "2", "sine", "1000" });
    const auto sameSecond = juce::Time::getCurrentTime() - juce::RelativeTime::hours (1);
    ProjectItem::Ptr sources[2];
    const ProjectItem::Ptr* tones[2] = { &tone, &high };

    for (int i = 0; i < 2; ++i)
    {
        auto f = project->getDirectory().getChildFile ("source" + juce::String (i) + ".fervalineedit");
        // Alike but for the tone: one track ID, which the render options count.
        ASSERT_TRUE (f.replaceWithText ("<EDIT><TRACK mediaId=\"3/10\">"
                                          + clipOf (*tones[i], "start=\"0\" length=\"2\"") + "</TRACK></EDIT>"));
        ASSERT_TRUE (f.setLastModificationTime (sameSecond));
        sources[i] = project->createNewItem (f, "edit", "source" + juce::String (i), {}, 1, false);
        ASSERT_NE (sources[i], nullptr);
        sources[i]->setLength (2.0);
    }

    ASSERT_EQ (XmlEdit::getFor (sources[0]->getID())->getLastSignificantChange(),
               XmlEdit::getFor (sources[1]->getID())->getLastSignificantChange()) << "the stamps must be alike";

    open ("<TRACK mediaId=\"1/1\">" + editClipOf (sources[0]) + "</TRACK><TRACK mediaId=\"1/2\">" + editClipOf (sources[1]) + "</TRACK>");
    EditClip* clips[2] = {};
    int found = 0;

    for (auto* t : edit->getClipTracks())
        for (auto* c : t->getClips())
            if (auto* ec = dynamic_cast<EditClip*> (c); ec != nullptr && found < 2)
                clips[found++] = ec;

    ASSERT_EQ (found, 2);
    ASSERT_TRUE (waitForRender (*clips[0]));
    ASSERT_TRUE (waitForRender (*clips[1]));
    EXPECT_NE (clips[0]->getHash(), clips[1]->getHash());
    EXPECT_NE (clips[0]->getAudioFile().getFile(), clips[1]->getAudioFile().getFile());

    // sox's rough frequency of a render is a fixed fraction of the tone's: the ratio tells.
    auto frequencyOf = [&] (int i) { return soxStat (clips[i]->getAudioFile().getFile(), "Rough   frequency", 0.2, 1.0).getDoubleValue(); };
    const auto low = frequencyOf (0), higher = frequencyOf (1);
    ASSERT_GT (low, 100.0);
    EXPECT_NEAR (higher / low, 1000.0 / 440.0, 0.1) << low << " Hz and " << higher << " Hz";
}
