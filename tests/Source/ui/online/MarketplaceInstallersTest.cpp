/*
 * Runs the MarketplaceInstallers functions on small files made on the spot and checks archives,
 * name clashes, presets, signed plug-ins, installers and the closing message. Most tests build
 * their input in the work folder, call an install function with an empty Results, then compare the
 * records it gained with what really lies on disk. The fixture's seams stand in for the desktop
 * and the plug-in scanner, so revealed and scanned tell what would have been opened or loaded. The
 * cases of one test share the fixture's folders, so each pass first clears what an earlier one
 * could have left.
 */
#include "MarketplaceTestFixture.h"

#include "projects/PresetLibrary.h"
#include "ui/online/DownloadSignature.h"
#include "ui/online/MarketplaceSettingKeys.h"

using namespace fervaline_engine;
using namespace MarketplaceInstallers;
using namespace MarketplaceAssetTypes;

namespace
{
    // Adds a work folder for the downloads and a loaded loop library to the marketplace fixture.
    // The work folder lies inside home, beside Loops, so a file that climbs out of it still lands
    // where a test can look for it.
    class MarketplaceInstallersTest  : public fervaline_test::MarketplaceTest
    {
    protected:
        void SetUp() override
        {
            // The base class goes first: it creates home, from which work is built.
            MarketplaceTest::SetUp();
            work = home.getChildFile ("work");
            ASSERT_TRUE (work.createDirectory().wasOk());
            // The library does not load at once, so messages are pumped for up to 10 seconds.
            // Without the wait a test could ask containsLoop of a library that is still filling.
            ASSERT_TRUE (fervaline_test::pumpUntil ([this] { return loopLibrary->isLoaded(); }, 10000));
        }

        // Gives each record as name/type in the order it was added, such as "kick.wav/audioFile".
        // Joined with commas, one comparison then covers names, types, number and order.
        juce::StringArray recordNames (const Results& results)
        {
            juce::StringArray names;

            for (auto& r : results)
                names.add (r.name + "/" + getAssetTypeName (r.type));

            return names;
        }

        // Lists everything below the folder by relative path. Folders are listed as well, so an
        // unpacking folder left behind shows up even when it is empty. A folder that does not
        // exist gives an empty list, which the cases that install nothing rely on.
        static juce::StringArray filesIn (const juce::File& folder)
        {
            juce::StringArray names;

            for (auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, true, "*", juce::File::FollowSymlinks::no))
                names.add (f.getRelativePathFrom (folder));

            // Directory listings come in no fixed order, so the names are sorted, with case, to
            // compare them as one string. "kick(2).wav" comes before "kick.wav" because "(" sorts
            // before ".".
            names.sort (false);
            return names;
        }

        // All SharedResourcePointers of this type share one object, so holding it here keeps the
        // same library alive through the whole test.
        juce::SharedResourcePointer<LoopLibrary> loopLibrary;
        juce::File work;
    };
}

