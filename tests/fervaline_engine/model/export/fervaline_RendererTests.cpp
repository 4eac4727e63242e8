/*
 * Renders Edits built from XML snippets and judges the results with outside programs such as soxi,
 * ffprobe, flac and Python, or by measured levels. A test typically writes a sine with makeSine,
 * wraps clips of it in track elements, opens the Edit and renders a range of it. Tracks are chosen
 * by their index in visit order, which can be looked up once the Edit is open. The sines have
 * known amplitudes, so expected peaks are simple sums. The last tests cover refusals: renders that
 * must make no project item, and destinations that are folders, cannot be created or already
 * exist.
 */
#include "fervaline_RenderTestSupport.h"

#include <fervaline_engine/model/export/fervaline_Renderer.h>
#include <fervaline_engine/model/tracks/fervaline_Track.h>
#include <fervaline_engine/model/clips/fervaline_MidiClip.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/project/fervaline_Project.h>
#include <fervaline_engine/playback/fervaline_PlayHead.h>
#include <fervaline_engine/playback/audionodes/fervaline_MixerAudioNode.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>
#include <fervaline_engine/model/edit/fervaline_LFO.h>
#include <fervaline_engine/plugins/fervaline_AudioFilterCache.h>

#include <thread>

namespace fervaline_test
{

namespace fe = fervaline_engine;

// Ids of the form "1234/<id>" tie the helpers together: track() writes them into the XML and
// indexOfTrack() finds them again in the opened Edit.
class RendererTest  : public RenderTest
{
protected:
    /** A stereo 441 Hz sine of the given amplitude, 2 s at 44.1 kHz (a peak falls on a sample). */
    fe::ProjectItemID makeSine (const juce::String& name, float amplitude)
    {
        // At 44.1 kHz a 441 Hz cycle is 100 samples long, so its crest lies on sample 25 and the
        // measured peak equals the amplitude. The 24 bits are what the Python reader of the mix
        // test insists on.
        return makeSource (name, { "-r", "44100", "-c", "2", "-b", "24" },
                           { "synth", "2", "sine", "441", "vol", juce::String (amplitude) });
    }

    static juce::String track (int id, const juce::String& clips, const juce::String& attributes = {})
    {
        return "<TRACK mediaId=\"1234/" + juce::String (id) + "\" " + attributes + ">" + clips + "</TRACK>";
    }

    /** Runs python3 (with mido) on a script; its printed output, or empty on failure. */
    static juce::String python (const juce::String& script, const juce::StringArray& args)
    {
        // The script travels on the command line and args follow it, as sys.argv[1] onwards. A
        // non-zero exit is recorded as a failure together with the printed text, and the test goes
        // on.
        juce::StringArray command { "/usr/bin/python3", "-c", script };
        command.addArray (args);
        int exitCode = -1;
        auto text = runProgram (command, exitCode, 30000);
        EXPECT_EQ (exitCode, 0) << text;
        return text.trim();
    }

    /** The visit-order index of the track (or folder) with media id "1234/<id>". */
    int indexOfTrack (int id) const
    {
        // Folders count as well: a folder that holds a track takes an index of its own. The result
        // is the bit to set in a track selection.
        auto tracks = collectAllTracks (*edit);

        for (int i = 0; i < tracks.size(); ++i)
            if (tracks[i]->state[fe::IDs::mediaId].toString() == "1234/" + juce::String (id))
                return i;

        // The failure is recorded and 0 returned, so the test goes on with a usable index but can
        // no longer pass.
        ADD_FAILURE() << "no track " << id;
        return 0;
    }

    static juce::AudioBuffer<float> readWav (const juce::File& f)
    {
        juce::WavAudioFormat wav;
        // The flag makes the format delete the stream if opening fails; otherwise the reader owns
        // it. Either way it is not to be deleted here.
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (f.createInputStream().release(), true));
        juce::AudioBuffer<float> samples;

        if (reader == nullptr)
        {
            ADD_FAILURE() << "unreadable " << f.getFullPathName();
            // This buffer is still empty, so a caller that asserts the length stops there.
            return samples;
        }

