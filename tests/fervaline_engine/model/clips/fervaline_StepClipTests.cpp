/*
 * Checks step clips from their stored XML through to the MIDI they generate. The fixture opens a
 * one-track edit for each test, addClip() puts a CLIP tree on that track and returns the clip
 * object the track made for it, and describe() turns the generated notes into one comparable
 * string. The tests then cover defaults, channel and section edits with undo, reading and writing
 * of row texts, removal of unused patterns, note timing, and a MIDI file read back by a Python
 * script. Expected times rest on the fixture's 120 bpm, where a second is two beats.
 */
#include "../fervaline_EditTestSupport.h"
#include "fervaline_engine/model/clips/fervaline_StepClip.h"
#include "fervaline_engine/midi/fervaline_MidiProgramManager.h"
#include "fervaline_engine/model/tracks/fervaline_AudioTrack.h"
#include "fervaline_engine/utilities/fervaline_HeadlessApplicationServices.h"
#include "support/fervaline_TestSupport.h"

using namespace fervaline_engine;

namespace fervaline_test
{

// Each test gets an edit of its own, so clip ids need to differ only within one test.
class StepClips  : public EditServicesTest
{
protected:
    std::unique_ptr<Edit> edit;

    void SetUp() override
    {
        EditServicesTest::SetUp();
        edit = openEdit ("<EDIT><TRACK mediaId=\"1234/1\"/></EDIT>");   // 120 bpm, 4/4
    }

    void TearDown() override
    {
        // The edit goes first, while the services set up by the base class are still there.
        edit.reset();
        EditServicesTest::TearDown();
    }

    /** A step clip from CLIP attributes and children on the track. */
    StepClip* addClip (const juce::String& attributes, const juce::String& children = {})
    {
        auto xml = juce::parseXML ("<CLIP type=\"sequencer\" " + attributes + ">" + children + "</CLIP>");
        auto v = juce::ValueTree::fromXml (*xml);
        auto* track = collectAudioTracks (*edit).getFirst();
        // No undo manager is passed, so an undo() in a test can't take the clip itself away.
        track->state.appendChild (v, nullptr);

        // ValueTree's == asks whether both refer to the same underlying node, not whether the
        // contents match, so this finds the clip made for v even beside others with equal
        // attributes. A clip of another type gives null through the cast, as does no match, which
        // is why callers assert on the result first.
        for (auto* c : track->getClips())
            if (c->state == v)
                return dynamic_cast<StepClip*> (c);

        return nullptr;
    }

    /** Two 16-step patterns of quarter beats: pattern 0 plays channel 0 on step 0, pattern 1
        channel 1 on step 0. */
    static juce::String twoPatterns (const juce::String& extraRow0 = {})
    {
        // The two notes tell the patterns apart in the output: 36 can only come from pattern 0 and
        // 38 only from pattern 1. extraRow0 adds attributes, such as velocities, to pattern 0's
        // row alone.
        return "<CHANNELS><CHANNEL note=\"36\"/><CHANNEL note=\"38\"/></CHANNELS>"
               "<PATTERNS><PATTERN numNotes=\"16\" noteLength=\"0.25\"><CHANNEL pattern=\"1\" " + extraRow0 + "/></PATTERN>"
               "<PATTERN numNotes=\"16\" noteLength=\"0.25\"><CHANNEL/><CHANNEL pattern=\"1\"/></PATTERN></PATTERNS>";
    }

