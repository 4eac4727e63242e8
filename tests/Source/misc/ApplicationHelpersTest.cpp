/*
 * Checks the helper functions for plug-in format icons, tag lists, state trees in XML files and
 * change-reporting assignment, plus the deleter that removes a folder at the end of a scope. The
 * tests share one fixture, and the file tests write inside its appDataFolder. Writing and reading
 * are tested as a pair: a tree saved by writeValueTreeToXmlFile must come back equivalent from
 * readValueTreeFromXmlFile, and input that can't be read must give an invalid tree. Two tests also
 * count a folder's entries, so a stray file left by the writer fails them.
 */
#include "support/fervaline_TestSupport.h"
#include "support/fervaline_UnwritableFolder.h"

#include "misc/ApplicationHelpers.h"
#include "misc/ScopedFolderDeleter.h"
#include "ui/PredefinedGraphics.h"

namespace
{
    using fervaline_test::ScratchAppDataTest;

    class ApplicationHelpersTest  : public ScratchAppDataTest {};
}

//==============================================================================
// By prefix (the default) and exactly, as the library's menus match.
TEST_F (ApplicationHelpersTest, PluginFormatsGetTheirIconKind)
{
    struct Case { const char* name; PluginFormatIcon byPrefix, exact; };

    constexpr auto none = PluginFormatIcon::none;

    // "VST3" also begins with "VST", so the longer name has to win: "VST3 Shell" must give vst3,
    // while "VST2" falls back to vst. The lower-case rows show that case counts.
    // "FervalineInternalX" gives none in both modes, so that one name is matched whole even by
    // prefix.
    const Case cases[] =
    {
        { "AudioUnit",              PluginFormatIcon::audioUnit, PluginFormatIcon::audioUnit },
        { "AudioUnitV3",            PluginFormatIcon::audioUnit, none },
        { "VST3",                   PluginFormatIcon::vst3,      PluginFormatIcon::vst3 },
        { "VST3 Shell",             PluginFormatIcon::vst3,      none },
        { "VST",                    PluginFormatIcon::vst,       PluginFormatIcon::vst },
        { "VST2",                   PluginFormatIcon::vst,       none },
        { "FervalineInternal",      PluginFormatIcon::internal,  PluginFormatIcon::internal },
        { "FervalineInternalX",     none,                        none },
        { "fervalineinternal",      none,                        none },
        { "vst3",                   none,                        none },
        { "LADSPA",                 none,                        none },
        { "LV2",                    none,                        none },
        { "",                       none,                        none },
    };

    for (auto& c : cases)
    {
        EXPECT_EQ (getPluginFormatIconKind (c.name), c.byPrefix) << c.name;
        EXPECT_EQ (getPluginFormatIconKind (c.name, FormatNameMatch::exact), c.exact) << c.name;
    }
}

TEST_F (ApplicationHelpersTest, EachPluginFormatKindButNoneGetsItsOwnIcon)
{
    // Has to outlive the drawing and the deleteInstance() call at the end, because JUCE's GUI side
    // is shut down when the last such object goes.
    juce::ScopedJuceInitialiser_GUI gui;
    const char* named[] = { "AudioUnit", "VST3", "VST", "FervalineInternal" };
    juce::Array<juce::Image> pictures;

    for (auto* name : named)
    {
        auto icon = getPluginFormatIcon (name);
        ASSERT_NE (icon, nullptr) << name;
        // Starts out cleared to transparent, so pixels that no icon paints are equal in all the
        // pictures and don't count as differences.
        juce::Image image (juce::Image::ARGB, 32, 32, true);
        juce::Graphics g (image);
        icon->drawWithin (g, { 0.0f, 0.0f, 32.0f, 32.0f }, juce::RectanglePlacement::centred, 1.0f);
        pictures.add (image);
    }

    // Four different drawings: no format borrows another's.
    for (int i = 0; i < pictures.size(); ++i)
        for (int j = i + 1; j < pictures.size(); ++j)
        {
            // Counts unequal pixels out of 32 x 32 = 1024. More than 20 must differ, so a few
            // pixels of edge noise don't pass for a drawing of its own. Four names give six pairs.
            int differing = 0;

            for (int y = 0; y < 32; ++y)
                for (int x = 0; x < 32; ++x)
                    differing += pictures[i].getPixelAt (x, y) != pictures[j].getPixelAt (x, y) ? 1 : 0;

            EXPECT_GT (differing, 20) << named[i] << " and " << named[j];
        }

    // LV2 has the kind none, and its icon is a null pointer that a caller has to test for before
    // drawing.
    EXPECT_EQ (getPluginFormatIcon ("LV2"), nullptr);
    PredefinedGraphics::deleteInstance();
}

