/*
 * Starts the preset library on files and settings the tests make, then checks the tree it holds,
 * the messages it shows and the files it writes. The test class supplies a library path in a
 * scratch folder, and openLibrary constructs a library there and pumps messages until it has
 * loaded, so the tests read a finished state. Small helpers build preset trees by hand, and the
 * expectations often address children by position, so the order of the 15 factory racks and the
 * user's presets matters throughout. Static functions for duplicates, copies and stripping are
 * tested on bare trees without opening a library.
 */
#include "support/fervaline_LogCapture.h"
#include "support/fervaline_ServicesTest.h"
#include "support/fervaline_UnwritableFolder.h"

#include "projects/PresetFiles.h"
#include "projects/PresetLibrary.h"

#include <fervaline_engine/project/fervaline_ProjectItemID.h>
#include <fervaline_engine/utilities/fervaline_OutsideXml.h>

#include <set>

namespace
{
    using namespace fervaline_engine;

    // The order counts as well as the names: a first start must list the racks exactly so. The
    // tests also use positions from here, such as 1 for "Big Mess" and 14 for "Stereo Pass Thru",
    // and the literal 15 for the length, so a new rack means changing those numbers too.
    const char* const factoryNames[] =
    {
        "Bass Buzz Delay", "Big Mess", "Crossover - 2 Band", "Crossover - 4 Band", "Dance Kick",
        "Delayed High Feedback Buzz Delay", "Delay (chorus)", "Delay (Haas)", "Delay (phaser)",
        "MIDI channel splitter", "Mono Pass Thru", "MS Matrix", "Phased Delay", "Sampler Rack", "Stereo Pass Thru",
    };

    // A parse failure is recorded with the parser's message but doesn't stop the caller, which
    // then gets null.
    std::unique_ptr<juce::XmlElement> parseXml (const juce::String& text)
    {
        juce::String error;
        auto xml = OutsideXml::parseXml (text, error);
        EXPECT_NE (xml, nullptr) << error;
        return xml;
    }

    // Empty tags leave the property out instead of storing an empty one, and an empty filterType
    // gives a preset without content, to which a test can append its own children.
    juce::ValueTree preset (const juce::String& name, const juce::String& tags, const juce::String& filterType)
    {
        juce::ValueTree p ("PRESET");
        p.setProperty ("name", name, nullptr);

        if (tags.isNotEmpty())
            p.setProperty ("tags", tags, nullptr);

        if (filterType.isNotEmpty())
            p.appendChild (juce::ValueTree ("FILTER").setProperty ("type", filterType, nullptr), nullptr);

        return p;
    }

    // Keeps the order of the children, so a joined list checks the order and the names in one
    // comparison.
    juce::StringArray namesOf (const juce::ValueTree& presets)
    {
        juce::StringArray names;

        for (auto p : presets)
            names.add (p["name"].toString());

        return names;
    }

    /** A rack of two plug-ins wired input -> a -> b -> output, inside a rack plug-in. */
    juce::ValueTree rackPluginWithGraph()
    {
        // The references inside are what matters: rackType repeats the id of the RACKFILTER, and
        // the connections name the plug-ins by their ids. The two instances are children 0 and 1
        // and the connections children 2 to 4, which the ID test relies on.
        return juce::ValueTree::fromXml (R"(
            <FILTER type="rack" rackType="1a2b" id="0/77">
              <RACKFILTER id="1a2b" name="Wired">
                <FILTERINSTANCE><FILTER type="delay" id="0/10"/></FILTERINSTANCE>
                <FILTERINSTANCE><FILTER type="chorus" id="0/20" __TEXT="state"/></FILTERINSTANCE>
                <FILTERCONNECTION src="0/0" srcPin="1" dst="0/10" dstPin="1"/>
                <FILTERCONNECTION src="0/10" srcPin="1" dst="0/20" dstPin="1"/>
                <FILTERCONNECTION src="0/20" srcPin="1" dst="0/0" dstPin="1"/>
              </RACKFILTER>
            </FILTER>)");
    }

