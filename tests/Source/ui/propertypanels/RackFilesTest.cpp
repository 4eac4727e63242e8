/*
 * Exports racks to files, imports them back, and checks the resulting graph, the error texts and
 * what a failed call leaves untouched. The fixture gives every test a fresh Edit with one rack
 * holding a single chorus, and a folder for its files. Graphs are compared as text: describeGraph
 * turns a rack into a normalised string, so two racks can be equal although their plug-ins carry
 * different IDs. Input files come from an export, from writeFile, or from a ValueTree built by
 * hand.
 */
#include "../support/WindowTest.h"

#include "ui/propertypanels/RackFiles.h"
#include "fervaline_engine/plugins/vst/fervaline_TestPluginBundles.h"
#include "../../../support/fervaline_UnwritableFolder.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/plugins/fervaline_AudioFilterCache.h>
#include <fervaline_engine/plugins/fervaline_FilterManager.h>
#include <fervaline_engine/plugins/fervaline_RackFilterTypeList.h>
#include <fervaline_engine/plugins/racks/fervaline_RackFilterType.h>
#include <fervaline_engine/plugins/vst/fervaline_VSTPlugin.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

namespace fervaline_test
{

using namespace fervaline_engine;

namespace
{
    /** The rack's tree as XML with the plug-in IDs replaced by their order ("F0", ...) and the
        rack's own id left out, so that two racks of the same graph read the same. */
    juce::String describeGraph (RackFilterType& rack)
    {
        // This has to be a copy: a juce::ValueTree refers to shared data, so renaming in the live
        // state would change the rack under test.
        auto tree = rack.createStateCopy();
        std::map<juce::String, juce::String> names;

        // A std::function rather than auto, because the lambda calls itself by name.
        std::function<void (juce::ValueTree)> collect = [&] (juce::ValueTree v)
        {
            // C++17 evaluates the right side before names[...] inserts the key, so the first
            // plug-in met sees size 0 and becomes F0, the next F1. Parents are numbered before
            // their children, so the numbers depend on tree order alone.
            if (v.hasType (IDs::FILTER))
                names[v[IDs::id].toString()] = "F" + juce::String ((int) names.size());

            for (auto child : v)
                collect (child);
        };

        std::function<void (juce::ValueTree)> rename = [&] (juce::ValueTree v)
        {
            // A value that is not a collected plug-in ID stays as it is, so connections to
            // anything else still count in the comparison.
            for (auto* property : { &IDs::id, &IDs::src, &IDs::dst })
                if (auto found = names.find (v[*property].toString()); found != names.end())
                    v.setProperty (*property, found->second, nullptr);

            for (auto child : v)
                rename (child);
        };

        // The whole tree is collected before anything is renamed, since a connection may come
        // before the plug-in it refers to.
        collect (tree);
        rename (tree);
        tree.removeProperty (IDs::id, nullptr);
        return tree.toXmlString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
    }
}

//==============================================================================
class RackFilesTest  : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // The manager is a singleton and one test adds to its known list, hence the reset here and
        // again in TearDown.
        FilterManager::resetForTests();
        FilterManager::getInstance()->initialise();
        openEditFromXml ("<EDIT/>");
        folder = appDataFolder.getChildFile ("racks");
        ASSERT_TRUE (folder.createDirectory());

        rack = edit->getRackList().addNewRack();
        rack->name = "My Rack";
        rack->addFilter (edit->getPluginCache().createNewFilter ("chorus", {}), true, 0.3f, 0.4f);
        // An empty rack would make the graph comparisons say little, and the first test
        // dereferences getFirst(). A fatal failure in SetUp keeps the test body from running.
        ASSERT_EQ (rack->getFilters().size(), 1);
    }

    void TearDown() override
    {
        // Dropped first, so that the fixture no longer holds the rack while the base class tears
        // down.
        rack = nullptr;
        WindowTest::TearDown();
        FilterManager::resetForTests();
    }

    juce::File writeFile (const juce::String& name, const juce::String& text)
    {
        auto f = folder.getChildFile (name);
        // EXPECT, not ASSERT: a fatal assertion returns without a value, which a function
        // returning a File cannot do.
        EXPECT_TRUE (f.replaceWithText (text));
        return f;
    }

    RackFilterType::Ptr rack;
    juce::File folder;
};

