#include "fervaline_FilterChainTestSupport.h"
#include "fervaline_engine/model/clips/fervaline_AudioClipBase.h"
#include "fervaline_engine/selection/fervaline_SelectionManager.h"

using namespace fervaline_engine;

namespace fervaline_test
{

class AudioFilterListTest  : public FilterChainTest
{
protected:
    void openWithChains (int numOnTrack, int numOnMaster, int numOnClip)
    {
        juce::String xml ("<EDIT><TRACK mediaId=\"1234/1\">");
        xml << "<CLIP type=\"wave\" name=\"c\" start=\"0\" length=\"4\" mediaId=\"1234/2\">";

        for (int i = 0; i < numOnClip; ++i)
            xml << "<FILTER type=\"chaintest\" testName=\"c" << i << "\"/>";

        xml << "</CLIP>";

        for (int i = 0; i < numOnTrack; ++i)
            xml << "<FILTER type=\"chaintest\" testName=\"t" << i << "\"/>";

        xml << "</TRACK><MASTERFILTERS>";

        for (int i = 0; i < numOnMaster; ++i)
            xml << "<FILTER type=\"chaintest\" testName=\"m" << i << "\"/>";

        xml << "</MASTERFILTERS></EDIT>";
        edit = openEdit (xml);
    }

    AudioTrack& track() const          { return *collectAudioTracks (*edit).getFirst(); }
    AudioFilterList& trackChain() const { return track().getPluginList(); }
    AudioFilterList& masterChain() const { return edit->getMasterPluginList(); }

    AudioFilterList& clipChain() const
    {
        auto* clip = dynamic_cast<AudioClipBase*> (track().getClips().getFirst());
        jassert (clip != nullptr);
        return *clip->getPluginList();
    }

    static juce::StringArray names (const AudioFilterList& list)
    {
        juce::StringArray s;

        for (auto* f : list.getFilters())
            s.add (f->state["testName"].toString());

        return s;
    }
};

TEST_F (AudioFilterListTest, EachOwnerKindRefusesOneMoreThanItsLimit)
{
    openWithChains (16, 4, 5);

    struct Case { const char* owner; AudioFilterList& list; int limit; };
    const Case cases[] = { { "track", trackChain(), 16 },
                           { "master", masterChain(), 4 },
                           { "clip", clipChain(), 5 } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.owner);
        auto& list = c.list;
        ASSERT_EQ (list.size(), c.limit);
        auto before = list.getState().createCopy();

        EXPECT_EQ (list.insertFilter (chainTestState ("extra"), -1), nullptr);

        // Even a plug-in already in the full chain is refused: it counts against the limit.
        EXPECT_EQ (list.insertFilter (list.getFilters().getFirst()->state, 2), nullptr);
        EXPECT_TRUE (list.getState().isEquivalentTo (before));
    }

    // The control: one fewer takes one more.
    trackChain().getFilters().getLast()->removeFilter();
    EXPECT_NE (trackChain().insertFilter (chainTestState ("extra"), -1), nullptr);
    EXPECT_EQ (trackChain().size(), 16);
}

// A clip loaded without plug-ins follows its FILTER children only from the first one on: every
// way a first one can come must still give it its object.
TEST_F (AudioFilterListTest, AClipLoadedWithoutPluginsFollowsTheFirstThatComes)
{
    openWithChains (1, 0, 0);
    ASSERT_EQ (clipChain().size(), 0);

    // Put in by the chain, moved there from the track, undone and redone.
    edit->getUndoManager().beginNewTransaction();
    auto moving = AudioFilter::Ptr (trackChain().getFilters()[0]);
    EXPECT_EQ (clipChain().insertFilter (moving->state, -1), moving);
    EXPECT_EQ (names (clipChain()).joinIntoString (" "), "t0");
    EXPECT_EQ (trackChain().size(), 0);

    edit->getUndoManager().undo();
    EXPECT_EQ (clipChain().size(), 0);
    EXPECT_EQ (names (trackChain()).joinIntoString (" "), "t0");

    edit->getUndoManager().redo();
    EXPECT_EQ (clipChain().getFilters().getFirst(), moving.get());

    // A node added to the clip's tree directly, as a paste does, on a clip that never had one.
    openWithChains (0, 0, 0);
    auto clipNode = clipChain().getState();
    clipNode.appendChild (chainTestState ("direct"), nullptr);
    EXPECT_EQ (names (clipChain()).joinIntoString (" "), "direct");

    // Other children are no plug-ins.
    clipNode.appendChild (juce::ValueTree ("OTHER"), nullptr);
    EXPECT_EQ (clipChain().size(), 1);
}