    /** "time:note/velocity-time" of each note, times in the unit generated. */
    static juce::String describe (StepClip& clip, bool inSeconds)
    {
        juce::MidiMessageSequence seq;
        clip.generateMidiSequence (seq, inSeconds);
        juce::StringArray s;

        // Note-offs appear only as the end time of their note-on. A note-on without a matched
        // note-off shows an end of -1.0000, so a hanging note fails the comparison instead of
        // going unnoticed.
        for (auto* e : seq)
            if (e->message.isNoteOn())
                s.add (juce::String (e->message.getTimeStamp(), 4) + ":" + juce::String (e->message.getNoteNumber())
                         + "/" + juce::String (e->message.getVelocity())
                         + "-" + juce::String (e->noteOffObject != nullptr ? e->noteOffObject->message.getTimeStamp() : -1.0, 4));

        return s.joinIntoString (" ");
    }
};

//==============================================================================
TEST_F (StepClips, ANewClipHasEightDrumChannelsOnePatternAndOneSection)
{
    auto* clip = addClip ("mediaId=\"1234/50\" start=\"0\" length=\"2\"");
    ASSERT_NE (clip, nullptr);

    const int notes[] = { 36, 38, 42, 46, 39, 45, 50, 51 };
    const char* names[] = { "Bass Drum 1", "Acoustic Snare", "Closed Hi-Hat", "Open Hi-Hat", "Hand Clap", "Low Tom",
                            "High Tom", "Ride Cymbal 1" };
    ASSERT_EQ (clip->getChannels().size(), 8);

    for (int i = 0; i < 8; ++i)
    {
        SCOPED_TRACE (i);
        auto* c = clip->getChannels()[i];
        EXPECT_EQ (c->noteNumber.get(), notes[i]);
        EXPECT_EQ (c->name.get(), names[i]);
        EXPECT_EQ (c->channel.get(), 10);
        EXPECT_EQ (c->noteValue.get(), 96);
        EXPECT_EQ (c->getIndex(), i);
    }

    ASSERT_EQ (clip->getPatterns().size(), 1);
    EXPECT_EQ (clip->getPattern (0).getNumNotes(), 16);
    EXPECT_DOUBLE_EQ (clip->getPattern (0).getNoteLength(), 0.25);
    // The sequence text counts patterns from 0, while the description below counts sections and
    // patterns from 1.
    EXPECT_EQ (clip->state[IDs::sequence].toString(), "0");
    EXPECT_EQ (clip->getPatternInstances().size(), 1);
    EXPECT_EQ (clip->getPatternInstances()[0]->getDescription(),
               clip->getName() + "  -  Section 1 (Pattern 1)");
    EXPECT_EQ (clip->getDefaultColour(), juce::Colours::red.withHue (1.0f / 3.0f));
    // General MIDI names percussion notes 35 to 81, so 34 is just below the range and 81 is its
    // last note.
    EXPECT_EQ (MidiProgramManager::getGeneralMidiPercussionName (34), "");
    EXPECT_EQ (MidiProgramManager::getGeneralMidiPercussionName (81), "Open Triangle");

    // A loaded clip of one channel gets a second, shown by its number.
    auto* loaded = addClip ("mediaId=\"1234/51\" start=\"4\" length=\"2\" sequence=\"0\"",
                            "<CHANNELS><CHANNEL note=\"40\"/></CHANNELS><PATTERNS><PATTERN numNotes=\"8\" noteLength=\"0.5\"/></PATTERNS>");
    ASSERT_NE (loaded, nullptr);
    ASSERT_EQ (loaded->getChannels().size(), 2);
    // The added channel takes note 60 and has no name, so getNameOrNumber() falls back to its
    // position counted from 1.
    EXPECT_EQ (loaded->getChannels()[1]->noteNumber.get(), 60);
    EXPECT_EQ (loaded->getChannels()[1]->getNameOrNumber(), "2");
    EXPECT_EQ (loaded->getPatterns().size(), 1);
}

TEST_F (StepClips, ChannelsAndSectionsFollowTheTreeWithUndo)
{
    auto* clip = addClip ("mediaId=\"1234/52\" start=\"0\" length=\"8\" sequence=\"1,1\"", twoPatterns());
    ASSERT_NE (clip, nullptr);
    auto& um = edit->getUndoManager();

    // Inserting a channel at 0 moves every pattern's rows with their channels.
    um.beginNewTransaction();
    // Pattern 0's step moves from row 0 to row 1 and pattern 1's from row 1 to row 2. Without this
    // shift the steps would sound on the wrong channels. The transaction begun above lets one
    // undo() take back the channel and the row moves together.
    clip->insertNewChannel (0);
    EXPECT_EQ (clip->getChannels().size(), 3);
    EXPECT_TRUE (clip->getPattern (0).getNote (1, 0));
    EXPECT_FALSE (clip->getPattern (0).getNote (0, 0));
    EXPECT_TRUE (clip->getPattern (1).getNote (2, 0));
    um.undo();
    EXPECT_EQ (clip->getChannels().size(), 2);
    EXPECT_TRUE (clip->getPattern (0).getNote (0, 0));

    // Editing "1,1" to "1,0" keeps the first section object.
    auto first = clip->getPatternInstances()[0];
    ASSERT_EQ (clip->getPatternInstances().size(), 2);
    // The arguments are the section index, then the pattern: section 1 now plays pattern 0.
    clip->setPatternInstance (1, 0);
    EXPECT_EQ (clip->state[IDs::sequence].toString(), "1,0");
    // The copy held in first keeps the old section object alive, so an equal pointer means the
    // same object and not a new one at a reused address.
    EXPECT_EQ (clip->getPatternInstances()[0].get(), first.get());
    EXPECT_EQ (clip->getPatternInstances()[1]->patternIndex, 0);

    // Here the pattern comes first and the index second, the reverse of setPatternInstance().
    // Pattern 7 becomes 1 and goes in at index 0, turning "1,0" into "1,1,0".
    clip->insertPatternInstance (7, 0);     // clamped to the last pattern
    EXPECT_EQ (clip->state[IDs::sequence].toString(), "1,1,0");

    // Junk tokens play pattern 0; the limit of twenty channels holds.
    clip->state.setProperty (IDs::sequence, "abc,1,", nullptr);
    // The text has three comma-separated parts, but the empty one after the last comma makes no
    // section.
    EXPECT_EQ (clip->getPatternInstances().size(), 2);
    EXPECT_EQ (clip->getPatternInstances()[0]->patternIndex, 0);

    // The clip has 2 channels here, so 18 of the 25 calls succeed and the last 7 are refused with
    // the message checked below.
    for (int i = 0; i < 25; ++i)
        clip->insertNewChannel (-1);

    EXPECT_EQ (clip->getChannels().size(), StepClip::maxNumChannels);
    EXPECT_EQ (services.getShownItems().back().text, "This clip already contains the maximum number of channels!");

    clip->removeChannel (0);
    // An index with no channel is ignored: the two calls together lower the count by one.
    clip->removeChannel (99);
    EXPECT_EQ (clip->getChannels().size(), StepClip::maxNumChannels - 1);
}

// The pattern text is a binary number whose last digit is step 0, while the velocity and gate
// lists run from step 0 at the left.
TEST_F (StepClips, RowsAreReadFromTheirStoredTexts)
{
    auto* clip = addClip ("mediaId=\"1234/53\" start=\"0\" length=\"8\" sequence=\"0\"",
                          "<CHANNELS><CHANNEL/><CHANNEL/><CHANNEL/></CHANNELS><PATTERNS><PATTERN numNotes=\"16\" noteLength=\"0.25\">"
                          "<CHANNEL pattern=\"10001\" velocities=\"10 20\" gates=\"3/0 1/2 0.5 0.5 0.25\"/>"
                          "<CHANNEL pattern=\"\"/><CHANNEL pattern=\"0\"/></PATTERN></PATTERNS>");
    ASSERT_NE (clip, nullptr);
    auto p = clip->getPattern (0);

    EXPECT_EQ (p.getChannelPattern (0).toString (2), "10001");
    EXPECT_TRUE (p.getNote (0, 0));
    EXPECT_TRUE (p.getNote (0, 4));
    EXPECT_FALSE (p.getNote (0, 1));
    EXPECT_TRUE (p.getChannelPattern (1).isZero());
    // A missing digit, an empty text, a "0" and a row that doesn't exist all read as no steps.
    EXPECT_TRUE (p.getChannelPattern (2).isZero());
    EXPECT_TRUE (p.getChannelPattern (9).isZero());     // no such row

    EXPECT_EQ (p.getVelocity (0, 0), 10);
    EXPECT_EQ (p.getVelocity (0, 4), 127);              // past the list
    // The list does hold 20 for step 1, but a step that is off reports -1 whatever is stored for
    // it.
    EXPECT_EQ (p.getVelocity (0, 1), -1);               // off
    // getGates() gives the stored list with fractions worked out, and a zero divisor gives 0
    // rather than infinity. getGate() also looks at the step: step 1 is off, so it reads 0
    // although its stored gate is 0.5.
    EXPECT_EQ (p.getGates (0)[0], 0.0);                 // 3/0
    EXPECT_EQ (p.getGates (0)[1], 0.5);                 // 1/2
    EXPECT_DOUBLE_EQ (p.getGate (0, 4), 0.25);
    EXPECT_EQ (p.getGate (0, 1), 0.0);
}

TEST_F (StepClips, PatternEditsWriteTheRowTexts)
{
    auto* clip = addClip ("mediaId=\"1234/54\" start=\"0\" length=\"8\" sequence=\"0\"",
                          "<CHANNELS><CHANNEL/><CHANNEL/></CHANNELS><PATTERNS><PATTERN numNotes=\"16\" noteLength=\"0.25\"/></PATTERNS>");
    ASSERT_NE (clip, nullptr);
    auto p = clip->getPattern (0);
    // Looks the row up afresh on each call, since the pattern starts without rows and the edits
    // below create them.
    auto row = [&p] (int c) { return p.state.getChild (c); };

    // An empty set creates no row; a velocity on an empty row pads with 127 and switches it on.
    p.setChannelPattern (0, {});
    EXPECT_EQ (p.state.getNumChildren(), 0);
    // Step 5 is the sixth entry, so five 127s go before the 80. The gates text stays absent
    // because nothing set a gate.
    p.setVelocity (0, 5, 80);
    EXPECT_TRUE (p.getNote (0, 5));
    EXPECT_EQ (row (0)[IDs::velocities].toString(), "127 127 127 127 127 80");
    EXPECT_FALSE (row (0).hasProperty (IDs::gates));

    // Velocity 0 switches the step off but keeps its entry, so the list doesn't shrink.
    p.setVelocity (0, 5, 0);
    EXPECT_FALSE (p.getNote (0, 5));
    EXPECT_EQ (row (0)[IDs::velocities].toString(), "127 127 127 127 127 0");

    // Switching on a step whose stored velocity is 0 gives it 96; a stored 50 stays.
    p.setNote (0, 5, true);
    EXPECT_EQ (p.getVelocity (0, 5), 96);
    p.setVelocities (0, { 127, 127, 127, 50 });
    p.setNote (0, 3, true);
    EXPECT_EQ (p.getVelocity (0, 3), 50);

    // Channel 20 and beyond: refused.
    auto before = p.state.createCopy();
    p.setNote (20, 1, true);
    p.setVelocity (21, 1, 5);
    p.setGate (25, 1, 0.5);
    EXPECT_TRUE (p.state.isEquivalentTo (before));

    // Steps 0, 4, 8 and 12 of 16 are set. The highest is 12, so the text has 13 digits, without
    // leading zeros for steps 13 to 15.
    p.setStepsAtInterval (1, 4);
    EXPECT_EQ (p.getChannelPattern (1).toString (2), "1000100010001");
    p.setStepsAtInterval (1, 0);        // refused
    EXPECT_EQ (p.getChannelPattern (1).toString (2), "1000100010001");

    // Bit 15 is the last of the 16 steps, so one shift later puts it at 16, outside the pattern,
    // and the shift back recovers it.
    p.setChannelPattern (1, juce::BigInteger (1 << 15));
    p.shiftChannel (1, true);
    EXPECT_TRUE (p.getNote (1, 16));    // kept past the end, not wrapped
    EXPECT_FALSE (p.getNote (1, 0));
    p.shiftChannel (1, false);
    EXPECT_TRUE (p.getNote (1, 15));

    p.randomiseSteps();

    // Each step ends up on exactly one of the two channels, so the sum is 1 whatever the random
    // choice was.
    for (int step = 0; step < 16; ++step)
        EXPECT_EQ ((int) p.getNote (0, step) + (int) p.getNote (1, step), 1) << step;

    // Clearing removes the rows themselves, not just their steps.
    p.clear();
    EXPECT_EQ (p.state.getNumChildren(), 0);
}

TEST_F (StepClips, UnusedPatternsAreRemovedAndTheSectionsRenumbered)
{
    auto* clip = addClip ("mediaId=\"1234/55\" start=\"0\" length=\"8\" sequence=\"2,0,2\"",
                          "<CHANNELS><CHANNEL/><CHANNEL/></CHANNELS><PATTERNS>"
                          "<PATTERN numNotes=\"4\" noteLength=\"1\" tag=\"a\"/><PATTERN numNotes=\"4\" noteLength=\"1\" tag=\"b\"/>"
                          "<PATTERN numNotes=\"4\" noteLength=\"1\" tag=\"c\"/></PATTERNS>");
    ASSERT_NE (clip, nullptr);

    // Pattern 1, tagged b, is in no section and goes. Pattern 2 then becomes 1, so "2,0,2" has to
    // be rewritten as "1,0,1" to keep playing c, a, c. The tags show which patterns survived.
    clip->removeUnusedPatterns();
    EXPECT_EQ (clip->state[IDs::sequence].toString(), "1,0,1");
    ASSERT_EQ (clip->getPatterns().size(), 2);
    EXPECT_EQ (clip->getPattern (0).state["tag"].toString(), "a");
    EXPECT_EQ (clip->getPattern (1).state["tag"].toString(), "c");

    // The returned value is one more than the new pattern's index: 3 here for the pattern at index
    // 2, and 4 below for the copy at index 3.
    EXPECT_EQ (clip->addEmptyPattern(), 3);
    EXPECT_EQ (clip->getPattern (2).getNumNotes(), 16);
    EXPECT_EQ (clip->appendPatternCopy (clip->getPattern (0)), 4);
    EXPECT_EQ (clip->getPattern (3).state["tag"].toString(), "a");
}

TEST_F (StepClips, TheWalkPlaysEachStepWithItsGateVelocityAndTheClipsEdges)
{
    // 120 bpm: a beat is 0.5 s, a quarter-beat step 0.125 s.
    struct Case { const char* what; juce::String attributes, children; bool inSeconds; juce::String expected; };
    // Velocities scale as step x channel / 127, rounded: 64 x 96 / 127 = 48.4 gives 48. In the
    // offset case the 0.125 s offset is 0.25 beats, so steps 0 and 1 land at -0.25 and 0 beats and
    // only the second plays. The next section brings step 0 to 0.75 beats, or 0.375 s, and its
    // step 1 falls on the clip's end at 1 beat and is left out. In the groove case "10" sets step
    // 1, hence the start at 0.25 beats.
    const Case cases[] = {
        { "one step, velocity 64 x 96 -> 48", "start=\"0\" length=\"0.5\" sequence=\"0\"",
          twoPatterns ("velocities=\"64\""), true, "0.0000:36/48-0.1250" },
        { "in beats", "start=\"0\" length=\"0.5\" sequence=\"0\"", twoPatterns(), false, "0.0000:36/96-0.2500" },
        { "gate 0.5 and 0", "start=\"0\" length=\"1\" sequence=\"0\"",
          "<CHANNELS><CHANNEL/><CHANNEL/></CHANNELS><PATTERNS><PATTERN numNotes=\"8\" noteLength=\"0.25\">"
          "<CHANNEL pattern=\"101\" gates=\"0.5 1 0\"/></PATTERN></PATTERNS>", true, "0.0000:60/96-0.0625" },
        { "an offset of one step drops the first", "start=\"0\" length=\"0.5\" offset=\"0.125\" sequence=\"0\"",
          "<CHANNELS><CHANNEL/><CHANNEL/></CHANNELS><PATTERNS><PATTERN numNotes=\"4\" noteLength=\"0.25\">"
          "<CHANNEL pattern=\"11\"/></PATTERN></PATTERNS>", true,
          "0.0000:60/96-0.1250 0.3750:60/96-0.5000" },   // the next section starts at 0.75 beats
        { "a note past the end ends a margin before it", "start=\"0\" length=\"0.1\" sequence=\"0\"",
          twoPatterns(), false, "0.0000:36/96-0.1999" },
        { "repeat off: 0,1,1,1", "start=\"0\" length=\"8\" sequence=\"0,1\"", twoPatterns(), false,
          "0.0000:36/96-0.2500 4.0000:38/96-4.2500 8.0000:38/96-8.2500 12.0000:38/96-12.2500" },
        { "repeat on: 0,1,0,1", "start=\"0\" length=\"8\" sequence=\"0,1\" repeatSequence=\"1\"", twoPatterns(), false,
          "0.0000:36/96-0.2500 4.0000:38/96-4.2500 8.0000:36/96-8.2500 12.0000:38/96-12.2500" },
        { "speed 2 halves the sections", "start=\"0\" length=\"2\" speed=\"2\" sequence=\"0,1\" repeatSequence=\"1\"",
          twoPatterns(), false, "0.0000:36/96-0.1250 2.0000:38/96-2.1250" },
        { "an unknown groove plays straight", "start=\"0\" length=\"0.5\" sequence=\"0\"",
          "<CHANNELS><CHANNEL note=\"36\" groove=\"Nowhere\"/><CHANNEL/></CHANNELS><PATTERNS><PATTERN numNotes=\"4\" noteLength=\"0.25\">"
          "<CHANNEL pattern=\"10\"/></PATTERN></PATTERNS>", false, "0.2500:36/96-0.5000" },
        { "a section of no steps plays nothing and ends", "start=\"0\" length=\"8\" sequence=\"0,5\"",
          "<CHANNELS><CHANNEL/><CHANNEL/></CHANNELS><PATTERNS><PATTERN numNotes=\"0\" noteLength=\"0\"><CHANNEL pattern=\"1\"/></PATTERN>"
          "</PATTERNS>", false, "" },
    };

    int id = 60;

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The clips pile up on one track, each under its own id, but describe() reads a single
        // clip, so the overlap doesn't affect the results.
        auto* clip = addClip ("mediaId=\"1234/" + juce::String (id++) + "\" " + c.attributes, c.children);
        ASSERT_NE (clip, nullptr);
        EXPECT_EQ (describe (*clip, c.inSeconds), c.expected);

        // The release velocity is the channel's.
        juce::MidiMessageSequence seq;
        clip->generateMidiSequence (seq, c.inSeconds);

        // Comparing with channel 0 is enough even where channel 1 plays, since no case gives its
        // channels a velocity of their own.
        for (auto* e : seq)
            if (e->message.isNoteOff())
                EXPECT_EQ (e->message.getVelocity(), clip->getChannels()[0]->noteValue.get());
    }

