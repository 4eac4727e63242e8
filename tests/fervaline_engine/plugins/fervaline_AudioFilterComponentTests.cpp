/*
 * Checks the static list of live plug-in blocks through which the engine gets from a plug-in to
 * its blocks on screen. Blocks join the list when constructed and leave it when destroyed, and
 * both the lookup and the colour refresh go through it by plug-in address.
 */
#include "fervaline_engine/plugins/fervaline_AudioFilterComponent.h"

#include <gtest/gtest.h>

namespace fervaline_test
{

namespace fe = fervaline_engine;

namespace
{
    struct CountingBlock  : fe::AudioFilterComponent
    {
        using fe::AudioFilterComponent::AudioFilterComponent;
        // Counts the calls instead of repainting.
        void updateColour() override    { ++updates; }
        int updates = 0;
    };

    // Only compared, never followed: the list keys blocks by the plug-in's address.
    const fe::AudioFilter* pluginAt (const int& place)  { return reinterpret_cast<const fe::AudioFilter*> (&place); }
}

TEST (AudioFilterComponent, TheEngineFindsTheOldestLiveBlockOfAPluginAndRefreshesEachOfItsBlocks)
{
    int a = 0, b = 0, c = 0;
    // The list is shared by the whole process, so sizes are compared with this starting value.
    const auto before = fe::AudioFilterComponent::getAllInstances().size();

    // Held by pointer so that it can be destroyed before the others.
    auto first = std::make_unique<CountingBlock> (const_cast<fe::AudioFilter*> (pluginAt (a)));
    CountingBlock other (const_cast<fe::AudioFilter*> (pluginAt (b)));
    CountingBlock second (const_cast<fe::AudioFilter*> (pluginAt (a)));
    EXPECT_EQ (fe::AudioFilterComponent::getAllInstances().size(), before + 3);

    EXPECT_EQ (fe::AudioFilterComponent::findFor (pluginAt (a)), first.get());
    EXPECT_EQ (fe::AudioFilterComponent::findFor (pluginAt (b)), &other);
    EXPECT_EQ (fe::AudioFilterComponent::findFor (pluginAt (c)), nullptr);

    fe::AudioFilterComponent::updateColoursOf (pluginAt (a));
    EXPECT_EQ (first->updates, 1);
    EXPECT_EQ (second.updates, 1);
    EXPECT_EQ (other.updates, 0);

    // A block that goes leaves the list.
    first = nullptr;
    // With the oldest block gone, the lookup moves on to the next one of the same plug-in.
    EXPECT_EQ (fe::AudioFilterComponent::findFor (pluginAt (a)), &second);
    EXPECT_EQ (fe::AudioFilterComponent::getAllInstances().size(), before + 2);
}

} // namespace fervaline_test
