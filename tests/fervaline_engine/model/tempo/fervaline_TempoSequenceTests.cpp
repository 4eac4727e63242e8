/*
 * Checks the tempo map that turns seconds into beats and bars and back, and the walking position
 * that steps through the same map. The tests build a host, change tempos or time signatures in its
 * tree, and compare the conversions with hand-worked tables or a second, simpler calculation.
 * Conversions read a prebuilt list of sections, so a direct change to a tree value counts only
 * after rebuildSections() or after the message loop has run the pending rebuild; the host's
 * addTempo and addTimeSig rebuild by themselves. The last test shares the map with a second
 * thread, which reads it under the host's processing lock.
 */
#include "fervaline_TempoTestHost.h"

#include <fervaline_engine/model/tempo/fervaline_TempoCurve.h>
#include <fervaline_engine/model/tempo/fervaline_TempoPosition.h>
#include <support/fervaline_TestSupport.h>

#include <random>
#include <thread>

using namespace fervaline_engine;
using fervaline_test::TempoTestHost;

namespace
{
    // Absolute, in seconds or beats, for values that plain arithmetic should hit almost exactly.
    // Checks on curved tempos or larger numbers state their own wider bounds.
    constexpr double tolerance = 1.0e-9;

    struct BarsBeats { int bar; double beats; };

    // Bars count from 0 here and beats are the offset into the bar, so the first bar line is { 0,
    // 0.0 }. The display texts count from 1 instead.
    BarsBeats barsBeatsAt (const TempoSequence& s, double time)
    {
        BarsBeats r {};
        s.timeToBarsBeats (time, r.bar, r.beats);
        return r;
    }
}

//==============================================================================
TEST (TempoSequence, FreshSequenceHoldsOneTempoAndFourFour)
{
    TempoTestHost host;
    auto& seq = host.tempoSequence;

    ASSERT_EQ (seq.getNumTempos(), 1);
    ASSERT_EQ (seq.getNumTimeSigs(), 1);
    EXPECT_EQ (seq.getTempo (0)->getStartBeat(), 0);
    EXPECT_DOUBLE_EQ (seq.getTempo (0)->getBpm(), 120.0);
    EXPECT_FLOAT_EQ (seq.getTempo (0)->getCurve(), 1.0f);
    EXPECT_EQ (seq.getTimeSig (0)->getName(), "4/4");
    EXPECT_EQ (seq.getTimeSig (0)->getDescription(), "Time Signature");
    EXPECT_EQ (seq.getDescription(), "Tempo Curve");
    EXPECT_DOUBLE_EQ (seq.getTimeSig (0)->getEnd(), seq.getTimeSig (0)->getStart() + 1.0);

    ASSERT_EQ (seq.getSections().size(), 1u);
    // 60 / 120 bpm gives 0.5 s for each beat.
    EXPECT_DOUBLE_EQ (seq.getSections()[0].secondsPerBeat, 0.5);

    // Creating the defaults is not an undoable step of the user.
    EXPECT_FALSE (host.undoManager.canUndo());
}

TEST (TempoSequence, ConvertsAtOneTempoIncludingNegativeTimes)
{
    TempoTestHost host;
    auto& seq = host.tempoSequence;

    struct Case { double time; double beats; int bar; double barBeats; };
    // At 120 bpm a second holds two beats and a 4/4 bar lasts 2 s. Bars round down, towards minus
    // infinity, so the beat within the bar stays in the range 0 to 4 before time zero too: -0.5 s
    // is beat -1, which is bar -1 plus 3 beats, not bar 0 minus 1.
    const Case cases[] = {
        { 1.0,   2.0,  0, 2.0 },
        { 2.0,   4.0,  1, 0.0 },
        { 2.25,  4.5,  1, 0.5 },
        { -1.0, -2.0, -1, 2.0 },
        { -2.0, -4.0, -1, 0.0 },
        { -0.5, -1.0, -1, 3.0 },
        { -2.5, -5.0, -2, 3.0 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.time);
        EXPECT_NEAR (seq.timeToBeats (c.time), c.beats, tolerance);
        EXPECT_NEAR (seq.beatsToTime (c.beats), c.time, tolerance);

        auto bb = barsBeatsAt (seq, c.time);
        EXPECT_EQ (bb.bar, c.bar);
        EXPECT_NEAR (bb.beats, c.barBeats, tolerance);
        EXPECT_NEAR (seq.barsBeatsToTime (c.bar, c.barBeats), c.time, tolerance);
    }

    EXPECT_NEAR (seq.beatsToTime (4.0), 2.0, tolerance);
}

