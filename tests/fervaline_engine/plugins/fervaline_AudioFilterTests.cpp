/*
 * Exercises what a plug-in object does on top of its state tree: counted initialisation, ids,
 * enabling, mirroring, removal, the quick control, owner lookup and surface notices. Each test
 * opens its own Edit from a short piece of XML, acts on counting test plug-ins or the volume
 * plug-in, then reads counters, tree properties and the undo history. The tree is the shared
 * ground: undo acts on it and the objects have to follow. Mirror updates and surface notices
 * arrive later through the message loop, so those tests pump it before they look at the counters.
 */
#include "fervaline_PluginTestSupport.h"
#include "fervaline_engine/plugins/fervaline_AudioFilterList.h"
#include "fervaline_engine/plugins/fervaline_VolumeAndPanFilter.h"
#include "fervaline_engine/playback/devices/fervaline_DeviceManager.h"
#include "fervaline_engine/control_surfaces/fervaline_ExternalControllerManager.h"

#include <cmath>

using namespace fervaline_engine;

namespace fervaline_test
{

namespace
{
    /** Tries the processing lock from another thread while initialiseFilter runs: it must fail,
        because the calling thread holds it. */
    class LockProbeFilter  : public CountingFilter
    {
    public:
        using CountingFilter::CountingFilter;

        // Called directly, this runs with the processing lock free. Called through
        // baseClassInitialise, it runs inside the lock, and the probe records which of the two it
        // met.
        void initialiseFilter (const NodePrepareInfo& info) override
        {
            CountingFilter::initialiseFilter (info);
            // The attempt needs a thread of its own because the lock is re-entrant: tryEnter on
            // the thread that already holds it would succeed and hide the fact that it is held.
            std::thread probe ([this]
            {
                auto& lock = DeviceManager::getInstance()->getProcessingLock();
                lockWasFree = lock.tryEnter();

                if (lockWasFree)
                    lock.exit();
            });
            // Joining here keeps the caller inside initialiseFilter until the probe has finished,
            // so the result belongs to this call and can be read afterwards without a race.
            probe.join();
        }

        // Starts at true, so a false can only come from a tryEnter that really failed.
        bool lockWasFree = true;
    };

