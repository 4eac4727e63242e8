/*
 * Checks the temporary Edits built for auditioning a clip, an audio file or a MIDI file, along
 * with the plain single-track Edit. The fixture writes small wave files and an Edit file to disk
 * and opens that Edit, which then serves as the source of a clip or as the Edit to follow. The
 * tests build a preview from it and compare tempo, key, clip placement, output and the flag that
 * reports a tempo match. Opening an Edit needs a project, since the Edit's ID is formed from the
 * project's, so the helper makes one when the test has not.
 */
#include "fervaline_EditFileTestFixture.h"

#include <fervaline_engine/model/clips/fervaline_MidiClip.h>
#include <fervaline_engine/model/clips/fervaline_WaveAudioClip.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/model/tracks/fervaline_TrackOutput.h>
#include <fervaline_engine/audio_files/fervaline_AudioFileManager.h>

using namespace fervaline_engine;

namespace
{
    // Holds the project and the source Edit as members, so both outlive the previews, which are
    // locals of the test bodies and are destroyed first.
    class PreviewEditTest  : public fervaline_test::EditFileTest
    {
    protected:
        // Releases in dependency order: the Edit before the project its ID refers to, then the
        // cached audio files once the source Edit is gone, and the base class last.
        void TearDown() override
        {
            edit = nullptr;
            project = nullptr;
            AudioFileManager::getInstance().clearFiles();
            EditFileTest::TearDown();
        }

        /** 2 s of silence at 44.1 kHz; with beats, an ACID chunk of that many beats. */
        juce::File writeWave (const juce::String& name, int beats)
        {
            juce::StringPairArray meta;

            if (beats > 0)
            {
                // The chunk carries a beat count rather than a tempo, so the tempo follows from
                // the length: 4 beats in 2 s make 120 bpm.
                meta.set (juce::WavAudioFormat::acidBeats, juce::String (beats));
                meta.set (juce::WavAudioFormat::acidNumerator, "4");
                meta.set (juce::WavAudioFormat::acidDenominator, "4");
                // Marks the root note below as set. The key-following check later expects to read
                // back 62.
                meta.set (juce::WavAudioFormat::acidRootSet, "1");
                meta.set (juce::WavAudioFormat::acidRootNote, "62");
            }

            auto f = folder.getChildFile (name);
            juce::WavAudioFormat wav;
            // The writer takes over the stream. The file is complete when the writer is destroyed
            // on return, so callers can open it at once. A FileOutputStream appends to an existing
            // file, so use a fresh name for each wave.
            std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (f), 44100, 1, 16, meta, 0));
            juce::AudioBuffer<float> silence (1, 88200);
            silence.clear();
            EXPECT_TRUE (writer != nullptr && writer->writeFromAudioSampleBuffer (silence, 0, 88200));
            return f;
        }

        /** An Edit at the tempo and key given, of one track with the clip nodes given. */
        Edit& openEdit (double bpm, int key, const juce::String& clips)
        {
            // A test that needs project items first sets the project itself, and it is kept here
            // so that the item IDs in the clip nodes belong to the Edit's own project.
            if (project == nullptr)
                project = makeListedProject ("Previews");

            auto file = project->getDirectory().getChildFile ("song.fervalineedit");
            file.replaceWithText ("<EDIT><TEMPOSEQUENCE><TEMPO startBeat=\"0\" bpm=\"" + juce::String (bpm) + "\" curve=\"1\"/>"
                                  "<TIMESIG numerator=\"4\" denominator=\"4\" startBeat=\"0\"/></TEMPOSEQUENCE>"
                                  "<PITCHSEQUENCE><PITCH start=\"0\" pitch=\"" + juce::String (key) + "\"/></PITCHSEQUENCE>"
                                  "<TRACK mediaId=\"1/1\">" + clips + "</TRACK></EDIT>");
            // The text must be on disk before this line, as the Edit is given the file. A second
            // call replaces the Edit, which invalidates references and clip pointers obtained from
            // the earlier one.
            edit = std::make_unique<Edit> (Edit::noPlayback, nullptr, 1, ProjectItemID (77, project->getProjectId()), file);
            return *edit;
        }

        // Gives null when there is no audio track, so callers assert on the result before using
        // it.
        static Clip* firstClip (Edit& e)
        {
            auto tracks = collectAudioTracks (e);
            return tracks.isEmpty() ? nullptr : tracks.getFirst()->getClips().getFirst();
        }

        Project::Ptr project;
        std::unique_ptr<Edit> edit;
    };
}