TEST (TempoSequence, SixEightCountsEighthNotes)
{
    TempoTestHost host;
    auto& seq = host.tempoSequence;
    seq.getTimeSig (0)->setStringTimeSig ("6/8");
    // Without this the sections would still be those of 4/4, since a change of the signature alone
    // only schedules a rebuild.
    seq.rebuildSections();

    // Beats are those of the denominator while bpm counts quarter notes: at 120 bpm an eighth
    // lasts 0.25 s, and a bar of six lasts 1.5 s.
    EXPECT_NEAR (seq.beatsToTime (1.0), 0.25, tolerance);
    EXPECT_NEAR (seq.barsBeatsToTime (1, 0.0), 1.5, tolerance);

    TempoPosition pos (seq);
    pos.setTempoPositionTime (0.25);
    // PPQ counts quarter notes whatever the signature, so 0.25 s is one beat in 6/8 but 0.5 PPQ.
    // Likewise 3.0 PPQ are six eighths, or 1.5 s.
    EXPECT_NEAR (pos.getTempoPositionPpq(), 0.5, tolerance);
    pos.setTempoPositionPpq (3.0);
    EXPECT_NEAR (pos.getTime(), 1.5, tolerance);
}

//==============================================================================
TEST (TempoSequence, StraightRampGivesQuarterBeatSections)
{
    TempoTestHost host;
    auto& seq = host.tempoSequence;
    // Set before the second tempo is added, as addTempo rebuilds and so takes this curve into the
    // sections.
    seq.getTempo (0)->curve = 0.0f;
    host.addTempo (8, 180.0, 1.0f);

    auto& sections = seq.getSections();
    ASSERT_EQ (sections.size(), 33u);   // 32 over the ramp, one from the last change on

    for (int k = 0; k < 32; ++k)
    {
        SCOPED_TRACE (k);
        EXPECT_NEAR (sections[(size_t) k].startBeat, k / 4.0, tolerance);
        EXPECT_NEAR (sections[(size_t) k].bpm, TempoCurve::evaluate (0, 120, 8, 180, 0.0f, k / 4.0), 1.0e-4);
    }

    EXPECT_NEAR (sections[0].bpm, 120.0, 1.0e-4);
    EXPECT_NEAR (sections[16].bpm, 150.0, 1.0e-3);   // straight: half way is the mean
    EXPECT_DOUBLE_EQ (sections[32].bpm, 180.0);
    EXPECT_NEAR (sections[32].startBeat, 8.0, tolerance);

    // A linear ramp from 120 to 180 bpm over 8 beats lasts 60 x 8 / 60 x ln (180 / 120) s. The
    // quarter-beat steps, each at the tempo of its start, are a left Riemann sum of that: longer
    // by about half a step times the fall of the beat length (0.5 s to 1/3 s).
    auto rampEnd = seq.beatsToTime (8.0);
    auto exact = 8.0 * std::log (1.5);
    // In numbers: 8 x ln 1.5 is about 3.2437 s and the correction about 0.0208 s, so the ramp ends
    // near 3.2646 s.
    EXPECT_NEAR (rampEnd, exact + 0.125 * (0.5 - 1.0 / 3.0), 1.0e-4);
    // The start time of the second tempo has to come from the same summed steps, not from the
    // exact integral.
    EXPECT_NEAR (seq.getTempo (1)->getStartTime(), rampEnd, tolerance);
}

