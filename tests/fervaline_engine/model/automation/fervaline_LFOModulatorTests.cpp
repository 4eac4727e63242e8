/*
 * Checks LFO output against waveforms worked out by hand, then how an LFO follows its curves,
 * stays readable from other threads, notifies listeners and is added to tracks. The waveform tests
 * fill a parameter struct and pass it with a tempo position to the static getValue(), so the LFO's
 * own state plays no part in them. The later tests set the LFO's properties or curves and read
 * back through getValueAt() and isActiveAt(). Curve edits and change notices need the message
 * loop, so those tests pump it before they check.
 */
#include "../fervaline_EditTestSupport.h"
#include "fervaline_engine/model/edit/fervaline_LFO.h"
#include "fervaline_engine/model/edit/fervaline_LFOList.h"
#include "fervaline_engine/model/automation/fervaline_DiscreteLabelledParameter.h"
#include "fervaline_engine/model/automation/fervaline_SuffixedParameter.h"
#include "fervaline_engine/model/tempo/fervaline_TempoPosition.h"
#include "fervaline_engine/selection/fervaline_SelectableListener.h"

#include <atomic>
#include <thread>

namespace fervaline_test
{

/** One track holding one LFO with its default settings. */
class LFOModulators  : public EditTest
{
protected:
    std::unique_ptr<fervaline_engine::Edit> edit;
    // Points into the Edit above, so it is valid only as long as that Edit is.
    fervaline_engine::LFO* lfo = nullptr;

    void SetUp() override
    {
        EditTest::SetUp();
        edit = openEdit ("<EDIT><TRACK mediaId=\"1234/1\"><LFOS><LFO mediaId=\"1234/201\"/></LFOS></TRACK></EDIT>");
        auto lfos = edit->getAllLFOs();
        // A fatal failure in SetUp keeps the test body from running, so the tests can use lfo
        // without a null check.
        ASSERT_EQ (lfos.size(), 1);
        lfo = lfos.getFirst();
    }

    /** Time sync at 1 Hz, full swing, no offset: the output is the wave at x = time. */
    static fervaline_engine::LFO::LFOParameters plainWave (int wave, double x)
    {
        // Fields not set below, phase and offset among them, keep the struct's defaults. At 1 Hz a
        // time of 0.25 s gives x = 0.25, so the expected values can be read straight off the wave.
        fervaline_engine::LFO::LFOParameters p;
        p.time = x;
        p.wave = wave;
        p.sync = 0;
        p.frequency = 1.0f;
        p.intensity = 100.0f;
        return p;
    }

    float valueOf (const fervaline_engine::LFO::LFOParameters& p) const
    {
        // Built afresh for each call, so no position is carried over from one reading to the next.
        fervaline_engine::TempoPosition position (edit->getTempoSequence());
        return fervaline_engine::LFO::getValue (p, position);
    }
};

TEST_F (LFOModulators, LabelledParametersSnapHalvesToEvenAndClampToTheirStates)
{
    auto* enabled = lfo->enabledParam;
    auto* beat = lfo->beatParam;

    struct Case { fervaline_engine::AutomatableParameter* param; float in, snapped; };
    // Halves go to the even neighbour: 0.5 gives 0, while 1.5 and 2.5 both give 2. Plain rounding
    // up would give 1, 2 and 3. Out of range input lands on the nearest end, 7 on state 4 and -3
    // on state 0.
    const Case cases[] = { { enabled, 0.4f, 0.0f }, { enabled, 0.6f, 1.0f }, { beat, 0.5f, 0.0f },
                           { beat, 1.5f, 2.0f }, { beat, 2.5f, 2.0f }, { beat, 7.0f, 4.0f }, { beat, -3.0f, 0.0f } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.param->paramID + " " + juce::String (c.in));
        EXPECT_EQ (c.param->snapToState (c.in), c.snapped);
    }

