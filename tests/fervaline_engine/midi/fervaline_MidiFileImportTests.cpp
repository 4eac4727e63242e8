/*
 * Checks the engine's MIDI file import against mido, a separate Python library, so that the
 * expected values do not come from the code under test. The fixture gives a test its own temporary
 * folder and the containers that read() hands to the importer. One test lets mido write a song and
 * compares what both sides find in it; another sends an exported sequence through juce::MidiFile
 * and back through mido. The last two build files byte by byte with header() and appendTrack():
 * damaged ones that must be refused, then odd ones that must load with clamped values.
 */
#include "fervaline_MidiTestClip.h"

#include <support/fervaline_TestSupport.h>

#include <gtest/gtest.h>

using namespace fervaline_engine;

namespace
{
    // Reads a MIDI file with mido and prints what an importer must find in it, as JSON:
    // notes [channel, note, start beat, length, velocity], controllers [channel, type, beat,
    // value on the 14-bit scale], sysex [beat, hex], and every message raw [track, tick, hex].
    const char* midoReader = R"PY(
import sys, json, mido
mid = mido.MidiFile(sys.argv[1])
div = mid.ticks_per_beat
out = {"notes": [], "controllers": [], "sysex": [], "raw": []}
for ti, track in enumerate(mid.tracks):
    tick = 0
    sounding = {}
    for msg in track:
        tick += msg.time
        beat = tick / div
        if msg.is_meta:
            continue
        out["raw"].append([ti, tick, bytes(msg.bytes()).hex()])
        if msg.type == "note_on" and msg.velocity > 0:
            sounding.setdefault((msg.channel, msg.note), []).append((beat, msg.velocity))
        elif msg.type in ("note_off", "note_on"):
            started = sounding.get((msg.channel, msg.note))
            if started:
                start, vel = started.pop(0)
                out["notes"].append([msg.channel + 1, msg.note, start, beat - start, vel])
        elif msg.type == "control_change":
            out["controllers"].append([msg.channel + 1, msg.control, beat, msg.value * 128])
        elif msg.type == "pitchwheel":
            out["controllers"].append([msg.channel + 1, 4101, beat, msg.pitch + 8192])
        elif msg.type == "program_change":
            out["controllers"].append([msg.channel + 1, 4097, beat, msg.program * 128])
        elif msg.type == "aftertouch":
            out["controllers"].append([msg.channel + 1, 4103, beat, msg.value * 128])
        elif msg.type == "polytouch":
            out["controllers"].append([msg.channel + 1, 4100, beat, msg.value * 128])
        elif msg.type == "sysex":
            out["sysex"].append([beat, bytes(msg.bytes()).hex()])
print(json.dumps(out))
)PY";

    // A type-1 file: a conductor track with tempo and 6/8 at tick 0 and a tempo change at
    // beat 4, and one track named "Piano" using channels 1 and 10 and a sysex message.
    const char* midoWriter = R"PY(