TEST (TempoSequence, CurveShapesBetweenTwoTempos)
{
    // A bpmAtBeat6 of -1 means that no exact value is given; the test then only asks that the
    // tempo has clearly risen above 120.
    struct Case { float curve; size_t sections; double bpmAtBeat2; double bpmAtBeat6; };
    const Case cases[] = {
        { 1.0f,  2u,  120.0, 120.0 },   // holds the first tempo until the next change
        { -1.0f, 2u,  180.0, 180.0 },   // jumps to the second tempo at once
        { 0.75f, 33u, 120.0, -1.0 },    // first half flat, then rises
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.curve);
        TempoTestHost host;
        auto& seq = host.tempoSequence;
        seq.getTempo (0)->curve = c.curve;
        host.addTempo (8, 180.0, 1.0f);

        EXPECT_EQ (seq.getSections().size(), c.sections);

        // Goes from beat to time to beats per second. Multiplying by 60 gives bpm only because the
        // signature is 4/4, where a beat is a quarter note.
        auto bpmAt = [&] (double beat) { return seq.getBeatsPerSecondAt (seq.beatsToTime (beat)) * 60.0; };
        EXPECT_NEAR (bpmAt (2.0), c.bpmAtBeat2, 1.0e-3);

        if (c.bpmAtBeat6 > 0)
        {
            EXPECT_NEAR (bpmAt (6.0), c.bpmAtBeat6, 1.0e-3);
        }
        else
        {
            EXPECT_GT (bpmAt (6.0), 121.0);
        }

        // An exact float comparison works here because the value is the very literal from the
        // table. Sections that start up to and including beat 4, the middle of the ramp, must
        // still hold 120 bpm.
        if (c.curve == 0.75f)
        {
            for (auto& s : seq.getSections())
                EXPECT_TRUE (s.startBeat > 4.0 || std::abs (s.bpm - 120.0) < 1.0e-4) << s.startBeat;
        }
    }
}

TEST (TempoSequence, ThreeFourChangeKeepsTheRunningBar)
{
    TempoTestHost host;
    auto& seq = host.tempoSequence;
    host.addTimeSig (6, 3, 4);

    struct Case { double beat; int bar; double beats; };
    // The change on beat 6 falls inside bar 1, which began on beat 4 and still runs its four beats
    // to beat 8. Bars of three follow, with lines on 8, 11 and 14.
    const Case cases[] = {
        { 4.0,  1, 0.0 },
        { 6.0,  1, 2.0 },
        { 7.0,  1, 3.0 },
        { 8.0,  2, 0.0 },
        { 10.0, 2, 2.0 },
        { 11.0, 3, 0.0 },
        { 14.0, 4, 0.0 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.beat);
        auto t = seq.beatsToTime (c.beat);
        auto bb = barsBeatsAt (seq, t);
        EXPECT_EQ (bb.bar, c.bar);
        EXPECT_NEAR (bb.beats, c.beats, 1.0e-6);
        EXPECT_NEAR (seq.barsBeatsToTime (c.bar, c.beats), t, 1.0e-9);
    }

    // A signature starts where it was placed, beat 6 or 3.0 s, although bars take its length only
    // from beat 8. getTimeSigAt goes by that start, so 3.5 s already gives the new signature while
    // the old bar is still running.
    EXPECT_NEAR (seq.getTimeSig (1)->getStart(), 3.0, tolerance);
    EXPECT_EQ (seq.getTimeSigAt (3.5), seq.getTimeSig (1));
    EXPECT_EQ (seq.getTimeSigAt (2.9), seq.getTimeSig (0));
}