// Each archive by what it holds: audio reaches the loops folder and library, nested archives are
// unpacked in turn, links, "../" and absolute entries are left out, and nothing is left behind.
TEST_F (MarketplaceInstallersTest, ArchivesInstallTheirAudioAndNothingThatLeavesTheirFolder)
{
    // Input for the "nested" case only, but it stays in the work folder throughout, which is why
    // every case expects to find it there beside download.zip.
    const auto inner = work.getChildFile ("inner.zip");
    ASSERT_TRUE (makeZip (inner, { "snare.wav=wav" }));

    // records and loopFiles are comma-joined lists as recordNames and filesIn give them; an empty
    // one means that nothing was recorded or installed.
    struct Case { const char* name; juce::StringArray entries; const char* records; const char* loopFiles; };
    const Case cases[] = {
        { "audio and text",   { "pack/kick.wav=wav", "pack/readme.txt=text" },          "kick.wav/audioFile",   "kick.wav" },
        { "unknown only",     { "readme.txt=text", "notes.pdf=text" },                  "",                     "" },
        { "nested",           { "inner.zip=zip:" + inner.getFullPathName() },           "snare.wav/audioFile",  "snare.wav" },
        { "symlink",          { "link.wav=link:/etc/passwd", "ok.wav=wav" },            "ok.wav/audioFile",     "ok.wav" },
        { "climbing out",     { "../../escape.wav=wav", "/abs.wav=wav" },               "",                     "" },
        { "macOS leftovers",  { "__MACOSX/._kick.wav=text", "real.wav=wav" },           "real.wav/audioFile",   "real.wav" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case starts without a loops folder. Otherwise kick.wav from the first case would
        // still be listed in the second, which expects nothing.
        loops.deleteRecursively();
        const auto zip = work.getChildFile ("download.zip");
        ASSERT_TRUE (makeZip (zip, c.entries));

        Results results;
        // Success is expected even where nothing gets installed, as in "unknown only" and
        // "climbing out". Only the records tell a caller whether an archive held something usable.
        EXPECT_TRUE (installDownloadedItem (zip, nullptr, nullptr, results, MarketplaceAssetTypes::zip).wasOk());
        EXPECT_EQ (juce::String (c.records), recordNames (results).joinIntoString (","));
        EXPECT_EQ (juce::String (c.loopFiles), filesIn (loops).joinIntoString (","));

        // A record must point at a file the library already knows, so the library has to be
        // updated before the install call returns; nothing pumps messages in between.
        for (auto& r : results)
            EXPECT_TRUE (loopLibrary->containsLoop (r.file)) << r.file;

        // Only the archive itself is left in its folder; nothing escaped beside or above it.
        EXPECT_EQ ("download.zip,inner.zip", filesIn (work).joinIntoString (","));
        // "../../escape.wav" unpacked in a folder directly below work would end up here: one step
        // up is work, two steps up is home.
        EXPECT_FALSE (home.getChildFile ("escape.wav").exists());
        EXPECT_FALSE (juce::File ("/abs.wav").exists());
    }

    // A corrupt archive unpacks nothing and is no failure of its own.
    const auto corrupt = work.getChildFile ("corrupt.zip");
    // The file begins with the bytes of a real zip entry header, so looking at the start alone
    // would take it for an archive; it fails only when its contents are read.
    ASSERT_TRUE (corrupt.replaceWithText ("PK\x03\x04 not really a zip"));
    Results results;
    EXPECT_TRUE (unzipAssets (corrupt, nullptr, nullptr, results).wasOk());
    EXPECT_TRUE (results.isEmpty());
}

// Archives inside archives stop at the nesting limit.
TEST_F (MarketplaceInstallersTest, NestingStopsAtTheLimit)
{
    // Builds a chain from the inside out: level0.zip holds the audio, and each further level holds
    // the one before it as l.zip. level4.zip is the outermost, so five archives must be opened to
    // reach deep.wav.
    auto current = work.getChildFile ("level0.zip");
    ASSERT_TRUE (makeZip (current, { "deep.wav=wav" }));

    for (int level = 1; level <= 4; ++level)
    {
        auto outer = work.getChildFile ("level" + juce::String (level) + ".zip");
        ASSERT_TRUE (makeZip (outer, { "l.zip=zip:" + current.getFullPathName() }));
        current = outer;
    }

    for (int limit : { 5, 3 })
    {
        SCOPED_TRACE (limit);
        // Only the third value changes between the passes. With 6 the five archives can all be
        // opened and deep.wav gives one record; with 4 the walk ends before level0.zip and there
        // is none.
        setZipLimits ({ (juce::int64) 1 << 30, 10000, limit + 1 });
        loops.deleteRecursively();
        Results results;
        unzipAssets (current, nullptr, nullptr, results);
        EXPECT_EQ (limit == 5 ? 1 : 0, results.size());
    }

    // The limits are not part of the fixture and outlast this test, so they are put back to their
    // defaults for whatever runs next.
    setZipLimits ({});
}

// A name taken in the loops folder: the user deletes the old file, keeps both or cancels.
TEST_F (MarketplaceInstallersTest, AClashAsksWhetherToReplaceOrKeepBoth)
{
    const auto source = work.getChildFile ("kick.wav");
    ASSERT_TRUE (makeWav (source));

    // The answers are the results of the question box: 1 replaces the old file, 2 keeps both and 0
    // cancels. After a cancel the returned File is empty, so its name is too.
    struct Case { int answer; const char* expected; const char* loopFiles; };
    const Case cases[] = {
        { 1, "kick.wav",      "kick.wav" },
        { 2, "kick(2).wav",   "kick(2).wav,kick.wav" },
        { 0, "",              "kick.wav" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.answer);
        loops.deleteRecursively();
        ASSERT_TRUE (loops.createDirectory().wasOk());
        // The old file is three bytes of text under the name of a WAV, so its size later tells
        // whether it was replaced.
        ASSERT_TRUE (loops.getChildFile ("kick.wav").replaceWithText ("old"));
        // Items from the previous case have to go, because the check below expects exactly one
        // question. The answer is queued before the call that asks for it.
        services.clearShownItems();
        services.addAnswer (c.answer);

        const auto copied = copyIntoFolder (loops, source, nullptr);
        EXPECT_EQ (juce::String (c.expected), copied.getFileName());
        EXPECT_EQ (juce::String (c.loopFiles), filesIn (loops).joinIntoString (","));
        ASSERT_EQ (1u, services.getShownItems().size());
        EXPECT_EQ ("File Already Exists", services.getShownItems()[0].title);

        // The name is the same before and after a replacement, so the size is compared: about 8.8
        // kB for the new WAV against 3 bytes for the old text.
        if (c.answer == 1)
        {
            EXPECT_EQ (source.getSize(), copied.getSize());
        }
    }
}

// Presets from outside: a rack without a name becomes "Downloaded Rack" tagged "Rack"; what is
// not XML is refused.
TEST_F (MarketplaceInstallersTest, PresetsAndRacksReachThePresetLibrary)
{
    juce::SharedResourcePointer<PresetLibrary> presets;
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return presets->isLoaded(); }, 10000));
    // The library may already hold presets, so the test counts from here rather than from zero.
    const auto before = presets->getState().getNumChildren();

    const juce::String rack ("<RACKFILTER id=\"1\"/>");
    juce::MemoryBlock bytes (rack.toRawUTF8(), rack.getNumBytesAsUTF8());
    // The preset comes from memory alone, with no file given. The block holds just the text's
    // UTF-8 bytes, without a terminating zero.
    EXPECT_TRUE (importPreset ({}, &bytes).wasOk());
    ASSERT_EQ (before + 1, presets->getState().getNumChildren());

    // A new preset is appended, so it is the last child.
    auto added = presets->getState().getChild (presets->getState().getNumChildren() - 1);
    EXPECT_EQ ("Downloaded Rack", added["name"].toString());
    EXPECT_EQ ("Rack", added["tags"].toString());

    const juce::String junk ("not a preset");
    juce::MemoryBlock junkBytes (junk.toRawUTF8(), junk.getNumBytesAsUTF8());
    EXPECT_EQ ("Failed to import preset", importPreset ({}, &junkBytes).getErrorMessage());
}