import sys, mido
mid = mido.MidiFile(type=1, ticks_per_beat=480)
cond = mido.MidiTrack(); mid.tracks.append(cond)
cond.append(mido.MetaMessage("set_tempo", tempo=500000, time=0))
cond.append(mido.MetaMessage("time_signature", numerator=6, denominator=8, time=0))
cond.append(mido.MetaMessage("set_tempo", tempo=400000, time=1920))
t = mido.MidiTrack(); mid.tracks.append(t)
t.append(mido.MetaMessage("track_name", name="Piano", time=0))
t.append(mido.Message("program_change", channel=0, program=5, time=0))
t.append(mido.Message("note_on", channel=0, note=60, velocity=90, time=240))
t.append(mido.Message("control_change", channel=0, control=7, value=100, time=120))
t.append(mido.Message("pitchwheel", channel=0, pitch=-4096, time=0))
t.append(mido.Message("aftertouch", channel=0, value=33, time=0))
t.append(mido.Message("note_off", channel=0, note=60, velocity=0, time=360))
t.append(mido.Message("note_on", channel=9, note=36, velocity=127, time=0))
t.append(mido.Message("note_on", channel=9, note=36, velocity=0, time=480))
t.append(mido.Message("sysex", data=[0x43, 0x10, 0x02], time=0))
t.append(mido.Message("note_on", channel=0, note=64, velocity=70, time=0))
t.append(mido.Message("note_off", channel=0, note=64, velocity=0, time=240))
t.append(mido.Message("note_on", channel=0, note=64, velocity=50, time=0))
t.append(mido.Message("note_off", channel=0, note=64, velocity=0, time=720))
mid.save(sys.argv[1])
)PY";

    // The argument reaches the script as sys.argv[1]. A failed run is reported with EXPECT,
    // because gtest's fatal ASSERT macros need a function returning void; the caller still gets
    // the output and has to check what it parses from it.
    juce::String runPython (const char* script, const juce::String& argument)
    {
        int exitCode = -1;
        auto output = fervaline_test::runProgram ({ "/usr/bin/python3", "-c", script, argument }, exitCode);
        EXPECT_EQ (exitCode, 0) << output;
        return output;
    }

    // gtest builds a new fixture for each test, so files and results do not carry over between
    // tests. Within one test the tempo arrays and length keep their values from one read() to the
    // next.
    struct MidiFileImportTest  : public ::testing::Test
    {
        // The destructor body runs before the members are destroyed, so the folder is emptied and
        // removed before TemporaryFile tries to delete the same path, which it could not do with
        // files still inside.
        ~MidiFileImportTest() override      { folder.deleteRecursively(); }

        juce::File writeBytes (const juce::String& name, const std::vector<juce::uint8>& bytes)
        {
            auto f = folder.getChildFile (name);
            f.replaceWithData (bytes.data(), bytes.size());
            return f;
        }

        // Emptying lists deletes the MidiLists of an earlier read, so pointers from findList()
        // must not be used after another call. The tempo arrays and length are passed on as they
        // stand, which lets a test see whether the importer touched them.
        bool read (const juce::File& f)
        {
            lists.clear();
            return MidiList::readMidiFileIntoLists (f, lists, beats, bpms, numerators, denominators, length);
        }

        // Channel and name must both match, as one track can give several lists: in the mido song
        // channel 1 has both "Piano" and "SysEx". The returned pointer stays owned by lists.
        MidiList* findList (int channel, const juce::String& name)
        {
            for (auto* l : lists)
                if (l->getMidiChannel() == channel && l->getImportedName() == name)
                    return l;

            return nullptr;
        }

        juce::TemporaryFile temp;
        // The comma expression creates the directory before folder takes its path. It reads temp,
        // so temp must stay declared above folder: members are initialised in declaration order.
        juce::File folder { (temp.getFile().createDirectory(), temp.getFile()) };
        juce::OwnedArray<MidiList> lists;
        juce::Array<double> beats, bpms;
        juce::Array<int> numerators, denominators;
        // Starts at a value that no test expects, so the 0.0 found after a refused file shows that
        // the importer wrote it.
        double length = -1.0;
    };

    // MIDI files store numbers high byte first, so the 16-bit values are split by hand: division
    // 480 is 0x01e0 and becomes 0x01, 0xe0. The result is 14 bytes long, an offset the
    // damaged-file test relies on.
    std::vector<juce::uint8> header (int format, int numTracks, int division)
    {
        return { 'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, (juce::uint8) format,
                 (juce::uint8) (numTracks >> 8), (juce::uint8) numTracks,
                 (juce::uint8) (division >> 8), (juce::uint8) division };
    }

    // Adds an 8-byte chunk header and then the events. The length is taken from the events alone,
    // so a test that wants a wrong length has to patch it afterwards. The end-of-track event is
    // not added here and must be part of the events.
    void appendTrack (std::vector<juce::uint8>& file, const std::vector<juce::uint8>& events)
    {
        auto size = (juce::uint32) events.size();
        file.insert (file.end(), { 'M', 'T', 'r', 'k', (juce::uint8) (size >> 24), (juce::uint8) (size >> 16),
                                   (juce::uint8) (size >> 8), (juce::uint8) size });
        file.insert (file.end(), events.begin(), events.end());
    }

    // A note-on for pitch 60, then its note-off after the delta 0x83 0x60, which is 3 * 128 + 96 =
    // 480 ticks, then end of track. With division 480 the note is one beat long.
    const std::vector<juce::uint8> oneNote { 0x00, 0x90, 60, 100, 0x83, 0x60, 0x80, 60, 0, 0x00, 0xff, 0x2f, 0x00 };
}

