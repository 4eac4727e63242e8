/*
 * Checks a sequence of key changes bound to a ValueTree and a test host that supplies the tempo,
 * the undo manager and a count of loop data rebuilds. Changes are made through the sequence or its
 * pitch objects, and the tests then look at order, lookup by beat or time, and the stored
 * properties. Positions are kept in beats while ends and some lookups are in seconds, so the
 * expected numbers depend on the host's 120 bpm, where one beat lasts half a second.
 */
#include "fervaline_TempoTestHost.h"

#include <fervaline_engine/model/tempo/fervaline_PitchSequence.h>
#include <support/fervaline_TestSupport.h>

using namespace fervaline_engine;

namespace
{
    struct PitchFixture  : public ::testing::Test
    {
        PitchFixture()
        {
            pitches.setState (host, pitchState);
        }

        // Declared before pitches so that it is destroyed after it, since the sequence is bound to
        // this host.
        fervaline_test::TempoTestHost host;
        juce::ValueTree pitchState { IDs::PITCHSEQUENCE };
        PitchSequence pitches;
    };
}

TEST_F (PitchFixture, NewSequenceHoldsCAtBeatZero)
{
    ASSERT_EQ (pitches.getNumPitches(), 1);
    auto* p = pitches.getPitch (0);
    EXPECT_EQ (p->getPitch(), 60);
    EXPECT_EQ (p->getStartBeat(), 0.0);
    EXPECT_EQ (p->getName(), "C");
    EXPECT_EQ (p->getDescription(), "Key");
    // With no later change to end it, a pitch lasts one second past its start.
    EXPECT_DOUBLE_EQ (p->getEnd(), p->getStart() + 1.0);
    EXPECT_EQ (pitches.getPitch (1), nullptr);
}

TEST_F (PitchFixture, InsertsAndChangesKeys)
{
    auto* first = pitches.getPitch (0);
    // A beat that already has a change gives back the same object and adds nothing. A pitch of -1
    // keeps its key, while 64 replaces it.
    EXPECT_EQ (pitches.insertPitch (0.0, -1), first);
    EXPECT_EQ (first->getPitch(), 60);
    EXPECT_EQ (pitches.insertPitch (0.0, 64), first);
    EXPECT_EQ (first->getName(), "E");
    EXPECT_EQ (pitches.getNumPitches(), 1);

    auto* later = pitches.insertPitch (8.0, 66);
    ASSERT_NE (later, nullptr);
    EXPECT_EQ (later->getName(), "F#");
    EXPECT_EQ (pitches.getNumPitches(), 2);

    // Between two changes, a change at a time copies the earlier key.
    auto* middle = pitches.insertPitchAtTime (2.0);   // beat 4 at 120 bpm
    ASSERT_NE (middle, nullptr);
    EXPECT_EQ (middle->getStartBeat(), 4.0);
    EXPECT_EQ (middle->getPitch(), 64);
    EXPECT_EQ (pitches.getPitch (1), middle);

    // Each key ends where the next begins: beat 4 is 2 s and beat 8 is 4 s. The last one gets its
    // extra second and ends at 5 s.
    EXPECT_DOUBLE_EQ (first->getEnd(), 2.0);
    EXPECT_DOUBLE_EQ (middle->getEnd(), 4.0);
    EXPECT_DOUBLE_EQ (later->getEnd(), 5.0);

    // Times before the first change belong to the first key and those after the last change to the
    // last one. A time exactly on a change, such as 4.0 s, already belongs to the new key.
    EXPECT_EQ (pitches.getPitchAt (3.9), middle);
    EXPECT_EQ (pitches.getPitchAt (-1.0), first);
    EXPECT_EQ (pitches.getPitchAtBeat (100.0), later);
    EXPECT_EQ (pitches.indexOfPitchAt (4.0), 2);
}

TEST_F (PitchFixture, LimitsPitches)
{
    auto* p = pitches.getPitch (0);

    struct Case { int input; int stored; };
    for (auto c : { Case { 200, 127 }, Case { -5, 0 }, Case { 61, 61 } })
    {
        SCOPED_TRACE (c.input);
        p->setPitch (c.input);
        // Reads the property itself, to show that the value is limited when stored and not only
        // when read.
        EXPECT_EQ ((int) p->state[IDs::pitch], c.stored);
    }

    // A stored value out of range is still named and used as a real note.
    p->state.setProperty (IDs::pitch, 500, nullptr);
    // 500 is limited to 127 on reading, and 127 is ten octaves of twelve plus 7, which is G.
    EXPECT_EQ (p->getPitch(), 127);
    EXPECT_EQ (p->getName(), "G");
}