// Bars are a matter of beats alone: bar lines step by the numerator in force, and a new
// signature takes over at the first bar line at or after its start. Counting them that way must
// agree with the sections' bar fields, however finely curves cut the sections.
TEST (TempoSequence, BarsMatchABarCountOverCurvedSections)
{
    TempoTestHost host;
    auto& seq = host.tempoSequence;
    seq.getTempo (0)->curve = 0.0f;
    host.addTempo (10, 150.0, 0.3f);
    host.addTempo (20, 90.0, -0.7f);
    host.addTempo (33, 200.0, 1.0f);
    host.addTimeSig (6, 3, 4);
    host.addTimeSig (13, 7, 8);
    host.addTimeSig (30, 5, 4);

    struct Change { int beat, numerator; };
    const Change changes[] = { { 0, 4 }, { 6, 3 }, { 13, 7 }, { 30, 5 } };

    // The loop yields 0, 4, 8, 11, 14, 21, 28, 35, 40 and so on in fives. The line on 8 is the
    // first at or after beat 6, so threes begin there; 14 does the same for beat 13 and 35 for
    // beat 30.
    std::vector<int> barLines { 0 };
    size_t next = 1;
    auto numerator = 4;

    // Runs past the last probed beat, so that each probe below has a bar line after it and its bar
    // is complete.
    while (barLines.back() < 80)
    {
        auto line = barLines.back() + numerator;

        if (next < std::size (changes) && line >= changes[next].beat)
            numerator = changes[next++].numerator;

        barLines.push_back (line);
    }

    for (double beat = 0.0; beat < 75.0; beat += 0.125)
    {
        SCOPED_TRACE (beat);
        // upper_bound finds the first line after the beat, and the one before it opens the bar.
        // The small addition makes a beat that lies on a line count as the start of the new bar.
        auto bar = (int) (std::upper_bound (barLines.begin(), barLines.end(), beat + 1.0e-9) - barLines.begin()) - 1;
        auto t = seq.beatsToTime (beat);
        auto bb = barsBeatsAt (seq, t);
        ASSERT_EQ (bb.bar, bar);
        ASSERT_NEAR (bb.beats, beat - barLines[(size_t) bar], 1.0e-6);
        ASSERT_NEAR (seq.barsBeatsToTime (bar, beat - barLines[(size_t) bar]), t, 1.0e-9);
    }
}

//==============================================================================
TEST (TempoSequence, SetStateRepairsOrderAndStarts)
{
    juce::ValueTree tree (IDs::TEMPOSEQUENCE);
    // Children stay in tree order. The first is pinned to beat 0 and a later one moves only if it
    // does not come after its predecessor: 5, 2, 9 becomes 0, 2, 9, while the signatures 3, 0, 7
    // become 0, 1, 7.
    tree.appendChild (TempoSequence::createTempoState (5, 0.0f, 100.0), nullptr);
    tree.appendChild (TempoSequence::createTempoState (2, 0.0f, 140.0), nullptr);
    tree.appendChild (TempoSequence::createTempoState (9, 0.0f, 90.0), nullptr);

    for (auto beat : { 3, 0, 7 })
    {
        juce::ValueTree sig (IDs::TIMESIG);
        sig.setProperty (IDs::startBeat, beat, nullptr);
        tree.appendChild (sig, nullptr);
    }

    TempoTestHost host (tree);
    auto& seq = host.tempoSequence;

    EXPECT_EQ (seq.getTempo (0)->getStartBeat(), 0);
    EXPECT_EQ (seq.getTempo (1)->getStartBeat(), 2);
    EXPECT_EQ (seq.getTempo (2)->getStartBeat(), 9);
    EXPECT_EQ (seq.getTimeSig (0)->getStartBeat(), 0);
    EXPECT_EQ (seq.getTimeSig (1)->getStartBeat(), 1);
    EXPECT_EQ (seq.getTimeSig (2)->getStartBeat(), 7);
    EXPECT_EQ (seq.getTimeSig (1)->getName(), "4/4");   // defaults of an empty node
}