TEST_F (MidiFileImportTest, ImportMatchesWhatMidoReads)
{
    auto file = folder.getChildFile ("song.mid");
    runPython (midoWriter, file.getFullPathName());
    auto expected = juce::JSON::parse (runPython (midoReader, file.getFullPathName()));
    // Unparsable output gives a var that is no object. Stopping here keeps the getArray() results
    // below from being dereferenced as null.
    ASSERT_TRUE (expected.isObject());

    ASSERT_TRUE (read (file));
    ASSERT_EQ (lists.size(), 3);  // sysex, channel 1, channel 10; the conductor track gives none

    // Both the piano and the drum notes come from the track named "Piano"; channel 10 is still
    // expected as "Drums", and the sysex message gets a list of its own on channel 1.
    auto* piano = findList (1, "Piano");
    auto* drums = findList (10, "Drums");
    auto* sysex = findList (1, "SysEx");
    ASSERT_NE (piano, nullptr);
    ASSERT_NE (drums, nullptr);
    ASSERT_NE (sysex, nullptr);

    // Every note mido pairs is there, with its start, length and velocity.
    int numExpectedNotes = 0;

    for (auto& n : *expected["notes"].getArray())
    {
        ++numExpectedNotes;
        auto* list = (int) n[0] == 10 ? drums : piano;
        bool found = false;

        // Both sides derive beats from ticks, so the tolerance only has to absorb rounding. The
        // first note starts at tick 240 and ends at 720, which is start 0.5 and length 1.0 at 480
        // ticks per beat.
        for (auto* note : list->getNotes())
            found = found || (note->getNoteNumber() == (int) n[1]
                               && std::abs (note->getStartBeat() - (double) n[2]) < 1.0e-9
                               && std::abs (note->getLengthBeats() - (double) n[3]) < 1.0e-9
                               && note->getVelocity() == (int) n[4]);

        EXPECT_TRUE (found) << juce::JSON::toString (n, true);
    }

    // The search above goes one way, from mido's notes to the imported ones. Comparing the totals
    // also rules out extra notes on the engine's side.
    EXPECT_EQ (piano->getNumNotes() + drums->getNumNotes(), numExpectedNotes);
    EXPECT_EQ (numExpectedNotes, 4);

    // Controllers are compared as text such as type 7, beat 0.75, value 100 * 128 = 12800. All of
    // the song's controllers are on channel 1, so the piano list alone must account for them.
    juce::StringArray expectedControllers, importedControllers;

    for (auto& c : *expected["controllers"].getArray())
        expectedControllers.add (juce::String ((int) c[1]) + "@" + juce::String ((double) c[2]) + "=" + juce::String ((int) c[3]));

    for (auto* c : piano->getControllerEvents())
        importedControllers.add (juce::String (c->getType()) + "@" + juce::String (c->getBeatPosition()) + "=" + juce::String (c->getControllerValue()));

    // Three controllers share tick 360, and their order within it is not part of the comparison,
    // so both sides are sorted first.
    expectedControllers.sort (false);
    importedControllers.sort (false);
    EXPECT_EQ (importedControllers, expectedControllers);

    ASSERT_EQ (sysex->getNumSysexEvents(), 1);
    auto& s = sysex->getSysexEvents()[0]->getMessage();
    // A group size of 0 makes JUCE write the hex digits without spaces, as Python's hex() does.
    EXPECT_EQ (juce::String::toHexString (s.getRawData(), s.getRawDataSize(), 0), expected["sysex"][0][1].toString());
    EXPECT_EQ (s.getTimeStamp(), (double) expected["sysex"][0][0]);

    // Tempo map: 6/8 at 500000 us is 60 eighths per minute; at beat 4 the tempo changes, 6/8 stays.
    EXPECT_EQ (beats, juce::Array<double> ({ 0.0, 4.0 }));
    // The second value works out at 75. Array's == compares doubles without a tolerance.
    EXPECT_EQ (bpms, juce::Array<double> ({ 60.0, 240.0 / (8 * 0.4) }));
    EXPECT_EQ (numerators, juce::Array<int> ({ 6, 6 }));
    EXPECT_EQ (denominators, juce::Array<int> ({ 8, 8 }));
    // The last note-off is at tick 2160, which is beat 4.5, so a shorter length would cut the
    // song.
    EXPECT_GE (length, 4.5);

    EXPECT_TRUE (MidiList::midiFileHasTempoChanges (file));
}

