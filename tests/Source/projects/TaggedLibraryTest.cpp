/*
 * Runs the shared tag and file handling of TaggedLibrary through a minimal subclass whose items
 * are bare "ITEM" nodes. The subclass decides which property holds tags and which children count
 * as tagged, and the base class uses these answers to send change messages and to keep its tag
 * list. The tests hold a handle to the same tree as the library, so an edit of root reaches the
 * library without a further call. Change messages arrive asynchronously and are counted by a
 * listener after the queue has been emptied.
 */
#include "support/fervaline_LogCapture.h"
#include "support/fervaline_TestSupport.h"
#include "support/fervaline_UnwritableFolder.h"

#include "projects/TaggedLibrary.h"

#include <fervaline_engine/utilities/fervaline_OutsideXml.h>

namespace
{
    using fervaline_test::ScratchAppDataTest;

    /** A library of "ITEM"s in a file of the test's folder. */
    class ItemLibrary  : public TaggedLibrary
    {
    public:
        explicit ItemLibrary (juce::File f) : file (std::move (f)) {}

        juce::File getLibraryFile() override    { return file; }

        // Both the name and the type must match, so a "tags" property on another node is ignored.
        bool isTagProperty (const juce::ValueTree& tree, const juce::Identifier& property) override
        {
            return property == juce::Identifier ("tags") && tree.hasType ("ITEM");
        }

        // An ITEM without tags doesn't count, so adding or removing one needs no change message.
        bool isTaggedItem (const juce::ValueTree&, const juce::ValueTree& child) override
        {
            return child.hasType ("ITEM") && child["tags"].toString().isNotEmpty();
        }

        // Public, so that the tests can read the written file directly.
        juce::File file;
    };

    // Counts deliveries, not calls: several changes before the next delivery can arrive as one.
    struct ChangeCounter  : public juce::ChangeListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override     { ++count; }
        int count = 0;
    };

    // With empty tags the property is missing altogether, which is the form an untagged item has
    // in the library.
    juce::ValueTree item (const juce::String& tags)
    {
        juce::ValueTree i ("ITEM");

        if (tags.isNotEmpty())
            i.setProperty ("tags", tags, nullptr);

        return i;
    }

    class TaggedLibraryTest  : public ScratchAppDataTest
    {
    protected:
        void SetUp() override
        {
            ScratchAppDataTest::SetUp();
            // Made after the base class has set up appDataFolder, which the path needs.
            library = std::make_unique<ItemLibrary> (appDataFolder.getChildFile ("Items.lib"));
            library->addChangeListener (&changes);
        }

        void TearDown() override
        {
            // The listener leaves before the library is destroyed, and the library goes before the
            // base class ends its own set-up.
            library->removeChangeListener (&changes);
            library = nullptr;
            ScratchAppDataTest::TearDown();
        }

        /** The change messages that one action sends, once they have been delivered. */
        int changesAfter (const std::function<void()>& action)
        {
            // Delivers what earlier steps left in the queue, so that it isn't counted for this
            // action.
            fervaline_test::deliverPendingMessages();
            changes.count = 0;
            action();
            // Without this the count would still be 0, as the action has only queued its message.
            fervaline_test::deliverPendingMessages();
            return changes.count;
        }

        std::unique_ptr<ItemLibrary> library;
        ChangeCounter changes;
    };
}

//==============================================================================
TEST_F (TaggedLibraryTest, TagsAreStoredInOneFormAndReadBackAsStored)
{
    // A null stored value means that the property must be absent, not empty.
    struct Case { juce::StringArray written; const char* stored; juce::StringArray read; };

    // Writing trims each tag, drops the empty ones and joins the rest with "|", so " drum ", ""
    // and "kick" become "drum|kick".
    const Case cases[] =
    {
        { { " drum ", "", "kick" },         "drum|kick",        { "drum", "kick" } },
        { { "deep bass", "Bass" },          "deep_bass|Bass",   { "deep_bass", "Bass" } },  // blanks kept as "_"
        { { "   ", "" },                    nullptr,            {} },                       // nothing left: no property
        { {},                               nullptr,            {} },
        { { "Kick", "kick" },               "Kick|kick",        { "Kick", "kick" } },       // case matters
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.written.joinIntoString (","));
        // Starts with a tag, so the cases with nothing left show that the old property is really
        // removed.
        auto i = item ("old");
        setTags (i, c.written);

        if (c.stored == nullptr)
            EXPECT_FALSE (i.hasProperty ("tags"));
        else
            EXPECT_EQ (i["tags"].toString(), c.stored);

        EXPECT_EQ (getTags (i), c.read);
    }

    // Read as stored: a quoted "|" does not split, empty pieces stay.
    EXPECT_EQ (getTags (item ("\"a|b\"|c")), juce::StringArray ("\"a|b\"", "c"));
    // Only writing tidies tags; reading splits at each "|" and gives three pieces here, the middle
    // one empty.
    EXPECT_EQ (getTags (item ("a||b")), juce::StringArray ("a", "", "b"));
    EXPECT_TRUE (getTags (juce::ValueTree ("ITEM")).isEmpty());
}