    EXPECT_TRUE (enabled->isDiscrete());
    EXPECT_EQ (enabled->getLabelForValue (1.0f), "Enabled");
    EXPECT_EQ (beat->getAllLabels(), fervaline_engine::LFO::getBeatNames());
    EXPECT_EQ (beat->getStateForValue (3.0f), 3);
    EXPECT_EQ (lfo->frequencyParam->getLabel(), "Hz");
    EXPECT_EQ (lfo->phaseParam->getLabel(), juce::String (juce::CharPointer_UTF8 ("\xc2\xb0")));
    EXPECT_FALSE (lfo->frequencyParam->isDiscrete());

    // More states than labels: the extra state has none.
    fervaline_engine::DiscreteLabelledParameter three ("x", "X", *lfo, { 0.0f, 2.0f }, 3, { "a", "b" });
    EXPECT_EQ (three.getLabelForValue (1.0f), "b");
    EXPECT_EQ (three.getLabelForValue (2.0f), "");
}

TEST_F (LFOModulators, WaveShapes)
{
    struct Case { int wave; double x; float expected; };
    // The stepped waves divide by one less than their number of steps, so the last step reaches 1:
    // wave 5 at 0.25 is in step 1 of 4 and gives 1/3, wave 7 at 0.5 is in step 4 of 8 and gives
    // 4/7. Wave 4 switches at exactly 0.5, hence the pair 0.49 and 0.5. Numbers with no wave, 9
    // and -1, give 0.
    const Case cases[] = { { 4, 0.5, 0.0f }, { 4, 0.49, 1.0f }, { 5, 0.99, 1.0f }, { 5, 0.25, 1.0f / 3.0f },
                           { 6, 0.99, 0.0f }, { 7, 0.5, 4.0f / 7.0f }, { 1, 0.25, 0.5f }, { 1, 0.75, 0.5f },
                           { 2, 0.3, 0.3f }, { 3, 0.3, 0.7f }, { 0, 0.25, 1.0f }, { 9, 0.3, 0.0f }, { -1, 0.3, 0.0f } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.wave) + " at " + juce::String (c.x));
        EXPECT_NEAR (valueOf (plainWave (c.wave, c.x)), c.expected, 1.0e-5f);
    }
}

TEST_F (LFOModulators, DepthOffsetAndPhase)
{
    // Defaults: sine at half depth swings 0.25..0.75.
    auto defaults = lfo->getParametersAtTime (0.0);
    EXPECT_TRUE (defaults.enabled);
    EXPECT_EQ (defaults.wave, 0);
    EXPECT_EQ (defaults.sync, 1);
    EXPECT_EQ (defaults.beat, 2);
    // With sync off the time counts in seconds, so the sweep below doesn't depend on the tempo.
    defaults.sync = 0;
    // Each starts at the far end of the range, so the samples pull them in to the real extremes.
    // The 1000 steps of 0.0002 s span 0.2 s, which has to hold both a peak and a trough at the
    // default rate.
    float low = 1.0f, high = 0.0f;

    for (int i = 0; i < 1000; ++i)
    {
        defaults.time = i * 0.0002;
        low = juce::jmin (low, valueOf (defaults));
        high = juce::jmax (high, valueOf (defaults));
    }

    EXPECT_NEAR (low, 0.25f, 1.0e-4f);
    EXPECT_NEAR (high, 0.75f, 1.0e-4f);

    // Saw up at 5 Hz with phase 90 starts a quarter in.
    auto saw = plainWave (2, 0.0);
    saw.frequency = 5.0f;
    // 90 of 360 degrees is 0.25 of a cycle. At time 0 the rate adds nothing, so the result comes
    // from the phase alone.
    saw.phase = 90.0f;
    EXPECT_NEAR (valueOf (saw), 0.25f, 1.0e-5f);

    // Offset 0.6 clamps the top of the swing.
    auto pushed = plainWave (2, 0.9);
    // The saw is at 0.9 here, and 0.9 + 0.6 = 1.5 is cut to 1. The clamp yields exactly 1, so the
    // check needs no tolerance.
    pushed.offset = 0.6f;
    EXPECT_EQ (valueOf (pushed), 1.0f);

    // Frequency 0 has no period: x stays 0. An unknown sync also gives x 0.
    auto stopped = plainWave (2, 0.7);
    stopped.frequency = 0.0f;
    EXPECT_EQ (valueOf (stopped), 0.0f);
    fervaline_engine::TempoPosition position (edit->getTempoSequence());
    // 0 stands for "no period", both here and for the unknown sync below. Code that divides by the
    // period has to test for it first.
    EXPECT_EQ (fervaline_engine::LFO::getPeriod (stopped, position), 0.0);
    auto unknown = plainWave (2, 0.7);
    unknown.sync = 5;
    EXPECT_EQ (valueOf (unknown), 0.0f);
    EXPECT_EQ (fervaline_engine::LFO::getPeriod (unknown, position), 0.0);
}