TEST_F (MidiFileImportTest, ExportedSequenceReadsBackInMido)
{
    fervaline_test::MidiTestClip clip;   // 120 bpm, clip at 0
    MidiList list;
    list.setMidiChannel (3);
    list.addNote (60, 100, 0, nullptr, 0.0, 1.0);
    list.addNote (60, 90, 0, nullptr, 0.5, 1.0);    // overlaps the same pitch: one note-off
    list.addNote (67, 80, 0, nullptr, 2.0, 0.5);
    // Controller values use the 14-bit scale, so 64 * 128 is sent as data byte 64; the pitch wheel
    // value below is passed unscaled.
    list.addControllerEvent (7, 64 * 128, nullptr, 1.0);
    list.addControllerEvent (MidiControllerEvent::pitchWheelType, 1000, nullptr, 1.5);
    list.addSysExEvent (juce::MidiMessage::createSysExMessage (std::array<juce::uint8, 2> { 0x7d, 0x01 }.data(), 2), 2.0, nullptr);

    juce::MidiMessageSequence seq;
    list.exportToPlaybackMidiSequence (seq, clip, 0);

    // Seconds at 120 bpm and 480 ticks per beat: 960 ticks a second.
    juce::MidiMessageSequence ticks;
    juce::StringArray written;

    for (auto* h : seq)
    {
        // Rounding also absorbs the small amount by which exported note-offs come early: the note
        // ending at beat 2.5 stops at 1.2499 s, or tick 1199.9, and is written at 1200.
        auto tick = juce::roundToInt (h->message.getTimeStamp() * 960.0);
        ticks.addEvent (h->message.withTimeStamp (tick));
        // The prefix is the track index mido will report: the empty track added first takes index
        // 0, so these events are on track 1.
        written.add ("1@" + juce::String (tick) + ":" + juce::String::toHexString (h->message.getRawData(), h->message.getRawDataSize(), 0));
    }

    juce::MidiFile midiFile;
    midiFile.setTicksPerQuarterNote (480);
    midiFile.addTrack (juce::MidiMessageSequence());
    midiFile.addTrack (ticks);

    auto file = folder.getChildFile ("export.mid");
    {
        // The inner scope closes the stream, which flushes it, before Python opens the file.
        juce::FileOutputStream out (file);
        ASSERT_TRUE (midiFile.writeTo (out));
    }

    auto readBack = juce::JSON::parse (runPython (midoReader, file.getFullPathName()));
    juce::StringArray read;

    for (auto& r : *readBack["raw"].getArray())
        read.add (juce::String ((int) r[0]) + "@" + juce::String ((int) r[1]) + ":" + r[2].toString());

    // Neither side is sorted, so this checks the order of the messages as well as their ticks and
    // bytes. The reader skips meta events, which keeps the end-of-track markers out of the
    // comparison.
    EXPECT_EQ (read, written);
    EXPECT_EQ (written.size(), 8);
    EXPECT_EQ (readBack["notes"].size(), 2);   // the overlapping pair shares one note-off
}