        samples.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&samples, 0, samples.getNumSamples(), 0, true, true);
        return samples;
    }

    juce::StringArray bubbles() const
    {
        juce::StringArray s;

        // Keeps the bubbles in the order they were shown and drops other kinds, such as warnings
        // and questions.
        for (auto& item : services.getShownItems())
            if (item.kind == "bubble")
                s.add (item.text);

        return s;
    }
};

//==============================================================================
TEST_F (RendererTest, TracksThatDoNotProcessAreSilentAndAFeedingTrackIsHeardOnce)
{
    // Both sines have the same frequency and start together, so their crests coincide and the
    // peaks add: 0.25 + 0.125 = 0.375.
    const auto a = makeSine ("a.wav", 0.25f), b = makeSine ("b.wav", 0.125f);
    const auto clipA = waveClip (a, 0.0, 2.0), clipB = waveClip (b, 0.0, 2.0);
    const auto feedsTrack2 = "<OUTPUTDEVICES><DEVICE name=\"track 2\"/></OUTPUTDEVICES>";

    // A feeding track sends its output into track 2. Heard twice it would give 0.25 + 0.25 + 0.125
    // = 0.625, so 0.375 shows that it is summed once. It is heard through its destination even
    // when just track 2 is chosen.
    struct Case { const char* name; juce::String body; std::vector<int> ids; float expectedPeak; };

    const Case cases[] = {
        { "both tracks", track (1, clipA) + track (2, clipB), { 1, 2 }, 0.375f },
        { "process off", track (1, clipA) + track (2, clipB, "process=\"0\""), { 1, 2 }, 0.25f },
        { "in a folder whose process is off",
          track (1, clipA) + "<FOLDERTRACK mediaId=\"1234/9\" process=\"0\">" + track (2, clipB) + "</FOLDERTRACK>",
          { 1, 9, 2 }, 0.25f },
        { "a feeding track, both rendered", track (1, clipA + feedsTrack2) + track (2, clipB), { 1, 2 }, 0.375f },
        { "a feeding track, only its destination", track (1, clipA + feedsTrack2) + track (2, clipB), { 2 }, 0.375f },
        { "a feeding track alone", track (1, clipA + feedsTrack2) + track (2, clipB), { 1 }, 0.25f },
        { "nothing rendered", track (1, clipA), {}, 0.0f },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        openEditWith (c.body);
        juce::BigInteger bits;

        // The ids are translated after the Edit is open, since an index depends on the tracks and
        // folders in it.
        for (auto id : c.ids)
            bits.setBit (indexOfTrack (id));

        // The range stays half a second clear of both clip ends, so the ramp at a clip's start
        // cannot affect the reading.
        const auto peak = fe::Renderer::getMagnitude ("level", *edit, { 0.5, 1.5 }, bits, false, 512);
        EXPECT_NEAR (peak, c.expectedPeak, 2.0e-3f);
    }
}

TEST_F (RendererTest, SilentTracksMeasureTheStartingPeakAndNoRms)
{
    openEditWith (track (1, {}));
    juce::BigInteger bits;
    bits.setBit (indexOfTrack (1));

    // With nothing to hear, the peak is never raised above the value the context starts from, so
    // the answer is that constant and not zero. The RMS has no such floor and is exactly 0.
    EXPECT_FLOAT_EQ (fe::Renderer::getMagnitude ("level", *edit, { 0.0, 0.5 }, bits, false, 512),
                     fe::Renderer::RenderTask::RendererContext::initialPeak);
    EXPECT_EQ (fe::Renderer::getMagnitude ("level", *edit, { 0.0, 0.5 }, bits, true, 512), 0.0f);
}