    // The walk of a section of no length still ends at the clip's end, four beats a step.
    auto* empty = addClip ("mediaId=\"1234/99\" start=\"0\" length=\"8\" sequence=\"0\"",
                           "<CHANNELS><CHANNEL/><CHANNEL/></CHANNELS><PATTERNS><PATTERN numNotes=\"0\" noteLength=\"0.25\"/></PATTERNS>");
    ASSERT_NE (empty, nullptr);
    // 8 s are 16 beats, and with no steps to measure, each section counts as four beats. A length
    // of zero would leave the walk at the same beat for ever.
    EXPECT_EQ (empty->getSectionStartBeats(), juce::Array<double> ({ 0.0, 4.0, 8.0, 12.0 }));
}

TEST_F (StepClips, TheGeneratedNotesReadBackFromAMidiFileInAnOutsideReader)
{
    // The clip covers 8 beats, so two sections play, at beats 0 and 4, and the second starts at
    // tick 4 x 960 = 3840. Pattern 0's velocity is 100 x 96 / 127 = 75.6, read back as 76.
    auto* clip = addClip ("mediaId=\"1234/70\" start=\"0\" length=\"4\" sequence=\"0,1\" repeatSequence=\"1\"",
                          twoPatterns ("velocities=\"100\""));
    ASSERT_NE (clip, nullptr);

    juce::MidiMessageSequence beats;
    clip->generateMidiSequence (beats, false);

    // Beats to ticks at 960 a beat, as a standard MIDI file holds them.
    juce::MidiMessageSequence ticks;

    // A MIDI file stores whole ticks, so rounding here keeps a time just below a tick from being
    // cut to the one before.
    for (auto* e : beats)
        ticks.addEvent (juce::MidiMessage (e->message, std::round (e->message.getTimeStamp() * 960.0)));

    // addEvent() made new events without note-off links, so the pairs have to be matched again.
    ticks.updateMatchedPairs();
    juce::MidiFile file;
    file.setTicksPerQuarterNote (960);
    file.addTrack (ticks);

    auto midiFile = appDataFolder.getChildFile ("steps.mid");
    {
        // The inner scope closes the stream, so the whole file is on disk before the script opens
        // it.
        juce::FileOutputStream out (midiFile);
        ASSERT_TRUE (out.openedOk());
        ASSERT_TRUE (file.writeTo (out));
    }

    auto script = appDataFolder.getChildFile ("read.py");
    // Track times are deltas, so the script adds them up for every message, including those it
    // doesn't print. It skips note-ons of velocity 0, which mean a release, and adds 1 to mido's
    // zero-based channel.
    script.replaceWithText ("import sys, mido\n"
                            "f = mido.MidiFile(sys.argv[1])\n"
                            "t = 0\n"
                            "for m in f.tracks[0]:\n"
                            "    t += m.time\n"
                            "    if m.type == 'note_on' and m.velocity > 0:\n"
                            "        print(t, m.channel + 1, m.note, m.velocity)\n");

    // Starts as a failure, so a code that was never set can't pass for success.
    int exitCode = -1;
    auto output = runProgram ({ "/usr/bin/python3", script.getFullPathName(), midiFile.getFullPathName() }, exitCode);
    ASSERT_EQ (exitCode, 0) << output;

    // Four sections of four beats at 120 bpm over 8 beats: patterns 0, 1 (the clip is 4 s long).
    EXPECT_EQ (output.trim(), "0 10 36 76\n3840 10 38 96");
}

} // namespace fervaline_test
