/*
 * Checks typed project searches from the text to the item numbers found, and the word index
 * beneath them. Search text is turned into a tree of operations, and each operation is asked for
 * its matches against an index that maps words to item numbers. The fixture tests run that path
 * through a real project with six items, while the other tests fill an index by hand so that the
 * word rules, the tree shape and the stream format can be checked alone.
 */
#include "fervaline_ProjectTestFixture.h"

#include <fervaline_engine/project/fervaline_ProjectSearchIndex.h>
#include <fervaline_engine/project/fervaline_SearchOperation.h>

using namespace fervaline_engine;
using fervaline_test::ProjectTest;

namespace
{
    /** An index of items numbered 1, 2, 3 ... with the given texts. */
    struct SearchFixture  : public ProjectTest
    {
        void SetUp() override
        {
            // The base setup must come first, because makeListedProject needs the fake host and
            // the scratch folder that it prepares.
            ProjectTest::SetUp();
            project = makeListedProject ("Search");
            ASSERT_NE (project, nullptr);

            const char* names[] = { "Drum loop", "Drum fill", "Bass loop", "Vocal take", "Looping pads", "Parties" };

            // The item number is the current item count plus one, so the numbers follow the array
            // order: "Drum loop" is 1 and "Parties" is 6. The expected lists in the tests rely on
            // this order, so new names belong at the end.
            for (auto* n : names)
                project->createItemWithID (juce::String (n) + ".wav", "wave", n, {}, 5,
                                           ProjectItemID (project->getNumItems() + 1, project->getProjectId()));
        }

        // Runs the text through the parser and the project, checks that each ID found belongs to
        // this project, and returns the bare item numbers. They are sorted so that the expected
        // lists don't depend on the order of the matches.
        juce::Array<int> search (const juce::String& text)
        {
            juce::Array<ProjectItemID> ids;
            auto op = createSearchOperation (text);
            project->searchItems (ids, *op);

            juce::Array<int> numbers;

            for (auto& id : ids)
            {
                EXPECT_EQ (id.getProjectNumber(), project->getProjectId());
                numbers.add (id.getItemNumber());
            }

            numbers.sort();
            return numbers;
        }

        Project::Ptr project;
    };
}

TEST_F (SearchFixture, TypedExpressionsFindTheirItems)
{
    struct Case { const char* text; juce::Array<int> expected; };

    // The expected numbers follow from the names in SetUp. For "bass + -loop", only item 3 has
    // "bass", but it also has "loop", so nothing is left. For "-drum", items 1 and 2 are taken
    // away from all six.
    const Case cases[] =
    {
        { "",                   {} },
        { "the of and",         {} },              // stop words only
        { "drum",               { 1, 2 } },
        { "DRUM",               { 1, 2 } },
        { "drum + loop",        { 1 } },
        { "drum loop",          { 1 } },           // neighbours must all match
        { "drum -loop",         { 2 } },
        { "-drum",              { 3, 4, 5, 6 } },
        { "loop",               { 1, 3, 5 } },     // looping is a variant of loop
        { "loops",              { 1, 3, 5 } },
        { "party",              { 6 } },           // parties
        { "drum or bass",       {} },              // a typed "or" is a stop word: drum And bass
        { "bass + -loop",       {} },
        { "vocal + take",       { 4 } },
        { "missing",            {} },
        { "drum,fill",          {} },              // punctuation joins the word: drumfill
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (search (c.text), c.expected);
    }
}

TEST (ProjectSearchParsing, WordVariantsMatchSimpleEnglishForms)
{
    struct Case { const char* word; juce::StringArray indexWords; bool matches; };

    const Case cases[] =
    {
        { "loop",    { "looping" },    true },
        { "loop",    { "loops" },      true },
        { "party",   { "partying" },   true },
        { "party",   { "parties" },    true },
        { "making",  { "make" },       true },
        { "making",  { "mak" },        true },
        { "wolves",  { "wolf" },       true },
        { "leaf",    { "leaves" },     true },
        { "brushes", { "brush" },      true },
        { "bass",    { "bas" },        false },   // "ss" has no singular variant
        { "loop",    { "lo" },         false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.word) + " ~ " + c.indexWords[0]);
        // Each case gets a fresh index holding one item, 7, so a match can come only from the
        // listed index word and not from an earlier case.
        ProjectSearchIndex index (1);
        index.addWords (7, c.indexWords);
        EXPECT_EQ (createWordMatch (c.word)->getMatches (index).contains (7), c.matches);
    }
}