TEST_F (RendererTest, OneClipRendersAsAPythonMixOfItsSourceWithinOneLsb)
{
    const auto source = makeSine ("tone.wav", 0.5f);
    openEditWith (track (1, waveClip (source, 0.0, 2.0, "gain=\"-6\" pan=\"-0.5\"")));

    // The range starts inside the clip: the first frames of a clip ramp in with the interpolator.
    auto f = out ("mix.wav");
    // The start of 0.25 s is 11025 frames at 44.1 kHz, the offset handed to the script below. The
    // two must change together.
    auto p = audioParams (f, { 0.25, 1.25 });
    fe::CreateAudioNodeParams options;
    // options holds a pointer into p, so p must stay alive while the graph is built.
    options.allowedTracks = &p.tracksToRender;
    fe::Renderer::RenderTask task ("mix", p, fe::createRenderingAudioNode (options, *edit, false));
    ASSERT_TRUE (services.runTaskWithProgressBar (task));
    ASSERT_TRUE (task.errorMessage.isEmpty()) << task.errorMessage;

    // Clip gain g = -6 dB, pan p: left g (1 - p), right g (1 + p).
    const auto script = R"PY(
import sys, struct
def read(path):
    data = open(path, 'rb').read()
    pos, ch, raw = 12, 0, b''
    while pos + 8 <= len(data):
        tag, size = data[pos:pos+4], struct.unpack('<I', data[pos+4:pos+8])[0]
        body = data[pos+8:pos+8+size]
        if tag == b'fmt ':
            ch, bits = struct.unpack('<H', body[2:4])[0], struct.unpack('<H', body[14:16])[0]
            assert bits == 24
        elif tag == b'data':
            raw = body
        pos += 8 + size + (size & 1)
    vals = [int.from_bytes(raw[i:i+3], 'little', signed=True) for i in range(0, len(raw), 3)]
    return len(vals) // ch, ch, vals
ns, cs, src = read(sys.argv[1])
nr, cr, ren = read(sys.argv[2])
g = 10 ** (-6 / 20.0)
gains = [g * 1.5, g * 0.5]
offset = int(sys.argv[3])
worst = 0
for i in range(nr):
    for c in range(cr):
        expected = round(src[(i + offset) * cs + c] * gains[c])
        expected = max(-8388608, min(8388607, expected))
        worst = max(worst, abs(ren[i * cr + c] - expected))
print(nr, cr, worst)
)PY";

    // The script compares with the samples of the source file, so rounding in the tone itself does
    // not count. With g = 0.501 the gains are 0.752 left and 0.251 right, and a tone of 0.5 stays
    // clear of clipping. It prints the frames, the channels and the largest difference in 24-bit
    // steps.
    const auto answer = juce::StringArray::fromTokens (python (script, { project->getDirectory().getChildFile ("tone.wav").getFullPathName(),
                                                                          f.getFullPathName(), "11025" }), " ", {});
    ASSERT_EQ (answer.size(), 3) << answer.joinIntoString (" ");
    EXPECT_EQ (answer[0], "44100");
    EXPECT_EQ (answer[1], "2");
    EXPECT_LE (answer[2].getIntValue(), 1);
}

