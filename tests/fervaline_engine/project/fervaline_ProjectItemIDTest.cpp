/*
 * Tests ProjectItemID, which pairs a project number with an item number, in its text, file name,
 * raw 64-bit and stored property forms. The text is the form kept in ValueTrees and XML, so most
 * tests go from text to ID and back. The constructor takes the item first while the text puts the
 * project first, so the two orders are easy to mix up when adding cases.
 */
#include <gtest/gtest.h>
#include <fervaline_engine/project/fervaline_ProjectItemID.h>
#include <fervaline_engine/utilities/fervaline_Identifiers.h>

#include <set>

namespace fervaline_engine
{

TEST (ProjectItemID, ParsesBothFormsAndStopsAtTheFirstStrangeCharacter)
{
    // Parsing reads hex digits up to a slash or underscore, then the item's digits, and stops at
    // the first other character. In "12 /34" the space ends it before the item is reached, giving
    // item 0. An ID is invalid when both numbers are 0, so "/5" and "2f" are valid.
    struct Case { const char* text; int project; int item; bool valid; };

    const Case cases[] =
    {
        { "1a2b/3c",     0x1a2b, 0x3c, true },
        { "1A2B_3C",     0x1a2b, 0x3c, true },
        { "1a2b/3c/x",   0x1a2b, 0x3c, true },
        { "1a2b",        0x1a2b, 0,    true },
        { "2f",          0x2f,   0,    true },
        { "/5",          0,      5,    true },
        { "",            0,      0,    false },
        { "xyz",         0,      0,    false },
        { "0/0",         0,      0,    false },
        { "ffffffff/1",  -1,     1,    true },
        { "123456789/1", 0x23456789, 1, true },   // only the last eight digits count
        { "12 /34",      0x12,   0,    true },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        ProjectItemID id { juce::String (c.text) };
        EXPECT_EQ (id.getProjectNumber(), c.project);
        EXPECT_EQ (id.getItemNumber(), c.item);
        EXPECT_EQ (id.isValid(), c.valid);
    }
}

TEST (ProjectItemID, TextFormsAreLowerCaseHexProjectFirst)
{
    struct Case { int item, project; const char* text; const char* fileName; };

    const Case cases[] =
    {
        { 0,    0,      "0/0",         "0_0" },
        { 0,    1,      "1/0",         "1_0" },
        { 0x3c, 0x1a2b, "1a2b/3c",     "1a2b_3c" },
        { -1,   0x10,   "10/ffffffff", "10_ffffffff" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        // Item first, project second: (0x3c, 0x1a2b) prints as 1a2b/3c.
        ProjectItemID id (c.item, c.project);
        EXPECT_EQ (id.toString(), juce::String (c.text));
        EXPECT_EQ (id.toFileNameString(), juce::String (c.fileName));
        // Both text forms must parse back to the same ID, including item -1, which is printed as
        // ffffffff.
        EXPECT_EQ (ProjectItemID (id.toString()), id);
        EXPECT_EQ (ProjectItemID (id.toFileNameString()), id);
    }
}

// A parsed text can hold an item number with the top bit set: its ID keeps its project in the
// raw value, so that the same item number in two projects names two keys and two places in
// the order (sorted containers, the Edit's register of its elements).
TEST (ProjectItemID, TheRawValueKeepsBothWordsApart)
{
    struct Case { const char* text; juce::int64 raw; };

    // The project fills the upper 32 bits and the item the lower 32. An item such as 0x80000001 is
    // negative as an int; widened with its sign it would fill the upper half with ones, and
    // 1/80000001 and 2/80000001 would become the same value.
    const Case cases[] =
    {
        { "1a2b/3c",            0x00001a2b0000003cLL },
        { "1/80000001",         0x0000000180000001LL },
        { "2/80000001",         0x0000000280000001LL },
        { "0/ffffffff",         0x00000000ffffffffLL },
        { "ffffffff/0",         (juce::int64) 0xffffffff00000000ULL },
        { "ffffffff/ffffffff",  -1 },
    };

    std::set<ProjectItemID> sorted;

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        const ProjectItemID id { juce::String (c.text) };
        EXPECT_EQ (id.getRawID(), c.raw);
        EXPECT_TRUE (id.isValid());
        // The set treats two IDs as equal when neither is less than the other, so a failed insert
        // means the order lost part of an ID.
        EXPECT_TRUE (sorted.insert (id).second) << "taken for another ID";
    }

    const ProjectItemID first ((int) 0x80000001, 1), second ((int) 0x80000001, 2);
    // For two different IDs exactly one of the comparisons must hold.
    EXPECT_NE (first < second, second < first);
}

TEST (ProjectItemID, NewIDsStayInTheirRangeAndProject)
{
    for (int i = 0; i < 10000; ++i)
    {
        // ASSERT below stops at the first bad ID instead of reporting thousands.
        auto id = ProjectItemID::createNewID (0x77);
        ASSERT_EQ (id.getProjectNumber(), 0x77);
        ASSERT_GE (id.getItemNumber(), 0);
        ASSERT_LT (id.getItemNumber(), 0x3ffffff);
    }
}

TEST (ProjectItemID, FromPropertyWritesAFreshIDOnlyWhenNoValidOneIsThere)
{
    for (auto* stored : { "", "0/0", "nonsense" })
    {
        SCOPED_TRACE (stored);
        juce::ValueTree v (IDs::CLIP);

        // The empty string stands for a tree without the property at all.
        if (*stored != 0)
            v.setProperty (IDs::mediaId, stored, nullptr);

        auto id = ProjectItemID::fromProperty (v, IDs::mediaId, 5);
        EXPECT_TRUE (id.isValid());
        EXPECT_EQ (id.getProjectNumber(), 5);
        // The new ID is written back, so that the next read finds the same one instead of making
        // another.
        EXPECT_EQ (v[IDs::mediaId].toString(), id.toString());
    }

    juce::ValueTree v (IDs::CLIP);
    v.setProperty (IDs::mediaId, "2f/1234", nullptr);
    auto id = ProjectItemID::fromProperty (v, IDs::mediaId, 5);
    // A valid ID is kept even though its project, 0x2f, is not the 5 passed in; that number is
    // used for fresh IDs alone.
    EXPECT_EQ (id, ProjectItemID (0x1234, 0x2f));
    EXPECT_EQ (v[IDs::mediaId].toString(), "2f/1234");

    // Plain reading makes no ID up: a missing property gives an invalid one.
    EXPECT_FALSE (readMediaId (juce::ValueTree (IDs::CLIP)).isValid());
    EXPECT_EQ (readMediaId (v), id);
}

TEST (ProjectItemID, MediaIdAttributeFallsBackToAFreshID)
{
    auto fresh = readMediaIdAttribute (nullptr, 9);
    EXPECT_TRUE (fresh.isValid());
    EXPECT_EQ (fresh.getProjectNumber(), 9);

    juce::XmlElement track ("TRACK");
    track.setAttribute (IDs::mediaId, "3/4");
    EXPECT_EQ (readMediaIdAttribute (&track, 9), ProjectItemID (4, 3));

    // A present but invalid attribute is treated like a missing one and gets a fresh ID in project
    // 9.
    track.setAttribute (IDs::mediaId, "0/0");
    EXPECT_EQ (readMediaIdAttribute (&track, 9).getProjectNumber(), 9);
}

TEST (ProjectItemID, CachedValueBindsThroughTheTextForm)
{
    juce::ValueTree v (IDs::CLIP);
    juce::UndoManager undo;
    juce::CachedValue<ProjectItemID> cached (v, IDs::source, &undo, {});

    EXPECT_FALSE (cached.get().isValid());

    cached = ProjectItemID (0xab, 0x12);
    EXPECT_EQ (v[IDs::source].toString(), "12/ab");

    // Written past the undo manager, so it changes the cached value without adding an undo step.
    v.setProperty (IDs::source, "7/8", nullptr);
    EXPECT_EQ (cached.get(), ProjectItemID (8, 7));

    // The one recorded step is the assignment of 12/ab, made when the property didn't exist.
    // Undoing it removes the property, whatever value it holds by now.
    undo.undo();
    EXPECT_FALSE (v.hasProperty (IDs::source));

    // An invalid ID keeps its place in the list as 0/0 rather than being skipped.
    EXPECT_EQ (toStringArray ({ ProjectItemID (1, 2), ProjectItemID() }), juce::StringArray ({ "2/1", "0/0" }));
}

} // namespace fervaline_engine
