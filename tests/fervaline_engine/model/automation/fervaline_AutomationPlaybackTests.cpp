#include "../fervaline_EditTestSupport.h"
#include "fervaline_engine/model/edit/fervaline_LFO.h"
#include "fervaline_engine/model/automation/fervaline_AutomatableParameter.h"
#include "fervaline_engine/model/automation/fervaline_AutomationRecordManager.h"
#include "fervaline_engine/plugins/fervaline_VolumeAndPanFilter.h"
#include "fervaline_engine/plugins/fervaline_AudioFilterCache.h"
#include "fervaline_engine/playback/fervaline_TransportControl.h"
#include "../../playback/fervaline_TransportTestSupport.h"

#include <thread>

using namespace fervaline_engine;

namespace fervaline_test
{

/** A track's volume plug-in whose volume names an LFO that does not exist, the pan an LFO that
    does, and the master volume plug-in for plain curves. */
class AutomationPlayback  : public EditTest
{
protected:
    std::unique_ptr<Edit> edit;
    VolumeAndPanFilter* master = nullptr;
    AutomatableParameter* volume = nullptr;

    void SetUp() override
    {
        EditTest::SetUp();
        edit = openEdit ("<EDIT>"
                         "<TRACK mediaId=\"1234/1\">"
                           "<FILTER type=\"volume\" id=\"1234/101\">"
                             "<AUTOMATIONSOURCE paramName=\"volume\" lfoSource=\"1234/999\"/>"
                             "<AUTOMATIONSOURCE paramName=\"pan\" lfoSource=\"1234/201\"/>"
                             "<AUTOMATIONCURVE name=\"volume\"><POINT t=\"0\" v=\"0\" c=\"0\"/><POINT t=\"2\" v=\"1\" c=\"0\"/></AUTOMATIONCURVE>"
                           "</FILTER>"
                           "<LFOS><LFO mediaId=\"1234/201\"/></LFOS>"
                         "</TRACK>"
                         "</EDIT>");
        master = edit->getMasterVolumeFilter();
        volume = master->getVolumeParameter();
    }

    AudioFilter* trackFilter() const
    {
        return edit->getPluginCache().getFilterForID (ProjectItemID ("1234/101")).get();
    }

    void setCurve (std::initializer_list<AutomationCurve::AutomationPoint> points)
    {
        auto& curve = volume->getCurve();
        curve.clear();

        for (auto& p : points)
            curve.addPoint (p.time, p.value, p.curve);
    }