// The message thread holds an element's automation tables for a moment whenever it swaps or
// copies them (a curve edited while a file renders). A live block then keeps the last step; an
// offline render must wait, or two renders of the same Edit differ.
TEST_F (RendererTest, AutomationRendersTheSameWhileTheTablesAreHeldInBursts)
{
    const auto source = makeSine ("tone.wav", 0.5f);

    // filterBody goes into the volume filter and lfoBody into the LFO, so one Edit layout serves
    // both cases. heldElement picks the element whose tables are locked during the second render.
    struct Case { const char* name; const char* heldElement; juce::String filterBody, lfoBody; };

    const Case cases[] = {
        { "a curve of the track's volume", "volume",
          R"(<AUTOMATIONCURVE name="volume"><POINT t="0" v="0.3" c="0"/><POINT t="2" v="0.9" c="0"/></AUTOMATIONCURVE>)", {} },
        { "the pan moved by an LFO whose depth follows a curve", "lfo",
          R"(<AUTOMATIONSOURCE paramName="pan" lfoSource="1234/201"/>)",
          R"(<AUTOMATIONCURVE name="intensity"><POINT t="0" v="0" c="0"/><POINT t="2" v="100" c="0"/></AUTOMATIONCURVE>)" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        openEditWith (track (1, waveClip (source, 0.0, 2.0)
                                 + "<FILTER type=\"volume\" id=\"1234/101\">" + c.filterBody + "</FILTER>"
                                 + "<LFOS><LFO mediaId=\"1234/201\" sync=\"0\" wave=\"1\" frequency=\"3\">"
                                 + c.lfoBody + "</LFO></LFOS>"));

        auto volume = edit->getPluginCache().getFilterForID (fe::ProjectItemID ("1234/101"));
        auto lfos = edit->getAllLFOs();
        ASSERT_NE (volume, nullptr);
        ASSERT_EQ (lfos.size(), 1);
        // Both kinds are reached through their common base, which gives access to the lock the
        // thread below takes.
        fe::AutomatableEditElement& held = juce::String (c.heldElement) == "lfo"
                                             ? static_cast<fe::AutomatableEditElement&> (*lfos.getFirst())
                                             : static_cast<fe::AutomatableEditElement&> (*volume);
        // Automation may become active some time after the Edit is opened. Rendering sooner would
        // risk comparing two files in which nothing moves.
        ASSERT_TRUE (pumpUntil ([&] { return volume->isAutomationActive() && held.isAutomationActive(); }));

        auto render = [&] (const juce::String& name)    { return readWav (renderTracks (name, { 0.0, 2.0 })); };

        // The reference, made while no other thread is holding the lock on purpose. The second
        // render has to match it sample for sample.
        const auto quiet = render ("quiet.wav");

        // Half of every millisecond the tables are held, as by a busy message thread.
        std::atomic<bool> stop { false };
        std::thread holder ([&]
        {
            while (! stop)
            {
                {
                    // The inner scope gives the lock back before the second sleep, so the renderer
                    // has about half a millisecond in which to get it.
                    const juce::SpinLock::ScopedLockType sl (held.getTablesLockForTesting());
                    std::this_thread::sleep_for (std::chrono::microseconds (500));
                }

                std::this_thread::sleep_for (std::chrono::microseconds (500));
            }
        });

        const auto busy = render ("busy.wav");
        stop = true;
        // The thread uses held and stop by reference, so it must end before they go away. It is
        // joined ahead of the assertions because a failing one returns at once, and destroying a
        // thread that is still joinable ends the whole process.
        holder.join();

        ASSERT_EQ (quiet.getNumSamples(), 88200);
        ASSERT_EQ (busy.getNumSamples(), quiet.getNumSamples());
        ASSERT_EQ (busy.getNumChannels(), 2);
        // Counted rather than checked one by one, so a mismatch gives a single message with its
        // extent instead of thousands.
        int differing = 0;

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < quiet.getNumSamples(); ++i)
                if (busy.getSample (ch, i) != quiet.getSample (ch, i))
                    ++differing;

        EXPECT_EQ (differing, 0);

        // The automation moves the left level, so a block that kept a stale step would show.
        EXPECT_GT (std::abs (quiet.getMagnitude (0, 66150, 22050) - quiet.getMagnitude (0, 0, 22050)), 0.01f);
    }
}

