/*
 * Tests the loop library from its XML file up to background scans, tags and the import of outside
 * files. Helper functions make short real sounds with sox and a Python script, or text files where
 * the extension is enough. Some tests call the scan directly through scanNow and get a tree back;
 * others open a library, start a scan and pump the message loop until it ends. The loop folder,
 * the library file and the user loop folder all lie below the scratch app data folder, and their
 * paths reach the code through settings. A test that changes a setting therefore has to do so
 * before the scan or path lookup that should see it.
 */
#include "support/fervaline_LogCapture.h"
#include "support/fervaline_ServicesTest.h"
#include "support/fervaline_UnwritableFolder.h"

#include "projects/LoopLibrary.h"
#include "projects/LoopScanJob.h"

#include <fervaline_engine/utilities/fervaline_SettingKeys.h>

#include <set>

namespace
{
    using namespace fervaline_engine;
    namespace Keys = fervaline_engine::SettingKeys;

    juce::File loopChunks()     { return fervaline_test::getTestSourceFolder().getChildFile ("helpers/loop_chunks.py"); }

    bool runPython (const juce::StringArray& arguments)
    {
        // Starts as a failure, so a run that sets no exit code does not pass as a success.
        int exitCode = -1;
        juce::StringArray command { "python3" };
        command.addArray (arguments);
        fervaline_test::runProgram (command, exitCode);
        return exitCode == 0;
    }

    /** A short sound made by sox, with an ACID or Apple-loop chunk added by the Python helper. */
    juce::File makeAudio (const juce::File& file, const char* chunk = nullptr, const char* argument = nullptr)
    {
        file.getParentDirectory().createDirectory();
        // 0.01 seconds at 8000 Hz are 80 samples, which keeps the files tiny. Tests that need a
        // different size write 0.02 or 0.03 seconds over the same file.
        EXPECT_TRUE (fervaline_test::runSox ({ "-n", "-r", "8000", "-c", "1", "-b", "16", file.getFullPathName(), "trim", "0", "0.01" }));

        if (chunk != nullptr)
        {
            // The script takes the kind of chunk, the file and an optional value: "acid" is used
            // without one, "basc" with "2".
            juce::StringArray args { loopChunks().getFullPathName(), chunk, file.getFullPathName() };

            if (argument != nullptr)
                args.add (argument);

            EXPECT_TRUE (runPython (args));
        }

        return file;
    }

    /** A file whose extension alone decides (the rules never open these). */
    juce::File makeOther (const juce::File& file)
    {
        file.getParentDirectory().createDirectory();
        file.replaceWithText ("not audio");
        return file;
    }

    // Gives paths relative to root in a case-sensitive order, so that expectations depend neither
    // on where the scratch folder is nor on the order in which files were found.
    juce::StringArray namesIn (const juce::ValueTree& loops, const juce::File& root)
    {
        juce::StringArray names;

        for (auto item : loops)
            names.add (juce::File (item["path"].toString()).getRelativePathFrom (root));

        names.sort (false);
        return names;
    }

    // Runs a scan without a library or the message loop and hands back its tree. The first
    // callback answers false each time and the second ignores what it is told. An empty tree means
    // a scan from nothing; passing an earlier result makes it a rescan.
    juce::ValueTree scanNow (juce::ValueTree tree, const LoopScanOptions& options)
    {
        return LoopScanJob::scan (tree, options, [] { return false; }, [] (const juce::String&, float) {});
    }

    // Prepares the folders and settings but does not open a library, so each test can first put
    // its own files in place.
    class LoopLibraryTest  : public fervaline_test::SettingsStoresTest
    {
    protected:
        void SetUp() override
        {
            SettingsStoresTest::SetUp();
            loops = appDataFolder.getChildFile ("loops");
            loops.createDirectory();
            libraryFile = appDataFolder.getChildFile (LoopLibrary::libraryFileName);
            LoopLibrary::setLoopPaths (loops.getFullPathName());
            // This folder lies beside the loop folder, not inside it, which keeps it out of
            // getSearchPath until a test moves it. Only the setting is written here; the folder is
            // not created.
            GlobalFunctions::setSettingValue (Keys::userLoopPaths, appDataFolder.getChildFile ("user loops").getFullPathName());
        }