    /** Waits for the deferred 10 ms rebuild, seen by what it changes. */
    static void waitForRebuild (std::function<bool()> rebuilt)
    {
        EXPECT_TRUE (pumpUntil (std::move (rebuilt)));
    }
};

TEST_F (AutomationPlayback, ListenersHearLiveChangesLastFirstAndMayLeave)
{
    struct Recorder  : public AutomatableParameter::Listener
    {
        Recorder (std::vector<int>& o, int i) : order (o), id (i) {}

        void curveHasChanged() override
        {
            order.push_back (id);

            if (leaveFrom != nullptr)
                leaveFrom->removeListener (this);
        }

        std::vector<int>& order;
        int id;
        AutomatableParameter* leaveFrom = nullptr;
    };

    std::vector<int> order;
    Recorder first (order, 1), second (order, 2), third (order, 3);
    second.leaveFrom = volume;

    for (auto* r : { &first, &second, &third })
        volume->addListener (r);

    volume->applyNewValue (0.3f, false);
    EXPECT_EQ (order, (std::vector<int> { 3, 2, 1 }));

    // The same value again tells nobody; a following-curve change tells nobody either.
    order.clear();
    volume->applyNewValue (0.3f, false);
    volume->applyNewValue (0.6f, true);
    EXPECT_TRUE (order.empty());

    // The one that left is not told again; a curve edit is heard like a live change.
    volume->getCurve().addPoint (1.0, 0.5f, 0.0f);
    EXPECT_EQ (order, (std::vector<int> { 3, 1 }));

    volume->removeListener (&first);
    volume->removeListener (&third);
}

TEST_F (AutomationPlayback, AOnePointCurveFollowsALiveChangeWhileStopped)
{
    struct Case { const char* name; int numPoints; float expectedFirstValue; };
    const Case cases[] = { { "one point moves", 1, 0.7f }, { "two points stay", 2, 0.2f } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        volume->getCurve().clear();

        for (int i = 0; i < c.numPoints; ++i)
            volume->getCurve().addPoint (1.0 + i, 0.2f, 0.0f);

        volume->applyNewValue (0.7f, false);
        EXPECT_FLOAT_EQ (volume->getCurve().getPointValue (0), c.expectedFirstValue);
        EXPECT_EQ (volume->getCurve().getPointTime (0), 1.0);
        volume->applyNewValue (0.0f, false);
    }
}

TEST_F (AutomationPlayback, ALiveChangeWhilePlayingAndWritingMarksTheParameterRecording)
{
    ScopedFakeAudioCard card;
    auto playable = openEdit ("<EDIT/>", projectNumber, 0);
    auto* p = playable->getMasterVolumeFilter()->getVolumeParameter();
    p->getCurve().addPoint (1.0, 0.2f, 0.0f);

    playable->getAutomationRecordManager().setWritingAutomation (true);
    playable->getTransport().play (false);
    ASSERT_TRUE (playable->getTransport().isPlaying());

    p->applyNewValue (0.7f, false);
    EXPECT_TRUE (p->isRecording);
    EXPECT_FLOAT_EQ (p->getCurrentValue(), 0.7f);

    // While recording, the single point is left to the recorder.
    EXPECT_FLOAT_EQ (p->getCurve().getPointValue (0), 0.2f);

    playable->getTransport().stop (false, false, true, false);
    playable->getMasterVolumeFilter()->resetRecordingStatus();
    EXPECT_FALSE (p->isRecording);
}

TEST_F (AutomationPlayback, TablesSampleEvery10msInStepsOfARangeOver256)
{
    struct Case
    {
        const char* name;
        std::initializer_list<AutomationCurve::AutomationPoint> points;
        std::vector<double> expectedTimes;
    };

    const Case cases[] =
    {
        { "one point makes no table",     { { 1.0, 0.5f, 0.0f } },                          {} },
        { "a flat curve makes no table",  { { 0.0, 0.5f, 0.0f }, { 3.0, 0.5f, 0.0f } },     {} },
        { "a step: its jump comes after the last point and sampling stops",
                                          { { 0.0, 0.0f, 1.0f }, { 5.0, 1.0f, 0.0f } },     { 0.0, 5.01 } },
        { "a point far beyond any song: sampling stops in time",
                                          { { 0.0, 0.0f, 0.0f }, { 1.0e12, 1.0f, 0.0f } },  {} },
        { "a slow ramp: an entry each 1/256 of the range",
                                          { { 0.0, 0.0f, 0.0f }, { 10.0, 0.01f, 0.0f } },   { 0.0, 3.91, 7.82 } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        setCurve (c.points);
        master->updateInterpolatedPoints();
        auto table = master->getInterpolatedPoints (*volume);

        ASSERT_EQ (table.size(), c.expectedTimes.size());

        for (size_t i = 0; i < table.size(); ++i)
        {
            EXPECT_NEAR (table[i].time, c.expectedTimes[i], 1.0e-9);
            EXPECT_FLOAT_EQ (table[i].value, volume->getCurve().getValueAt (table[i].time));

            if (i > 0)
                EXPECT_GE (std::abs (table[i].value - table[i - 1].value), 1.0f / 256.0f);
        }

        EXPECT_EQ (master->isAutomationActive(), ! table.empty());
    }

    // A linear ramp over the whole range: one entry per sample up to the last point.
    setCurve ({ { 0.0, 0.0f, 0.0f }, { 1.0, 1.0f, 0.0f } });
    master->updateInterpolatedPoints();
    auto ramp = master->getInterpolatedPoints (*volume);
    EXPECT_EQ (ramp.size(), 101u);
    EXPECT_FLOAT_EQ (ramp.back().value, 1.0f);

    // An empty range never makes a table.
    AutomatableParameter::Ptr flat (new AutomatableParameter ("flat", "Flat", *master, { 0.5f, 0.5f }));
    master->addAutomatableParameter (flat);
    flat->getCurve().addPoint (0.0, 0.5f, 0.0f);
    flat->getCurve().addPoint (1.0, 0.5f, 0.0f);
    master->updateInterpolatedPoints();
    EXPECT_TRUE (master->getInterpolatedPoints (*flat).empty());
    flat->applyNewValue (3.0f, false);
    EXPECT_EQ (flat->getCurrentValue(), 0.5f);
    master->removeAutomatableParameter (flat.get());
}

TEST_F (AutomationPlayback, PlayingAppliesAValueOnlyWhenTheTableIndexMoves)
{
    setCurve ({ { 0.0, 0.0f, 0.0f }, { 1.0, 1.0f, 0.0f } });
    master->updateInterpolatedPoints();

    master->updateParameterStreams (0.5);
    EXPECT_NEAR (volume->getCurrentValue(), 0.49f, 1.0e-6);   // the last entry before the time

    // Between entries nothing is applied: a live value set meanwhile stays.
    volume->applyNewValue (0.9f, false);
    master->updateParameterStreams (0.5);
    master->updateParameterStreams (0.495);
    EXPECT_FLOAT_EQ (volume->getCurrentValue(), 0.9f);

    master->updateParameterStreams (0.52);
    EXPECT_NEAR (volume->getCurrentValue(), 0.51f, 1.0e-6);

    // Back in time and after the end.
    master->updateParameterStreams (0.1);
    EXPECT_NEAR (volume->getCurrentValue(), 0.09f, 1.0e-6);
    master->updateParameterStreams (30.0);
    EXPECT_FLOAT_EQ (volume->getCurrentValue(), 1.0f);

    // One point: no table, so playing holds the value while the stopped path follows it.
    setCurve ({ { 1.0, 0.25f, 0.0f } });
    master->updateInterpolatedPoints();
    volume->applyNewValue (0.8f, false);
    EXPECT_FALSE (master->isAutomationActive());
    master->updateParameterStreams (3.0);
    EXPECT_FLOAT_EQ (volume->getCurrentValue(), 0.8f);
    master->updateAutomatableParamPosition (3.0);
    EXPECT_FLOAT_EQ (volume->getCurrentValue(), 0.25f);
}

TEST_F (AutomationPlayback, TheStoppedPathFollowsTheSwappedInCopyOncePerTime)
{
    setCurve ({ { 0.0, 0.0f, 0.0f }, { 2.0, 1.0f, 0.0f } });
    master->updateInterpolatedPoints();

    master->updateAutomatableParamPosition (1.0);
    EXPECT_FLOAT_EQ (volume->getCurrentValue(), 0.5f);

    // The same time twice updates once.
    volume->applyNewValue (0.9f, false);
    master->updateAutomatableParamPosition (1.0);
    EXPECT_FLOAT_EQ (volume->getCurrentValue(), 0.9f);

    // A curve edit reaches the stopped path with the next rebuild, 10 ms after the burst:
    // never through the tree itself.
    volume->getCurve().setPointValue (1, 0.0f);
    master->updateAutomatableParamPosition (2.0);
    EXPECT_FLOAT_EQ (volume->getCurrentValue(), 1.0f);

    waitForRebuild ([&] { master->updateAutomatableParamPosition (1.5); return volume->getCurrentValue() == 0.0f; });
    master->updateAutomatableParamPosition (1.5);
    EXPECT_FLOAT_EQ (volume->getCurrentValue(), 0.0f);

    // Reading switched off: nothing follows.
    edit->getAutomationRecordManager().setReadingAutomation (false);
    volume->applyNewValue (0.4f, false);
    master->updateAutomatableParamPosition (0.5);
    EXPECT_FLOAT_EQ (volume->getCurrentValue(), 0.4f);
}

TEST_F (AutomationPlayback, CurveChangesRebuildTheTablesOnceAfterTheBurst)
{
    volume->getCurve().clear();
    waitForRebuild ([&] { return master->getInterpolatedPoints (*volume).empty(); });
    ASSERT_TRUE (master->getInterpolatedPoints (*volume).empty());

    // A burst of edits: nothing is rebuilt while it goes on.
    for (int i = 0; i <= 10; ++i)
        volume->getCurve().addPoint (i * 0.1, i * 0.1f, 0.0f);

    EXPECT_TRUE (master->getInterpolatedPoints (*volume).empty());
    EXPECT_FALSE (master->isAutomationActive());

    waitForRebuild ([&] { return ! master->getInterpolatedPoints (*volume).empty(); });
    EXPECT_EQ (master->getInterpolatedPoints (*volume).size(), 101u);
    EXPECT_TRUE (master->isAutomationActive());

    // Undo of the whole burst is heard through the tree and rebuilt the same way.
    edit->getUndoManager().beginNewTransaction();
    volume->getCurve().clear();
    waitForRebuild ([&] { return master->getInterpolatedPoints (*volume).empty(); });
    EXPECT_TRUE (master->getInterpolatedPoints (*volume).empty());
    edit->getUndoManager().undo();
    waitForRebuild ([&] { return ! master->getInterpolatedPoints (*volume).empty(); });
    EXPECT_EQ (master->getInterpolatedPoints (*volume).size(), 101u);
}

TEST_F (AutomationPlayback, AParameterNamingAnLFOIsListedAndLeftByThePlayingPath)
{
    auto* filter = trackFilter();
    ASSERT_NE (filter, nullptr);
    auto* trackVolume = filter->getAutomatableParameterByID ("volume");
    auto* trackPan = filter->getAutomatableParameterByID ("pan");

    // Both are listed, the missing LFO too; neither has a table.
    auto listed = filter->getParametersWithLFO();
    EXPECT_TRUE (listed.contains (trackVolume));
    EXPECT_TRUE (listed.contains (trackPan));
    EXPECT_EQ (trackVolume->getLFO(), nullptr);
    EXPECT_NE (trackPan->getLFO(), nullptr);
    EXPECT_TRUE (filter->getInterpolatedPoints (*trackVolume).empty());
    EXPECT_TRUE (filter->isAutomationActive());

    // Playing: the curve is not followed. Stopped: with no LFO found, it is.
    trackVolume->applyNewValue (0.9f, false);
    filter->updateParameterStreams (1.0);
    EXPECT_FLOAT_EQ (trackVolume->getCurrentValue(), 0.9f);
    filter->updateAutomatableParamPosition (1.0);
    EXPECT_FLOAT_EQ (trackVolume->getCurrentValue(), 0.5f);

    // The LFO taken away with its track's LFOs: the tables let go of it at once.
    auto* lfo = trackPan->getLFO();
    ASSERT_NE (lfo, nullptr);
    lfo->removeFromEdit();
    filter->updateParameterStreams (2.0);
    filter->updateAutomatableParamPosition (2.0);
}

TEST_F (AutomationPlayback, RebuildsRaceThePlayingPathSafely)
{
    // Run under ThreadSanitizer too: the audio thread reads only the swapped-in tables.
    setCurve ({ { 0.0, 0.0f, 0.0f }, { 1.0, 1.0f, 0.0f } });
    master->updateInterpolatedPoints();

    auto* filter = trackFilter();
    auto* trackPan = filter->getAutomatableParameterByID ("pan");
    auto* lfo = trackPan->getLFO();
    ASSERT_NE (lfo, nullptr);

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };

    std::thread audio ([&]
    {
        for (int n = 0; ! stop.load(); ++n)
        {
            auto time = (n % 300) * 64.0 / 48000.0 * 10.0;
            master->updateParameterStreams (time);
            filter->updateParameterStreams (time);

            if (n % 7 == 0)
                master->updateAutomatableParamPosition (time);

            master->markUpdated();
            ++blocks;
        }
    });

    // On a loaded machine the thread may not have run yet when the changes start, nor again
    // before they end: the changes wait for its first block, and the stop for one after them.
    auto waitForBlocksPast = [&blocks] (int count)
    {
        for (auto deadline = juce::Time::getMillisecondCounter() + 10000;
             blocks.load() <= count && juce::Time::getMillisecondCounter() < deadline;)
            std::this_thread::yield();
    };

    waitForBlocksPast (0);

    for (int i = 0; i < 200; ++i)
    {
        volume->getCurve().addPoint (0.5 + i * 0.001, (float) (i % 10) / 10.0f, 0.0f);
        volume->getCurve().movePoint (1, false, 0.2, (float) (i % 3) / 3.0f);
        master->updateInterpolatedPoints();

        trackPan->setLFOSource (i % 2 == 0 ? nullptr : lfo);
        filter->updateInterpolatedPoints();

        // The read switch, which the stopped path asks on the audio thread (ends on).
        if (i % 10 == 0)
            edit->getAutomationRecordManager().setReadingAutomation (i % 20 != 0);

        if (i % 50 == 0)
            pumpFor (1);    // fixed: lets the message thread run amid the changes
    }

    waitForBlocksPast (blocks.load());
    stop = true;
    audio.join();
    EXPECT_GT (blocks.load(), 0);
    EXPECT_TRUE (master->wasUpdatedRecently());

    // The saved value catches up with what playback left on the message thread.
    EXPECT_TRUE (pumpUntil ([&] { return std::abs ((float) master->state[IDs::volume] - volume->getCurrentValue()) < 1.0e-6f; }, 2000));
}

TEST_F (AutomationPlayback, TheAudioThreadNeverWaitsWhileTheMessageThreadHoldsTheTables)
{
    setCurve ({ { 0.0, 0.0f, 0.0f }, { 1.0, 1.0f, 0.0f } });
    master->updateInterpolatedPoints();
    volume->applyNewValue (0.9f, false);

    // One block's update on a thread of its own: true when it came back within 5 s. The
    // message loop is not run meanwhile: a curve rebuild there would wait for the held lock.
    auto blockReturns = [&] (std::function<void()> update)
    {
        auto done = std::make_shared<std::atomic<bool>> (false);
        std::thread audio ([update, done] { update(); *done = true; });

        for (int i = 0; i < 500 && ! done->load(); ++i)
            juce::Thread::sleep (10);

        return std::make_pair (done->load(), std::move (audio));
    };

    {
        std::pair<bool, std::thread> playing, stopped;

        {
            const juce::SpinLock::ScopedLockType held (master->getTablesLockForTesting());
            playing = blockReturns ([&] { master->updateParameterStreams (0.5); });
            stopped = blockReturns ([&] { master->updateAutomatableParamPosition (0.25); });
            EXPECT_TRUE (playing.first) << "the playing path waited for the lock";
            EXPECT_TRUE (stopped.first) << "the stopped path waited for the lock";
            EXPECT_FLOAT_EQ (volume->getCurrentValue(), 0.9f) << "a held lock moves nothing";
        }

        playing.second.join();
        stopped.second.join();
    }

    // Once it is free, the blocks after catch up: the stopped path at the very time it missed.
    auto stopped = blockReturns ([&] { master->updateAutomatableParamPosition (0.25); });
    stopped.second.join();
    EXPECT_FLOAT_EQ (volume->getCurrentValue(), 0.25f);

    auto playing = blockReturns ([&] { master->updateParameterStreams (0.5); });
    playing.second.join();
    EXPECT_NEAR (volume->getCurrentValue(), 0.49f, 1.0e-6);
}

// An offline render's block waits for the tables, then moves the parameters to its own time;
// the thread's later live blocks go back to never waiting.
TEST_F (AutomationPlayback, AnOfflineBlockWaitsForTheTablesTheMessageThreadHolds)
{
    setCurve ({ { 0.0, 0.0f, 0.0f }, { 1.0, 1.0f, 0.0f } });
    master->updateInterpolatedPoints();

    struct Case { const char* name; std::function<void()> update; float expected; };

    const Case cases[] = {
        { "playing", [&] { master->updateParameterStreams (0.5); }, 0.49f },
        { "stopped", [&] { master->updateAutomatableParamPosition (0.25); }, 0.25f },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        volume->applyNewValue (0.9f, false);
        master->updateAutomatableParamPosition (-1.0);   // a fresh time for the stopped path
        volume->applyNewValue (0.9f, false);
        std::atomic<bool> done { false };
        std::thread render;

        {
            const juce::SpinLock::ScopedLockType held (master->getTablesLockForTesting());
            render = std::thread ([&]
            {
                {
                    const AutomatableEditElement::OfflineBlockScope offline (true);
                    c.update();
                }

                done = true;
            });

            // Nothing can free the block while the lock is held, whatever the machine's speed.
            juce::Thread::sleep (100);
            EXPECT_FALSE (done.load()) << "the offline block went on without the tables";
            EXPECT_FLOAT_EQ (volume->getCurrentValue(), 0.9f);
        }

        render.join();
        EXPECT_NEAR (volume->getCurrentValue(), c.expected, 1.0e-6);
    }

    // Once its scope has closed, the thread's blocks are live again and never wait.
    std::atomic<bool> done { false };
    std::thread live;

    {
        const juce::SpinLock::ScopedLockType held (master->getTablesLockForTesting());
        live = std::thread ([&]
        {
            { const AutomatableEditElement::OfflineBlockScope offline (true); }
            const AutomatableEditElement::OfflineBlockScope notOffline (false);
            master->updateParameterStreams (0.7);
            done = true;
        });

        for (int i = 0; i < 500 && ! done; ++i)
            juce::Thread::sleep (10);

        EXPECT_TRUE (done.load()) << "a live block waited for the lock";
    }

    live.join();
}

// The message thread writes a followed value to the saved one a little later; that write must
// not come back into the parameter over a step the audio thread applied since it was read (a
// block, or a rendered file, would get a stale gain). Undo and other writers still reach it.
TEST_F (AutomationPlayback, WritingTheSavedValueNeverUndoesAStepAppliedMeanwhile)
{
    volume->applyNewValue (0.25f, true);
    std::atomic<bool> done { false };
    std::atomic<int> undone { 0 };

    std::thread audio ([&]
    {
        auto applied = volume->getCurrentValue();

        for (int i = 0; i < 200000; ++i)
        {
            if (volume->getCurrentValue() != applied)
                ++undone;

            applied = applied == 0.25f ? 0.75f : 0.25f;
            volume->applyNewValue (applied, true);
        }

        done = true;
    });

    while (! done)
        master->writePendingSavedValues();

    audio.join();
    EXPECT_EQ (undone.load(), 0);

    master->writePendingSavedValues();
    EXPECT_FLOAT_EQ ((float) master->state[IDs::volume], volume->getCurrentValue());

    master->state.setProperty (IDs::volume, 0.5f, nullptr);
    EXPECT_FLOAT_EQ (volume->getCurrentValue(), 0.5f);
}

TEST_F (AutomationPlayback, TheParameterTreeListsTheParametersDepthFirst)
{
    juce::Array<AutomatableParameter*> flat;
    master->getFlattenedParameterTree (flat);
    EXPECT_EQ (flat, master->getAutomatableParameters());

    auto& root = *master->getParameterTree().rootNode;
    EXPECT_EQ (root.name, "root");
    EXPECT_EQ (root.subNodes.size(), master->getNumAutomatableParameters());
    EXPECT_EQ (root.subNodes[0]->parent, &root);

    // Built once: asking again lists the same, and a reset gives an empty root.
    flat.clear();
    master->getFlattenedParameterTree (flat);
    EXPECT_EQ (flat.size(), master->getNumAutomatableParameters());
    master->resetParameterTree();
    EXPECT_EQ (master->getParameterTree().rootNode->subNodes.size(), 0);
}

} // namespace fervaline_test

namespace fervaline_test
{

// The helper replaces the allocation functions of its own process; a message posted from the
// audio thread would allocate too. The table rebuild is the control: it must count.
TEST (AutomationAudioThread, FollowingAutomationAllocatesNothing)
{
    int exitCode = -1;
    auto output = runProgram ({ getHelperProgram ("automation_playback_allocations").getFullPathName() }, exitCode, 60000);
    ASSERT_EQ (exitCode, 0) << output;

    juce::StringPairArray counts;

    for (auto& line : juce::StringArray::fromLines (output))
        if (line.containsChar (' '))
            counts.set (line.upToFirstOccurrenceOf (" ", false, false), line.fromFirstOccurrenceOf (" ", false, false).trim());

    ASSERT_TRUE (counts.containsKey ("rebuild")) << output;
    EXPECT_GT (counts["rebuild"].getIntValue(), 0);
    EXPECT_EQ (counts["playing"], "0") << output;
    EXPECT_EQ (counts["stopped"], "0") << output;
    EXPECT_EQ (counts["followed"], "1") << output;   // both paths did move the value
}

} // namespace fervaline_test