//==============================================================================
TEST_F (RackFilesTest, AnExportedRackIsWellFormedAndImportsAsTheSameGraph)
{
    // Only the name is compared here; the folder follows the last path used, which is checked
    // after the export.
    EXPECT_EQ (RackFiles::getProposedExportFile (*rack).getFileName(), "My Rack.fvlnrack");

    const auto file = folder.getChildFile ("My Rack.fvlnrack");
    ASSERT_TRUE (file.replaceWithText ("an older file"));
    // The target is given as .txt, yet the checks below read "My Rack.fvlnrack": the export swaps
    // the extension and writes over the older file.
    ASSERT_TRUE (RackFiles::exportRack (*rack, folder.getChildFile ("My Rack.txt")).wasOk());

    int exitCode = -1;
    const auto output = runProgram ({ "xmllint", "--noout", file.getFullPathName() }, exitCode);
    EXPECT_EQ (exitCode, 0) << output;
    EXPECT_TRUE (file.loadFileAsString().contains ("<RACKFILTER")) << "the old file is replaced";
    EXPECT_EQ (GlobalFunctions::getLastPath (RackFiles::lastPathKind), folder);
    EXPECT_EQ (RackFiles::getProposedExportFile (*rack), file) << "the next export starts in the same folder";

    auto other = edit->getRackList().addNewRack();
    ASSERT_NE (describeGraph (*other), describeGraph (*rack)) << "control: a new rack differs";
    // Closes the transaction that may hold addNewRack, so that the undo below takes back the
    // import alone.
    edit->getUndoManager().beginNewTransaction();
    ASSERT_TRUE (RackFiles::importRack (*other, file).wasOk());
    EXPECT_EQ (describeGraph (*other), describeGraph (*rack));
    // Needs its own check, because describeGraph hides the IDs.
    EXPECT_NE (other->getFilters().getFirst()->getID(), rack->getFilters().getFirst()->getID()) << "fresh plug-in IDs";

    edit->getUndoManager().undo();
    EXPECT_TRUE (other->getFilters().isEmpty()) << "the import is one undo step";
}

TEST_F (RackFilesTest, AnExportIntoAnUnwritableFolderKeepsTheOldFile)
{
    // Written while the folder still accepts files; the next line takes that away until the end of
    // the test.
    const auto file = writeFile ("kept.fvlnrack", "old");
    ScopedUnwritableFolder unwritable (folder);

    // Permissions do not bind every process, root for example, and the export would then succeed.
    if (! unwritable.isUnwritable())
        GTEST_SKIP() << "the folder stays writable here";

    const auto result = RackFiles::exportRack (*rack, file);
    EXPECT_TRUE (result.failed());
    EXPECT_TRUE (result.getErrorMessage().contains (file.getFullPathName())) << result.getErrorMessage();
    EXPECT_EQ (file.loadFileAsString(), "old");
}