TEST_F (TaggedLibraryTest, OnlyChangesOfTagsSendAChangeMessage)
{
    juce::ValueTree root ("ITEMS");
    EXPECT_EQ (changesAfter ([&] { library->setLibraryTree (root); }), 1);     // even an empty tree

    // A handle to the node, kept so that later rows can edit and remove the very item that was
    // added.
    auto tagged = item ("a");
    auto other = juce::ValueTree ("OTHER");

    struct Case { const char* name; std::function<void()> change; int messages; };

    // The rows run in order on one tree and depend on each other. After the fifth row root holds
    // the untagged item, the tagged one and OTHER, so the last row finds the untagged item at
    // index 0. Three edits before a delivery are merged into one message.
    const Case cases[] =
    {
        { "an untagged item added",         [&] { root.appendChild (item ({}), nullptr); },                 0 },
        { "a tagged item added",            [&] { root.appendChild (tagged, nullptr); },                    1 },
        { "tags changed",                   [&] { tagged.setProperty ("tags", "a|b", nullptr); },           1 },
        { "another property changed",       [&] { tagged.setProperty ("name", "x", nullptr); },             0 },
        { "tags on another type",           [&] { root.appendChild (other, nullptr);
                                                  other.setProperty ("tags", "z", nullptr); },             0 },
        { "three tag edits at once",        [&] { for (auto t : { "1", "2", "3" })
                                                      tagged.setProperty ("tags", t, nullptr); },           1 },
        { "the tagged item removed",        [&] { root.removeChild (tagged, nullptr); },                    1 },
        { "the untagged item removed",      [&] { root.removeChild (0, nullptr); },                         0 },
    };

    for (auto& c : cases)
        EXPECT_EQ (changesAfter (c.change), c.messages) << c.name;
}

TEST_F (TaggedLibraryTest, TheTagListIsDistinctNaturallySortedAndRebuiltOnlyWhenStale)
{
    // Must cope with a library that has no tree yet.
    library->updateTagsIfNeeded();
    EXPECT_TRUE (library->getTagList().isEmpty());      // no tree, no tags

    juce::ValueTree root ("ITEMS");
    // The items hold six tags, four of them distinct when case counts. Natural order puts "loop 2"
    // before "loop 10", where plain text order would not.
    root.appendChild (item ("loop 10|Kick"), nullptr);
    root.appendChild (item ("kick|loop 2"), nullptr);
    root.appendChild (item ("Kick"), nullptr);
    library->setLibraryTree (root);

    // "Kick" and "kick" are two tags that natural order finds equal: either may come first.
    auto withKicksAsOne = [this]
    {
        // A copy of the list in which "Kick" is replaced, so both possible orders of the pair read
        // the same.
        auto list = library->getTagList();
        list.set (list.indexOf ("Kick"), "kick");
        return list;
    };

    library->updateTagsIfNeeded();
    EXPECT_EQ (library->getTagList().size(), 4);
    EXPECT_EQ (withKicksAsOne(), juce::StringArray ("kick", "kick", "loop 2", "loop 10"));

    // Merged tags are appended unsorted until the next rebuild.
    library->mergeTags ({ "kick", "Alpha" });
    library->updateTagsIfNeeded();
    EXPECT_EQ (withKicksAsOne(), juce::StringArray ("kick", "kick", "loop 2", "loop 10", "Alpha"));

    // An edit in the tree makes the list stale. The rebuild reads the items alone: "loop 10"
    // disappears, "Kick" stays because the third item has it, and "Alpha" now comes from an item
    // and is sorted in.
    root.getChild (0).setProperty ("tags", "Alpha", nullptr);
    library->updateTagsIfNeeded();
    EXPECT_EQ (withKicksAsOne(), juce::StringArray ("Alpha", "kick", "kick", "loop 2"));
}