    class PresetLibraryTest  : public fervaline_test::SettingsStoresTest
    {
    protected:
        void SetUp() override
        {
            // The base class goes first, because the library path is built from its appDataFolder.
            SettingsStoresTest::SetUp();
            libraryFile = appDataFolder.getChildFile (PresetLibrary::libraryFileName);
        }

        // Empty settings text passes null, which stands for a start without old settings to
        // import. The wait is needed because the constructor can return before loading has ended.
        std::unique_ptr<PresetLibrary> openLibrary (const juce::String& settingsText = {})
        {
            auto library = std::make_unique<PresetLibrary> (libraryFile, settingsText.isEmpty() ? nullptr : parseXml (settingsText));
            EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return library->isLoaded(); }));
            return library;
        }

        // Picks out the warnings by title and leaves other kinds of shown items aside.
        juce::StringArray warningsShown()
        {
            juce::StringArray titles;

            for (auto& item : services.getShownItems())
                if (item.kind == "warning")
                    titles.add (item.title);

            return titles;
        }

        juce::File libraryFile;
    };
}

//==============================================================================
TEST_F (PresetLibraryTest, FirstAndSecondStartsGiveTheFactoryRacksAndImportOldPresetsOnce)
{
    // Each entry covers one import rule. "Punch" gets its plug-in type as prefix and tag, the
    // preset without a filter is left out, and the one under PLUGIN_ID gets neither prefix nor
    // tag. Of the two racks, which both bear factory names, only "Crossover - 2 Band" comes
    // through. A setting without a container adds nothing.
    const juce::String settings = R"(<USERSETTINGS>
        <SETTING name="presets_compressor"><PRESETS><PRESET name="Punch"><FILTER type="compressor">old state</FILTER></PRESET>
                                                   <PRESET name="no filter"/></PRESETS></SETTING>
        <SETTING name="presets_PLUGIN_ID_1234"><PRESETS><PRESET name="Plain"><FILTER type="vst"/></PRESET></PRESETS></SETTING>
        <SETTING name="RackPresets"><RACKPRESETS><RACKFILTER name="Bass Buzz Delay" id="1"/>
                                                 <RACKFILTER name="Crossover - 2 Band" id="2"/></RACKPRESETS></SETTING>
        <SETTING name="presets_nocontainer"/>
      </USERSETTINGS>)";

    // On a first start the factory racks take positions 0 to 14 and the imported presets follow at
    // 15, 16 and 17.
    juce::StringArray expected (factoryNames, 15);
    expected.addArray ({ "compressor: Punch", "Plain", "Crossover - 2 Band" });

    {
        // The inner scope ends this library before the second one opens the same file.
        auto library = openLibrary (settings);
        const auto& tree = library->getState();
        EXPECT_EQ (namesOf (tree).joinIntoString ("|"), expected.joinIntoString ("|"));
        // This flag in the stored tree marks the import as done; the next start depends on it.
        EXPECT_TRUE ((bool) tree["importedUserSettingsPresets"]);

        for (int i = 0; i < 15; ++i)
        {
            // The builtIn mark tells a factory rack from a user's preset of the same name:
            // position 2 has it, the imported "Crossover - 2 Band" at 17 doesn't.
            EXPECT_TRUE ((bool) tree.getChild (i)["builtIn"]) << i;
            EXPECT_EQ (tree.getChild (i)["tags"].toString(), "Rack");
            EXPECT_TRUE (tree.getChild (i).getChild (0).hasType ("RACKFILTER"));
        }

        EXPECT_EQ (tree.getChild (15)["tags"].toString(), "compressor");
        EXPECT_EQ (tree.getChild (15).getChild (0)["DATA"].toString(), "old state");     // element text kept as DATA
        EXPECT_FALSE (tree.getChild (16).hasProperty ("tags"));
        EXPECT_EQ (tree.getChild (17)["tags"].toString(), "Rack");
        EXPECT_FALSE ((bool) tree.getChild (17)["builtIn"]);
    }

    // The second start reads the file the first wrote and imports nothing again; the factory
    // racks are made anew after the user's presets.
    auto library = openLibrary (settings);
    // The same settings are passed again, so a repeated import would show up here as extra names.
    juce::StringArray secondStart { "compressor: Punch", "Plain", "Crossover - 2 Band" };
    secondStart.addArray (juce::StringArray (factoryNames, 15));
    EXPECT_EQ (namesOf (library->getState()).joinIntoString ("|"), secondStart.joinIntoString ("|"));
}