TEST_F (PreviewEditTest, ASingleTrackEditPlaysToTheDefaultOutput)
{
    auto preview = Edit::createSingleTrackEdit();
    ASSERT_EQ (collectAudioTracks (*preview).size(), 1);
    EXPECT_EQ (collectAudioTracks (*preview)[0]->getOutput().getStoredName(), "Default audio output");
    EXPECT_EQ (preview->getProjectItemID().getProjectNumber(), 0);
    EXPECT_FALSE (preview->isPreviewEdit);

    preview->ensureNumberOfAudioTracks (3);
    EXPECT_EQ (collectAudioTracks (*preview).size(), 3);
    // The number is a minimum: asking for 2 when there are 3 removes nothing.
    preview->ensureNumberOfAudioTracks (2);
    EXPECT_EQ (collectAudioTracks (*preview).size(), 3);
}

TEST_F (PreviewEditTest, AClipPreviewCopiesTheClipAndItsEditsTimeBase)
{
    project = makeListedProject ("Previews");
    auto item = project->createNewItem (writeWave ("loop.wav", 4), "wave", "loop", {}, 5, false);
    ASSERT_NE (item, nullptr);

    // The tempo of 100 and the key of 65 differ from the values used elsewhere in these tests, and
    // start, length, offset and loop length are all different numbers, so a field that was dropped
    // or swapped would show up in the comparisons.
    auto& source = openEdit (100.0, 65, "<CLIP type=\"wave\" name=\"w\" start=\"1\" length=\"3\" offset=\"0.5\" loopStart=\"0.25\" loopLength=\"1\" source=\""
                                         + item->getID().toString() + "\"/>"
                                         "<CLIP type=\"midi\" name=\"m\" start=\"5\" length=\"2\"/>");
    // These pointers belong to the source Edit, which the fixture keeps open while both previews
    // are made and compared.
    auto clips = collectAudioTracks (source)[0]->getClips();
    ASSERT_EQ (clips.size(), 2);

    // Pairs a clip's position in the source track with the output its preview must play to, which
    // depends on whether the clip is wave or MIDI.
    struct Case { int index; const char* output; };

    for (auto c : { Case { 0, "Default audio output" }, Case { 1, "Default MIDI output" } })
    {
        SCOPED_TRACE (clips[c.index]->getName());
        auto preview = Edit::createEditForPreviewingClip (*clips[c.index]);
        ASSERT_NE (preview, nullptr);
        EXPECT_TRUE (preview->isPreviewEdit);
        // The preview shares the source Edit's temporary directory instead of having one of its
        // own.
        EXPECT_EQ (preview->getTempDirectory (false), source.getTempDirectory (false));
        EXPECT_DOUBLE_EQ (preview->getTempoSequence().getTempo (0)->getBpm(), 100.0);
        EXPECT_EQ (preview->getPitchSequence().getPitch (0)->getPitch(), 65);

        auto* copy = firstClip (*preview);
        ASSERT_NE (copy, nullptr);
        EXPECT_EQ (copy->getName(), clips[c.index]->getName());
        EXPECT_EQ (copy->type, clips[c.index]->type);
        // The clip keeps its place on the timeline: the wave clip still starts at 1 s and the MIDI
        // clip at 5 s, neither being moved to zero.
        EXPECT_DOUBLE_EQ (copy->getStart(), clips[c.index]->getStart());
        EXPECT_DOUBLE_EQ (copy->getLength(), clips[c.index]->getLength());
        EXPECT_DOUBLE_EQ (copy->getOffset(), clips[c.index]->getOffset());
        EXPECT_DOUBLE_EQ (copy->getLoopLength(), clips[c.index]->getLoopLength());
        EXPECT_EQ (copy->getSourceID(), clips[c.index]->getSourceID());
        EXPECT_EQ (collectAudioTracks (*preview)[0]->getOutput().getStoredName(), c.output);
    }
}