        // Pumps the message loop until the file is loaded, so callers do not look at a half-opened
        // library. If the wait fails, the test is marked as failed but still gets the library.
        std::unique_ptr<LoopLibrary> openLibrary()
        {
            auto library = std::make_unique<LoopLibrary> (libraryFile);
            EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return library->isLoaded(); }));
            return library;
        }

        // A scan's result is installed while the message loop runs, so a test has to call this
        // before it looks at the list.
        void waitForScan (LoopLibrary& library)
        {
            EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return ! library.isScanning(); }, 30000));
        }

        // Searches all the shown items, not just the latest. Leaving out the first letter of the
        // kind makes "bubble" and "Bubble" both match.
        bool bubbleShown (const juce::String& text)
        {
            for (auto& item : services.getShownItems())
                if (item.kind.contains ("ubble") && item.text == text)
                    return true;

            return false;
        }

        juce::File loops, libraryFile;
    };
}

//==============================================================================
TEST_F (LoopLibraryTest, LoadsItsFileOrStartsEmptyAndKeepsAFileItCannotRead)
{
    // Nesting this deep can exhaust the stack of a recursive parser. The case asks for an ordinary
    // refusal instead of a crash.
    juce::String deep;

    for (int i = 0; i < 20000; ++i)
        deep << "<LOOPS>";

    // With refused set, an error must be logged and the old content kept in a second file. Empty
    // content means that no file is written at all, which is how the first row tests a missing
    // one.
    struct Case { const char* name; juce::String content; int items; bool refused; };

    const Case cases[] =
    {
        { "no file",        {},                                                                     0, false },
        { "two loops",      "<?xml version=\"1.0\"?><LOOPS><LOOP path=\"/a.wav\" size=\"3\" tags=\"x\"/>"
                            "<LOOP path=\"/b.wav\"/></LOOPS>",                                      2, false },
        { "wrong root",     "<PRESETS><LOOP path=\"/a.wav\"/></PRESETS>",                           0, true },
        { "cut short",      "<LOOPS><LOOP path=\"/a.wav",                                           0, true },
        { "not XML",        "\x01\x02 binary",                                                      0, true },
        { "20000 deep",     deep,                                                                   0, true },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        // The wildcard also takes the "(unreadable)" copy that a refused row leaves behind, which
        // would otherwise spoil the check of the next row.
        for (auto& f : appDataFolder.findChildFiles (juce::File::findFiles, false, "LoopLibrary*"))
            f.deleteFile();

        if (c.content.isNotEmpty())
            libraryFile.replaceWithText (c.content);

        // Has to exist before the library opens, because the error is logged while loading.
        fervaline_test::LogCapture log;
        {
            // The library is destroyed at the end of this block, so whatever it does on closing
            // has happened before the log and the files are checked.
            auto library = openLibrary();
            EXPECT_TRUE (library->getState().hasType ("LOOPS"));
            EXPECT_EQ (library->getState().getNumChildren(), c.items);
        }

        EXPECT_EQ (log.hasError(), c.refused) << log.getLines().joinIntoString ("\n");

        // What could not be read is kept beside the new, empty library.
        auto kept = appDataFolder.getChildFile ("LoopLibrary (unreadable).xml");
        EXPECT_EQ (kept.existsAsFile(), c.refused);

        if (c.refused)
        {
            EXPECT_EQ (kept.loadFileAsString(), c.content);
        }
    }
}

TEST_F (LoopLibraryTest, WritesItselfAsXmlThatOtherReadersAgreeWith)
{
    {
        // Nothing here calls saveAsXml: once the block has closed the library, the edits must be
        // in the file.
        auto library = openLibrary();
        // The "&" must be escaped in the path attribute, or both readers below would reject the
        // file.
        auto loop = makeAudio (loops.getChildFile ("kick & snare.wav"));
        ASSERT_TRUE (library->addLoop (loop));
        EXPECT_FALSE (library->addLoop (loop));     // once per path
        // findLoop gives a ValueTree, which is a handle to shared data, so this changes the
        // library's own item. The space in "my tag" is stored as an underscore, and "|" separates
        // the tags.
        setTags (library->findLoop (loop.getFullPathName()), { "Drums", "my tag" });
    }

    int exitCode = -1;
    auto lint = fervaline_test::runProgram ({ "xmllint", "--noout", libraryFile.getFullPathName() }, exitCode);
    EXPECT_EQ (exitCode, 0) << lint;

    // Prints only the last part of the path, and for size and time only whether they are above
    // zero, because the full values differ from run to run.
    auto read = fervaline_test::runProgram ({ "python3", "-c",
        "import sys, xml.etree.ElementTree as E\n"
        "r = E.parse(sys.argv[1]).getroot()\n"
        "print(r.tag, [(l.get('path').split('/')[-1], int(l.get('size')) > 0, int(l.get('time')) > 0, l.get('tags')) for l in r])",
        libraryFile.getFullPathName() }, exitCode);
    EXPECT_EQ (exitCode, 0);
    EXPECT_EQ (read.trim(), "LOOPS [('kick & snare.wav', True, True, 'Drums|my_tag')]");

    // Read back by the next run.
    auto library = openLibrary();
    EXPECT_EQ (getTags (library->getState().getChild (0)), juce::StringArray ("Drums", "my_tag"));
}

