/*
 * Checks that an Edit's plug-in cache gives one object per FILTER node, even to racing threads,
 * lets go of objects that nobody else holds, and finds them by node or id. The plug-ins are of a
 * counting type whose counter and creation delay are static, so a test that relies on them sets
 * them first. Reference-counted pointers held by a test keep an object alive, which makes the
 * lifetime of each local part of the check.
 */
#include "fervaline_PluginTestSupport.h"
#include "fervaline_engine/plugins/fervaline_AudioFilterList.h"

using namespace fervaline_engine;

namespace fervaline_test
{

namespace
{
    juce::ValueTree countingNode (const juce::String& id)
    {
        // The id is written as text in the form "project/item", with hexadecimal digits.
        juce::ValueTree v (IDs::FILTER);
        v.setProperty (IDs::type, "counting", nullptr);
        v.setProperty (IDs::id, id, nullptr);
        return v;
    }
}

//==============================================================================
TEST_F (PluginTest, TwoThreadsAskingForOneNodeGetOneObject)
{
    edit = openEdit ("<EDIT/>");
    auto& cache = edit->getPluginCache();

    // Slow enough that both threads are inside the lookup-or-create at once.
    CountingFilterType::creationDelayMs = 100;

    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE (round);
        // A new id each round (0/100, 0/101, 0/102), so the lookup misses and the race to create
        // is run again.
        auto node = countingNode ("0/" + juce::String (100 + round));
        CountingFilterType::numCreated = 0;
        AudioFilter::Ptr results[2];

        std::thread first ([&] { results[0] = cache.getOrCreateFilterFor (node); });
        std::thread second ([&] { results[1] = cache.getOrCreateFilterFor (node); });
        // Both results are read only after the joins, which make the threads' writes visible here.
        first.join();
        second.join();

        ASSERT_NE (results[0], nullptr);
        EXPECT_EQ (results[0], results[1]);
        // Equal results alone would not show this: a second object built and then discarded would
        // count 2.
        EXPECT_EQ (CountingFilterType::numCreated.load(), 1);
        EXPECT_EQ (cache.getFilterForID (ProjectItemID (node[IDs::id].toString())), results[0]);
    }
}

TEST_F (PluginTest, ThePurgeWaitsForItsTickAndSparesHeldPlugins)
{
    edit = openEdit ("<EDIT/>");
    auto& cache = edit->getPluginCache();

    auto heldNode = countingNode ("0/1");
    auto droppedNode = countingNode ("0/2");
    auto held = cache.getOrCreateFilterFor (heldNode);
    // The temporary pointer dies with this statement and a weak reference keeps nothing alive, so
    // the cache is left as the sole owner.
    juce::WeakReference<AudioFilter> dropped (cache.getOrCreateFilterFor (droppedNode).get());

    ASSERT_NE (dropped.get(), nullptr);
    EXPECT_EQ (cache.getFilterFor (droppedNode).get(), dropped.get());     // only the cache holds it now

    // Two intervals leave room for a whole one to pass, wherever the timer stands now.
    ASSERT_TRUE (pumpUntil ([&] { return dropped.get() == nullptr; }, AudioFilterCache::purgeIntervalMs * 2));

    EXPECT_EQ (cache.getFilterFor (droppedNode), nullptr);
    EXPECT_EQ (cache.getFilterFor (heldNode), held);
    pumpFor (AudioFilterCache::purgeIntervalMs + 200);     // fixed: a purge passes and keeps it
    EXPECT_EQ (cache.getFilterFor (heldNode), held);

    // Asked for again, the node gets a new object that keeps the node's id.
    auto again = cache.getOrCreateFilterFor (droppedNode);
    ASSERT_NE (again, nullptr);
    EXPECT_EQ (again->getID().toString(), "0/2");
}

TEST_F (PluginTest, TheCacheKeepsOneObjectPerNodeAndFindsItById)
{
    edit = openEdit ("<EDIT/>");
    auto& cache = edit->getPluginCache();
    auto node = countingNode ("0/3");
    auto numCached = cache.getAllFilters().size();      // the default tracks' plug-ins

    auto first = cache.getOrCreateFilterFor (node);
    // A rival object for the same node, built without the cache. Adding it returns the one already
    // there, and the count below grows by 1, not 2.
    AudioFilter::Ptr second (new CountingFilter ({ *edit, node }));

    EXPECT_EQ (cache.addFilter (second), first);
    EXPECT_EQ (cache.addFilter (nullptr), nullptr);
    EXPECT_EQ (cache.getAllFilters().size(), numCached + 1);

    // The arguments are item then project, the reverse of the text "0/3".
    EXPECT_EQ (cache.getFilterForID (ProjectItemID (0x3, 0)), first);
    EXPECT_EQ (cache.getFilterForID ({}), nullptr);
    EXPECT_EQ (cache.getOrCreateFilterFor (juce::ValueTree ("TRACK")), nullptr);

    // The id is read from the node on every lookup.
    node.setProperty (IDs::id, "0/33", nullptr);
    EXPECT_EQ (cache.getFilterForID (ProjectItemID (0x33, 0)), first);

    // No node is passed in: the cache makes one, reachable through the object's state.
    auto made = cache.createNewFilter ("counting", {});
    ASSERT_NE (made, nullptr);
    EXPECT_EQ (cache.getFilterFor (made->state), made);
    EXPECT_EQ (cache.createNewFilter ("nothing", {}), nullptr);
}

} // namespace fervaline_test