TEST_F (RendererTest, RenderedFilesAreWhatIndependentToolsExpect)
{
    const auto source = makeSine ("tone.wav", 0.5f);
    openEditWith (track (1, waveClip (source, 0.0, 2.0)));
    auto& formats = fe::AudioFileFormatManager::getInstance();

    // frames is what soxi prints for the second from 0.5 to 1.5, so it equals the rate of the
    // file. The 48 kHz case also takes the 44.1 kHz source through a change of rate.
    struct Case
    {
        const char* name;
        juce::AudioFormat* format;
        const char* fileName;
        double rate;
        int bits;
        bool forceMono;
        const char* frames;
    };

    const Case cases[] = {
        { "WAV 24-bit stereo", formats.getWavFormat(), "wav24.wav", 44100.0, 24, false, "44100" },
        { "AIFF 16-bit mono at 48 kHz", formats.getAiffFormat(), "aiff16.aif", 48000.0, 16, true, "48000" },
        { "FLAC 24-bit stereo", formats.getFlacFormat(), "flac24.flac", 44100.0, 24, false, "44100" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto f = out (c.fileName);
        auto p = audioParams (f, { 0.5, 1.5 });
        p.outputFormat = c.format;
        p.sampleRate = c.rate;
        p.bitDepth = c.bits;
        p.forceMono = c.forceMono;
        // Setting a category is what asks render() for a project item; the trimming test below
        // leaves it unset and gets none.
        p.itemCategory = 6;

        auto item = fe::Renderer::render ("Rendering", p);
        ASSERT_NE (item, nullptr);
        EXPECT_EQ (item->getType(), "wave");
        EXPECT_TRUE (item->getItemDescription().startsWith ("Rendered from edit \"" + edit->getName() + "\" On "))
            << item->getItemDescription();
        EXPECT_EQ (soxi (f, "-r"), juce::String ((int) c.rate));
        EXPECT_EQ (soxi (f, "-c"), c.forceMono ? "1" : "2");
        EXPECT_EQ (soxi (f, "-b"), juce::String (c.bits));
        EXPECT_EQ (soxi (f, "-s"), c.frames);

        if (c.format == formats.getFlacFormat())
        {
            int exitCode = -1;
            // The test mode decodes the whole file and checks it against the checksums it carries,
            // so a damaged stream gives a non-zero exit.
            runProgram ({ "flac", "-t", "-s", f.getFullPathName() }, exitCode, 20000);
            EXPECT_EQ (exitCode, 0);
        }

        if (c.format == formats.getWavFormat())
        {
            // The Broadcast Wave time reference is where the file starts on the time line.
            int exitCode = -1;
            auto ref = runProgram ({ "ffprobe", "-v", "error", "-show_entries", "format_tags=time_reference",
                                     "-of", "default=noprint_wrappers=1:nokey=1", f.getFullPathName() }, exitCode, 20000);
            EXPECT_EQ (exitCode, 0);
            EXPECT_EQ (ref.trim(), "22050");
        }
    }

    // Failed renders report through bubbles, so none may have been shown by these successful ones.
    EXPECT_TRUE (bubbles().isEmpty()) << bubbles().joinIntoString ("\n");
}

TEST_F (RendererTest, ATrimmedWavKeepsTheTimeReferenceOfItsFirstFrame)
{
    // Sound from 1.0 s only: trimming the range 0.5 ... 2.0 leaves a file starting at 1.0 s.
    const auto source = makeSine ("tone.wav", 0.5f);
    openEditWith (track (1, waveClip (source, 1.0, 1.0)));

    // The range starts at frame 22050. The 22050 silent frames cut from the front have to be added
    // to that, which gives the 44100 expected as time reference.
    auto f = out ("trimmed.wav");
    auto p = audioParams (f, { 0.5, 2.0 });
    p.trimSilentEnds = true;
    ASSERT_EQ (fe::Renderer::render ("Rendering", p), nullptr);   // no item asked for

    int exitCode = -1;
    auto ref = runProgram ({ "ffprobe", "-v", "error", "-show_entries", "format_tags=time_reference",
                             "-of", "default=noprint_wrappers=1:nokey=1", f.getFullPathName() }, exitCode, 20000).trim();
    // The sine starts and ends at zero crossings, which the -70 dB threshold may leave out.
    EXPECT_NEAR (ref.getLargeIntValue(), 44100, 4);
    EXPECT_NEAR (soxi (f, "-s").getLargeIntValue(), 44100, 4);
}

TEST_F (RendererTest, TheSumMayUseTheMixerThreadsWhenMoreThanOneProcessorIsAllowed)
{
    const auto a = makeSine ("a.wav", 0.25f), b = makeSine ("b.wav", 0.125f);
    openEditWith (track (1, waveClip (a, 0.0, 2.0)) + track (2, waveClip (b, 0.0, 2.0)));

    // Whether a block goes to them is the mixer's measured decision, at any block size.
    struct Case { const char* name; int processors; bool expectThreads; };

    const Case cases[] = {
        { "4 processors", 4, true },
        { "one processor allowed", 1, false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The setting and the mixer's own count are changed together and before the graph is
        // built, so that both hold the same number when it is prepared.
        fe::GlobalFunctions::setSettingValue (fervaline_engine::SettingKeys::cpu, c.processors);
        fe::MixerAudioNode::updateNumCPUs (c.processors);

        fe::CreateAudioNodeParams options;
        std::unique_ptr<fe::AudioNode> graph (fe::createRenderingAudioNode (options, *edit, false));
        // Two playing tracks should give a mixer at the root. With any other root there is nothing
        // to ask about threads, so the test stops.
        auto* mixer = dynamic_cast<fe::MixerAudioNode*> (graph.get());
        ASSERT_NE (mixer, nullptr);
        EXPECT_EQ (mixer->getNumInputs(), 2);

        // info takes the addresses of playHead and roots, so these locals have to stay alive while
        // the graph is prepared.
        fe::PlayHead playHead;
        const juce::Array<fe::AudioNode*> roots { graph.get() };
        fe::NodePrepareInfo info;
        info.sampleRate = 44100.0;
        info.blockSizeSamples = 512;
        info.rootNodes = &roots;
        info.playHead = &playHead;
        graph->prepareAudioNodeToPlay (info);
        EXPECT_EQ (mixer->isUsingMultipleCPUs(), c.expectThreads);
        // Pairs with the prepare above, before the graph is deleted at the end of the round.
        graph->releaseResources();
    }

    // Both values outlive this test, so they go back to one processor for whatever runs next.
    fe::GlobalFunctions::setSettingValue (fervaline_engine::SettingKeys::cpu, 1);
    fe::MixerAudioNode::updateNumCPUs (1);
}

TEST_F (RendererTest, MidiRendersLineUpNotesAndTempoForAnyRange)
{
    // A new Edit's 120 bpm 4/4; notes at 1.0 s (beat 2) and 2.5 s (beat 5), and program 5 where
    // the clip panel puts it at the cursor (beat 2, as the clip stores it: the program shifted by
    // seven bits). The ticks count from the range's start on the Edit's quarter-note grid, as the
    // tempo track's do.
    openEditWith (track (1, "<CLIP type=\"midi\" start=\"0\" length=\"6\"><MIDISEQUENCE>"
                            "<NOTE p=\"60\" v=\"100\" b=\"2\" l=\"1\"/><NOTE p=\"62\" v=\"100\" b=\"5\" l=\"0.5\"/>"
                            "<CONTROL b=\"2\" type=\"4097\" val=\"512\"/></MIDISEQUENCE></CLIP>"));

    // expected lists the file type, ticks per beat and track count, then the tempo in microseconds
    // per beat, then notes as pitch@tick and programs as p4@tick. Beat 2 is tick 2 x 960 = 1920
    // and beat 5 is 4800. From 1.0 s the origin moves to beat 2, so the second note lands at 3 x
    // 960 = 2880. The stored 512 is 4 x 128, which is program 5 counted from 0.
    struct Case { const char* name; double start; const char* expected; };

    const Case cases[] = {
        // At equal times the clip plays its notes before its controllers; a range that starts
        // on the change also chases the program in force there first.
        { "from 0", 0.0, "1 960 2 0:500000 60@1920 p4@1920 62@4800" },
        { "from 1.0 s", 1.0, "1 960 2 0:500000 p4@0 60@0 p4@0 62@2880" },
        { "from 2.5 s", 2.5, "1 960 2 0:500000 p4@0 62@0" },
    };

    // mido gives times in ticks since the message before, so t adds them up and starts again for
    // the second track. The first track is read for the tempo, the second for notes and programs.
    // A note-on of velocity 0 means note-off and is skipped.
    const auto script = R"PY(
import sys, mido
m = mido.MidiFile(sys.argv[1])
out = [str(m.type), str(m.ticks_per_beat), str(len(m.tracks))]
t = 0
for msg in m.tracks[0]:
    t += msg.time
    if msg.type == 'set_tempo':
        out.append('%d:%d' % (t, msg.tempo))
t = 0
for msg in m.tracks[1]:
    t += msg.time
    if msg.type == 'note_on' and msg.velocity > 0:
        out.append('%d@%d' % (msg.note, t))
    if msg.type == 'program_change':
        out.append('p%d@%d' % (msg.program, t))
print(' '.join(out))
)PY";

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto f = out ("notes.mid");
        // A file left by the round before would let a render that wrote nothing pass.
        f.deleteFile();
        auto p = audioParams (f, { c.start, 4.0 });
        p.writeMidiFile = true;
        // No audio format is given, since writeMidiFile asks for notes instead of sound.
        p.outputFormat = nullptr;
        p.itemCategory = 6;

        auto item = fe::Renderer::render ("MIDI", p);
        ASSERT_NE (item, nullptr) << bubbles().joinIntoString ("|");
        EXPECT_EQ (item->getType(), "midi");
        EXPECT_EQ (python (script, { f.getFullPathName() }), c.expected);
    }
}