TEST_F (LoopLibraryTest, AFailedSaveKeepsTheOldFileAndSaysSo)
{
    auto library = openLibrary();
    library->addLoop (makeAudio (loops.getChildFile ("a.wav")));
    // Stops the test if this fails, since the comparison at the end needs a good file to start
    // from.
    ASSERT_TRUE (library->saveAsXml());
    const auto before = libraryFile.loadFileAsString();

    // Makes the list differ from the saved file, so the final comparison would notice if the
    // failing save had written any of it.
    library->addLoop (makeAudio (loops.getChildFile ("b.wav")));
    fervaline_test::ScopedUnwritableFolder unwritable (appDataFolder);

    // A user such as root may write in spite of folder permissions, and then there would be no
    // failure to observe.
    if (! unwritable.isUnwritable())
        GTEST_SKIP() << "the folder could not be made unwritable";

    fervaline_test::LogCapture log;
    EXPECT_FALSE (library->saveAsXml());
    EXPECT_TRUE (log.contains ("*** ERROR: the loop library " + libraryFile.getFullPathName()));
    EXPECT_EQ (libraryFile.loadFileAsString(), before);
}

TEST_F (LoopLibraryTest, TheScanOptionsPickFilesByTheFirstRuleThatApplies)
{
    makeAudio (loops.getChildFile ("plain.wav"));
    makeAudio (loops.getChildFile ("acid.wav"), "acid");
    makeAudio (loops.getChildFile ("plain.aiff"));
    makeAudio (loops.getChildFile ("apple.aif"), "basc", "2");
    for (auto name : { "a.caf", "a.mp3", "a.ogg", "a.flac", "a.rex", "a.RX2", "a.txt", "nested/deeper/b.W64" })
        makeOther (loops.getChildFile (name));

    // The five flags go into the scan options and kept lists every file that must be found. With
    // only apple set, a.caf passes by its extension and apple.aif by its chunk, while plain.aiff
    // stays out. With only mp3 set, a.caf passes again, this time among the other formats.
    // Extensions match in any case, as a.RX2 and b.W64 show, and a.txt belongs to no row.
    struct Case { const char* name; bool rex, apple, acid, waveAiff, mp3; std::set<juce::String> kept; };

    const Case cases[] =
    {
        { "the defaults",           true,  true,  true,  true,  false,
          { "a.caf", "a.rex", "a.RX2", "acid.wav", "apple.aif", "plain.aiff", "plain.wav", "nested/deeper/b.W64" } },
        { "only ACID loops",        false, false, true,  false, false,    { "acid.wav" } },
        { "only Apple loops",       false, true,  false, false, false,    { "a.caf", "apple.aif" } },
        { "mp3, ogg and others",    false, false, false, false, true,     { "a.caf", "a.flac", "a.mp3", "a.ogg" } },
        { "REX only",               true,  false, false, false, false,    { "a.rex", "a.RX2" } },
        { "nothing",                false, false, false, false, false,    {} },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        LoopScanOptions options;
        options.searchFolders = { loops };
        options.rex = c.rex;
        options.appleLoops = c.apple;
        options.acidLoops = c.acid;
        options.waveAiff = c.waveAiff;
        options.mp3OggEtc = c.mp3;

        // Each row starts from an empty tree, so it cannot inherit items found by the row before.
        // The sets make the order of the names irrelevant.
        auto names = namesIn (scanNow ({}, options), loops);
        EXPECT_EQ (std::set<juce::String> (names.begin(), names.end()), c.kept) << names.joinIntoString (", ");
    }

    // The settings give the same options (any non-zero text is on).
    GlobalFunctions::setUserSetting (Keys::waveAiffLoops, "0");
    GlobalFunctions::setUserSetting (Keys::mp3OggEtcLoops, "7");
    auto fromSettings = LoopScanOptions::fromSettings();
    EXPECT_FALSE (fromSettings.waveAiff);
    // Only two settings were written; the other three options must be on by default.
    EXPECT_TRUE (fromSettings.mp3OggEtc && fromSettings.rex && fromSettings.appleLoops && fromSettings.acidLoops);
}

