/*
 * Feeds single blocks of MIDI messages to a modifier and compares what comes out as short texts
 * such as "on 72". The shift is set through the effect's state when it is made and later moved
 * through its parameter. A modifier remembers how each sounding note was shifted or dropped, so
 * the tests that send several blocks keep using the same instance, and the order of the blocks
 * matters.
 */
#include "fervaline_MixEffectTestSupport.h"
#include "fervaline_engine/plugins/fervaline_MidiModifierFilter.h"

using fervaline_engine::MidiModifierFilter;
namespace fxids = fervaline_engine::IDs;
namespace fe = fervaline_engine;

class MidiModifierFilterTest  : public fervaline_test::MixEffectTest
{
protected:
    juce::ReferenceCountedObjectPtr<MidiModifierFilter> makeModifier (float semitones)
    {
        return makeEffect<MidiModifierFilter> ("midiModifier", { { fxids::semitonesUp, semitones } });
    }

    /** Runs one block of messages through; what came out, described ("on 72", "off 72", ...). */
    static juce::StringArray run (MidiModifierFilter& f, juce::Array<juce::MidiMessage> midi)
    {
        // The modifier edits the array in place, so the parameter is a copy and the results are
        // read back from that same array. Only the MIDI side of the context is filled in.
        fe::NodeRenderContext rc;
        rc.midiBuffer = &midi;
        f.applyToBuffer (rc);

        juce::StringArray out;

        for (auto& m : midi)
        {
            // JUCE counts a note-on with velocity 0 as a note-off, so it would be described as
            // "off".
            if (m.isNoteOn())            out.add ("on " + juce::String (m.getNoteNumber()));
            else if (m.isNoteOff())      out.add ("off " + juce::String (m.getNoteNumber()));
            else if (m.isAftertouch())   out.add ("at " + juce::String (m.getNoteNumber()));
            else if (m.isController())   out.add ("cc " + juce::String (m.getControllerNumber()));
            else if (m.isPitchWheel())   out.add ("bend " + juce::String (m.getPitchWheelValue()));
            else                         out.add ("other");
        }

        return out;
    }
};

TEST_F (MidiModifierFilterTest, NotesMoveByTheRoundedValueAndNotesOutOfRangeAreDropped)
{
    struct Case { float semitones; int note; const char* expected; };
    // The value is first held to the range, then rounded, then added: 50 becomes 36, and 60 + 36
    // gives 96. A half goes to the even neighbour, so 2.5 adds 2 and 3.5 adds 4.
    const Case cases[] = {
        { 0.0f,   60,  "on 60" },
        { 12.0f,  60,  "on 72" },
        { 12.0f,  120, "" },        // 132 is no key: dropped, not wrapped onto 4
        { -1.0f,  0,   "" },        // nor onto 127
        { -1.0f,  1,   "on 0" },
        { 2.5f,   60,  "on 62" },   // halves to the even neighbour
        { 3.5f,   60,  "on 64" },
        { -2.5f,  60,  "on 58" },
        { 36.0f,  60,  "on 96" },
        { 50.0f,  60,  "on 96" },   // a file's value beyond the range is held to it
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.semitones) + " on " + juce::String (c.note));
        // A new modifier for each row, so no note held from an earlier row plays a part.
        auto f = makeModifier (c.semitones);
        ASSERT_NE (f, nullptr) << "\"midiModifier\" must be registered";
        // An empty text means that no message came out.
        EXPECT_EQ (run (*f, { juce::MidiMessage::noteOn (1, c.note, 0.5f) }).joinIntoString (", "), c.expected);
    }
}

// The shift is fixed at the note-on: 60 sounds as 67, and its note-off must reach 67 whatever the
// value is by then, or the note would hang.
TEST_F (MidiModifierFilterTest, ASoundingNoteKeepsItsShiftAndOtherMessagesPassUnchanged)
{
    auto f = makeModifier (7.0f);
    EXPECT_EQ (run (*f, { juce::MidiMessage::noteOn (1, 60, 0.5f), juce::MidiMessage::aftertouchChange (1, 60, 30),
                          juce::MidiMessage::controllerEvent (1, 7, 100), juce::MidiMessage::pitchWheel (1, 9000) }),
               juce::StringArray ({ "on 67", "at 67", "cc 7", "bend 9000" }));

    // The value moves while the note sounds: its aftertouch and note-off still find it; a new note moves by the new value.
    f->semitonesParam->applyNewValue (-5.0f, false);
    // The note-off ends the old shift of 7, so the note-on behind it in the same block takes the
    // new one: 60 - 5 = 55.
    EXPECT_EQ (run (*f, { juce::MidiMessage::aftertouchChange (1, 60, 40), juce::MidiMessage::noteOff (1, 60),
                          juce::MidiMessage::noteOn (1, 60, 0.5f) }),
               juce::StringArray ({ "at 67", "off 67", "on 55" }));

    // A note dropped for its range takes its note-off with it.
    auto g = makeModifier (12.0f);
    // 120 + 12 = 132 is above 127, so nothing comes out.
    EXPECT_EQ (run (*g, { juce::MidiMessage::noteOn (2, 120, 0.5f) }), juce::StringArray());
    // At a shift of 0 the note-off for 120 would be in range, yet it is swallowed because its
    // note-on never left; the next note-on passes as usual.
    g->semitonesParam->applyNewValue (0.0f, false);
    EXPECT_EQ (run (*g, { juce::MidiMessage::noteOff (2, 120), juce::MidiMessage::noteOn (2, 120, 0.5f) }),
               juce::StringArray ({ "on 120" }));
}

TEST_F (MidiModifierFilterTest, TheValueReadsAsSemitonesAndTheModifierDeclaresNoAudio)
{
    auto f = makeModifier (0.0f);
    // Zero has words of its own, a single semitone drops the plural, and only fractions show
    // decimals.
    EXPECT_EQ (f->semitonesParam->valueToString (0.0f), "(Original pitch)");
    EXPECT_EQ (f->semitonesParam->valueToString (7.0f), "+7 semitones");
    EXPECT_EQ (f->semitonesParam->valueToString (-1.0f), "-1 semitone");
    EXPECT_EQ (f->semitonesParam->valueToString (2.5f), "+2.50 semitones");
    // Typed values are held to the range as well, here to 36.
    EXPECT_EQ (f->semitonesParam->stringToValue ("40"), 36.0f);
    EXPECT_EQ (f->semitonesParam->stringToValue ("-12"), -12.0f);

    // No outputs, even with two channels coming in.
    EXPECT_EQ (f->getNumOutputChannels (2), 0);
    EXPECT_FALSE (f->takesAudioInput());
    EXPECT_FALSE (f->allowedOnClips());
    EXPECT_EQ (f->getName(), "MIDI Modifier");

    juce::ValueTree preset (fxids::FILTER);
    preset.setProperty (fxids::semitonesUp, 5.0f, nullptr);
    f->restorePluginStateFromValueTree (preset);
    // The restored value reaches the parameter at once, without a prepare() in between.
    EXPECT_EQ (f->semitonesParam->getCurrentValue(), 5.0f);

    // Audio is left as it came.
    juce::AudioBuffer<float> b (2, 16);
    b.clear();
    // One marked sample in an otherwise silent buffer, which must survive the call.
    b.setSample (1, 3, 0.5f);
    fe::NodeRenderContext rc;
    rc.destBuffer = &b;
    rc.bufferNumSamples = 16;
    f->applyToBuffer (rc);
    EXPECT_EQ (b.getSample (1, 3), 0.5f);
}