TEST (TempoSequence, DegenerateStoredValuesStayFinite)
{
    // The fields are juce::var so that a row can store text where a number belongs, as a damaged
    // file might. Each row spoils a single property or, in one case, both parts of the signature.
    struct Case { const char* name; juce::var bpm; juce::var numerator; juce::var denominator; juce::var startBeat; };
    const Case cases[] = {
        { "bpm 0",             0.0,    4, 4, 0 },
        { "bpm negative",      -50.0,  4, 4, 0 },
        { "bpm text",          "abc",  4, 4, 0 },
        { "bpm huge",          1.0e300, 4, 4, 0 },
        { "numerator 0",       120.0,  0, 4, 0 },
        { "denominator 0",     120.0,  4, 0, 0 },
        { "both negative",     120.0,  -3, -8, 0 },
        { "huge start beat",   120.0,  4, 4, 2147483647 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::ValueTree tree (IDs::TEMPOSEQUENCE);
        // The healthy first tempo has curve 0, so it ramps towards the spoiled one and the bad
        // value enters the sections of the ramp as well as the last section.
        tree.appendChild (TempoSequence::createTempoState (0, 0.0f, 120.0), nullptr);
        auto second = TempoSequence::createTempoState (0, 0.0f, 120.0);
        second.setProperty (IDs::bpm, c.bpm, nullptr);
        second.setProperty (IDs::startBeat, c.startBeat, nullptr);
        tree.appendChild (second, nullptr);

        juce::ValueTree sig (IDs::TIMESIG);
        sig.setProperty (IDs::numerator, c.numerator, nullptr);
        sig.setProperty (IDs::denominator, c.denominator, nullptr);
        tree.appendChild (sig, nullptr);

        TempoTestHost host (tree);
        auto& seq = host.tempoSequence;

        // Guards the huge start beat above all: quarter-beat steps over 2147483647 beats would
        // make more than eight billion sections.
        EXPECT_LE (seq.getSections().size(), 200u);

        double previous = -1.0e9;

        // The times must stay in ascending order, because each result is compared with the one
        // before. Strictly growing beats mean that the tempo is positive everywhere between the
        // probes.
        for (double t : { -10.0, 0.0, 0.5, 3.0, 100.0, 1.0e6 })
        {
            auto beats = seq.timeToBeats (t);
            ASSERT_TRUE (std::isfinite (beats));
            EXPECT_GT (beats, previous);
            previous = beats;
            // The bound grows with the time, as rounding errors do: 1.0e-6 s near zero, but 1 s at
            // 1.0e6 s.
            EXPECT_NEAR (seq.beatsToTime (beats), t, 1.0e-6 * juce::jmax (1.0, std::abs (t)));

            int bar;
            double barBeats;
            seq.timeToBarsBeats (t, bar, barBeats);
            EXPECT_TRUE (std::isfinite (barBeats));
            EXPECT_TRUE (std::isfinite (seq.barsBeatsToTime (bar, barBeats)));
        }
    }
}

//==============================================================================
TEST (TempoSequence, TreeChangesRebuildOnceLaterAndNotify)
{
    TempoTestHost host;
    auto& seq = host.tempoSequence;
    // Clears the queue first. A notification left over from construction would otherwise reach the
    // listener and end the wait below before the rebuild under test.
    ASSERT_TRUE (fervaline_test::deliverPendingMessages());   // what making the host posted

    struct Listener : juce::ChangeListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++calls; }
        int calls = 0;
    } listener;

    seq.addChangeListener (&listener);
    // Building the host may have counted some already, so only the growth from here on is checked.
    auto invalidationsBefore = host.loopDataInvalidations.load();

    seq.getTempo (0)->bpm = 60.0;
    seq.getTempo (0)->bpm = 90.0;
    EXPECT_DOUBLE_EQ (seq.getSections()[0].bpm, 120.0);   // not yet: the rebuild is coalesced

    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return listener.calls > 0; }));
    EXPECT_DOUBLE_EQ (seq.getSections()[0].bpm, 90.0);
    EXPECT_GT (host.loopDataInvalidations.load(), invalidationsBefore);

    // Undo restores the tree, and the map follows.
    host.undoManager.undo();
    // One undo takes back both writes, 90 and 60. The undo itself is only a tree change, so the
    // sections again follow after the message loop has run.
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return seq.getSections()[0].bpm == 120.0; }));

    // While loading nothing is scheduled.
    host.loading = true;
    // The flag has to be up before this write, because it is the write that would schedule the
    // rebuild.
    seq.getTempo (0)->bpm = 75.0;
    fervaline_test::pumpFor (30);      // fixed: no rebuild may come
    EXPECT_DOUBLE_EQ (seq.getSections()[0].bpm, 120.0);

    // The listener is destroyed before the host, which was declared first, so it must be detached
    // while both still exist.
    seq.removeChangeListener (&listener);
}

