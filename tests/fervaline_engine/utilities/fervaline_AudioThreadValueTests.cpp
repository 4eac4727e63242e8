#include <gtest/gtest.h>

#include "fervaline_engine/utilities/fervaline_AudioThreadValue.h"

using namespace fervaline_engine;

TEST (AudioThreadValue, FollowsItsPropertyThroughSetsRemovalUndoAndRedirects)
{
    juce::UndoManager um;
    juce::ValueTree tree ("FILTER");
    juce::CachedValue<int> cached;
    cached.referTo (tree, "panLaw", &um, 3);

    AudioThreadValue<int> live;
    live.follow (cached);
    EXPECT_EQ (live.get(), 3);                  // the default while the property is absent

    um.beginNewTransaction();
    cached = 5;
    EXPECT_EQ (live.get(), 5);

    um.undo();
    EXPECT_EQ (live.get(), 3);
    um.redo();
    EXPECT_EQ (live.get(), 5);

    tree.setProperty ("panLaw", 7, nullptr);    // written past the cached value
    EXPECT_EQ (live.get(), 7);
    tree.setProperty ("other", 9, nullptr);
    EXPECT_EQ (live.get(), 7);

    tree.removeProperty ("panLaw", nullptr);
    EXPECT_EQ (live.get(), 3);

    // A plug-in restored from another node: the tree object is redirected to the other's data.
    juce::ValueTree other ("FILTER");
    other.setProperty ("panLaw", 11, nullptr);
    tree.copyPropertiesFrom (other, nullptr);
    EXPECT_EQ (live.get(), 11);
}