TEST_F (LoopLibraryTest, RescansKeepUserTagsAndReadOnlyWhatChanged)
{
    auto bass = makeAudio (loops.getChildFile ("sub/deep_bass_loop.wav"));
    auto gone = makeAudio (loops.getChildFile ("drum loop.wav"));
    auto outside = makeAudio (appDataFolder.getChildFile ("elsewhere/piano.wav"));

    LoopScanOptions options;
    options.searchFolders = { loops, loops.getChildFile ("sub") };

    auto tree = scanNow ({}, options);
    ASSERT_EQ (tree.getNumChildren(), 2) << tree.toXmlString();      // a folder inside another: its files once

    // The scan promises no order, so the item is picked by its path.
    auto bassItem = tree.getChild (0)["path"] == bass.getFullPathName() ? tree.getChild (0) : tree.getChild (1);
    EXPECT_EQ (getTags (bassItem), juce::StringArray ("Bass"));
    setTags (bassItem, { "Bass", "mine" });

    // A file outside the folders that the user added stays; a deleted one goes.
    juce::ValueTree outsideItem ("LOOP");
    // Only the path is set, so the scan also has to cope with an item that has no size, time or
    // tags.
    outsideItem.setProperty ("path", outside.getFullPathName(), nullptr);
    tree.appendChild (outsideItem, nullptr);
    gone.deleteFile();

    // An unchanged file is not read again: its item keeps exactly what it has.
    bassItem.setProperty ("tags", "mine", nullptr);
    // Reading the file again would bring "Bass" back from its name, so a bare "mine" afterwards
    // shows that the item was left alone.
    tree = scanNow (tree, options);
    EXPECT_EQ (namesIn (tree, appDataFolder), juce::StringArray ("elsewhere/piano.wav", "loops/sub/deep_bass_loop.wav"));
    // The scan returns the tree to go on with, so the item is looked up in it again instead of
    // through bassItem.
    EXPECT_EQ (tree.getChildWithProperty ("path", bass.getFullPathName())["tags"].toString(), "mine");

    // A file whose size changed is read again; the user's tags stay.
    EXPECT_TRUE (fervaline_test::runSox ({ "-n", "-r", "8000", "-c", "1", "-b", "16", bass.getFullPathName(), "trim", "0", "0.02" }));
    // The sound now has 160 samples in place of 80, so the size gives the change away even if the
    // file time has not moved on.
    tree = scanNow (tree, options);
    // The tags already there come first and those from the file follow: "mine" and then "Bass".
    EXPECT_EQ (tree.getChildWithProperty ("path", bass.getFullPathName())["tags"].toString(), "mine|Bass");
    EXPECT_EQ ((juce::int64) tree.getChildWithProperty ("path", bass.getFullPathName())["size"], bass.getSize());
}

TEST_F (LoopLibraryTest, CategoryTagsNeedWholeWordsInTheNameOrTheFolder)
{
    struct Case { const char* path; juce::StringArray tags; };

    // None of these files is created, as the tags come from the path alone. Underscores and spaces
    // separate words: "deep_bass_loop" contains the word "bass", but "bassline" does not, and
    // "808" counts only when it stands by itself. One path can give several tags.
    const Case cases[] =
    {
        { "/l/deep_bass_loop.wav",          { "Bass" } },
        { "/l/bassline.wav",                {} },               // not a whole word
        { "/l/drum loops/take 1.wav",       { "Drums" } },      // the folder's name counts
        { "/l/Drums/take 1.wav",            {} },               // "drums" is not the word "drum"
        { "/l/303 acid.wav",                { "Bass" } },
        { "/l/female vocal fx.wav",         { "Vocal", "Sound FX" } },
        { "/l/Piano & Drum Kit.aiff",       { "Keyboard", "Drums" } },
        { "/l/kicker.wav",                  {} },
        { "/l/808.wav",                     { "Drums" } },
        { "/l/x808y.wav",                   {} },
    };

    // The lists are compared as joined text, so the order counts too: "Piano & Drum Kit" must give
    // Keyboard before Drums.
    for (auto& c : cases)
        EXPECT_EQ (LoopLibrary::getCategoryTags (juce::File (c.path)).joinIntoString ("|"), c.tags.joinIntoString ("|")) << c.path;

    // A file without tags of its own falls back to them; unreadable audio still gets them.
    EXPECT_EQ (LoopLibrary::getTagsFromFile (makeAudio (loops.getChildFile ("deep_bass_loop.wav"))), juce::StringArray ("Bass"));
    EXPECT_EQ (LoopLibrary::getTagsFromFile (makeOther (loops.getChildFile ("snare hit.wav"))), juce::StringArray ("Drums"));

    // An Apple loop's key is a tag of its own.
    EXPECT_EQ (LoopLibrary::getTagsFromAiff (makeAudio (loops.getChildFile ("guitar.aiff"), "basc", "2")), juce::StringArray ("major"));
    // Uses the file made by the statement above, so the two must stay in this order. The general
    // function has to reach the same tag as the AIFF one.
    EXPECT_EQ (LoopLibrary::getTagsFromFile (loops.getChildFile ("guitar.aiff")), juce::StringArray ("major"));
}