TEST_F (ApplicationHelpersTest, TagListsAreJoinedTrimmedAndSplit)
{
    // Trimming comes before inner spaces become underscores: " drum loop " is cut to "drum loop",
    // then turned into "drum_loop". The other order would give "_drum_loop_". A tag that is empty
    // once trimmed adds no separator.
    EXPECT_EQ (joinTagList ({ " drum loop ", "", "kick" }), juce::String ("drum_loop|kick"));
    EXPECT_EQ (joinTagList ({}), juce::String());
    EXPECT_EQ (joinTagList ({ "   ", "" }), juce::String());
    EXPECT_EQ (joinTagList ({ "a  b" }), juce::String ("a__b"));
    EXPECT_EQ (joinTagList ({ "\tsnare\n" }), juce::String ("snare"));

    EXPECT_EQ (splitTagList ("drum_loop|kick"), juce::StringArray ({ "drum_loop", "kick" }));
    EXPECT_EQ (splitTagList (""), juce::StringArray());
    EXPECT_EQ (splitTagList ("one"), juce::StringArray ({ "one" }));

    // The double quote protects a separator inside a tag.
    auto quoted = splitTagList ("\"a|b\"|c");
    ASSERT_EQ (quoted.size(), 2);
    EXPECT_EQ (quoted[1], juce::String ("c"));
    // Asks for contains rather than equality, which leaves open whether the quotes stay in the
    // tag.
    EXPECT_TRUE (quoted[0].contains ("a|b"));

    // A list survives the round trip.
    const juce::StringArray tags { "bass", "lo fi", "120bpm" };
    // The trip isn't exact: "lo fi" comes back as "lo_fi", since splitting doesn't turn
    // underscores into spaces again.
    EXPECT_EQ (splitTagList (joinTagList (tags)), juce::StringArray ({ "bass", "lo_fi", "120bpm" }));

    juce::ValueTree tree ("LOOP");
    EXPECT_EQ (getTagsFromTree (tree), juce::StringArray());
    tree.setProperty ("tags", "x|y_z", nullptr);
    EXPECT_EQ (getTagsFromTree (tree), juce::StringArray ({ "x", "y_z" }));
    EXPECT_EQ (getTagsFromTree (juce::ValueTree()), juce::StringArray());
}