TEST_F (PresetLibraryTest, DuplicatesGoAndDroppedPresetsAreNamedInTheLog)
{
    // Six presets are stored. One equal twin, "Nested" and the changed factory rack go, which
    // leaves three.
    juce::ValueTree stored ("PRESETS");
    stored.setProperty ("importedUserSettingsPresets", true, nullptr);
    stored.appendChild (preset ("Twin", "a", "delay"), nullptr);
    stored.appendChild (preset ("Twin", "a", "delay"), nullptr);         // the same: goes
    stored.appendChild (preset ("Twin", "b", "delay"), nullptr);         // other tags: stays

    // A preset inside a preset is dropped when its inner filter is a "reverb", but the next one,
    // with a "vst" inside, is kept.
    auto nested = preset ("Nested", {}, {});
    nested.appendChild (preset ("Inner", {}, "reverb"), nullptr);
    stored.appendChild (nested, nullptr);

    auto nestedVst = preset ("Nested vst", {}, {});
    nestedVst.appendChild (preset ("Inner", {}, "vst"), nullptr);
    stored.appendChild (nestedVst, nullptr);

    // A factory rack the user tagged: made anew, so the tag goes; the log says so.
    auto tagged = preset ("Big Mess", "mine", {});
    tagged.setProperty ("builtIn", true, nullptr);
    tagged.appendChild (juce::ValueTree ("RACKFILTER"), nullptr);
    stored.appendChild (tagged, nullptr);
    // Stops the test on failure, since without this file the library would make an ordinary first
    // start and the checks below would mean nothing.
    ASSERT_TRUE (PresetLibrary::writeTreeToFile (libraryFile, stored));

    // Must exist before the library opens, because the dropped presets are logged during loading.
    fervaline_test::LogCapture log;
    auto library = openLibrary();
    // The factory racks are made anew after the user's presets.
    auto names = namesOf (library->getState());
    // Three kept presets and 15 factory racks.
    EXPECT_EQ (names.size(), 18);
    // Cuts out the factory racks, which start at position 3 behind the user's presets.
    names.removeRange (3, 15);
    EXPECT_EQ (names.joinIntoString ("|"), "Twin|Twin|Nested vst");
    // Position 4 is the second factory rack: 3 user presets come first, and "Big Mess" has index 1
    // among the factory names.
    EXPECT_EQ (library->getState().getChild (4)["name"].toString(), "Big Mess");
    EXPECT_EQ (library->getState().getChild (4)["tags"].toString(), "Rack");

    EXPECT_TRUE (log.contains ("*** ERROR: the preset \"Nested\" was dropped"));
    EXPECT_TRUE (log.contains ("*** ERROR: the preset \"Big Mess (the changes to a factory rack)\" was dropped"));
    // The count is 2, for "Nested" and "Big Mess"; the removed twin isn't reported as a loss. The
    // message is waited for, as it may be shown after loading has ended.
    EXPECT_TRUE (fervaline_test::pumpUntil ([&]
    {
        for (auto& item : services.getShownItems())
            if (item.text == "2 presets were dropped while loading the preset library (their names are in the log)")
                return true;

        return false;
    }));
}