TEST (TempoSequence, InsertTempoAndTimeSigAtNearestBeat)
{
    TempoTestHost host;
    auto& seq = host.tempoSequence;

    auto* t = seq.insertTempo (2.1);   // beat 4.2 -> 4
    ASSERT_NE (t, nullptr);
    EXPECT_EQ (t->getStartBeat(), 4);
    // The list of tempos follows the tree at once; no rebuild is needed before items are counted
    // or looked up.
    EXPECT_EQ (seq.getNumTempos(), 2);
    EXPECT_EQ (seq.indexOfTempo (t), 1);

    auto* sig = seq.insertTimeSig (3.0);
    ASSERT_NE (sig, nullptr);
    EXPECT_EQ (sig->getStartBeat(), 6);
    sig->setStringTimeSig ("3/4");
    // A second insert on an occupied beat returns the existing signature and keeps its 3/4, so
    // callers may get an item they did not create.
    EXPECT_EQ (seq.insertTimeSig (3.0), sig);   // already on that beat
    EXPECT_EQ (seq.getNumTimeSigs(), 2);

    sig->removeFromEdit();
    EXPECT_EQ (seq.getNumTimeSigs(), 1);
    seq.getTimeSig (0)->removeFromEdit();        // never the first
    EXPECT_EQ (seq.getNumTimeSigs(), 1);
}

TEST (TempoSequence, CopyFromTakesTheOtherMap)
{
    TempoTestHost source, target;
    source.addTempo (4, 90.0, 1.0f);
    source.tempoSequence.getTimeSig (0)->setStringTimeSig ("7/8");
    // The source is rebuilt too, since the comparison below reads its sections and they must
    // already know the 7/8.
    source.tempoSequence.rebuildSections();

    target.tempoSequence.copyFrom (source.tempoSequence);
    target.tempoSequence.rebuildSections();

    EXPECT_EQ (target.tempoSequence.getNumTempos(), 2);
    EXPECT_EQ (target.tempoSequence.getTimeSig (0)->getName(), "7/8");
    // Ten seconds lie well past the change to 90 bpm: beat 4 of 7/8 comes after 1 s. The result
    // therefore depends on both tempos and on the signature.
    EXPECT_NEAR (target.tempoSequence.timeToBeats (10.0), source.tempoSequence.timeToBeats (10.0), tolerance);
    // The copy goes into the target's tree without passing through its undo manager.
    EXPECT_FALSE (target.undoManager.canUndo());
}