TEST_F (RackFilesTest, FilesThatAreNotRacksChangeNothingAndSayWhy)
{
    const auto huge = folder.getChildFile ("huge.fvlnrack");

    {
        juce::FileOutputStream out (huge);
        ASSERT_TRUE (out.openedOk());
        // Seeking to the limit and writing one byte makes the file maxFileBytes + 1 long without
        // writing the gap. The enclosing block closes the stream, so the byte is on file before
        // the import looks at it.
        ASSERT_TRUE (out.setPosition (RackFiles::maxFileBytes));
        out.writeByte ('<');
    }

    struct Case { const char* what; juce::File file; const char* reason; };
    // Each reason is a fragment to be found in the message. Text that does not parse gets a
    // general one, while well-formed XML with a different root is told which root it has.
    const Case cases[] =
    {
        { "malformed",     writeFile ("bad.fvlnrack", "<RACKFILTER name=\"x\"><FILTER"),      "is not a rack file" },
        { "empty",         writeFile ("empty.fvlnrack", ""),                                  "is not a rack file" },
        { "another root",  writeFile ("edit.fvlnrack", "<EDIT><TRACK/></EDIT>"),              "its root is EDIT" },
        { "over the size", huge,                                                              "larger than 64 MB" },
        { "a folder",      folder,                                                            "could not be read" },
        { "missing",       folder.getChildFile ("none.fvlnrack"),                             "could not be read" },
    };

    // Taken once for all cases, which share one rack, so a change left by any of them shows up in
    // the comparison.
    const auto before = describeGraph (*rack);

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto result = RackFiles::importRack (*rack, c.file);
        EXPECT_TRUE (result.failed());
        EXPECT_TRUE (result.getErrorMessage().contains (c.reason)) << result.getErrorMessage();
        EXPECT_EQ (describeGraph (*rack), before);
    }

    // Through the chooser the reason reaches the user.
    services.addFileAnswer (folder.getChildFile ("edit.fvlnrack"));
    EXPECT_FALSE (RackFiles::importWithChooser (*rack));
    const auto shown = services.getShownItems();
    // Fatal, because back() on an empty list is undefined.
    ASSERT_FALSE (shown.empty());
    EXPECT_EQ (shown.back().kind, "warning");
    EXPECT_EQ (shown.back().title, "Import rack");
}

TEST_F (RackFilesTest, AnImportedHostedPluginLoadsOnlyFromTheKnownList)
{
    const auto gain = TestPluginBundles::describe (TestPluginBundles::gain());
    ASSERT_EQ (gain.name, "FvTest Gain");

    // The file names the real module by its path (and an unknown one), neither of them scanned.
    auto rackFileFor = [&] (const juce::String& name)
    {
        // Both states start from the same description; the second gets another name, path and uid,
        // so it does not match the entry added to the known list later.
        auto named = VSTPlugin::createState (gain);
        auto unknown = VSTPlugin::createState (gain);
        unknown.setProperty (IDs::name, "Evil", nullptr);
        unknown.setProperty (IDs::filename, folder.getChildFile ("evil.vst3").getFullPathName(), nullptr);
        unknown.setProperty (IDs::uid, "beef", nullptr);

        juce::ValueTree tree (IDs::RACKFILTER);
        tree.setProperty (IDs::name, "Hostile", nullptr);

        for (auto node : { named, unknown })
        {
            // A ValueTree node has one parent at most, so each plug-in needs a wrapper of its own.
            juce::ValueTree instance ("FILTERINSTANCE");
            instance.appendChild (node, nullptr);
            tree.appendChild (instance, nullptr);
        }

        return writeFile (name, tree.toXmlString());
    };

    // Counts the hosted plug-ins that have a live instance; an entry kept in the rack without its
    // module adds 0.
    auto loadedModules = [] (RackFilterType& r)
    {
        int n = 0;

        for (auto* f : r.getFilters())
            if (auto* vst = dynamic_cast<VSTPlugin*> (f))
                n += vst->getInstanceWrapper() != nullptr ? 1 : 0;

        return n;
    };

    ASSERT_TRUE (RackFiles::importRack (*rack, rackFileFor ("hostile.fvlnrack")).wasOk());
    // Both entries must be present, or the count of 0 below would also hold for an import that
    // dropped them.
    ASSERT_EQ (rack->getFilters().size(), 2);
    EXPECT_EQ (loadedModules (*rack), 0) << "not scanned: not loaded, whatever path the file gives";

    // Control: once the module is in the known list, the same file loads it (the unknown one still not).
    FilterManager::getInstance()->getKnownPluginList().addType (gain);
    auto other = edit->getRackList().addNewRack();
    ASSERT_TRUE (RackFiles::importRack (*other, rackFileFor ("known.fvlnrack")).wasOk());
    // The listed module adds 1 and the unknown one 0. This also shows that the module can load
    // here, so the earlier 0 came from the list.
    EXPECT_EQ (loadedModules (*other), 1);
}

} // namespace fervaline_test
