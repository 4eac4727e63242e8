/*
 * Tests ProjectItemID a second time from the engine's test namespace: parsing and printing, the
 * range of fresh IDs, and the ways an ID is stored in and read from a ValueTree. The cases overlap
 * with the other set but add trailing characters after the item number and a property that exists
 * but is empty.
 */
#include <support/fervaline_TestSupport.h>
#include <fervaline_engine/project/fervaline_ProjectItemID.h>
#include <fervaline_engine/utilities/fervaline_Identifiers.h>

using namespace fervaline_engine;

namespace fervaline_test
{

TEST (ProjectItemID, TextFormsBothWays)
{
    struct Case { const char* text; int project, item; bool valid; };

    // Digits are read until something else turns up: "2f/12zz" and "2f/12/34" both give item 0x12.
    // Either separator is accepted, and upper case reads like lower case.
    const Case cases[] =
    {
        { "0/0",            0, 0, false },
        { "",               0, 0, false },
        { "1/0",            1, 0, true },
        { "1_0",            1, 0, true },
        { "2f/1234",        0x2f, 0x1234, true },
        { "2F/1234",        0x2f, 0x1234, true },
        { "2f_1234",        0x2f, 0x1234, true },
        { "2f",             0x2f, 0, true },
        { "2f/12zz",        0x2f, 0x12, true },
        { "2f/12/34",       0x2f, 0x12, true },
        { "junk",           0, 0, false },
        { "/5",             0, 5, true },
        { "123456789/1",    0x23456789, 1, true },     // nine digits: only the last eight count
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        ProjectItemID id ((juce::String (c.text)));
        EXPECT_EQ (id.getProjectNumber(), c.project);
        EXPECT_EQ (id.getItemNumber(), c.item);
        EXPECT_EQ (id.isValid(), c.valid);
        // Compares IDs and not texts, since printing normalises: "2F/1234" comes back as 2f/1234
        // and "2f" as 2f/0.
        EXPECT_EQ (ProjectItemID (id.toString()), id);
        EXPECT_EQ (ProjectItemID (id.toFileNameString()), id);
    }

    EXPECT_EQ (ProjectItemID().toString(), "0/0");
    EXPECT_EQ (ProjectItemID (0, 1).toString(), "1/0");
    EXPECT_EQ (ProjectItemID (0, 1).toFileNameString(), "1_0");
    // The item is the first argument but the second part of the text.
    EXPECT_EQ (ProjectItemID (0xabc, 0x2f).toString(), "2f/abc");
}

TEST (ProjectItemID, FreshIdsStayInRange)
{
    for (int i = 0; i < 5000; ++i)
    {
        auto id = ProjectItemID::createNewID (7);
        ASSERT_GE (id.getItemNumber(), 0);
        // The upper bound itself is excluded, so the largest item number allowed is 0x3fffffe.
        ASSERT_LT (id.getItemNumber(), 0x3ffffff);
        ASSERT_EQ (id.getProjectNumber(), 7);
    }
}

TEST (ProjectItemID, FromPropertyWritesOnlyWhenNeeded)
{
    // A void var stands for a missing property, which is kept apart here from one that exists but
    // is empty. Both must lead to a fresh ID.
    for (auto stored : { juce::var(), juce::var (""), juce::var ("0/0"), juce::var ("zz") })
    {
        SCOPED_TRACE (stored.toString());
        juce::ValueTree v ("CLIP");

        if (! stored.isVoid())
            v.setProperty (IDs::mediaId, stored, nullptr);

        auto id = ProjectItemID::fromProperty (v, IDs::mediaId, 9);
        EXPECT_TRUE (id.isValid());
        EXPECT_EQ (id.getProjectNumber(), 9);
        EXPECT_EQ (v[IDs::mediaId].toString(), id.toString());
    }

    juce::ValueTree kept ("CLIP");
    kept.setProperty (IDs::mediaId, "2f/1234", nullptr);
    // The 9 has no effect when a valid ID is stored, and the text in the tree stays as it was.
    EXPECT_EQ (ProjectItemID::fromProperty (kept, IDs::mediaId, 9), ProjectItemID (0x1234, 0x2f));
    EXPECT_EQ (kept[IDs::mediaId].toString(), "2f/1234");

    // With no element to read from, a fresh ID is made in the given project.
    EXPECT_EQ (readMediaIdAttribute (nullptr, 5).getProjectNumber(), 5);

    juce::ValueTree bound ("CLIP");
    bound.setProperty (IDs::source, "a/b", nullptr);
    // No undo manager this time. The value is read from a text already in the tree: a/b is project
    // 0xa and item 0xb, while the constructor names the item first.
    juce::CachedValue<ProjectItemID> cached (bound, IDs::source, nullptr);
    EXPECT_EQ (cached.get(), ProjectItemID (0xb, 0xa));
    cached = ProjectItemID (0x10, 0x20);
    EXPECT_EQ (bound[IDs::source].toString(), "20/10");
}

} // namespace fervaline_test