TEST_F (LFOModulators, WholeNoteSyncRestartsAtEveryBar)
{
    // 120 bpm in 4/4: a bar is 2 s.
    auto p = plainWave (2, 0.0);
    p.sync = 1;
    // Beat 0 stretches one cycle over the whole bar. Time 3.0 is 1 s into the second bar, so x =
    // 1/2; time 4.5 is 0.5 s into the third, so x = 0.25.
    p.beat = 0;

    struct Case { double time; float expected; };

    for (auto c : { Case { 0.0, 0.0f }, Case { 1.0, 0.5f }, Case { 1.5, 0.75f }, Case { 2.0, 0.0f },
                    Case { 3.0, 0.5f }, Case { 4.5, 0.25f } })
    {
        SCOPED_TRACE (c.time);
        p.time = c.time;
        EXPECT_NEAR (valueOf (p), c.expected, 1.0e-5f);
    }

    fervaline_engine::TempoPosition position (edit->getTempoSequence());
    EXPECT_NEAR (fervaline_engine::LFO::getPeriod (p, position), 2.0, 1.0e-9);
    // Beat 2 is a quarter of the bar: 2 s / 4 = 0.5 s.
    p.beat = 2;
    EXPECT_NEAR (fervaline_engine::LFO::getPeriod (p, position), 0.5, 1.0e-9);
    p.beat = 17;    // outside the table: a whole bar's denominator
    EXPECT_NEAR (fervaline_engine::LFO::getPeriod (p, position), 2.0, 1.0e-9);
}

TEST_F (LFOModulators, GetValueAtFollowsTheLFOsOwnCurves)
{
    // Sync off, a saw up at full depth and 1 Hz: the value equals the time within the first
    // second, so 0.25 s must read 0.25.
    lfo->sync = 0.0f;
    lfo->wave = 2.0f;
    lfo->intensity = 100.0f;
    lfo->frequency = 1.0f;

    EXPECT_TRUE (lfo->isActiveAt (0.0));
    EXPECT_NEAR (lfo->getValueAt (0.25), 0.25f, 1.0e-5f);

    // Its rate and its switch follow curves.
    lfo->frequencyParam->getCurve().addPoint (0.0, 2.0f, 0.0f);
    // Two points of equal value hold the rate at 2 Hz between them, in place of the 1 Hz set
    // above. At 0.2 s the saw is then at 0.2 * 2 = 0.4.
    lfo->frequencyParam->getCurve().addPoint (60.0, 2.0f, 0.0f);
    lfo->enabledParam->getCurve().addPoint (0.0, 1.0f, 0.0f);
    // The switch goes from 1 at 0 s to 0 at 5 s. Halfway values snap to a state: a straight line
    // reads 0.8 at 1 s, which counts as on. At 6 s, past the last point, it stays off.
    lfo->enabledParam->getCurve().addPoint (5.0, 0.0f, 0.0f);
    // Waits until both curves show in the readings, as an edit need not be visible at once. The
    // checks below repeat the conditions one by one, so that a failure tells which of them broke.
    EXPECT_TRUE (pumpUntil ([&] { return std::abs (lfo->getValueAt (0.2) - 0.4f) < 1.0e-5f && ! lfo->isActiveAt (6.0); }));

    EXPECT_NEAR (lfo->getValueAt (0.2), 0.4f, 1.0e-5f);
    EXPECT_TRUE (lfo->isActiveAt (1.0));
    EXPECT_FALSE (lfo->isActiveAt (6.0));

    // Being switched off doesn't blank the other settings: the snapshot still carries the 2 Hz
    // from the rate curve.
    auto atSix = lfo->getParametersAtTime (6.0);
    EXPECT_FALSE (atSix.enabled);
    EXPECT_EQ (atSix.frequency, 2.0f);
}