TEST_F (PresetLibraryTest, TheHashedDuplicateRemovalKeepsWhatTheQuadraticOneKeeps)
{
    juce::ValueTree presets ("PRESETS");
    // The fixed seed makes a failure repeatable.
    juce::Random random (7);

    // There are 40 names, 2 tags, 2 types and 3 levels, so 480 possible presets. With 300 draws
    // many pairs come out equal, while many others differ in a single property.
    for (int i = 0; i < 300; ++i)
    {
        auto p = preset ("P" + juce::String (random.nextInt (40)), random.nextBool() ? "x" : "y", random.nextBool() ? "eq" : "delay");
        // Set on the filter and not on the preset, so some presets differ only in a child. A hash
        // or comparison that looked at the top level alone would remove too many.
        p.getChild (0).setProperty ("level", random.nextInt (3), nullptr);
        presets.appendChild (p, nullptr);
    }

    // The reference: each preset against every earlier one.
    auto reference = presets.createCopy();

    // Going backwards keeps the indices still to be visited valid after a removal, and the first
    // of several equals survives. With equals at 2, 5 and 9, first 9 and then 5 is removed, and 2
    // stays.
    for (int p = reference.getNumChildren(); --p >= 0;)
        for (int earlier = 0; earlier < p; ++earlier)
            if (reference.getChild (earlier).isEquivalentTo (reference.getChild (p)))
            {
                reference.removeChild (p, nullptr);
                // The preset at p is gone, so comparing on would test whichever preset moved into
                // its place.
                break;
            }

    // Works on a copy of its own, so that presets keeps its full count for the check below.
    auto hashed = presets.createCopy();
    PresetLibrary::removeDuplicatePresets (hashed);
    EXPECT_LT (hashed.getNumChildren(), presets.getNumChildren());      // the fixture has duplicates
    // The comparison includes the order of the children, so keeping a later twin in place of the
    // first would fail as well.
    EXPECT_TRUE (hashed.isEquivalentTo (reference));
}

TEST_F (PresetLibraryTest, AnUnreadableLibraryIsKeptAndTheLibraryStartsWithTheFactoryRacks)
{
    // Written by hand in the binary form of a ValueTree: type name, number of properties, number
    // of children. Each round declares one child and the next round supplies it, so a reader that
    // recurses without a limit would go 20000 calls deep.
    juce::MemoryOutputStream deep;

    for (int i = 0; i < 20000; ++i)
    {
        deep.writeString ("PRESETS");
        deep.writeCompressedInt (0);
        deep.writeCompressedInt (1);
    }

    juce::MemoryOutputStream huge;
    huge.writeString ("PRESETS");
    huge.writeCompressedInt (0);
    // Declares 2147483647 children with no bytes behind them. A reader that believed the count
    // would reserve memory or loop for nothing.
    huge.writeCompressedInt (0x7fffffff);

    juce::MemoryOutputStream wrongRoot;
    // A well-formed tree whose only fault is its type.
    juce::ValueTree ("TRACK").writeToStream (wrongRoot);

    juce::MemoryOutputStream whole;
    auto good = juce::ValueTree ("PRESETS");
    good.appendChild (preset ("A", {}, "eq"), nullptr);
    good.writeToStream (whole);

    struct Case { const char* name; juce::MemoryBlock bytes; };
    const Case cases[] =
    {
        { "cut short",          juce::MemoryBlock (whole.getData(), whole.getDataSize() - 3) },
        { "20000 deep",         deep.getMemoryBlock() },
        { "a huge count",       huge.getMemoryBlock() },
        { "another root",       wrongRoot.getMemoryBlock() },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        // Also removes the copy kept in the round before, so the one compared below must come from
        // this round.
        for (auto& f : appDataFolder.findChildFiles (juce::File::findFiles, false, "Presets*"))
            f.deleteFile();

        libraryFile.replaceWithData (c.bytes.getData(), c.bytes.getSize());
        // A new capture for each round, so an error logged for an earlier case can't satisfy the
        // check.
        fervaline_test::LogCapture log;
        {
            auto library = openLibrary();
            EXPECT_EQ (library->getState().getNumChildren(), 15);
        }

        EXPECT_TRUE (log.contains ("*** ERROR: the library " + libraryFile.getFullPathName() + " can't be read"));
        juce::MemoryBlock kept;
        ASSERT_TRUE (appDataFolder.getChildFile ("Presets (unreadable).fvlnpresets").loadFileAsData (kept));
        // The bytes must be those of the damaged file, so nothing the user had is lost when the
        // library starts afresh.
        EXPECT_EQ (kept, c.bytes);
    }

    // A file over the size bound is not even read.
    juce::String error;
    auto big = appDataFolder.getChildFile ("big.fvlnpreset");
    {
        // The block closes the stream, and so flushes the file, before it is read.
        juce::FileOutputStream out (big);
        // Seeking past the end and writing one byte gives a length of maxFileBytes + 2 without
        // producing all that content.
        out.setPosition (PresetLibrary::maxFileBytes + 1);
        out.writeByte (0);
    }
    EXPECT_FALSE (PresetLibrary::readTreeFromFile (big, error).isValid());
    EXPECT_TRUE (error.contains ("larger than")) << error;
}

