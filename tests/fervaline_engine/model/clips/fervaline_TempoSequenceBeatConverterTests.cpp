#include "../../midi/fervaline_MidiTestClip.h"
#include "../tempo/fervaline_TempoTestHost.h"

#include <fervaline_engine/model/clips/fervaline_TempoSequenceBeatConverter.h>

#include <gtest/gtest.h>

using namespace fervaline_engine;

namespace
{
    // 120 bpm for beats 0..8 (4 s), then a jump to 180 bpm: three beats a second.
    struct TempoChangeTest  : public ::testing::Test
    {
        TempoChangeTest()   { host.addTempo (8, 180.0, 1.0f); }

        fervaline_test::TempoTestHost host;
        TempoSequenceBeatConverter converter { host.tempoSequence };
    };

    // A clip whose events are timed through the Edit's tempo map.
    struct TempoMapClip  : public fervaline_test::MidiTestClip
    {
        explicit TempoMapClip (const BeatTimeConverter& c) : tempoMap (c) {}
        const BeatTimeConverter& getTimeConverter() const override   { return tempoMap; }

        const BeatTimeConverter& tempoMap;
    };

    constexpr double tolerance = 1.0e-9;
}

TEST_F (TempoChangeTest, ConvertsBothWaysAcrossTheTempoChange)
{
    struct Case { double seconds, beats; };

    for (auto& c : { Case { 0.0, 0.0 }, Case { 2.0, 4.0 }, Case { 4.0, 8.0 }, Case { 5.0, 11.0 }, Case { 6.5, 15.5 } })
    {
        SCOPED_TRACE (c.seconds);
        EXPECT_NEAR (converter.timeToBeats (c.seconds), c.beats, tolerance);
        EXPECT_NEAR (converter.beatsToTime (c.beats), c.seconds, tolerance);
    }
}

TEST_F (TempoChangeTest, FollowsLaterEditsOfTheSequence)
{
    // The converter refers to the sequence, so a tempo changed after it was made counts.
    host.tempoSequence.getTempo (1)->bpm = 240.0;
    host.tempoSequence.rebuildSections();

    EXPECT_NEAR (converter.timeToBeats (5.0), 12.0, tolerance);
    EXPECT_NEAR (converter.beatsToTime (12.0), 5.0, tolerance);
}

TEST_F (TempoChangeTest, ImportedNotesKeepTheirTimesAcrossTheTempoChange)
{
    // A note from 3 s to 5 s sounds from beat 6 (at 120 bpm) to beat 11 (three beats past 4 s).
    juce::MidiMessageSequence seq;
    seq.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90), 3.0);
    seq.addEvent (juce::MidiMessage::noteOff (1, 60), 5.0);
    seq.addEvent (juce::MidiMessage::controllerEvent (1, 7, 100), 4.5);
    seq.updateMatchedPairs();

    MidiList list;
    list.importMidiSequence (seq, &converter, nullptr, 0.0);

    ASSERT_EQ (list.getNumNotes(), 1);
    auto* note = list.getNotes()[0];
    EXPECT_NEAR (note->getStartBeat(), 6.0, tolerance);
    EXPECT_NEAR (note->getLengthBeats(), 5.0, tolerance);

    ASSERT_EQ (list.getNumControllerEvents(), 1);
    EXPECT_NEAR (list.getControllerEvents()[0]->getBeatPosition(), 9.5, tolerance);

    TempoMapClip clip (converter);
    auto range = note->getEditTimeRange (clip);
    EXPECT_NEAR (range.getStart(), 3.0, tolerance);
    EXPECT_NEAR (range.getEnd(), 5.0, tolerance);
}
