/*
 * Checks saving, loading and listing plugin preset files against fake plugins, with real files in
 * a test folder and no real dialogs. A test queues answers on the recording services, runs a save
 * or load on a FakePresetTarget, then compares the files on disk, the stored setting, the folders
 * where choosers started and the boxes shown. Answers must be queued before the call that uses
 * them; a chooser with no queued answer counts as cancelled. The last two tests cover the search
 * folders and the limits of the folder scan.
 */
#include "PresetFileTestSupport.h"
#include "../../../support/fervaline_ServicesTest.h"

#include "ui/propertypanels/PluginPresetFileList.h"
#include "ui/propertypanels/PluginPresetFiles.h"

namespace fervaline_test
{

using namespace fervaline_engine;

/** Fresh engine settings, and services that record where the choosers start. */
class PluginPresetFilesTest  : public SettingsStoresTest
{
protected:
    // The base set-up goes first so that the recorder is the instance in place when the test body
    // starts, whatever the base does. If the folder can't be made, the fatal assertion keeps the
    // test body from running.
    void SetUp() override
    {
        SettingsStoresTest::SetUp();
        ApplicationServices::setInstance (&recording);
        folder = appDataFolder.getChildFile ("presets");
        ASSERT_TRUE (folder.createDirectory());
    }

    // Points the global instance back at the base's services before the fixture is destroyed. The
    // recorder is a member, so the pointer would otherwise dangle once the test object is gone.
    void TearDown() override
    {
        ApplicationServices::setInstance (&services);
        SettingsStoresTest::TearDown();
    }

    // Takes only warning and info boxes. Overwrite questions are of the okCancel kind and don't
    // appear here, so an empty result still allows for a question having been asked.
    juce::StringArray boxes() const     { return recording.describeShown ({ "warning", "info" }); }