TEST_F (PresetLibraryTest, ReadyToUseCopiesGetFreshIDsAndKeepTheirWiring)
{
    auto source = preset ("Wired rack", "Rack", {});
    source.appendChild (rackPluginWithGraph(), nullptr);

    // Takes a copy apart by position: child 0 is the rack plug-in, its child 0 the rack, and in
    // that the instances and connections. It returns the new ID of the first plug-in, so that two
    // copies can be compared.
    auto check = [] (const juce::ValueTree& copy)
    {
        auto plugin = copy.getChild (0);
        auto rack = plugin.getChild (0);
        EXPECT_EQ (plugin["rackType"].toString(), rack["id"].toString());       // the rack plug-in follows its rack
        EXPECT_NE (rack["id"].toString(), "1a2b");
        EXPECT_TRUE (rack["id"].toString().containsOnly ("0123456789abcdef"));

        auto a = rack.getChild (0).getChild (0)["id"].toString();
        auto b = rack.getChild (1).getChild (0)["id"].toString();
        EXPECT_NE (a, "0/10");
        EXPECT_NE (a, b);
        // The ID must be new and also one that the engine can parse.
        EXPECT_TRUE (ProjectItemID (a).isValid());

        // Every connection follows the plug-ins; the rack's own pins stay "0/0".
        EXPECT_EQ (rack.getChild (2)["src"].toString(), "0/0");
        // The wiring must still read input, a, b, output. A connection left on the old "0/10"
        // would point at no plug-in in the copy.
        EXPECT_EQ (rack.getChild (2)["dst"].toString(), a);
        EXPECT_EQ (rack.getChild (3)["src"].toString(), a);
        EXPECT_EQ (rack.getChild (3)["dst"].toString(), b);
        EXPECT_EQ (rack.getChild (4)["src"].toString(), b);
        EXPECT_EQ (rack.getChild (4)["dst"].toString(), "0/0");
        // Plug-in state travels with the copy; only the IDs and what refers to them change.
        EXPECT_EQ (rack.getChild (1).getChild (0)["__TEXT"].toString(), "state");
        return a;
    };

    const auto first = check (PresetLibrary::createPresetTree (source));
    const auto second = check (PresetLibrary::createPresetTree (source));
    // Two copies of one preset need different IDs, so that both can be put into the same project.
    EXPECT_NE (first, second);
    EXPECT_EQ (source.getChild (0).getChild (0)["id"].toString(), "1a2b");     // the source is untouched

    // A new rack ID is drawn again while the target uses it.
    juce::Array<int> asked;
    // The callback answers whether an ID is taken. It says yes to the first five and no to the
    // sixth, so six IDs are asked for and the last one must be used.
    auto copy = PresetLibrary::createPresetTree (source, [&] (int id) { asked.add (id); return asked.size() <= 5; });
    ASSERT_EQ (asked.size(), 6);
    EXPECT_EQ (copy.getChild (0).getChild (0)["id"].toString().getHexValue32(), asked.getLast());

    // An invalid source gives an invalid tree.
    EXPECT_FALSE (PresetLibrary::createPresetTree ({}).isValid());
}