TEST_F (MidiFileImportTest, DamagedFilesAreRefusedWithoutCrashing)
{
    auto good = header (0, 1, 480);
    appendTrack (good, oneNote);

    // Takes off the note-off's last byte and the end-of-track event; the chunk still claims 13
    // bytes but 8 are left.
    auto truncated = good;
    truncated.resize (truncated.size() - 5);

    auto longChunk = good;
    // Index 14 + 7 is the low byte of the track length, behind the 14-byte file header, the four
    // letters and three higher length bytes. It now claims 64 bytes instead of 13.
    longChunk[14 + 7] = 0x40;   // the track claims more bytes than the file has

    auto shortChunk = good;
    shortChunk[14 + 7] = 4;     // the rest of the track reads as garbage chunks

    auto manyTracksClaimed = header (1, 60000, 480);
    appendTrack (manyTracksClaimed, oneNote);

    auto zeroDivision = header (0, 1, 0);
    appendTrack (zeroDivision, oneNote);

    // The top bit of the division marks it as frame-based, so it gives no ticks per beat.
    auto smpte = header (0, 1, 0xe728);
    appendTrack (smpte, oneNote);

    struct Case { const char* name; std::vector<juce::uint8> bytes; };

    const Case cases[] = {
        { "empty", {} },
        { "not midi", { 'R', 'I', 'F', 'F', 0, 0, 0, 0 } },
        { "truncated", truncated },
        { "chunk longer than the file", longChunk },
        { "chunk shorter than its events", shortChunk },
        { "more tracks claimed than present", manyTracksClaimed },
        { "division 0", zeroDivision },
        { "frame-based division", smpte },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A marker value: finding it unchanged after the refusal shows that the importer does not
        // touch the tempo arrays before it accepts a file. The length, in contrast, is expected to
        // be set to 0.
        beats = { 7.0 };
        auto f = writeBytes ("bad.mid", c.bytes);
        EXPECT_FALSE (read (f));
        EXPECT_TRUE (lists.isEmpty());
        EXPECT_EQ (beats, juce::Array<double> ({ 7.0 }));
        EXPECT_EQ (length, 0.0);
        EXPECT_FALSE (MidiList::midiFileHasTempoChanges (f));
    }

    EXPECT_FALSE (read (folder.getChildFile ("missing.mid")));
    // The undamaged bytes must load, which shows that the cases above fail because of their damage
    // and not because of the base file.
    ASSERT_TRUE (read (writeBytes ("good.mid", good)));
    ASSERT_EQ (lists.size(), 1);
    EXPECT_DOUBLE_EQ (lists[0]->getNotes()[0]->getLengthBeats(), 1.0);
    EXPECT_FALSE (MidiList::midiFileHasTempoChanges (writeBytes ("good.mid", good)));
}

TEST_F (MidiFileImportTest, OddButReadableFilesAreClamped)
{
    // Tempo 0 and an absurd time signature; running status carried into a second track that
    // starts with bare data bytes; thousands of small tracks.
    auto file = header (1, 2, 480);
    // The tempo is three zero bytes, and the signature has numerator 0 and a denominator given as
    // the power 200. After the note-on, the bytes 60, 0 reuse its status and act as a note-off,
    // since their velocity is 0.
    appendTrack (file, { 0x00, 0xff, 0x51, 0x03, 0, 0, 0,
                         0x00, 0xff, 0x58, 0x04, 0, 200, 24, 8,
                         0x00, 0x90, 60, 100, 0x10, 60, 0, 0x00, 0xff, 0x2f, 0x00 });
    appendTrack (file, { 0x00, 62, 100, 0x10, 0x80, 62, 0, 0x00, 0xff, 0x2f, 0x00 });

    ASSERT_TRUE (read (writeBytes ("odd.mid", file)));
    ASSERT_EQ (bpms.size(), 1);
    EXPECT_EQ (numerators[0], 1);
    EXPECT_EQ (denominators[0], 64);
    EXPECT_TRUE (std::isfinite (bpms[0]));
    // Comes to 18.75, which corresponds to 0.2 s per quarter note with the denominator clamped to
    // 64.
    EXPECT_DOUBLE_EQ (bpms[0], 240.0 / (64 * 0.2));

    for (auto* l : lists)
        for (auto* n : l->getNotes())
        {
            EXPECT_TRUE (juce::isPositiveAndBelow (n->getNoteNumber(), 128));
            EXPECT_TRUE (juce::isPositiveAndBelow (n->getVelocity(), 128));
        }

    // The count must fit the header's 16-bit field. Each track has one note on the same channel
    // and must still give a list of its own.
    const int numTracks = 3000;
    auto many = header (1, numTracks, 480);

    for (int i = 0; i < numTracks; ++i)
        appendTrack (many, oneNote);

    // Thread CPU time is used so that load from other processes does not count. The measured span
    // includes writing the file as well as reading it.
    auto start = fervaline_test::getThreadCpuMilliseconds();
    ASSERT_TRUE (read (writeBytes ("many.mid", many)));
    EXPECT_EQ (lists.size(), numTracks);
    EXPECT_LT (fervaline_test::getThreadCpuMilliseconds() - start, 10000.0);
}