// Plug-ins are scanned only when a trusted key signed them: unsigned, tampered, signed by
// another key or with no key configured, they are refused and never reach the plug-in folder.
TEST_F (MarketplaceInstallersTest, OnlyPluginsSignedByATrustedKeyAreScanned)
{
    // TestSigningKey writes fixed file names, so each key needs a folder of its own or the second
    // would overwrite the first.
    ASSERT_TRUE (work.getChildFile ("trusted").createDirectory().wasOk() && work.getChildFile ("other").createDirectory().wasOk());
    const fervaline_test::TestSigningKey trusted (work.getChildFile ("trusted")), other (work.getChildFile ("other"));
    ASSERT_TRUE (trusted.ok && other.ok) << "openssl did not make the test keys";

    // signer names the key that signs the file, or is empty for no signature. tamper changes the
    // file after signing, and configured says whether the public key is put in the settings.
    struct Case { const char* name; const char* signer; bool tamper; bool configured; bool installed; };
    const Case cases[] = {
        { "signed",          "trusted", false, true,  true },
        { "unsigned",        "",        false, true,  false },
        { "tampered",        "trusted", true,  true,  false },
        { "another key",     "other",   false, true,  false },
        { "no trusted keys", "trusted", false, false, false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        scanned.clear();
        const auto folder = getPluginsDownloadFolder();
        // Removes the plug-in an earlier case installed; otherwise the "signed" case would make
        // the refused ones look installed.
        folder.deleteRecursively();

        const auto plugin = work.getChildFile ("Chorus.vst3");
        ASSERT_TRUE (plugin.replaceWithText ("pretend module code"));
        // The file's text is the same in every case, so a signature left over from "signed" would
        // also match in "unsigned".
        DownloadSignature::getSignatureFile (plugin).deleteFile();

        const auto* signer = juce::String (c.signer) == "trusted" ? &trusted : juce::String (c.signer) == "other" ? &other : nullptr;
        ASSERT_TRUE (signer == nullptr || signer->sign (plugin));
        // Has to come after signing: the added "!" makes the contents differ from what was signed.
        ASSERT_TRUE (! c.tamper || plugin.appendText ("!"));

        GlobalFunctions::setSettingValue (MarketplaceSettingKeys::trustedDownloadKeys, c.configured ? trusted.publicKey : juce::String());

        Results results;
        const auto outcome = installDownloadedItem (plugin, nullptr, nullptr, results, MarketplaceAssetTypes::plugin);
        EXPECT_EQ (c.installed, outcome.wasOk()) << outcome.getErrorMessage();
        // The scanner seam notes each file it is given, so an empty list proves that a refused
        // file was turned away before scanning, not after.
        EXPECT_EQ (c.installed ? 1 : 0, scanned.size());
        EXPECT_EQ (c.installed, getPluginsDownloadFolder().getChildFile ("Chorus.vst3").existsAsFile());

        if (c.installed)
        {
            // The name comes from the description that the fixture's scanner returns, not from the
            // file name Chorus.vst3.
            EXPECT_EQ ("Test Chorus/plugin", recordNames (results).joinIntoString (","));
        }
        else
        {
            EXPECT_TRUE (outcome.getErrorMessage().startsWith ("The plugin was not installed")) << outcome.getErrorMessage();
        }
    }
}

// Installers are kept in the Downloads folder and shown, never started.
TEST_F (MarketplaceInstallersTest, InstallersAreKeptAndShownButNeverRun)
{
    const auto installer = work.getChildFile ("Setup.msi");
    // In truth a shell script, made executable on the next line. If anything started it, it would
    // create the file "ran", which the end of the test looks for.
    ASSERT_TRUE (installer.replaceWithText ("#!/bin/sh\ntouch " + work.getChildFile ("ran").getFullPathName() + "\n"));
    installer.setExecutePermission (true);

    Results results;
    ASSERT_TRUE (installDownloadedItem (installer, nullptr, nullptr, results, pluginInstaller).wasOk());
    EXPECT_EQ ("Setup.msi/pluginInstaller", recordNames (results).joinIntoString (","));
    EXPECT_TRUE (getDownloads().getChildFile ("Setup.msi").existsAsFile());
    // The joined list equals a single path, so the file was shown exactly once.
    EXPECT_EQ (getDownloads().getChildFile ("Setup.msi").getFullPathName(), revealed.joinIntoString (","));
    // A process started by mistake would need a moment to run, so the test waits before it looks
    // for its trace.
    fervaline_test::pumpFor (200);
    EXPECT_FALSE (work.getChildFile ("ran").exists());
}

// The closing message: a notification naming where the items went, or the question about a
// download that only reached the Downloads folder.
TEST_F (MarketplaceInstallersTest, TheSummarySaysWhereTheItemsWent)
{
    // The records are written by hand, since the summary works from them and no install has to
    // run.
    Results audio;
    audio.add ({ "kick.wav", "", "/l/kick.wav", nullptr, audioFile });
    showDownloadSummary (audioFile, "Kick", audio);
    showDownloadSummary (MarketplaceAssetTypes::zip, "Pack", audio);

    EXPECT_EQ ("Kick: Download Complete\nYou can now find \"Kick\" in your loop library,"
               "Pack: Download Complete\nAll assets imported",
               getShownDescriptions().joinIntoString (","));

    // The one record has type unknown and a path in Downloads, which is what makes the summary ask
    // instead of notify.
    Results onlyCopied;
    onlyCopied.add ({ "pack.zip", "", getDownloads().getChildFile ("pack.zip").getFullPathName(), nullptr, unknown });
    // Answer 1 accepts the offer to show the file, so its path appears in revealed below.
    services.addAnswer (1);
    showDownloadSummary (MarketplaceAssetTypes::zip, "Pack", onlyCopied);
    ASSERT_FALSE (services.getShownItems().empty());
    EXPECT_EQ ("Marketplace Item Downloaded", services.getShownItems().back().title);
    EXPECT_EQ (getDownloads().getChildFile ("pack.zip").getFullPathName(), revealed.joinIntoString (","));
    // Still the two notifications from above: the question took the place of a third.
    EXPECT_EQ (2, getShownDescriptions().size());
}
