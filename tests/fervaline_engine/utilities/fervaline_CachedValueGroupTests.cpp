#include <fervaline_engine/utilities/fervaline_GroupedCachedValue.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace fervaline_engine;

namespace
{
    const juce::Identifier gainID ("gain"), nameID ("name"), otherID ("other");
}

// A grouped value must read every text as the toolkit's own cached value does: the fast path for
// plain decimals and the fallback for everything else.
TEST (CachedValueGroup, NumbersAndFlagsReadAsTheToolkitReadsThem)
{
    const char* texts[] = { "1.5", "-12.25", "0.5127733491826802", "3", "-0", "0", "-0.0", "0.000123",
                            "12345678901234567", "123456789012345678901", "0.1234567890123456789",
                            "1e5", "-2.5E-3", " 7.25", "+2", "1.", ".5", "-.5", "5x", "1.2.3", "", "-",
                            "nan", "-inf", "abc", "1e400", "00012.5" };

    for (auto* text : texts)
    {
        SCOPED_TRACE (text);
        juce::ValueTree tree ("CLIP");
        tree.setProperty (gainID, juce::String (text), nullptr);

        CachedValueGroup group (tree);
        GroupedCachedValue<double> grouped;
        GroupedCachedValue<float> groupedFloat;
        grouped.referTo (group, gainID, nullptr);
        groupedFloat.referTo (group, gainID, nullptr);

        juce::CachedValue<double> toolkit (tree, gainID, nullptr);
        juce::CachedValue<float> toolkitFloat (tree, gainID, nullptr);

        auto same = [] (double a, double b) { return std::memcmp (&a, &b, sizeof (double)) == 0 || (std::isnan (a) && std::isnan (b)); };
        EXPECT_TRUE (same (grouped.get(), toolkit.get())) << grouped.get() << " vs " << toolkit.get();
        EXPECT_TRUE (same ((double) groupedFloat.get(), (double) toolkitFloat.get()));
    }

    for (auto* text : { "0", "1", "2", "-1", "01", "true", " yes", "TRUE", "no", "", "0.5", "1x" })
    {
        SCOPED_TRACE (text);
        juce::ValueTree tree ("CLIP");
        tree.setProperty (otherID, juce::String (text), nullptr);
        CachedValueGroup group (tree);
        GroupedCachedValue<bool> grouped;
        grouped.referTo (group, otherID, nullptr);
        EXPECT_EQ (grouped.get(), juce::CachedValue<bool> (tree, otherID, nullptr).get());
    }

    // Values that are no text are read as the toolkit reads them too.
    juce::ValueTree tree ("CLIP");
    tree.setProperty (gainID, 42, nullptr);
    tree.setProperty (otherID, true, nullptr);
    CachedValueGroup group (tree);
    GroupedCachedValue<double> fromInt, fromBool;
    fromInt.referTo (group, gainID, nullptr);
    fromBool.referTo (group, otherID, nullptr);
    EXPECT_EQ (fromInt.get(), 42.0);
    EXPECT_EQ (fromBool.get(), 1.0);
}

// Changes, removals and undo reach every member of the property; changes below the node or to
// other properties leave them alone.
TEST (CachedValueGroup, MembersFollowTheirOwnPropertyOfTheNode)
{
    juce::UndoManager um;
    juce::ValueTree tree ("CLIP");
    tree.setProperty (gainID, 2.0, nullptr);
    tree.setProperty (nameID, "Take", nullptr);
    juce::ValueTree child ("LOOPINFO");
    tree.appendChild (child, nullptr);

    CachedValueGroup group (tree);
    GroupedCachedValue<double> gain, sameGain;
    GroupedCachedValue<juce::String> name;
    gain.referTo (group, gainID, &um, 1.0);
    sameGain.referTo (group, gainID, nullptr);
    name.referTo (group, nameID, &um);

    EXPECT_EQ (gain.get(), 2.0);
    EXPECT_FALSE (gain.isUsingDefault());

    tree.setProperty (gainID, 3.5, nullptr);
    EXPECT_EQ (gain.get(), 3.5);
    EXPECT_EQ (sameGain.get(), 3.5);
    EXPECT_EQ (name.get(), "Take");

    child.setProperty (gainID, 9.0, nullptr);      // the child's own property
    tree.setProperty (otherID, 9.0, nullptr);
    EXPECT_EQ (gain.get(), 3.5);

    um.beginNewTransaction();
    gain = 5.0;
    EXPECT_EQ ((double) tree[gainID], 5.0);
    EXPECT_EQ (sameGain.get(), 5.0);
    um.undo();
    EXPECT_EQ (gain.get(), 3.5);

    gain.resetToDefault();
    EXPECT_TRUE (gain.isUsingDefault());
    EXPECT_EQ (gain.get(), 1.0);
    EXPECT_EQ (sameGain.get(), 0.0);

    // Setting the default value explicitly still writes it (the toolkit's rule).
    gain = 1.0;
    EXPECT_TRUE (tree.hasProperty (gainID));
}

// Members and groups may go in either order; an unbound member reads its default and writes nowhere.
TEST (CachedValueGroup, MembersAndGroupsOutliveEachOtherSafely)
{
    juce::ValueTree tree ("CLIP");
    tree.setProperty (gainID, 2.0, nullptr);

    GroupedCachedValue<double> unbound;
    EXPECT_EQ (unbound.get(), 0.0);
    EXPECT_TRUE (unbound.isUsingDefault());
    EXPECT_FALSE (unbound.getValueTree().isValid());

    auto member = std::make_unique<GroupedCachedValue<double>>();
    GroupedCachedValue<double> first, last;

    {
        CachedValueGroup group (tree);
        first.referTo (group, gainID, nullptr);
        member->referTo (group, gainID, nullptr);
        last.referTo (group, gainID, nullptr);
        member.reset();      // from the middle of the group's list

        tree.setProperty (gainID, 6.0, nullptr);
        EXPECT_EQ (first.get(), 6.0);
        EXPECT_EQ (last.get(), 6.0);
    }

    // The group went first: the members keep their last value and no longer write to the node.
    first = 8.0;
    EXPECT_EQ ((double) tree[gainID], 6.0);

    // Bound again to a new group, a member follows that one.
    CachedValueGroup other (tree);
    last.referTo (other, gainID, nullptr);
    tree.setProperty (gainID, 7.0, nullptr);
    EXPECT_EQ (last.get(), 7.0);
    EXPECT_EQ (first.get(), 8.0);
}

// An owner that listens through its group reads fresh values in its own callback.
TEST (CachedValueGroup, AnOwnerListeningThroughTheGroupSeesTheNewValue)
{
    struct Owner  : juce::ValueTree::Listener
    {
        explicit Owner (juce::ValueTree& t) : group (t)
        {
            gain.referTo (group, gainID, nullptr);
            group.addListener (this);
        }

        ~Owner() override       { group.removeListener (this); }

        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& id) override
        {
            if (id == gainID)
                seen.add (gain.get());
        }

        CachedValueGroup group;
        GroupedCachedValue<double> gain;
        juce::Array<double> seen;
    };

    juce::ValueTree tree ("CLIP");
    Owner owner (tree);
    tree.setProperty (gainID, 2.0, nullptr);
    tree.setProperty (gainID, 3.0, nullptr);
    EXPECT_EQ (owner.seen, (juce::Array<double> { 2.0, 3.0 }));
}