TEST_F (PitchFixture, ClearKeepsTheFirstKey)
{
    // Changed from the default so that the final check can tell a kept key from a newly made one.
    pitches.getPitch (0)->setPitch (62);
    pitches.insertPitch (4.0, 65);
    pitches.insertPitch (12.0, 67);

    pitches.clear();
    ASSERT_EQ (pitches.getNumPitches(), 1);
    EXPECT_EQ (pitches.getPitch (0)->getStartBeat(), 0.0);
    EXPECT_EQ (pitches.getPitch (0)->getPitch(), 62);
}

TEST_F (PitchFixture, StartBeatsSnapToTheGridAndStaySorted)
{
    auto* a = pitches.insertPitch (4.0, 62);
    auto* b = pitches.insertPitch (8.0, 64);

    // 2.01 beats is 64.32 steps of 1/32, which rounds to 64 and so to 2.0. That puts b ahead of a,
    // and both pointers must stay valid through the reordering.
    b->setStartBeat (2.01);              // 1/32 beat grid
    EXPECT_DOUBLE_EQ (b->getStartBeat(), 2.0);
    EXPECT_EQ (pitches.getPitch (1), b);
    EXPECT_EQ (pitches.getPitch (2), a);

    host.tempoSequence.getTimeSig (0)->triplets = true;
    // Starts a new transaction so that the undo below takes back only the move of a.
    host.undoManager.beginNewTransaction();
    // 1.03 beats is 24.72 steps of 1/24 and rounds to 25. The plain 1/32 grid would give 1.03125
    // instead, so the result shows which grid was used.
    a->setStartBeat (1.03);              // 1/24 beat grid under triplets
    EXPECT_NEAR (a->getStartBeat(), 1.0 + 1.0 / 24.0, 1.0e-12);
    EXPECT_EQ (pitches.getPitch (1), a);

    // Sorting is undoable with the rest of the change.
    host.undoManager.undo();
    EXPECT_DOUBLE_EQ (a->getStartBeat(), 4.0);
}

TEST_F (PitchFixture, ChangesRebuildLoopDataLater)
{
    // Messages left over from the fixture could raise the count later and be mistaken for the
    // rebuild under test.
    ASSERT_TRUE (fervaline_test::deliverPendingMessages());   // what making the fixture posted
    auto before = host.loopDataInvalidations.load();

    pitches.insertPitch (4.0, 70);
    pitches.getPitch (1)->setPitch (71);
    // The rebuild comes as a later message, so the message loop has to run before the count can
    // rise.
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return host.loopDataInvalidations.load() > before; }));

    auto after = host.loopDataInvalidations.load();
    fervaline_test::pumpFor (30);      // fixed: no second rebuild may come
    EXPECT_EQ (host.loopDataInvalidations.load(), after);   // one burst, one rebuild
}

TEST_F (PitchFixture, CopyFromTakesTheOtherMap)
{
    pitches.insertPitch (4.0, 70);

    fervaline_test::TempoTestHost otherHost;
    juce::ValueTree otherState (IDs::PITCHSEQUENCE);
    PitchSequence other;
    other.setState (otherHost, otherState);
    other.copyFrom (pitches);

    ASSERT_EQ (other.getNumPitches(), 2);
    EXPECT_EQ (other.getPitch (1)->getPitch(), 70);
    // ValueTree compares identity and not content, so this shows that the copy has nodes of its
    // own.
    EXPECT_NE (other.getPitch (1)->state, pitches.getPitch (1)->state);
}

TEST (PitchSequence, LoadedNodeIsSortedOnBinding)
{
    fervaline_test::TempoTestHost host;
    juce::ValueTree state (IDs::PITCHSEQUENCE);

    // The nodes are added out of order, and the notes rise with the start beats, so reading 60,
    // 62, 64 proves the sort.
    for (auto [start, note] : { std::pair { 8.0, 64 }, std::pair { 0.0, 60 }, std::pair { 4.0, 62 } })
    {
        juce::ValueTree p (IDs::PITCH);
        p.setProperty (IDs::start, start, nullptr);
        p.setProperty (IDs::pitch, note, nullptr);
        state.appendChild (p, nullptr);
    }

    PitchSequence pitches;
    pitches.setState (host, state);

    ASSERT_EQ (pitches.getNumPitches(), 3);
    EXPECT_EQ (pitches.getPitch (0)->getPitch(), 60);
    EXPECT_EQ (pitches.getPitch (1)->getPitch(), 62);
    EXPECT_EQ (pitches.getPitch (2)->getPitch(), 64);
}