    // Sets just the rate and the block size; the other members keep their defaults, so there is no
    // node graph to search.
    NodePrepareInfo prepareInfo (double rate, int size)
    {
        NodePrepareInfo info;
        info.sampleRate = rate;
        info.blockSizeSamples = size;
        return info;
    }
}

//==============================================================================
TEST_F (PluginTest, InitialisationIsCountedAndResetsOnlyWhenTheFormatChanges)
{
    edit = openEdit ("<EDIT/>");
    // NaN compares unequal even to itself, so a repeated NaN rate can never pass for the same
    // format.
    const double nan = std::nan ("");

    // With init false the step is a de-initialise, and its rate and size are ignored.
    struct Step { bool init; double rate; int size; };
    struct Case { const char* name; std::vector<Step> steps; int inits, reinits, resets, deinits, active; };

    // The reset column shows that a fresh plug-in already counts 44100 Hz and 512 samples as its
    // format: a first initialise with those values expects no reset, while a first one at 48000
    // and 480 expects one. An unchanged format while active gives a reinit instead of a second
    // init. After the last de-initialise the next initialise is a full init again, but still no
    // reset if the format is the same.
    const Case cases[] =
    {
        { "same rate and size again", { { true, 44100, 512 }, { true, 44100, 512 } },                   1, 1, 0, 0, 2 },
        { "new block size",          { { true, 44100, 512 }, { true, 44100, 256 } },                   2, 0, 1, 0, 2 },
        { "two nodes, one init",     { { true, 48000, 480 }, { true, 48000, 480 },
                                       { false, 0, 0 }, { false, 0, 0 } },                             1, 1, 1, 1, 0 },
        { "one of two nodes leaves", { { true, 48000, 480 }, { true, 48000, 480 }, { false, 0, 0 } }, 1, 1, 1, 0, 1 },
        { "NaN rate counts as new",  { { true, nan, 512 }, { true, nan, 512 } },                       2, 0, 2, 0, 2 },
        { "deinit without init",     { { false, 0, 0 }, { false, 0, 0 } },                             0, 0, 0, 0, 0 },
        { "deinit then init again",  { { true, 44100, 512 }, { false, 0, 0 }, { true, 44100, 512 } },  2, 0, 0, 1, 1 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A new plug-in per case, so that counters and remembered format don't carry over from the
        // case before.
        auto f = CountingFilter::create (*edit, "counting");

        for (auto& s : c.steps)
        {
            if (s.init)
                f->baseClassInitialise (prepareInfo (s.rate, s.size));
            else
                f->baseClassDeinitialise();
        }

        EXPECT_EQ (f->inits, c.inits);
        EXPECT_EQ (f->reinits, c.reinits);
        EXPECT_EQ (f->resets, c.resets);
        EXPECT_EQ (f->deinits, c.deinits);
        // The active count may not fall below zero: two de-initialises without an initialise leave
        // it at 0 and never reach the plug-in's own deinitialise.
        EXPECT_EQ (f->getNumActiveInitialisations(), c.active);
    }
}

TEST_F (PluginTest, InitialisationRunsUnderTheProcessingLockAndSetsTheCpuScale)
{
    edit = openEdit ("<EDIT/>");
    juce::ValueTree v (IDs::FILTER);
    v.setProperty (IDs::type, "counting", nullptr);
    juce::ReferenceCountedObjectPtr<LockProbeFilter> f (new LockProbeFilter ({ *edit, v }));

    // Control: outside the base's call nobody holds the lock.
    f->initialiseFilter (prepareInfo (44100, 512));
    EXPECT_TRUE (f->lockWasFree);

    f->baseClassInitialise (prepareInfo (48000, 480));
    EXPECT_FALSE (f->lockWasFree);
    EXPECT_NEAR (f->cpuScalePerMs.load(), 0.1, 1.0e-12);     // 480 samples at 48 kHz are 10 ms

    // A rate of 0 gives the block no duration to divide by, so the scale has to be 0 and not
    // infinity.
    f->baseClassInitialise (prepareInfo (0, 480));
    EXPECT_EQ (f->cpuScalePerMs.load(), 0.0);

    // Two de-initialises balance the two base class calls above, and only the second reaches the
    // plug-in, hence deinits of 1. The direct initialiseFilter call was not counted; otherwise one
    // initialisation would still be active here.
    f->baseClassDeinitialise();
    f->baseClassDeinitialise();
    EXPECT_EQ (f->cpuScalePerMs.load(), 0.0);
    EXPECT_EQ (f->deinits, 1);
}

//==============================================================================
TEST_F (PluginTest, AMissingOrBadIdIsReplacedWithoutAnUndoStep)
{
    edit = openEdit ("<EDIT/>");

    struct Case { const char* stored; bool kept; };
    // A null entry means the node has no id property at all, which is a different case from an
    // empty one.
    const Case cases[] = { { nullptr, false }, { "", false }, { "0/0", false }, { "zz-garbage", false }, { "0/2a", true } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.stored != nullptr ? c.stored : "(none)");
        // Emptied for each case, so that canUndo below can only report what constructing the
        // plug-in did.
        edit->getUndoManager().clearUndoHistory();

        juce::ValueTree v (IDs::FILTER);
        v.setProperty (IDs::type, "counting", nullptr);

        if (c.stored != nullptr)
            v.setProperty (IDs::id, c.stored, nullptr);

        juce::ReferenceCountedObjectPtr<CountingFilter> first (new CountingFilter ({ *edit, v }));
        auto id = first->getID();

        EXPECT_TRUE (id.isValid());
        EXPECT_EQ (v[IDs::id].toString(), id.toString());
        // Checks both directions: "0/2a" must come back as the same text, and a replaced id must
        // differ from what was stored.
        EXPECT_EQ (c.kept, c.stored != nullptr && id.toString() == c.stored);
        EXPECT_FALSE (edit->getUndoManager().canUndo());

        // A second object on the same node keeps the id the first one wrote.
        juce::ReferenceCountedObjectPtr<CountingFilter> second (new CountingFilter ({ *edit, v }));
        EXPECT_EQ (second->getID(), id);
    }
}

TEST_F (PluginTest, APluginThatCannotBeDisabledStaysOnAndWritesNothing)
{
    edit = openEdit ("<EDIT/>");
    auto f = CountingFilter::create (*edit, "counting");
    f->disableable = false;
    // Starts from an empty history, so that a refused change that still opened an undo step would
    // show.
    edit->getUndoManager().clearUndoHistory();

    f->setEnabled (false);
    EXPECT_TRUE (f->isEnabled());
    EXPECT_FALSE (f->state.hasProperty (IDs::enabled));
    EXPECT_FALSE (edit->getUndoManager().canUndo());

    // The control: the same call with disabling allowed does switch the plug-in off and can be
    // undone.
    f->disableable = true;
    f->setEnabled (false);
    EXPECT_FALSE (f->isEnabled());
    EXPECT_TRUE (edit->getUndoManager().canUndo());
}

//==============================================================================
TEST_F (PluginTest, AMirrorLoopIsRefusedAndLeavesTheTreeAsItWas)
{
    openWithMaster ("<FILTER type=\"counting\" id=\"0/a\"/><FILTER type=\"counting\" id=\"0/b\"/>"
                    "<FILTER type=\"counting\" id=\"0/c\"/><FILTER type=\"counting\" id=\"0/d\" masterPluginID=\"0/77\"/>");
    auto* a = masterFilter (0);
    auto* b = masterFilter (1);
    auto* c = masterFilter (2);
    auto* d = masterFilter (3);
    ASSERT_NE (d, nullptr);

    // The stored id 0/77 matches no plug-in here, so the lookup gives null.
    EXPECT_EQ (d->getMirroredFilter(), nullptr);    // names nothing in the Edit

    EXPECT_TRUE (a->setMirroredFilter (b));
    EXPECT_TRUE (b->setMirroredFilter (c));
    EXPECT_EQ (a->mirrorUpdates.load(), 1);         // copied from the source at once
    EXPECT_EQ (a->getMirroredFilter(), b);

    // The links so far are a to b and b to c. The copy is taken before the refused attempts, to
    // show that the loop check comes before any write to c's node.
    edit->getUndoManager().beginNewTransaction();
    auto before = c->state.createCopy();

    EXPECT_FALSE (c->setMirroredFilter (a));        // a -> b -> c -> a
    EXPECT_FALSE (c->setMirroredFilter (c));        // onto itself
    EXPECT_TRUE (c->state.isEquivalentTo (before));
    EXPECT_EQ (c->getMirroredFilter(), nullptr);

    d->name = "another plug-in";
    EXPECT_FALSE (d->setMirroredFilter (a));        // names differ

    // Dropping a's link leaves only b to c. Adding c to a then makes the open chain b, c, a, which
    // is why the call refused earlier now succeeds.
    EXPECT_TRUE (a->setMirroredFilter (nullptr));
    EXPECT_EQ (a->getMirroredFilter(), nullptr);
    EXPECT_TRUE (c->setMirroredFilter (a));         // the loop is gone now
}

TEST_F (PluginTest, AChangeFromAnyThreadReachesTheEditsMirrorUpdate)
{
    openWithMaster ("<FILTER type=\"counting\" id=\"0/a\"/><FILTER type=\"counting\" id=\"0/b\"/>");
    auto* a = masterFilter (0);
    auto* b = masterFilter (1);
    ASSERT_NE (b, nullptr);

    // Without this first wait, an update left over from loading could arrive after the counter is
    // cleared and be taken for the result of a later change.
    pumpFor (700);                                  // what loading changed is sent first (fixed: it may send nothing)
    b->mirrorUpdates = 0;
    pumpFor (700);                                  // fixed: past the mirror timer
    EXPECT_EQ (b->mirrorUpdates.load(), 0);         // control: nothing changed, nothing sent

    // Marks the change off the message thread. The join ends that thread first, so the wait below
    // is only for the update itself. No link from b to a was set up, yet b's counter is expected
    // to rise.
    std::thread ([a] { a->markChanged(); }).join();
    EXPECT_TRUE (pumpUntil ([b] { return b->mirrorUpdates.load() > 0; }));

    b->mirrorUpdates = 0;
    // The second way in: a plain property write on the node, with no call to markChanged, must
    // lead to an update too.
    a->state.setProperty ("someSetting", 3, &edit->getUndoManager());
    EXPECT_TRUE (pumpUntil ([b] { return b->mirrorUpdates.load() > 0; }));
}

//==============================================================================
TEST_F (PluginTest, RemovalIsUndoneToTheSameTreeAndObject)
{
    openWithMaster ("<FILTER type=\"counting\" id=\"0/a\"/><FILTER type=\"counting\" id=\"0/b\"/>");
    auto* a = masterFilter (0);
    // A deep copy is needed because a ValueTree is only a handle to shared data; without it the
    // tree would be compared with itself.
    auto before = edit->getMasterPluginList().getState().createCopy();
    // This reference keeps the plug-in alive while it is out of the chain, which also makes the
    // pointer comparison after the undo meaningful.
    AudioFilter::Ptr held (masterFilter (1));

    ASSERT_EQ (held->getPreviousFilterInChain().get(), a);
    EXPECT_EQ (held->getNextFilterInChain(), nullptr);

    edit->getUndoManager().beginNewTransaction();
    held->removeFilter();
    EXPECT_EQ (edit->getMasterPluginList().size(), 1);
    EXPECT_FALSE (held->state.getParent().isValid());

    edit->getUndoManager().undo();
    EXPECT_TRUE (edit->getMasterPluginList().getState().isEquivalentTo (before));
    // Undo has to pair the restored node with the existing object. A second object on the same
    // node would leave holders of the first one with a plug-in outside the chain.
    EXPECT_EQ (masterFilter (1), held.get());
}

TEST_F (PluginTest, RemovingAPluginClearsTheTrackLaneShowingIt)
{
    edit = openEdit ("<EDIT><TRACK mediaId=\"1234/1\"><FILTER type=\"volume\" id=\"0/7\"/></TRACK></EDIT>");
    auto* track = collectAudioTracks (*edit).getFirst();
    ASSERT_NE (track, nullptr);
    auto* volume = track->getPluginList().getVolumeAndPanFilter();
    ASSERT_NE (volume, nullptr);

    track->setCurrentAutomationParameter (volume->getPanParameter());
    // Has to hold first, or the check after the removal would pass on a lane that never showed the
    // plug-in.
    ASSERT_EQ (track->getCurrentAutomationParameterOwnerID(), volume->getID());

    volume->removeFilter();
    EXPECT_TRUE (track->getCurrentAutomationParameterOwnerID().isInvalid());
    EXPECT_EQ (track->getPluginList().size(), 0);
}

TEST_F (PluginTest, TheQuickControlFollowsItsStoredIdThroughUndo)
{
    edit = openEdit ("<EDIT/>");
    auto* volume = edit->getMasterVolumeFilter();
    auto& um = edit->getUndoManager();
    EXPECT_EQ (volume->getQuickControlParameter(), nullptr);

    // Every assignment gets its own transaction, so that the single undo below takes back the
    // volume parameter and stops at the pan parameter.
    um.beginNewTransaction();
    volume->assignQuickControlParameter (volume->getPanParameter());
    EXPECT_EQ (volume->state[IDs::quickParamName].toString(), "master pan");
    EXPECT_EQ (volume->getQuickControlParameter(), volume->getPanParameter());

    um.beginNewTransaction();
    volume->assignQuickControlParameter (volume->getVolumeParameter());
    EXPECT_EQ (volume->getQuickControlParameter(), volume->getVolumeParameter());

    um.undo();
    // The undo changes only the stored id, so a parameter pointer kept from the last assignment
    // would still give the volume here.
    EXPECT_EQ (volume->getQuickControlParameter(), volume->getPanParameter());

    um.beginNewTransaction();
    volume->assignQuickControlParameter (nullptr);
    // Assigning null takes the property away instead of storing an empty id.
    EXPECT_FALSE (volume->state.hasProperty (IDs::quickParamName));
    EXPECT_EQ (volume->getQuickControlParameter(), nullptr);

    // An id that matches no parameter yields null and not the parameter found last.
    volume->state.setProperty (IDs::quickParamName, "no such parameter", nullptr);
    EXPECT_EQ (volume->getQuickControlParameter(), nullptr);
}

TEST_F (PluginTest, OwnersAndClipTimingAreFoundFromTheNode)
{
    edit = openEdit ("<EDIT><TRACK mediaId=\"1234/1\"><FILTER type=\"counting\" id=\"0/8\"/>"
                     "<CLIP type=\"wave\" name=\"a\" start=\"10\" length=\"4\" offset=\"2\" speed=\"2\" mediaId=\"1234/2\">"
                     "<FILTER type=\"counting\" id=\"0/9\"/></CLIP></TRACK></EDIT>");
    auto* track = collectAudioTracks (*edit).getFirst();
    ASSERT_NE (track, nullptr);

    auto* inChain = track->getPluginList().getFilters()[0];
    ASSERT_NE (inChain, nullptr);
    EXPECT_EQ (inChain->findOwningTrack(), track);
    EXPECT_EQ (inChain->getContainingList(), &track->getPluginList());
    EXPECT_EQ (inChain->getOwnerClip(), nullptr);
    // Outside a clip the timing falls back to a start of 0 and a speed ratio of 1.
    EXPECT_EQ (inChain->getClipSourceTiming().sourceStart, 0.0);
    EXPECT_EQ (inChain->getClipSourceTiming().speedRatio, 1.0);

    // A clip effect's plug-in stands outside every chain.
    auto clipNode = track->state.getChildWithName (IDs::CLIP);
    juce::ReferenceCountedObjectPtr<CountingFilter> effect (new CountingFilter ({ *edit, clipNode.getChildWithName (IDs::FILTER) }));
    ASSERT_NE (effect->getOwnerClip(), nullptr);
    // Comparing trees with == asks whether both are the same node, not whether their contents
    // match.
    EXPECT_EQ (effect->getOwnerClip()->state, clipNode);

    auto timing = effect->getClipSourceTiming();
    // The clip's start of 10 less its offset of 2 gives 8. The offset is not scaled by the speed
    // of 2, which would give 9 or 6.
    EXPECT_DOUBLE_EQ (timing.sourceStart, 8.0);
    EXPECT_DOUBLE_EQ (timing.speedRatio, 2.0);
}

TEST_F (PluginTest, APluginMadeAfterLoadingIsAnnouncedToTheSurfaces)
{
    // The plug-in mapping client hears of them.
    struct Client  : public ExternalControllerManager::ParameterChangeSurface
    {
        void paramChanged (AutomatableParameter*) override  {}
        void filterChanged (AudioFilter*) override          { ++announced; }
        int announced = 0;
    } client;

    auto* ecm = ExternalControllerManager::getInstance();
    // Registered before the Edit is opened, so that a notice caused by loading would be counted.
    // The client lives on this test's stack, so it has to be unregistered before the test returns.
    ecm->setParameterChangeSurface (&client);

    openWithMaster ("<FILTER type=\"counting\"/>");
    pumpFor (50);       // fixed: no notice may come
    EXPECT_EQ (client.announced, 0);     // loaded ones are not

    auto f = CountingFilter::create (*edit, "counting");
    EXPECT_TRUE (pumpUntil ([&] { return client.announced == 1; }));

    // One released before its notice arrives is skipped.
    CountingFilter::create (*edit, "counting");
    pumpFor (50);       // fixed: no notice may come
    EXPECT_EQ (client.announced, 1);
    ecm->setParameterChangeSurface (nullptr);
}

TEST_F (PluginTest, TheVolumePluginAnswersWithItsOwnNames)
{
    edit = openEdit ("<EDIT/>");
    auto* master = edit->getMasterVolumeFilter();
    ASSERT_NE (master, nullptr);

    EXPECT_EQ (master->getPluginType(), "volume");
    EXPECT_EQ (master->getName(), "Volume & Pan Plugin");
    // The short name is a fixed label of its own, not the full name cut to ten characters.
    EXPECT_EQ (master->getShortName (10), "VolPan");
    EXPECT_EQ (master->getDescription(), master->getName());
    EXPECT_EQ (master->getHelpTextKey(), "Volume & Pan Plugin$genericfilter");
    EXPECT_EQ (master->getVendor(), "Fervaline");
    EXPECT_EQ (master->getNumOutputChannels (2), 2);
    EXPECT_FALSE (master->acceptsSidechain());
    EXPECT_EQ (master->getAutomatableParameterByID ("master volume"), master->getVolumeParameter());
}

} // namespace fervaline_test