TEST (ProjectSearchParsing, OperatorsBindLeftToRightWithTheRestOnTheRight)
{
    // x Or y z means x Or (y And z).
    ProjectSearchIndex index (1);
    // Item 2 has "yy" without "zz", so it tells the two possible groupings apart from a plain
    // match on "yy".
    index.addWords (1, { "xx" });
    index.addWords (2, { "yy" });
    index.addWords (3, { "yy", "zz" });

    auto matches = [&index] (const juce::StringArray& tokens)
    {
        // Build the same tree that the parser builds for the tokens.
        return createSearchOperation (tokens.joinIntoString (" "))->getMatches (index);
    };

    // Words typed side by side must all match, and no item has all three.
    auto r = matches ({ "xx", "yy", "zz" });
    EXPECT_TRUE (r.isEmpty());

    // The tree is built by hand because a typed "or" is dropped as a stop word. Item 1 matches
    // through "xx" and item 3 through "yy" and "zz" together. Grouped the other way, as (xx Or yy)
    // And zz, the result would be item 3 alone.
    auto orOp = std::make_unique<OrOperation> (createWordMatch ("xx"),
                                               std::make_unique<AndOperation> (createWordMatch ("yy"), createWordMatch ("zz")));
    auto result = orOp->getMatches (index);
    result.sort();
    EXPECT_EQ (result, juce::Array<int> ({ 1, 3 }));
}

TEST (ProjectSearchIndexTests, WordsKeepOnlyPlainLettersAndDigitsAndStaySorted)
{
    ProjectSearchIndex index (5);
    // "Zebra" is stored in lower case, the accented letter is cut from its word, leading spaces
    // go, and the stop word "the" is not stored at all.
    index.addWords (1, { "Zebra", " caf\xc3\xa9", " x", "the", " 808" });
    index.addWords (2, { "zebra" });
    index.addWords (1, { "zebra" });   // an item seen again is not listed twice

    juce::StringArray words;

    for (int i = 0; i < index.getNumWords(); ++i)
        words.add (index.getWord (i).word);

    EXPECT_EQ (words, juce::StringArray ({ "808", "caf", "x", "zebra" }));
    EXPECT_EQ (index.findWord ("zebra")->itemNumbers, juce::Array<int> ({ 1, 2 }));

    // The accented word typed with its accent is not found.
    EXPECT_TRUE (createSearchOperation (juce::CharPointer_UTF8 ("caf\xc3\xa9"))->getMatches (index).isEmpty());
}

TEST (ProjectSearchIndexTests, AWordListsAtMostTheFirst32767Items)
{
    ProjectSearchIndex index (5);

    // Items arrive in rising order, so the ones past the limit are the last 233, and the highest
    // number kept is 32767, the largest value of a signed 16-bit integer.
    for (int i = 1; i <= 33000; ++i)
        index.addWords (i, { "kick" });

    auto* e = index.findWord ("kick");
    ASSERT_NE (e, nullptr);
    EXPECT_EQ (e->itemNumbers.size(), 32767);
    EXPECT_EQ (e->itemNumbers.getLast(), 32767);

    juce::MemoryOutputStream out;
    index.writeToStream (out);
    // The stream reads straight from the memory of out without a copy, so out must stay alive and
    // unchanged while in is used.
    juce::MemoryInputStream in (out.getData(), out.getDataSize(), false);
    ProjectSearchIndex readBack (5);
    ASSERT_TRUE (readBack.readFromStream (in));
    EXPECT_EQ (readBack.findWord ("kick")->itemNumbers.size(), 32767);
}

TEST (ProjectSearchIndexTests, DamagedStreamsEmptyTheIndex)
{
    fervaline_test::LogCapture log;

    struct Case { const char* name; juce::MemoryBlock data; };
    juce::MemoryOutputStream hugeCount, negativeItems, cutShort;
    // Streams start with the word count, and each word is followed by a 16-bit item count and then
    // its item numbers. This one promises 2147483647 words and ends there.
    hugeCount.writeInt (0x7fffffff);
    negativeItems.writeInt (1); negativeItems.writeString ("a"); negativeItems.writeShort (-4);
    // Promises 100 item numbers but holds just one.
    cutShort.writeInt (1); cutShort.writeString ("a"); cutShort.writeShort (100); cutShort.writeInt (1);

    const Case cases[] = { { "huge count", hugeCount.getMemoryBlock() },
                           { "negative item count", negativeItems.getMemoryBlock() },
                           { "item numbers cut short", cutShort.getMemoryBlock() },
                           { "empty", {} } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ProjectSearchIndex index (1);
        // Gives the index a word beforehand, so that a count of zero after the failed read shows
        // that the old content was dropped too.
        index.addWords (1, { "keep" });
        juce::MemoryInputStream in (c.data, false);
        EXPECT_FALSE (index.readFromStream (in));
        EXPECT_EQ (index.getNumWords(), 0);
    }
}

TEST_F (SearchFixture, AllListsEveryItemAndNotFindsNothingWithoutTheProject)
{
    // No words are added to this index. The six matches must therefore come from the project that
    // its ID names, not from the word list.
    ProjectSearchIndex index (project->getProjectId());
    auto all = std::make_unique<NotOperation> (std::make_unique<FalseOperation>());
    EXPECT_EQ (all->getMatches (index).size(), project->getNumItems());

    // With an ID that leads to no project there is no item list to subtract from, so Not yields
    // nothing.
    ProjectSearchIndex unknown (project->getProjectId() + 1);
    EXPECT_TRUE (all->getMatches (unknown).isEmpty());
}