TEST_F (PresetLibraryTest, KindQueriesOfferOnlyOnePluginPresets)
{
    auto library = openLibrary();
    EXPECT_EQ (library->getNumPresets ("rack"), 15);

    juce::PopupMenu menu;
    // The last argument decides whether factory racks are offered. Without them this fresh library
    // has nothing to list.
    EXPECT_EQ (library->addPresetsToMenu (menu, "rack", false), 0);     // factory racks only
    EXPECT_EQ (library->addPresetsToMenu (menu, "rack", true), 15);

    // Holds two filters, so it belongs to no single kind and must not be counted under "eq".
    auto twoPlugins = preset ("Two", {}, "eq");
    twoPlugins.appendChild (juce::ValueTree ("FILTER").setProperty ("type", "eq", nullptr), nullptr);
    auto byUid = preset ("By uid", {}, {});
    // With a uid present the preset is found by "abc", not by its type "vst".
    byUid.appendChild (juce::ValueTree ("FILTER").setProperty ("type", "vst", nullptr).setProperty ("uid", "abc", nullptr), nullptr);

    // The four presets go in behind the factory racks, so "Eq one" has position 15.
    library->addPreset (preset ("Eq one", {}, "eq"));
    library->addPreset (twoPlugins);
    library->addPreset (preset ("", {}, "eq"));        // no name: never offered
    library->addPreset (byUid);

    EXPECT_EQ (library->getNumPresets ("eq"), 1);
    EXPECT_EQ (library->getPresetNameAt ("eq", 0), "Eq one");
    // An index past the last match gives an empty name.
    EXPECT_EQ (library->getPresetNameAt ("eq", 1), "");
    EXPECT_EQ (library->getPresetNameAt ("abc", 0), "By uid");

    // Index 0 means the newest match, and what comes back is the content of the preset, not the
    // PRESET around it.
    auto rack = library->getPresetAt ("rack", 0);          // the last factory rack, walking back
    EXPECT_TRUE (rack.hasType ("RACKFILTER"));
    EXPECT_EQ (rack["name"].toString(), "Stereo Pass Thru");

    // The menu item ID is made from the position in the whole library, here 15 for "Eq one", and
    // not from the position among the "eq" presets.
    auto plugin = library->getPresetForMenuItem ("eq", PresetLibrary::getMenuItemIDFor (15));
    EXPECT_TRUE (plugin.hasType ("FILTER"));
    // The stored filter has no id at all, so a valid one can only have been made for the copy.
    EXPECT_TRUE (ProjectItemID (plugin["id"].toString()).isValid());     // a copy with an ID of its own
}