// Offline, two mixer threads may read one LFO in the same block; the one that finds the
// other inside must wait for its own time's value, not take the other's last one.
TEST_F (LFOModulators, OfflineReadsOnTwoThreadsEachGetTheirOwnTimesValue)
{
    // With this saw the two readers' values differ as much as their times, 0.25 against 0.75, so a
    // value taken from the other thread shows up at once.
    lfo->sync = 0.0f;
    lfo->wave = 2.0f;
    lfo->intensity = 100.0f;
    lfo->frequency = 1.0f;
    ASSERT_NEAR (lfo->getValueAt (0.25), 0.25f, 1.0e-5f);
    ASSERT_NEAR (lfo->getValueAt (0.75), 0.75f, 1.0e-5f);

    std::atomic<int> wrong { 0 };

    auto reader = [&] (double time)
    {
        // Made inside the lambda, so it begins and ends on the reader's own thread and spans all
        // of its reads.
        const fervaline_engine::AutomatableEditElement::OfflineBlockScope offline (true);
        // Compared exactly below: the same time and settings must give the same float on every
        // read.
        const auto expected = lfo->getValueAt (time);

        for (int i = 0; i < 100000; ++i)
            if (lfo->getValueAt (time) != expected || ! lfo->isActiveAt (time))
                ++wrong;
    };

    std::thread a (reader, 0.25), b (reader, 0.75);
    a.join();
    b.join();
    EXPECT_EQ (wrong.load(), 0);
}

TEST_F (LFOModulators, AudioThreadReadsRaceEditsSafely)
{
    std::atomic<bool> done { false };
    std::atomic<int> outOfRange { 0 };

    // The thread uses locals by reference, so it has to be joined before the test returns. That is
    // why no ASSERT stands between here and join(): its early return would destroy a running
    // std::thread, which ends the process.
    std::thread audio ([&]
    {
        // Each pass moves 1 ms along the Edit's time, however fast the loop really runs.
        for (double t = 0.0; ! done; t += 0.001)
        {
            auto v = lfo->getValueAt (t);
            lfo->isActiveAt (t);

            // The exact value can't be predicted while settings change under the read. What must
            // hold for any mix of them is the range 0..1.
            if (v < 0.0f || v > 1.0f)
                ++outOfRange;
        }
    });

    for (int i = 0; i < 100; ++i)
    {
        // The rate cycles through 0..19, so it also passes through 0, where there is no period.
        lfo->frequencyParam->getCurve().addPoint (i * 0.1, (float) (i % 20), 0.0f);
        // Runs through waves 0..8, while sync flips between seconds and tempo on each pass.
        lfo->wave = (float) (i % 9);
        lfo->sync = (float) (i % 2);

        if (i % 10 == 0)
            lfo->updateInterpolatedPoints();

        if (i % 25 == 0)
            lfo->frequencyParam->getCurve().clear();

        pumpFor (1);    // fixed: lets the message thread run amid the changes
    }

    // Has to come before join(), as the reader loops until it sees this flag.
    done = true;
    audio.join();
    EXPECT_EQ (outOfRange.load(), 0);
}