TEST (TempoSequence, BisectionFindsTheSectionOfTheBackwardSearch)
{
    TempoTestHost host;
    auto& seq = host.tempoSequence;
    seq.getTempo (0)->curve = 0.2f;

    // Gives uneven gaps (beats 6, 11, 15, 21, 26, 30 and so on), tempos from 73 to 196 bpm and
    // curves from -0.45 to 0.45, so that section lengths vary and an index cannot be right by
    // regular spacing.
    for (int i = 1; i <= 12; ++i)
        host.addTempo (i * 5 + (i % 3 == 0 ? 0 : 1), 60.0 + i * 17 % 140, (i % 4) * 0.3f - 0.45f);

    // A second tempo on beat 30 (where one already starts): the later one holds.
    seq.insertTempo (seq.beatsToTime (30.0))->bpm = 111.0;
    seq.rebuildSections();
    EXPECT_EQ (seq.getTempoAtBeat (30)->getBpm(), 111.0);
    // Measured just after the change, with 2 bpm of room in case the tempo already curves away
    // towards the next one.
    EXPECT_NEAR (seq.getBeatsPerSecondAt (seq.beatsToTime (30.1)) * 60.0, 111.0, 2.0);
    host.addTimeSig (7, 5, 8);
    host.addTimeSig (19, 3, 2);

    // Taken after the last change of the map, so the list stays the same while the searches below
    // read it.
    auto& sections = seq.getSections();
    ASSERT_GT (sections.size(), 100u);

    // The plain reference for the bisection: the last section that starts at or before the value,
    // and section 0 for values before the first start. If several sections share a start, the
    // latest wins. Passing the member pointer lets it search by time or by beat.
    auto backwardSearch = [&] (double value, auto field)
    {
        for (auto i = (int) sections.size(); --i > 0;)
            if (sections[(size_t) i].*field <= value)
                return i;

        return 0;
    };

    // The fixed seed gives the same probes in each run. The range reaches from before time zero to
    // 5 s past the last section start.
    std::mt19937 rng (3);
    std::uniform_real_distribution<double> values (-2.0, sections.back().startTime + 5.0);
    std::vector<double> probes;

    for (int i = 0; i < 2000; ++i)
        probes.push_back (values (rng));

    for (auto& s : sections)   // exact boundaries too
        probes.push_back (s.startTime);

    for (auto t : probes)
    {
        auto expected = backwardSearch (t, &TempoSection::startTime);
        ASSERT_EQ (seq.indexOfSectionAt (t), expected) << t;

        auto& s = sections[(size_t) expected];
        // ASSERT_DOUBLE_EQ leaves only a few units in the last place, so a conversion from a
        // neighbouring section would show even where the two maps nearly meet.
        ASSERT_DOUBLE_EQ (seq.timeToBeats (t), (t - s.startTime) * s.beatsPerSecond + s.startBeat);

        // Merely spreads the probes over the beat axis; b is not the beat that belongs to t.
        auto b = t * 2.0;
        auto& sb = sections[(size_t) backwardSearch (b, &TempoSection::startBeat)];
        ASSERT_DOUBLE_EQ (seq.beatsToTime (b), (b - sb.startBeat) * sb.secondsPerBeat + sb.startTime);
    }
}

//==============================================================================
TEST (TempoPosition, WalksLikeTheSearchingConversions)
{
    TempoTestHost host;
    auto& seq = host.tempoSequence;
    seq.getTempo (0)->curve = 0.3f;
    host.addTempo (16, 170.0, -0.2f);
    host.addTempo (40, 95.0, 1.0f);
    host.addTimeSig (10, 7, 8);

    TempoPosition pos (seq);
    double beats = 0.0;

    for (int i = 0; i < 400; ++i)
    {
        // A step of 0.37 beats is longer than a quarter-beat section, so a single advance may have
        // to cross more than one boundary. The 400 steps cover 148 beats, past the signature on 10
        // and the tempos on 16 and 40.
        pos.advanceTempoPosition (0.37);
        beats += 0.37;
        ASSERT_NEAR (pos.getTime(), seq.beatsToTime (beats), 1.0e-9) << i;
    }

    // The way back crosses the same boundaries from the other side, where a step must enter a
    // section at its end.
    for (int i = 0; i < 400; ++i)
    {
        pos.advanceTempoPosition (-0.37);
        beats -= 0.37;
        ASSERT_NEAR (pos.getTime(), seq.beatsToTime (beats), 1.0e-9) << i;
    }

    // The last value jumps back from 30 s to 2 s, so the position cannot rely on times that only
    // grow.
    for (double t : { 0.3, 5.7, 12.0, 30.0, 2.0 })
    {
        SCOPED_TRACE (t);
        pos.setTempoPositionTime (t);
        EXPECT_EQ (pos.getSectionIndex(), seq.indexOfSectionAt (t));

        int bar, searchBar;
        double barBeats, searchBeats;
        pos.getTempoPositionBarsBeats (bar, barBeats);
        seq.timeToBarsBeats (t, searchBar, searchBeats);
        EXPECT_EQ (bar, searchBar);
        EXPECT_NEAR (barBeats, searchBeats, 1.0e-9);

        auto ppq = pos.getTempoPositionPpq();
        TempoPosition other (seq);
        // PPQ and beats differ once 7/8 is in force, so a fresh position must find the same time
        // from PPQ alone.
        other.setTempoPositionPpq (ppq);
        EXPECT_NEAR (other.getTime(), t, 1.0e-9);
    }

    pos.setTempoPositionTime (0.0);
    pos.addTempoPositionBars (2);
    EXPECT_NEAR (pos.getTime(), seq.barsBeatsToTime (2, 0.0), 1.0e-9);
    // Bar 2 starts after eight quarter notes, and the 7/8 on beat 10 falls inside it, so both bars
    // stepped over are still 4/4.
    EXPECT_NEAR (pos.getPpqOfBarStart(), 8.0, 1.0e-9);
    pos.addTempoPositionBars (-1);
    EXPECT_NEAR (pos.getTime(), seq.barsBeatsToTime (1, 0.0), 1.0e-9);
}