TEST_F (LoopLibraryTest, TagEditsMadeDuringAScanAreKept)
{
    auto a = makeAudio (loops.getChildFile ("a.wav"));
    auto b = makeAudio (loops.getChildFile ("b.wav"));
    auto library = openLibrary();
    // Only a.wav is in the library at the start. The scan has to find b.wav, and c.wav joins while
    // it runs, which makes the three items expected later.
    library->addLoop (a);

    // The scan cannot install before the message loop runs again: the edits fall inside it.
    library->scanForLoops (false, true);
    EXPECT_TRUE (library->isScanning());
    EXPECT_TRUE (bubbleShown ("Loop scan started (see task list for progress)"));

    // A second request during a scan is answered with a message.
    library->scanForLoops (false, true);
    EXPECT_TRUE (bubbleShown ("Loop scan in progress, cancel the current scan to start a new one"));

    // The scan's result has to be merged with this edit and with c.wav below. Putting it in place
    // of the list would lose both, as c.wav lies outside the loop folder and the scan does not
    // find it.
    setTags (library->findLoop (a.getFullPathName()), { "edited" });
    auto late = makeAudio (appDataFolder.getChildFile ("late/c.wav"));
    library->addLoop (late);

    waitForScan (*library);
    // Waited for separately, because the message may come after isScanning has turned false.
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return bubbleShown ("Finished loop scan"); }));

    EXPECT_EQ (library->getState().getNumChildren(), 3);
    EXPECT_EQ (getTags (library->findLoop (a.getFullPathName())), juce::StringArray ("edited"));
    EXPECT_TRUE (library->containsLoop (b.getFullPathName()));
    EXPECT_TRUE (library->containsLoop (late.getFullPathName()));

    // A scan from scratch keeps only what the files give.
    library->scanForLoops (true, false);
    waitForScan (*library);
    // Starting over drops c.wav, which lies outside the loop folder, and leaves two of the three.
    // The tag "edited" goes as well, since neither a.wav nor its name gives any tag.
    EXPECT_EQ (library->getState().getNumChildren(), 2);
    EXPECT_TRUE (getTags (library->findLoop (a.getFullPathName())).isEmpty());
}