TEST_F (ApplicationHelpersTest, StateTreesRoundTripThroughXmlFiles)
{
    juce::ValueTree tree ("LIBRARY");
    // The ampersand and angle brackets are markup in XML, so a writer that didn't escape them
    // would fail the checks below.
    tree.setProperty ("name", juce::String::fromUTF8 ("Bässe & <Höhen>"), nullptr);
    juce::ValueTree child ("ITEM");
    child.setProperty ("tags", "a|b", nullptr);
    tree.appendChild (child, nullptr);

    auto file = appDataFolder.getChildFile ("library.xml");
    ASSERT_TRUE (writeValueTreeToXmlFile (file, tree));

    auto text = file.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml")) << text;
    EXPECT_FALSE (text.contains ("<!DOCTYPE"));

    // Starts at -1 so that a run which sets no exit code fails the check instead of passing as 0.
    int exitCode = -1;
    fervaline_test::runProgram ({ "xmllint", "--noout", file.getFullPathName() }, exitCode);
    EXPECT_EQ (exitCode, 0) << "xmllint refused the file";

    auto read = readValueTreeFromXmlFile (file);
    ASSERT_TRUE (read.isValid());
    // Compares type, properties and children. The == operator would ask whether both refer to the
    // same shared node, which a tree read from disk can't.
    EXPECT_TRUE (read.isEquivalentTo (tree));

    // No temporary file is left beside it.
    EXPECT_EQ (appDataFolder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}

TEST_F (ApplicationHelpersTest, AFailedWriteLeavesTheOldFile)
{
    juce::ValueTree tree ("LIBRARY");
    tree.setProperty ("version", 2, nullptr);

    // An invalid tree writes nothing.
    auto missing = appDataFolder.getChildFile ("none.xml");
    EXPECT_FALSE (writeValueTreeToXmlFile (missing, juce::ValueTree()));
    EXPECT_FALSE (missing.exists());

    auto folder = appDataFolder.getChildFile ("locked");
    ASSERT_TRUE (folder.createDirectory());
    auto file = folder.getChildFile ("library.xml");
    ASSERT_TRUE (file.replaceWithText ("<LIBRARY version=\"1\"/>"));

    {
        fervaline_test::ScopedUnwritableFolder unwritable (folder);

        // Some accounts, such as root, write regardless of folder permissions. The failing write
        // can't be provoked there, so the test is skipped rather than failed.
        if (! unwritable.isUnwritable())
            GTEST_SKIP() << "the folder could not be made unwritable here";

        EXPECT_FALSE (writeValueTreeToXmlFile (file, tree));
    }

    EXPECT_EQ (file.loadFileAsString(), juce::String ("<LIBRARY version=\"1\"/>"));
    // The one entry is the old file, so the failed write may not leave a temporary file either.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);

    // Writable again: the write succeeds.
    EXPECT_TRUE (writeValueTreeToXmlFile (file, tree));
    EXPECT_EQ (readValueTreeFromXmlFile (file)["version"].toString(), juce::String ("2")) << file.loadFileAsString();
}

TEST_F (ApplicationHelpersTest, MissingOrBrokenFilesReadAsInvalidTrees)
{
    EXPECT_FALSE (readValueTreeFromXmlFile (appDataFolder.getChildFile ("missing.xml")).isValid());
    // A folder exists but isn't a file, so testing for existence alone before reading wouldn't be
    // enough.
    EXPECT_FALSE (readValueTreeFromXmlFile (appDataFolder).isValid());

    auto notXml = appDataFolder.getChildFile ("text.xml");
    ASSERT_TRUE (notXml.replaceWithText ("just words, no markup"));
    EXPECT_FALSE (readValueTreeFromXmlFile (notXml).isValid());

    auto cut = appDataFolder.getChildFile ("cut.xml");
    // LIBRARY is opened and not closed: the ITEM that did arrive whole must not be handed on as a
    // partial tree.
    ASSERT_TRUE (cut.replaceWithText ("<LIBRARY><ITEM name=\"a\"/>"));
    EXPECT_FALSE (readValueTreeFromXmlFile (cut).isValid());

    auto empty = appDataFolder.getChildFile ("empty.xml");
    ASSERT_TRUE (empty.create());
    EXPECT_FALSE (readValueTreeFromXmlFile (empty).isValid());
}

TEST_F (ApplicationHelpersTest, AScopedFolderIsDeletedWithItsContents)
{
    auto folder = appDataFolder.getChildFile ("scratch");
    auto sibling = appDataFolder.getChildFile ("keep.txt");
    ASSERT_TRUE (sibling.replaceWithText ("kept"));

    {
        // Takes the path before the folder exists. What stands there when the scope ends is
        // deleted, nested folders included.
        ScopedFolderDeleter deleter (folder);
        ASSERT_TRUE (folder.getChildFile ("deep/er").createDirectory());
        ASSERT_TRUE (folder.getChildFile ("deep/er/file.wav").replaceWithText ("x"));
        EXPECT_EQ (deleter.folder, folder);
    }

    EXPECT_FALSE (folder.exists());
    EXPECT_TRUE (sibling.existsAsFile());

    // A folder that never appeared, or a file in its place, is left alone.
    {
        ScopedFolderDeleter never (appDataFolder.getChildFile ("never"));
        ScopedFolderDeleter notAFolder (sibling);
    }

    EXPECT_TRUE (sibling.existsAsFile());
}

TEST_F (ApplicationHelpersTest, SetIfDifferentReportsAChange)
{
    juce::String text ("abc");

    EXPECT_FALSE (setIfDifferent (text, "abc"));
    EXPECT_EQ (text, juce::String ("abc"));

    EXPECT_TRUE (setIfDifferent (text, "ABC"));      // exact comparison
    EXPECT_EQ (text, juce::String ("ABC"));

    EXPECT_TRUE (setIfDifferent (text, {}));
    EXPECT_TRUE (text.isEmpty());
    // The {} assigned above and "" are both the empty string, so no change is reported.
    EXPECT_FALSE (setIfDifferent (text, ""));
}