//==============================================================================
TEST_F (RendererTest, FailedRendersMakeNoItemAndKeepFilesTheyDidNotWrite)
{
    const auto source = makeSine ("tone.wav", 0.5f);
    auto blocker = folder.getChildFile ("plain file");
    blocker.replaceWithText ("x");
    auto kept = out ("kept.wav");
    kept.create();
    // The text is compared at the end, not just the existence of the file: a render that opened it
    // and then failed could leave an empty file in its place.
    kept.replaceWithText ("the user's own file");

    // destinationKept tells whether the destination exists afterwards. It is true for the older
    // file and the folder, which were there before, and false where a failed render must leave
    // nothing behind.
    struct Case
    {
        const char* name;
        juce::String body;
        juce::File destination;
        bool midi;
        const char* bubble;     // empty: none
        bool destinationKept;
    };

    const Case cases[] = {
        { "an empty region", track (1, waveClip (source, 0.0, 2.0), "process=\"0\""), out ("e.wav"), false,
          "Couldn't render, as the selected region was empty", false },
        { "a graph without audio over an older file", track (1, {}), kept, false, "Didn't find any audio to render", true },
        { "a MIDI stream that cannot open", track (1, "<CLIP type=\"midi\" start=\"0\" length=\"2\"><MIDISEQUENCE>"
                                                      "<NOTE p=\"60\" v=\"100\" b=\"0\" l=\"1\"/></MIDISEQUENCE></CLIP>"),
          blocker.getChildFile ("x.mid"), true, "Couldn't write to target file", false },
        { "MIDI from a track without MIDI", track (1, waveClip (source, 0.0, 2.0)), out ("m.mid"), true, "No MIDI was found within the selected region", false },
        { "a folder as the destination", track (1, waveClip (source, 0.0, 2.0)), folder, false, "", true },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        services.clearShownItems();
        openEditWith (c.body);
        // Counted after the Edit is opened, so that whatever opening adds to the project is not
        // put down to the render.
        const auto itemsBefore = project->getNumItems();
        auto p = audioParams (c.destination, { 0.0, 1.0 });
        p.itemCategory = 6;
        p.writeMidiFile = c.midi;

        EXPECT_EQ (fe::Renderer::render ("Rendering", p), nullptr);
        EXPECT_EQ (project->getNumItems(), itemsBefore);
        // The bubbles are joined and compared whole, so a second message for the same failure
        // would not go unnoticed.
        EXPECT_EQ (bubbles().joinIntoString ("|"), c.bubble);
        EXPECT_EQ (c.destination.exists(), c.destinationKept);
    }

    EXPECT_EQ (kept.loadFileAsString(), "the user's own file");
}