TEST_F (PresetLibraryTest, TheDetailsDialogNamesTagsAndDescribes)
{
    auto library = openLibrary();

    // Null tags mean that no tags may remain on the preset.
    struct Case { PresetLibrary::Details typed; const char* name; const char* description; const char* tags; };

    // An empty name becomes "unamed", while an empty description keeps the old one. Tags are split
    // at commas, trimmed and freed of empty pieces, so " a ,  , b " becomes "a|b"; a blank inside
    // a tag becomes "_".
    const Case cases[] =
    {
        { { "", "", "" },                       "unamed",   "old",      nullptr },
        { { "Lead", "bright", " a ,  , b " },   "Lead",     "bright",   "a|b" },
        { { "Pad", "", "soft pad" },            "Pad",      "old",      "soft_pad" },
    };

    for (auto& c : cases)
    {
        auto p = preset ("before", "x", "eq");
        p.setProperty ("description", "old", nullptr);
        PresetLibrary::applyDetails (p, c.typed);
        EXPECT_EQ (p["name"].toString(), c.name);
        EXPECT_EQ (p["description"].toString(), c.description);
        EXPECT_EQ (p["tags"].toString(), c.tags == nullptr ? juce::String() : juce::String (c.tags));
    }

    // saveNewPreset: the dialog sees the name and tags, stores a stripped preset on OK only.
    PresetLibrary::Details seen;
    bool confirm = false;
    // Stands in for the dialog. It records what it was shown before it changes the tags, and it
    // reads confirm by reference, so the test can switch from Cancel to OK later.
    library->setDetailsQuestion ([&] (PresetLibrary::Details& d) { seen = d; d.tags += ", extra"; return confirm; });

    auto track = preset ("t", {}, {});
    track.appendChild (juce::ValueTree::fromXml ("<TRACK name=\"Gtr\"><CLIP/><FILTER type=\"eq\"/><AUTOMATIONCURVE/></TRACK>"), nullptr);

    // Cancel must store nothing, even though the details were already edited.
    EXPECT_FALSE (library->saveNewPreset ("Track: Gtr", "Track,my tag", track));
    EXPECT_EQ (seen.name, "Track: Gtr");
    // The tags are passed in with a plain comma and shown with a comma and a blank.
    EXPECT_EQ (seen.tags, "Track, my tag");
    EXPECT_EQ (library->getState().getNumChildren(), 15);

    confirm = true;
    EXPECT_TRUE (library->saveNewPreset ("Track: Gtr", "Track", track));
    auto stored = library->getState().getChild (15);
    // "Track" was shown and the dialog added ", extra", so the edited text is what gets stored.
    EXPECT_EQ (stored["tags"].toString(), "Track|extra");
    EXPECT_EQ (stored.getChild (0).getNumChildren(), 1);        // the clip and the curve are gone
    EXPECT_TRUE (stored.getChild (0).getChild (0).hasType ("FILTER"));

    // The tag list isn't brought up to date by saving alone; this call rebuilds it if it is stale.
    library->updateTagsIfNeeded();
    EXPECT_TRUE (library->getTagList().contains ("extra"));

    // Saved at once: the file holds it.
    juce::String error;
    // The 15 factory racks are written along with the new preset, hence 16.
    EXPECT_EQ (PresetLibrary::readTreeFromFile (libraryFile, error).getNumChildren(), 16) << error;

    // Nothing to store: a preset without content is not added.
    EXPECT_FALSE (library->saveNewPreset ("Empty", {}, preset ("e", {}, {})));
}