TEST_F (LFOModulators, ChangesToTheNodeGiveOneNoticeAfter33ms)
{
    struct Counter  : public fervaline_engine::SelectableListener
    {
        int count = 0;
        void selectableObjectChanged (fervaline_engine::Selectable*) override       { ++count; }
        void selectableObjectAboutToBeDeleted (fervaline_engine::Selectable*) override {}
    } counter;

    // The counter lives on the stack and the LFO outlives it, so it must be removed again before
    // the test ends.
    lfo->addSelectableListener (&counter);
    lfo->frequency = 3.0f;
    lfo->intensity = 20.0f;
    lfo->wave = 1.0f;
    // Nothing is delivered inside the setters. The three changes are gathered and reach the
    // listener later, from the message loop.
    EXPECT_EQ (counter.count, 0);
    EXPECT_TRUE (pumpUntil ([&] { return counter.count > 0; }));
    pumpFor (50);       // fixed: no second notice may come
    EXPECT_EQ (counter.count, 1);
    lfo->removeSelectableListener (&counter);
}

TEST_F (LFOModulators, TracksAddLFOsAndPastedOnesGetNewIDs)
{
    auto* track = lfo->getTrack();
    ASSERT_NE (track, nullptr);

    // Index 0 puts the new LFO ahead of the existing one, which moves to index 1.
    auto* first = track->addNewLFO (0, nullptr);
    ASSERT_NE (first, nullptr);
    EXPECT_NE (first->itemID, lfo->itemID);
    ASSERT_EQ (track->getLFOList()->size(), 2);
    EXPECT_EQ (track->getLFOList()->getLFOs().getFirst(), first);
    EXPECT_EQ (track->getLFOList()->getLFOs()[1], lfo);

    // An index past the end appends.
    auto* last = track->addNewLFO (99, nullptr);
    EXPECT_EQ (track->getLFOList()->getLFOs().getLast(), last);
    // A node of another type is refused with a null result.
    EXPECT_EQ (track->insertNewLFO (0, nullptr, juce::ValueTree ("PLUGIN")), nullptr);

    // A track without LFOS gets one.
    auto fresh = openEdit ("<EDIT><TRACK mediaId=\"1234/1\"/></EDIT>");
    auto* bare = tracksOf<fervaline_engine::AudioTrack> (*fresh).getFirst();
    ASSERT_NE (bare, nullptr);
    ASSERT_EQ (bare->getLFOList(), nullptr);
    ASSERT_NE (bare->addNewLFO (0, nullptr), nullptr);
    EXPECT_EQ (bare->getLFOList()->size(), 1);

    // The second ID can't be parsed. It must still get a fresh one, and its old ID is reported as
    // invalid.
    auto xml = juce::parseXML ("<lfos><LFO mediaId=\"1234/201\"/><LFO mediaId=\"garbage\"/></lfos>");
    auto changes = fervaline_engine::assignNewLFOIDs (*xml, projectNumber);
    ASSERT_EQ (changes.size(), 2);
    // Each pair holds the old ID first and the new one second, in the order of the child elements.
    EXPECT_EQ (changes[0].first, fervaline_engine::ProjectItemID ("1234/201"));
    EXPECT_FALSE (changes[1].first.isValid());

    for (int i = 0; i < 2; ++i)
    {
        fervaline_engine::ProjectItemID written (xml->getChildElement (i)->getStringAttribute ("mediaId"));
        EXPECT_TRUE (written.isValid());
        EXPECT_EQ (written, changes[i].second);
        // Compares both elements with the first one's old ID, so neither may end up with the ID of
        // the LFO that was copied.
        EXPECT_NE (written, changes[0].first);
    }
}

} // namespace fervaline_test