TEST_F (TaggedLibraryTest, RemovingATagTakesOneOccurrenceFromEachItem)
{
    juce::ValueTree root ("ITEMS");
    root.appendChild (item ("a|b|a"), nullptr);
    root.appendChild (item ("a"), nullptr);
    root.appendChild (item ("A|c"), nullptr);
    library->setLibraryTree (root);

    // Two items change, but the listener hears of it once.
    EXPECT_EQ (changesAfter ([&] { library->removeTag ("a"); }), 1);
    // The first "a" goes and the second stays. An item that loses its last tag loses the property,
    // and "A" is a different tag.
    EXPECT_EQ (root.getChild (0)["tags"].toString(), "b|a");
    EXPECT_FALSE (root.getChild (1).hasProperty ("tags"));
    EXPECT_EQ (root.getChild (2)["tags"].toString(), "A|c");
}

TEST_F (TaggedLibraryTest, SavingWritesTheBinaryTreeAtomicallyAndReportsAFailure)
{
    // Having nothing to write counts as success and must not create an empty file.
    EXPECT_TRUE (library->saveLibrary());               // no tree: nothing to write
    EXPECT_FALSE (library->file.exists());

    juce::ValueTree root ("ITEMS");
    root.appendChild (item ("a|b"), nullptr);
    library->setLibraryTree (root);
    ASSERT_TRUE (library->saveLibrary());

    juce::MemoryBlock bytes;
    ASSERT_TRUE (library->file.loadFileAsData (bytes));
    juce::String error;
    // Read back with the engine's parser and compared with the tree in memory, so the test doesn't
    // fix the exact bytes.
    EXPECT_TRUE (fervaline_engine::OutsideXml::parseBinaryTree (bytes.getData(), bytes.getSize(), error).isEquivalentTo (root));

    // A folder that can't be written: the old file stays and the failure is reported.
    root.appendChild (item ("c"), nullptr);
    // The tree has just gained an item, so a save that got through would change the file and fail
    // the last comparison.
    fervaline_test::ScopedUnwritableFolder unwritable (appDataFolder);

    if (! unwritable.isUnwritable())
        GTEST_SKIP() << "the folder could not be made unwritable";

    // Set up before the failing save, which writes the error.
    fervaline_test::LogCapture log;
    EXPECT_FALSE (library->saveLibrary());
    EXPECT_TRUE (log.contains ("*** ERROR: the library " + library->file.getFullPathName()));

    juce::MemoryBlock after;
    ASSERT_TRUE (library->file.loadFileAsData (after));
    EXPECT_EQ (after, bytes);
}

TEST_F (TaggedLibraryTest, TextPropertiesBecomeDataAllTheWayDown)
{
    juce::ValueTree preset ("PRESET");
    preset.setProperty ("__TEXT", "top", nullptr);
    // A second handle to the same node; it moves down as the chain grows, while preset stays at
    // the top.
    juce::ValueTree node = preset;

    for (int i = 0; i < 3000; ++i)     // deep enough that a recursive walk would show
    {
        juce::ValueTree child ("FILTER");
        child.setProperty ("__TEXT", juce::String (i), nullptr);
        node.appendChild (child, nullptr);
        node = child;
    }

    // Added after the chain, so it is child 1, and child 0 leads into the chain. It has no
    // "__TEXT", so its DATA must stay as it is.
    preset.appendChild (juce::ValueTree ("PLAIN").setProperty ("DATA", "kept", nullptr), nullptr);
    TaggedLibrary::moveTextPropertiesToData (preset);

    EXPECT_EQ (preset["DATA"].toString(), "top");
    EXPECT_FALSE (preset.hasProperty ("__TEXT"));
    EXPECT_EQ (preset.getChild (1)["DATA"].toString(), "kept");

    int converted = 0;

    // Follows the first child down until getChild gives an invalid tree at the end. A node counts
    // only if it has DATA and has lost "__TEXT", so one missed node gives 2999.
    for (auto n = preset.getChild (0); n.isValid(); n = n.getChild (0))
        converted += n.hasProperty ("DATA") && ! n.hasProperty ("__TEXT") ? 1 : 0;

    EXPECT_EQ (converted, 3000);
}