TEST_F (PresetLibraryTest, PresetFilesAreImportedByExtensionAndRootAndExportedSafely)
{
    auto library = openLibrary();

    // Writes the file and returns it, so that a table row can create its own input.
    auto write = [this] (const juce::String& name, const juce::ValueTree& tree)
    {
        auto f = appDataFolder.getChildFile (name);
        juce::MemoryOutputStream out;
        tree.writeToStream (out);
        f.replaceWithData (out.getData(), out.getDataSize());
        return f;
    };

    struct Case { const char* name; juce::File file; bool imported; bool warned; };

    // A wrong extension is refused without a message, while the right extension with wrong content
    // also warns the user.
    const Case cases[] =
    {
        { "a preset",                   write ("good.fvlnpreset", preset ("Imported", "a", "eq")),  true,  false },
        { "a TRACK root",               write ("track.fvlnpreset", juce::ValueTree ("TRACK")),      false, true },
        { "another extension",          write ("good.preset", preset ("Other", {}, "eq")),          false, false },
        { "not a tree",                 appDataFolder.getChildFile ("text.fvlnpreset"),             false, true },
    };

    // Plain text under the right extension; it must be in place before the loop imports it.
    appDataFolder.getChildFile ("text.fvlnpreset").replaceWithText ("hello");

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        services.clearShownItems();
        // Compared as a difference, since an imported preset stays in the library for the cases
        // after it.
        const auto before = library->getState().getNumChildren();
        EXPECT_EQ (PresetFiles::importPresetFile (*library, c.file), c.imported);
        EXPECT_EQ (library->getState().getNumChildren() - before, c.imported ? 1 : 0);
        EXPECT_EQ (warningsShown().contains ("Unable to Import Preset"), c.warned);
    }

    // Export: the chosen file gets the extension; the Python codec reads it.
    auto exported = appDataFolder.getChildFile ("out/Mine");
    // A folder of its own, so that it can be made unwritable further down.
    exported.getParentDirectory().createDirectory();
    EXPECT_TRUE (PresetFiles::exportPresetTo (preset ("Mine", "a|b", "eq"), exported));
    // Starts at -1, so a run that never sets it fails the check.
    int exitCode = -1;
    // A reader written apart from the library checks the format itself, which a round trip through
    // the same code couldn't do. The test needs python3 and the helper script.
    auto json = fervaline_test::runProgram ({ "python3", fervaline_test::getTestSourceFolder().getChildFile ("helpers/value_tree_codec.py").getFullPathName(),
                                              "decode", exported.withFileExtension (".fvlnpreset").getFullPathName() }, exitCode);
    EXPECT_EQ (exitCode, 0) << json;
    EXPECT_TRUE (json.contains ("\"PRESET\"") && json.contains ("\"Mine\"") && json.contains ("\"a|b\"")) << json;

    // Into a folder that can't be written: the old file stays and the user is told.
    const auto target = exported.withFileExtension (".fvlnpreset");
    // The bytes of the first export, which the failed second one must leave alone.
    juce::MemoryBlock before;
    target.loadFileAsData (before);
    fervaline_test::ScopedUnwritableFolder unwritable (target.getParentDirectory());

    // The rest would prove nothing if the folder could still be written, so it is skipped; the
    // checks above still count.
    if (! unwritable.isUnwritable())
        GTEST_SKIP() << "the folder could not be made unwritable";

    services.clearShownItems();
    // The preset has another name, so a write that got through would change the bytes.
    EXPECT_FALSE (PresetFiles::exportPresetTo (preset ("Changed", {}, "eq"), target));
    EXPECT_TRUE (warningsShown().contains ("Couldn't Save Preset"));
    juce::MemoryBlock after;
    target.loadFileAsData (after);
    EXPECT_EQ (after, before);
}

TEST_F (PresetLibraryTest, StrippingKeepsOnlyWhatAPresetMayHold)
{
    // What may stay depends on the parent: a CLIP directly in the preset is kept, but one inside a
    // TRACK is removed. Filters, racks, output devices and sounds stay, while MARKER, LOOPINFO and
    // AUTOMATIONCURVE go.
    auto p = juce::ValueTree::fromXml (R"(
        <PRESET name="x">
          <CLIP keep="1"/>
          <TRACK><CLIP/><FILTER><VSTDATA/><AUTOMATIONCURVE/></FILTER><OUTPUTDEVICES><DEVICE/></OUTPUTDEVICES>
                 <LOOPINFO/><RACKFILTER><FILTERINSTANCE/><FILTERCONNECTION/></RACKFILTER><SOUND/></TRACK>
          <MARKER/>
        </PRESET>)");

    // Changes the tree in place.
    PresetLibrary::stripPreset (p);
    auto expected = juce::ValueTree::fromXml (R"(
        <PRESET name="x">
          <CLIP keep="1"/>
          <TRACK><FILTER><VSTDATA/></FILTER><OUTPUTDEVICES><DEVICE/></OUTPUTDEVICES>
                 <RACKFILTER><FILTERINSTANCE/><FILTERCONNECTION/></RACKFILTER><SOUND/></TRACK>
        </PRESET>)");
    // Children must also keep their order; on failure the stripped tree is printed.
    EXPECT_TRUE (p.isEquivalentTo (expected)) << p.toXmlString();
}