TEST_F (AudioFilterListTest, ChainIndicesMapToTheOwnersChildren)
{
    struct Case { int initial, index; const char* expected; };
    const Case cases[] = { { 5, 2, "t0 t1 new t2 t3 t4" },
                           { 5, 7, "t0 t1 t2 t3 t4 new" },
                           { 5, -1, "t0 t1 t2 t3 t4 new" },
                           { 5, 0, "new t0 t1 t2 t3 t4" },
                           { 0, 3, "new" } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.initial) + " at " + juce::String (c.index));
        openWithChains (c.initial, 0, 0);

        // Other children of the track stay where they are; the plug-in goes among the FILTERs.
        auto added = trackChain().insertFilter (chainTestState ("new"), c.index);
        ASSERT_NE (added, nullptr);
        EXPECT_EQ (names (trackChain()).joinIntoString (" "), c.expected);
        EXPECT_TRUE (track().state.getChild (0).hasType (IDs::CLIP));
    }
}

TEST_F (AudioFilterListTest, AMoveBetweenChainsIsOneUndoStep)
{
    openWithChains (2, 2, 0);
    auto moving = AudioFilter::Ptr (masterChain().getFilters()[1]);

    edit->getUndoManager().beginNewTransaction();
    auto moved = trackChain().insertFilter (moving->state, 1);

    EXPECT_EQ (moved, moving);
    EXPECT_EQ (names (trackChain()).joinIntoString (" "), "t0 m1 t1");
    EXPECT_EQ (names (masterChain()).joinIntoString (" "), "m0");

    edit->getUndoManager().undo();
    EXPECT_EQ (names (trackChain()).joinIntoString (" "), "t0 t1");
    EXPECT_EQ (names (masterChain()).joinIntoString (" "), "m0 m1");
    EXPECT_EQ (masterChain().getFilters()[1], moving.get());   // the same object came back

    // A move within one chain keeps the "before the plug-in now at the index" rule.
    auto first = AudioFilter::Ptr (trackChain().getFilters()[0]);
    trackChain().insertFilter (first->state, -1);
    EXPECT_EQ (names (trackChain()).joinIntoString (" "), "t1 t0");
}

TEST_F (AudioFilterListTest, TreeInsertsKeepSourceOrderAndSkipRefusedChildren)
{
    openWithChains (2, 3, 0);

    juce::ValueTree source ("SOURCE");

    for (auto n : { "a", "b", "c" })
        source.appendChild (chainTestState (n), nullptr);

    trackChain().insertFiltersFromTree (source, false, true);
    EXPECT_EQ (names (trackChain()).joinIntoString (" "), "a b c t0 t1");
    EXPECT_EQ (source.getNumChildren(), 3);   // copies went in

    // The master holds 4: one of the three fits, the rest are skipped.
    masterChain().insertFiltersFromTree (source, false, false);
    EXPECT_EQ (names (masterChain()).joinIntoString (" "), "m0 m1 m2 a");

    masterChain().insertFiltersFromTree (source, true, false);
    EXPECT_EQ (names (masterChain()).joinIntoString (" "), "a b c");
}

TEST_F (AudioFilterListTest, OwnersOfOtherKindsAndUnbuildableFiltersAreHandled)
{
    edit = openEdit ("<EDIT><MASTERFILTERS><FILTER type=\"notInstalled\" keep=\"1\"/>"
                     "<FILTER type=\"chaintest\" testName=\"m0\"/></MASTERFILTERS></EDIT>");

    // A FILTER that cannot be made has no object but stays in the tree.
    EXPECT_EQ (names (masterChain()).joinIntoString (" "), "m0");
    EXPECT_EQ (masterChain().getState().getNumChildren(), 2);

    AudioFilterList list (*edit);
    EXPECT_FALSE (list.initialise (juce::ValueTree ("VIEWSTATE")));
    EXPECT_EQ (list.insertFilter (chainTestState ("x"), -1), nullptr);
    EXPECT_TRUE (list.initialise (edit->state.getChildWithName (IDs::MASTERFILTERS)));
    EXPECT_EQ (list.size(), 1);

    // An unbuildable node is refused by insertFilter and leaves the tree as it was.
    juce::ValueTree unknown (IDs::FILTER);
    unknown.setProperty (IDs::type, "notInstalled", nullptr);
    EXPECT_EQ (masterChain().insertFilter (unknown, 0), nullptr);
    EXPECT_EQ (masterChain().getState().getNumChildren(), 2);
}