TEST_F (RendererTest, CheckingADestinationRefusesFoldersAndAsksBeforeOverwriting)
{
    auto blocker = folder.getChildFile ("plain file");
    blocker.replaceWithText ("x");
    auto existing = folder.getChildFile ("existing.wav");

    // shown holds the kind and title of what was put up, in order. A question that was not
    // expected appears there too and fails the case, so an answer of -1 needs no check of its own.
    struct Case
    {
        const char* name;
        juce::File file;
        int answer;     // -1: no question expected
        bool expected;
        const char* shown;
    };

    const Case cases[] = {
        { "a folder", folder, -1, false, "warning:Couldn't render" },
        { "a missing parent is made", folder.getChildFile ("new/deeper/x.wav"), -1, true, "" },
        { "a parent that cannot be made", blocker.getChildFile ("x.wav"), -1, false, "warning:Rendering" },
        { "an existing file, cancelled", existing, 0, false, "okCancel:Rendering" },
        { "an existing file, overwritten", existing, 1, true, "okCancel:Rendering" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Agreeing to overwrite removes the file, so it is made afresh for each round.
        existing.replaceWithText ("old");
        services.clearShownItems();

        // The answer has to be waiting before the call, because the question is put inside
        // checkDestination.
        if (c.answer >= 0)
            services.addAnswer (c.answer);

        EXPECT_EQ (fe::Renderer::checkDestination (c.file), c.expected);

        juce::StringArray shown;

        for (auto& item : services.getShownItems())
            shown.add (item.kind + ":" + item.title);

        EXPECT_EQ (shown.joinIntoString ("|"), c.shown);

        if (c.file == existing)
        {
            // Consent deletes the old file at once and leaves the name free for the render;
            // cancelling keeps the file.
            EXPECT_EQ (existing.existsAsFile(), ! c.expected);
        }
    }

    // The check itself makes the missing folders, as no render has run in this test.
    EXPECT_TRUE (folder.getChildFile ("new/deeper").isDirectory());
}

} // namespace fervaline_test