    ChooserRecordingServices recording;
    juce::File folder;
};

//==============================================================================
TEST_F (PluginPresetFilesTest, TheFormatNameGivesTheTypeWildcardExtensionAndKey)
{
    struct Case { const char* format; int type; const char* wildcard; const char* extension; const char* key; };
    // Type 0 means no preset files and yields empty strings throughout, the setting key included.
    // The "vst" row pins the match as case-sensitive: only "VST" gives type 1.
    const Case cases[] =
    {
        { "VST",       1, "*.fxb;*.fxp", "fxb",      "fxbDir_Synth" },
        { "AudioUnit", 3, "*.aupreset",  "aupreset", "aupresetDir_Synth" },
        { "VST3",      0, "",            "",         "" },
        { "vst",       0, "",            "",         "" },
        { "",          0, "",            "",         "" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.format);
        const auto type = getPresetFileType (juce::String (c.format));
        EXPECT_EQ (type, c.type);
        EXPECT_EQ (getPresetFileWildcard (type), c.wildcard);
        EXPECT_EQ (getPresetFileExtension (type), c.extension);
        EXPECT_EQ (getPresetFileSettingKey (type, "Synth").name, c.key);
    }
}

TEST_F (PluginPresetFilesTest, SavingWritesTheWildcardsKindUnderItsExtensionAndRemembersTheFile)
{
    struct Case { const char* what; const char* format; const char* wildcard; const char* typed; const char* written; const char* content; };
    // The wildcard, not the typed name, decides both content and extension. Typing x.fxb under
    // *.fxp writes a program to x.fxp, and y without an extension becomes y.fxb.
    const Case cases[] =
    {
        { "a program asked for, .fxb typed",  "VST",       "*.fxp",      "x.fxb",  "x.fxp",      "program" },
        { "a bank",                           "VST",       "*.fxb",      "y",      "y.fxb",      "bank" },
        { "an Audio Unit's state",            "AudioUnit", "*.aupreset", "z.txt",  "z.aupreset", "state" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        FakePresetTarget plugin (c.format, "Synth");
        recording.addFileAnswer (folder.getChildFile (c.typed));

        EXPECT_TRUE (savePluginPresetFile (plugin, c.wildcard));
        const auto written = folder.getChildFile (c.written);
        EXPECT_EQ (written.loadFileAsString(), c.content);
        // Nothing may be left under the typed name when it differs from the written one, as with
        // z.txt against z.aupreset.
        EXPECT_FALSE (folder.getChildFile (c.typed).existsAsFile() && juce::String (c.typed) != c.written);
        // The key depends on type and plugin name, not on the extension. Both VST rows share
        // fxbDir_Synth, so the second save must replace the path stored by the first.
        EXPECT_EQ (GlobalFunctions::getSettingValue (getPresetFileSettingKey (getPresetFileType (plugin), "Synth")).toString(),
                   written.getFullPathName());
        EXPECT_TRUE (boxes().isEmpty()) << boxes().joinIntoString ("\n");
    }
}

TEST_F (PluginPresetFilesTest, TheChooserStartsAtTheRememberedFileElseTheDefaultFolder)
{
    const auto moduleFolder = folder.getChildFile ("modules");
    const auto moduleFile = moduleFolder.getChildFile ("Synth.so");
    // Creating the file also creates its parent folder, modules.
    ASSERT_TRUE (moduleFile.create().wasOk());

    FakePresetTarget vst ("VST", "Synth", "Maker", moduleFile.getFullPathName());
    FakePresetTarget au ("AudioUnit", "Pad");
    FakePresetTarget moduleGone ("VST", "Gone");

    // No file answer is queued for these three loads, so each chooser is cancelled. Cancelling
    // returns true, because only a real failure returns false.
    EXPECT_TRUE (loadPluginPresetFile (vst));
    EXPECT_TRUE (loadPluginPresetFile (au));
    EXPECT_TRUE (loadPluginPresetFile (moduleGone));
    ASSERT_EQ (recording.chooserStarts.size(), 3);
    EXPECT_EQ (recording.chooserStarts[0], moduleFolder) << "never stored: the module's folder";
    EXPECT_EQ (recording.chooserStarts[1], GlobalFunctions::getAppDataFolder().getChildFile ("Audio/Presets"));
    EXPECT_EQ (recording.chooserStarts[2], juce::File()) << "no module file, no folder";

    // Once a file was saved, saving starts at it with the extension asked for.
    recording.addFileAnswer (folder.getChildFile ("last.fxb"));
    ASSERT_TRUE (savePluginPresetFile (vst, "*.fxb"));
    // Cancelled again, but the start is still recorded. The stored path is last.fxb, and asking
    // for *.fxp swaps the extension, giving last.fxp.
    EXPECT_TRUE (savePluginPresetFile (vst, "*.fxp"));
    EXPECT_EQ (recording.chooserStarts.getLast(), folder.getChildFile ("last.fxp"));
    EXPECT_TRUE (boxes().isEmpty()) << "cancelled choosers show nothing: " << boxes().joinIntoString ("\n");
}

TEST_F (PluginPresetFilesTest, FailuresShowTheirBoxAndLeaveThePluginAsItWas)
{
    const auto good = folder.getChildFile ("good.fxp");
    ASSERT_TRUE (good.replaceWithText ("program"));
    const auto empty = folder.getChildFile ("empty.fxp");
    ASSERT_TRUE (empty.create().wasOk());
    const auto huge = folder.getChildFile ("huge.fxb");

    {
        // The inner scope closes the stream, which flushes the byte to disk. Without it the load
        // could meet a shorter file and not test the size limit.
        juce::FileOutputStream out (huge);
        ASSERT_TRUE (out.openedOk());
        ASSERT_TRUE (out.setPosition (maxPresetFileBytes));     // sparse: one byte over the limit
        out.writeByte (1);
    }

    // The flag reachesPlugin separates files turned down before the plugin is touched from data
    // the plugin itself refuses.
    struct Case { const char* what; juce::File file; bool refuses; bool reachesPlugin; };
    const Case cases[] =
    {
        { "the module refuses a program",  good,                                 true,  true },
        { "an empty file",                 empty,                                false, false },
        { "a file over 64 MiB",            huge,                                 false, false },
        { "a folder",                      folder,                               false, false },
        { "a missing file",                folder.getChildFile ("missing.fxb"),  false, false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The recorder outlives each pass, so boxes from the previous case would otherwise add up
        // and break the comparison with a single box.
        recording.clearShownItems();
        FakePresetTarget plugin ("VST", "Synth");
        plugin.refuses = c.refuses;
        recording.addFileAnswer (c.file);

        EXPECT_FALSE (loadPluginPresetFile (plugin));
        EXPECT_EQ (plugin.numApplied, c.reachesPlugin ? 1 : 0);
        // The type's extension names the box, whatever the file's is.
        EXPECT_EQ (boxes(), juce::StringArray ("warning:Load fxb file:An error occurred when loading this file"));
        // Each case picks a different path, so a value left by the previous pass can't satisfy
        // this check.
        EXPECT_EQ (GlobalFunctions::getSettingValue (SettingKeys::fxbPresetFile ("Synth")).toString(), c.file.getFullPathName())
            << "remembered before the load";
    }

    // Control: the same file loads into a module that takes it.
    FakePresetTarget taking ("VST", "Synth");
    // Loads directly from a given file, with no chooser. It shows that good.fxp is acceptable, so
    // the first case failed because of the refusal and not the file.
    EXPECT_TRUE (loadPluginPresetFromFile (taking, good));
    EXPECT_EQ (taking.received.toString(), "program");
}

TEST_F (PluginPresetFilesTest, OtherFormatsAndMissingInstancesGetTheFailureBoxAtOnce)
{
    FakePresetTarget vst3 ("VST3", "Synth");
    EXPECT_FALSE (savePluginPresetFile (vst3, "*.fxp"));
    EXPECT_FALSE (loadPluginPresetFile (vst3));
    EXPECT_TRUE (recording.chooserStarts.isEmpty()) << "no chooser for a format without preset files";

    FakePresetTarget noInstance ("VST", "Synth");
    noInstance.hasInstance = false;
    // Gives a save that wrongly went ahead a path to write to, so that the absence of x.fxp
    // afterwards proves something.
    recording.addFileAnswer (folder.getChildFile ("x.fxp"));
    EXPECT_FALSE (savePluginPresetFile (noInstance, "*.fxp"));
    EXPECT_FALSE (folder.getChildFile ("x.fxp").exists());

    // The boxes are in call order. A VST target without an instance gets the same general "preset
    // file" title as VST3, not one naming fxb.
    EXPECT_EQ (boxes(), juce::StringArray ({ "warning:Save preset file:An error occurred when saving this file",
                                             "warning:Load preset file:An error occurred when loading this file",
                                             "warning:Save preset file:An error occurred when saving this file" }));
}

TEST_F (PluginPresetFilesTest, SavingOverAFileAsksFirst)
{
    const auto existing = folder.getChildFile ("kept.fxp");
    ASSERT_TRUE (existing.replaceWithText ("old"));
    FakePresetTarget plugin ("VST", "Synth");

    recording.addFileAnswer (existing);
    // Answers the overwrite question: 0 declines and leaves the old content, 1 accepts and
    // replaces it.
    recording.addAnswer (0);
    EXPECT_TRUE (savePluginPresetFile (plugin, "*.fxp")) << "declining is no failure";
    EXPECT_EQ (existing.loadFileAsString(), "old");

    recording.addFileAnswer (existing);
    recording.addAnswer (1);
    EXPECT_TRUE (savePluginPresetFile (plugin, "*.fxp"));
    EXPECT_EQ (existing.loadFileAsString(), "program");
    // One question for each of the two saves, so an earlier refusal or consent isn't carried over.
    EXPECT_EQ (recording.describeShown ({ "okCancel" }).size(), 2);
    EXPECT_TRUE (boxes().isEmpty());
}

//==============================================================================
TEST_F (PluginPresetFilesTest, MakerAndPluginNamesStayOneFolderEach)
{
    const auto presets = GlobalFunctions::getAppDataFolder().getChildFile ("Audio/Presets");

    struct Case { const char* maker; const char* name; const char* folder; };
    // The third column is the expected path below Audio/Presets, and empty means no search folder
    // at all. Separators vanish and leading dots and spaces are dropped: "a/../../b" becomes
    // a....b, while ".." leaves nothing.
    const Case cases[] =
    {
        { "Maker",       "Synth",        "Maker/Synth" },
        { "../../..",    "etc",          "" },              // nothing left of the maker: no folder of the user's
        { "..",          "..",           "" },
        { "a/../../b",   "x",            "a....b/x" },
        { "Maker",       "/etc/passwd",  "Maker/etcpasswd" },
        { " .hidden",    "Synth",        "hidden/Synth" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.maker + juce::String (" / ") + c.name);
        FakePresetTarget plugin ("VST", c.name, c.maker);
        const auto folders = PluginPresetFileList::getSearchFolders (plugin);

        if (juce::String (c.folder).isEmpty())
        {
            EXPECT_TRUE (folders.isEmpty());
            continue;
        }

        // Fatal, because the next line indexes the array. The second folder's exact path isn't
        // pinned; the loop below only requires it to lie under Audio/Presets.
        ASSERT_EQ (folders.size(), 2);
        EXPECT_EQ (folders[0], presets.getChildFile (c.folder));

        for (auto& f : folders)
            EXPECT_TRUE (f.getFullPathName().contains ("/Audio/Presets/")) << f.getFullPathName();
    }
}

TEST_F (PluginPresetFilesTest, TheScanStopsAtItsDepthAndFileCount)
{
    // The module's folder stands for a system plug-in folder: deep, and full of files.
    const auto modules = folder.getChildFile ("modules");
    const auto moduleFile = modules.getChildFile ("Synth.so");
    ASSERT_TRUE (moduleFile.create().wasOk());

    auto deep = modules;

    // Nests d1/d2/... with one file per level, going one level past the limit. With the expected
    // result ending at at4, at5 is the file that must be missing.
    for (int depth = 1; depth <= PluginPresetFileList::maxDepth + 1; ++depth)
    {
        deep = deep.getChildFile ("d" + juce::String (depth));
        ASSERT_TRUE (deep.getChildFile ("at" + juce::String (depth) + ".fxp").create().wasOk());
    }

    // A link back up the tree is not followed; a link to a preset file counts as the file.
    ASSERT_TRUE (modules.getChildFile ("d1").createSymbolicLink (modules.getChildFile ("d1/loop"), true));
    // The link is made in the module folder itself, so it is found at the top level, ahead of at1.
    // The target at1.fxp is still listed separately.
    ASSERT_TRUE (modules.getChildFile ("d1/at1.fxp").createSymbolicLink (modules.getChildFile ("linked.fxp"), true));

    FakePresetTarget plugin ("VST", "Synth", "Maker", moduleFile.getFullPathName());
    juce::StringArray found;

    const PluginPresetFileList list (plugin);

    for (auto& f : list.getFiles())
        found.add (f.getFileNameWithoutExtension());

    // The order matters too: a folder's own files come before those further down. Following
    // d1/loop would list at1 again.
    EXPECT_EQ (found.joinIntoString (","), "linked,at1,at2,at3,at4") << "at5 is one folder too deep";

    const auto many = modules.getChildFile ("many");

    // Puts 50 files more than the limit one level down, well within the allowed depth, so only the
    // file count can cut the list short.
    for (int i = 0; i < PluginPresetFileList::maxFiles + 50; ++i)
        ASSERT_TRUE (many.getChildFile (juce::String (i).paddedLeft ('0', 5) + ".fxb").create().wasOk());

    // Builds a new list, since the earlier one was made before these files existed. The result
    // must be exactly the limit, with the files from the depth check counting towards it.
    EXPECT_EQ (PluginPresetFileList (plugin).getFiles().size(), PluginPresetFileList::maxFiles);

    // An Audio Unit's wildcard takes none of them, and its titles are its own.
    FakePresetTarget au ("AudioUnit", "Synth", "Maker", moduleFile.getFullPathName());
    EXPECT_TRUE (PluginPresetFileList (au).getFiles().isEmpty());
    EXPECT_EQ (PluginPresetFileList (au).getMenuTitle(), "AU Preset Files");
    EXPECT_EQ (PluginPresetFileList (plugin).getMenuTitle(), "fxb/fxp Files");
}

} // namespace fervaline_test