TEST_F (AudioFilterListTest, InitialiseFromAnotherThreadWaitsForTheObjects)
{
    openWithChains (3, 0, 0);
    AudioFilterList list (*edit);
    std::atomic<bool> done { false };
    int size = -1;

    auto& state = track().state;

    // A loading thread (a juce::Thread, as the Edit's loader is) waits on the message loop.
    ASSERT_TRUE (juce::Thread::launch ([&] { list.initialise (state); size = list.size(); done = true; }));
    EXPECT_TRUE (pumpUntil ([&] { return done.load(); }));
    EXPECT_EQ (size, 3);
}

TEST_F (AudioFilterListTest, ConsecutiveSelectionsOnly)
{
    openWithChains (3, 1, 0);
    auto t = trackChain().getFilters();
    SelectionManager sm;

    struct Case { juce::Array<AudioFilter*> selection; int expected; };
    const Case cases[] = { { { t[0], t[1] }, 2 },
                           { { t[2], t[1] }, 2 },
                           { { t[0], t[2] }, 0 },
                           { { t[0], masterChain().getFilters()[0] }, 0 } };

    for (auto& c : cases)
    {
        sm.deselectAll();

        for (auto* f : c.selection)
            sm.select (f, true);

        auto result = AudioFilterList::getConsecutiveSelectedFilters (sm);
        EXPECT_EQ (result.size(), c.expected);

        if (c.expected == 2)
            EXPECT_LT (AudioFilterList::compareListOrder (result[0], result[1]), 0);
    }
}

TEST_F (AudioFilterListTest, NewTracksGetVolumeThenLevelAndFoldersAVca)
{
    edit = openEdit ("<EDIT/>");
    auto* audio = edit->insertNewAudioTrack (nullptr, {});
    ASSERT_NE (audio, nullptr);

    juce::StringArray types;

    for (auto child : audio->state)
        if (child.hasType (IDs::FILTER))
            types.add (child[IDs::type].toString());

    EXPECT_EQ (types.joinIntoString (" "), "volume level");
    EXPECT_NE (audio->getPluginList().getVolumeAndPanFilter(), nullptr);

    auto* folder = edit->insertNewFolderTrack ({}, nullptr, false);
    ASSERT_NE (folder, nullptr);
    EXPECT_EQ (folder->state.getChildWithName (IDs::FILTER)[IDs::type].toString(), "vca");
}

TEST_F (AudioFilterListTest, ChainNodesWrapInOrderAndOnlyTheFirstAddsNoise)
{
    openWithChains (0, 2, 0);
    auto filters = masterChain().getFilters();

    auto* source = new ChainTestSource();
    EXPECT_EQ (AudioFilterList (*edit).createAudioNode (source, true), source);   // an empty chain

    for (auto* f : filters)
        dynamic_cast<ChainTestFilter*> (f)->gain = 0.0f;   // both zero the block

    std::unique_ptr<AudioNode> node (masterChain().createAudioNode (source, true));
    auto* outer = dynamic_cast<FilterAudioNode*> (node.get());
    ASSERT_NE (outer, nullptr);
    EXPECT_EQ (outer->getFilter(), filters[1]);
    ASSERT_NE (dynamic_cast<FilterAudioNode*> (outer->getInput()), nullptr);
    EXPECT_EQ (outer->getInput()->getFilter(), filters[0]);

    node->prepareAudioNodeToPlay (prepareInfo (48000.0, 64, &playHead));
    juce::AudioBuffer<float> out (2, 64);
    NodeRenderContext rc;
    rc.playHead = &playHead;
    rc.destBuffer = &out;
    rc.bufferNumSamples = 64;
    rc.streamTime = { 0.0, 64 / 48000.0 };
    node->renderOver (rc);

    // Noise before the second plug-in would survive it; the first one's noise was zeroed.
    EXPECT_EQ (out.getMagnitude (0, 64), 0.0f);
}

} // namespace fervaline_test