TEST (TempoPosition, SurvivesAShorterSectionList)
{
    TempoTestHost host;
    auto& seq = host.tempoSequence;
    seq.getTempo (0)->curve = 0.0f;
    host.addTempo (8, 180.0, 1.0f);

    TempoPosition pos (seq);
    pos.setTempoPositionTime (100.0);
    EXPECT_EQ (pos.getSectionIndex(), 32);

    seq.getTempo (0)->curve = 1.0f;
    seq.rebuildSections();
    // The position was left in section 32, but the rebuilt list has just two sections. Setting the
    // time has to bring the stored index back into range before it is used.
    pos.setTempoPositionTime (100.0);
    EXPECT_EQ (pos.getSectionIndex(), 1);
    EXPECT_NEAR (pos.getTime(), 100.0, tolerance);
}

//==============================================================================
// An audio-like thread converts under the processing lock while the message thread rebuilds
// the map again and again. Every list the reader sees must be whole: conversions round-trip
// and the section count is one of the two maps'. Run under ThreadSanitizer, it also proves the
// swap is properly locked.
TEST (TempoSequence, AudioThreadSeesWholeSectionListsDuringRebuilds)
{
    TempoTestHost host;
    auto& seq = host.tempoSequence;

    for (int i = 1; i <= 20; ++i)
        host.addTempo (i * 8, 100.0 + i * 5, 0.0f);

    // Only the first curve differs between the two maps: a ramp of quarter-beat sections over
    // beats 0 to 8, or one flat section. This gives two known, different counts for the reader to
    // compare with.
    seq.getTempo (0)->curve = 0.0f;
    seq.rebuildSections();
    auto curvedCount = seq.getSections().size();
    seq.getTempo (0)->curve = 1.0f;
    seq.rebuildSections();
    auto flatterCount = seq.getSections().size();
    ASSERT_NE (curvedCount, flatterCount);

    std::atomic<bool> stop { false };
    std::atomic<int> failures { 0 }, blocks { 0 };

    std::thread audio ([&]
    {
        std::mt19937 rng (1);
        std::uniform_real_distribution<double> times (-5.0, 200.0);

        while (! stop.load())
        {
            // Held for the whole block. Each round trip makes two conversions, and a swap between
            // them would mix two maps and fail without any torn list. The lock is released at the
            // end of each pass, which lets a rebuild in.
            const juce::ScopedLock sl (host.getProcessingLock());
            auto n = seq.getSections().size();

            if (n != curvedCount && n != flatterCount)
                ++failures;

            for (int i = 0; i < 64; ++i)
            {
                auto t = times (rng);
                auto back = seq.beatsToTime (seq.timeToBeats (t));

                // Written as a negation so that NaN, which fails every comparison, is counted as a
                // failure too.
                if (! (std::abs (back - t) < 1.0e-6))
                    ++failures;
            }

            ++blocks;
        }
    });

    for (int i = 0; i < 400; ++i)
    {
        seq.getTempo (0)->curve = (i % 2) == 0 ? 0.0f : 1.0f;
        seq.rebuildSections();
    }

    // Makes sure that the thread has really run, as 400 rebuilds may be over before it gets going.
    // This is EXPECT rather than ASSERT because an early return would destroy a joinable
    // std::thread and end the program.
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return blocks.load() > 50; }, 5000));
    stop = true;
    // Must come before the host is destroyed, since the thread uses its lock and sequence. It also
    // makes the counters final for the checks below.
    audio.join();

    EXPECT_EQ (failures.load(), 0);
    EXPECT_GT (blocks.load(), 0);
}