TEST_F (PreviewEditTest, AFilePreviewFollowsTheTempoOfALoopOnly)
{
    auto& follow = openEdit (100.0, 60, {});
    auto loop = writeWave ("loop.wav", 4);       // 4 beats over 2 s: 120 bpm
    auto plain = writeWave ("plain.wav", 0);

    struct Case
    {
        juce::File file;
        bool followTempo;
        double length;
        bool matched;
    };

    // Following stretches the loop: 4 beats at 100 bpm last 4 * 60 / 100 = 2.4 s. Without
    // following, or without beats in the file, the length stays at 88200 / 44100 = 2 s.
    const Case cases[] =
    {
        { loop, true, 2.4, true },       // 4 beats at 100 bpm
        { loop, false, 2.0, false },
        { plain, true, 2.0, false },     // nothing to follow with
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.file.getFileName() + (c.followTempo ? " following" : ""));
        // Starts as the opposite of the expected answer, so the check fails if the call leaves the
        // flag untouched.
        bool matched = ! c.matched;
        auto preview = Edit::createEditForPreviewingFile (c.file, &follow, c.followTempo, false, &matched);
        ASSERT_NE (preview, nullptr);
        EXPECT_TRUE (preview->isPreviewEdit);
        EXPECT_EQ (matched, c.matched);

        // The cast passes a null clip through, so the one assertion covers both a missing clip and
        // a clip of the wrong type.
        auto* wave = dynamic_cast<WaveAudioClip*> (firstClip (*preview));
        ASSERT_NE (wave, nullptr);
        EXPECT_EQ (wave->getSourceFile(), c.file);
        EXPECT_NEAR (wave->getLength(), c.length, 1e-6);
        EXPECT_EQ (wave->getAutoTempo(), c.matched);
        // The out marker sits at the end of the clip, so it has to move with the stretched length,
        // to 2.4 s in the first case.
        EXPECT_NEAR (preview->getViewState().markOut.get(), c.length, 1e-6);

        // The preview takes the followed Edit's tempo even for the plain file, whose clip does not
        // stretch. Tempo is left unchecked when following is off.
        if (c.followTempo)
        {
            EXPECT_DOUBLE_EQ (preview->getTempoSequence().getTempo (0)->getBpm(), 100.0);
        }
    }

    // Following the key: the key of the Edit, and automatic pitch when the loop has a root note.
    auto preview = Edit::createEditForPreviewingFile (loop, &follow, false, true, nullptr);
    auto* wave = dynamic_cast<WaveAudioClip*> (firstClip (*preview));
    ASSERT_NE (wave, nullptr);
    // Tempo following is off in this call, so automatic pitch has to come from the key option and
    // the loop's root note alone.
    EXPECT_TRUE (wave->getAutoPitch());
    EXPECT_EQ (wave->getLoopInfo().getRootNote(), 62);
}

TEST_F (PreviewEditTest, AMidiFileGivesAMidiClipThatFollowsNothing)
{
    auto& follow = openEdit (100.0, 60, {});
    juce::MidiMessageSequence track;
    // One note lasting 480 ticks, which is one quarter note at the resolution set below.
    track.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    track.addEvent (juce::MidiMessage::noteOff (1, 60), 480);
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (480);
    midi.addTrack (track);
    auto f = folder.getChildFile ("tune.mid");
    {
        // The inner scope closes the stream, so the whole file is on disk before the preview reads
        // it.
        juce::FileOutputStream out (f);
        ASSERT_TRUE (midi.writeTo (out));
    }

    // Starts true, so the later check proves that the call cleared it although both follow options
    // are on.
    bool matched = true;
    auto preview = Edit::createEditForPreviewingFile (f, &follow, true, true, &matched);
    auto* clip = firstClip (*preview);
    ASSERT_NE (clip, nullptr);
    EXPECT_TRUE (clip->isMidi());
    EXPECT_FALSE (matched);
    // The tempo stays at 120 rather than the 100 of the Edit passed in.
    EXPECT_DOUBLE_EQ (preview->getTempoSequence().getTempo (0)->getBpm(), 120.0);
}