TEST_F (LoopLibraryTest, FilesOutsideTheLoopFoldersAreImportedUnderFreeNamesOrAddTheirFolders)
{
    auto library = openLibrary();
    auto first = makeAudio (appDataFolder.getChildFile ("one/x.wav"));
    // Has the same name as the first file but is made longer below, 240 samples against 80, so the
    // sizes tell the two copies apart.
    auto second = makeAudio (appDataFolder.getChildFile ("two/x.wav"));
    EXPECT_TRUE (fervaline_test::runSox ({ "-n", "-r", "8000", "-c", "1", "-b", "16", second.getFullPathName(), "trim", "0", "0.03" }));

    int asked = 0;
    LoopLibrary::NewLoopsChoice answer;
    // The lambda captures by reference, so giving answer a new value changes what the next
    // question returns. Left as constructed, it means Cancel.
    library->setNewLoopsQuestion ([&] { ++asked; return answer; });

    // Cancel: nothing happens.
    juce::StringArray paths { first.getFullPathName() };
    // Importing rewrites the entries of paths to point at the copies, so a cancelled call must
    // leave them as they were.
    library->ensureFilesInLoopFolders (paths);
    EXPECT_EQ (asked, 1);
    EXPECT_EQ (paths[0], first.getFullPathName());
    EXPECT_FALSE (library->isScanning());

    // Import, remembered: two loops of one name are both kept, neither replaced.
    answer = { 1, true };
    // No inside.wav is ever made: lying in the loop folder is enough for its path to be left
    // alone.
    paths = { first.getFullPathName(), second.getFullPathName(), loops.getChildFile ("inside.wav").getFullPathName() };
    library->ensureFilesInLoopFolders (paths);
    waitForScan (*library);

    const auto userFolder = LoopLibrary::getUserLoopPaths (false);
    // The first file finds x.wav free, the second becomes "x (2).wav", and importing the first
    // again later gives "x (3).wav". Equal content does not save a copy; only the name decides.
    EXPECT_EQ (paths[0], userFolder.getChildFile ("x.wav").getFullPathName());
    EXPECT_EQ (paths[1], userFolder.getChildFile ("x (2).wav").getFullPathName());
    EXPECT_EQ (paths[2], loops.getChildFile ("inside.wav").getFullPathName());
    EXPECT_EQ (juce::File (paths[0]).getSize(), first.getSize());
    EXPECT_EQ (juce::File (paths[1]).getSize(), second.getSize());
    // The answer 1 meant Import, but the remembered mode counts from 0: Import is stored as 0, and
    // Add path is 1.
    EXPECT_EQ (LoopLibrary::getNewLoopMode(), 0);

    // Remembered: the next import asks nothing.
    paths = { first.getFullPathName() };
    library->ensureFilesInLoopFolders (paths);
    waitForScan (*library);
    // Still the two questions from Cancel and Import.
    EXPECT_EQ (asked, 2);
    EXPECT_EQ (paths[0], userFolder.getChildFile ("x (3).wav").getFullPathName());

    // Add path: each folder once, after a ";".
    LoopLibrary::setNewLoopMode (1);
    // Three paths but only two folders, since y.wav is a sibling of the first file and need not
    // exist. The folders "one" and "two" are each added a single time, in the order of the files.
    paths = { first.getFullPathName(), first.getSiblingFile ("y.wav").getFullPathName(), second.getFullPathName() };
    library->ensureFilesInLoopFolders (paths);
    waitForScan (*library);
    EXPECT_EQ (LoopLibrary::getLoopPaths(), loops.getFullPathName() + ";" + first.getParentDirectory().getFullPathName()
                                              + ";" + second.getParentDirectory().getFullPathName());
    // Adding a folder also has to scan it, or its loops would not be in the list yet.
    EXPECT_TRUE (library->containsLoop (second.getFullPathName()));
}

TEST_F (LoopLibraryTest, LoopPathsAreReadForgivingly)
{
    auto inner = loops.getChildFile ("inner");
    inner.createDirectory();
    makeAudio (inner.getChildFile ("a.wav"));

    // A folder linked into itself is searched once, not forever.
    ASSERT_TRUE (loops.createSymbolicLink (inner.getChildFile ("again"), true));

    const auto cwd = juce::File::getCurrentWorkingDirectory();
    // Splitting at ";" gives six pieces, three of them blank. The other three lose their quotes
    // and outer spaces, and the relative one is taken from the current directory. A folder that
    // does not exist still keeps its place in the list.
    LoopLibrary::setLoopPaths ("  ;\"" + loops.getFullPathName() + "\";;relative/folder; " + appDataFolder.getChildFile ("missing").getFullPathName() + " ;");
    const auto folders = LoopLibrary::getSearchPath();
    // Stops here on a wrong count, because the lines below index into the list.
    ASSERT_EQ (folders.size(), 3);
    EXPECT_EQ (folders[0], loops);
    EXPECT_EQ (folders[1], cwd.getChildFile ("relative/folder"));
    EXPECT_EQ (folders[2], appDataFolder.getChildFile ("missing"));

    // The user loop folder joins when it lies inside a loop folder.
    GlobalFunctions::setSettingValue (Keys::userLoopPaths, loops.getChildFile ("mine").getFullPathName());
    EXPECT_EQ (LoopLibrary::getSearchPath().getLast(), loops.getChildFile ("mine"));

    const auto tree = scanNow ({}, LoopScanOptions::fromSettings());
    // Following the link would list a.wav a second time below inner/again. A single name also
    // shows that missing folders do not stop the scan.
    EXPECT_EQ (namesIn (tree, loops), juce::StringArray ("inner/a.wav"));
}
