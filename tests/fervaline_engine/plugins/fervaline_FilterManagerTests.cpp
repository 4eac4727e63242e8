/*
 * Checks how the filter manager turns type names into plug-ins, gives pasted plug-in state new
 * ids, and keeps the known plug-in list in the settings. The first tests load or make plug-ins in
 * an edit and look at their class, state and log lines. The later ones store list text as a
 * setting, call initialise() to read it, and compare the result; the setting must be in place
 * before that call. Changes to the list reach the setting through the message loop, so tests pump
 * messages before they look. Dropping the manager and settings singletons stands for starting the
 * application again.
 */
#include "fervaline_PluginTestSupport.h"
#include "fervaline_engine/plugins/fervaline_AudioFilterList.h"
#include "fervaline_engine/plugins/fervaline_VolumeAndPanFilter.h"
#include "fervaline_engine/plugins/racks/fervaline_RackFilter.h"
#include "fervaline_engine/plugins/rewire/fervaline_ReWireFilter.h"
#include "fervaline_engine/plugins/vst/fervaline_VSTPlugin.h"
#include "vst/fervaline_TestPluginBundles.h"
#include "fervaline_engine/utilities/fervaline_GlobalFunctions.h"
#include "fervaline_engine/utilities/fervaline_HeadlessApplicationServices.h"
#include "fervaline_engine/utilities/fervaline_PropsFileHolder.h"

using namespace fervaline_engine;

namespace fervaline_test
{

namespace
{
    /** The application's side: it knows "PreviewVolume". */
    class ServicesWithFallback  : public HeadlessApplicationServices
    {
    public:
        // The comparison is exact, and a null result tells the manager that the application does
        // not know the type either.
        AudioFilter::Ptr createFallbackFilter (const FilterCreationInfo& info) override
        {
            if (info.state[IDs::type].toString() == "PreviewVolume")
                return new CountingFilter (info);

            return {};
        }
    };

    // Reports success without adding a description; the tests just count how often one is made.
    struct NullScanner  : public juce::KnownPluginList::CustomScanner
    {
        bool findPluginTypesFor (juce::AudioPluginFormat&, juce::OwnedArray<juce::PluginDescription>&,
                                 const juce::String&) override     { return true; }
    };

    // The node carries a type but no id, so an id found on a plug-in made from a name cannot come
    // from here.
    juce::ValueTree filterNode (const juce::String& type)
    {
        juce::ValueTree v (IDs::FILTER);
        v.setProperty (IDs::type, type, nullptr);
        return v;
    }
}

//==============================================================================
TEST_F (PluginTest, TypesAreMatchedExactlyWhenLoadedAndIgnoringCaseWhenNew)
{
    edit = openEdit ("<EDIT/>");
    ServicesWithFallback services;
    // The services object lives on the stack, so the previous instance has to be put back before
    // this test returns.
    auto* previous = ApplicationServices::setInstance (&services);

    enum Made { none, volume, counting, hosted, rack, rewire };
    // loaded is the result for a saved node, made the result for a new plug-in of that name.
    // errorLine concerns loading alone.
    struct Case { const char* type; Made loaded; bool errorLine; Made made; };

    // "Volume" shows the difference: a saved node must match exactly, so loading gives nothing and
    // logs an error, while a new plug-in is matched ignoring case and becomes a volume plug-in.
    // "PreviewVolume" is the reverse, as the application's fallback serves loading but not making.
    const Case cases[] =
    {
        { "volume",        volume,   false, volume },
        { "Volume",        none,     true,  volume },
        { "",              none,     true,  none },
        { "no such type",  none,     true,  none },
        { "PreviewVolume", counting, false, none },     // the application's own
        { "vst",           hosted,   false, hosted },   // made without its module: unavailable
        { "VST",           none,     true,  hosted },
        { "rack",          rack,     false, none },     // new ones need a rack type
        { "ReWire",        rewire,   false, rewire },   // no device opens, but the node has its plug-in
    };

    // Reduces a plug-in to its kind by its actual class. A null pointer and a class not listed
    // here both count as none.
    auto kindOf = [] (AudioFilter* f)
    {
        if (f == nullptr)                               return none;
        if (dynamic_cast<VolumeAndPanFilter*> (f))      return volume;
        if (dynamic_cast<VSTPlugin*> (f))               return hosted;
        if (dynamic_cast<RackFilter*> (f))              return rack;
        if (dynamic_cast<ReWireFilter*> (f))            return rewire;
        return dynamic_cast<CountingFilter*> (f) != nullptr ? counting : none;
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("\"") + c.type + "\"");
        LogCapture log;

        auto node = filterNode (c.type);
        auto loaded = manager().createFilter (*edit, node);
        EXPECT_EQ (kindOf (loaded.get()), c.loaded);
        EXPECT_EQ (log.contains ("*** ERROR: Failed to create plugin: " + juce::String (c.type)), c.errorLine);
        EXPECT_EQ (log.hasError(), c.errorLine);

        // Emptied so that the check below sees just what createNewFilter() logs; it is expected to
        // return null without an error line.
        log.clear();
        auto made = manager().createNewFilter (*edit, c.type, {});
        EXPECT_EQ (kindOf (made.get()), c.made);
        EXPECT_FALSE (log.hasError());

        if (made != nullptr)
        {
            // The state must hold the registered spelling, not the one asked for: "VST" is saved
            // as "vst" and "Volume" as "volume". Otherwise the exact match on loading would reject
            // the plug-in later.
            EXPECT_EQ (made->state[IDs::type].toString(), c.made == hosted ? "vst" : c.made == rewire ? "ReWire" : "volume");     // saved in the registered form
            // A new plug-in already has an id but does not yet belong to the edit's tree;
            // inserting it is left to the caller.
            EXPECT_FALSE (made->state.getParent().isValid());
            EXPECT_TRUE (made->getID().isValid());
        }
    }

    ApplicationServices::setInstance (previous);
}

TEST_F (PluginTest, TheRegistryKeepsTheBuiltInOrderOnceAndTheFirstOfAnIdWins)
{
    // Starts from an empty registry, so types added by the fixture or an earlier test do not
    // change the counts below.
    FilterManager::resetForTests();

    manager().initialise();
    // The second call must add nothing: the count stays at 21.
    manager().initialise();

    auto registered = manager().getRegisteredBuiltInTypes();
    auto order = FilterManager::getBuiltInTypeOrder();
    EXPECT_EQ (order.size(), 21);
    EXPECT_EQ (registered.size(), 21);
    EXPECT_EQ (juce::StringArray (registered.begin(), 3), juce::StringArray ("volume", "vca", "level"));

    // These 18 ids and the three above make up the 21, so together with the count this leaves no
    // room for an unexpected type.
    for (auto id : { "4bandEq", "compressor", "reverb", "chorus", "delay", "phaser", "pitchShifter", "lowpass",
                     "sampler", "midiModifier", "midipatchbay", "patchbay", "auxsend", "auxreturn", "text", "freezePoint", "insert", "ReWire" })
        EXPECT_TRUE (registered.contains (id)) << id;

    // Every registered id stands in the fixed order, in that order.
    for (int i = 1; i < registered.size(); ++i)
        EXPECT_LT (order.indexOf (registered[i - 1]), order.indexOf (registered[i]));

    // A later registration of a taken id never wins.
    struct SecondVolume  : public FilterManager::BuiltInType
    {
        // Takes the id of the built-in volume type but makes a different class, so the cast at the
        // end shows which registration was used.
        SecondVolume()  : BuiltInType ("volume") {}
        AudioFilter::Ptr create (const FilterCreationInfo& info) override   { return new CountingFilter (info); }
    };

    manager().addBuiltInType (std::make_unique<SecondVolume>());
    edit = openEdit ("<EDIT/>");
    auto f = manager().createFilter (*edit, filterNode ("volume"));
    EXPECT_NE (dynamic_cast<VolumeAndPanFilter*> (f.get()), nullptr);
}

TEST_F (PluginTest, AnUnknownTypeStaysInTheEditAsItCame)
{
    LogCapture log;
    // Two nodes that differ in the case of their type: "Volume" cannot be loaded, "volume" can.
    // The first also has an extra property and a child, to show that nothing is stripped from it.
    edit = openEdit ("<EDIT><TRACK mediaId=\"1234/1\">"
                     "<FILTER type=\"Volume\" id=\"0/5\" custom=\"kept\"><PART x=\"1\"/></FILTER>"
                     "<FILTER type=\"volume\" id=\"0/6\"/>"
                     "</TRACK></EDIT>");

    auto* track = collectAudioTracks (*edit).getFirst();
    ASSERT_NE (track, nullptr);
    // One plug-in from two nodes; the failed one is missing from the list but stays in the state.
    EXPECT_EQ (track->getPluginList().size(), 1);
    EXPECT_TRUE (log.contains ("*** ERROR: Failed to create plugin: Volume"));

    auto kept = track->state.getChildWithProperty (IDs::id, "0/5");
    ASSERT_TRUE (kept.isValid());
    EXPECT_EQ (kept.getProperty ("custom").toString(), "kept");
    EXPECT_EQ (kept.getNumChildren(), 1);
    // The three are type, id and custom, so loading neither added nor removed a property.
    EXPECT_EQ (kept.getNumProperties(), 3);
}

TEST_F (PluginTest, PastedPluginsAtTheTopGetNewIds)
{
    // Covers a plug-in inside a track, one nested in another plug-in, one with a lower-case tag
    // and an element that is no plug-in.
    auto xml = juce::parseXML ("<CLIPBOARD><TRACK><FILTER id=\"0/1\"><FILTER id=\"0/2\"/></FILTER></TRACK>"
                               "<filter id=\"0/3\"/><OTHER id=\"0/4\"/></CLIPBOARD>");
    ASSERT_NE (xml, nullptr);
    FilterManager::assignNewIDsToFilters (*xml);

    auto* outer = xml->getChildByName ("TRACK")->getChildByName ("FILTER");
    EXPECT_NE (outer->getStringAttribute ("id"), "0/1");
    EXPECT_TRUE (ProjectItemID (outer->getStringAttribute ("id")).isValid());
    // The walk stops at the outermost plug-in, so a nested one keeps its id.
    EXPECT_EQ (outer->getChildByName ("FILTER")->getStringAttribute ("id"), "0/2");
    // The tag is matched ignoring case here.
    EXPECT_NE (xml->getChildByName ("filter")->getStringAttribute ("id"), "0/3");
    EXPECT_EQ (xml->getChildByName ("OTHER")->getStringAttribute ("id"), "0/4");

    // The same rule for a ValueTree, where the change goes through the undo manager and one undo
    // brings the old id back.
    auto tree = juce::ValueTree::fromXml ("<TRACK><FILTER id=\"0/1\"><FILTER id=\"0/2\"/></FILTER></TRACK>");
    juce::UndoManager um;
    FilterManager::assignNewIDsToFilterTree (tree, &um);
    EXPECT_NE (tree.getChild (0)[IDs::id].toString(), "0/1");
    EXPECT_EQ (tree.getChild (0).getChild (0)[IDs::id].toString(), "0/2");
    um.undo();
    EXPECT_EQ (tree.getChild (0)[IDs::id].toString(), "0/1");
}

//==============================================================================
/** The known list against the settings file on disk, read back without the toolkit. */
class KnownPluginListTest  : public ScratchAppDataTest
{
protected:
    // The services go in before the manager and settings singletons are dropped, so whatever a
    // test creates afterwards finds them installed.
    void SetUp() override
    {
        ScratchAppDataTest::SetUp();
        previousServices = ApplicationServices::setInstance (&services);
        FilterManager::resetForTests();
        GlobalFunctions::PropsFileHolder::deleteInstance();
    }

    void TearDown() override
    {
        // The manager and settings go while this fixture's services are still installed. The
        // previous services return before the member object is destroyed, and the base class
        // finishes last.
        FilterManager::resetForTests();
        GlobalFunctions::PropsFileHolder::deleteInstance();
        ApplicationServices::setInstance (previousServices);
        ScratchAppDataTest::TearDown();
    }

    /** What the independent reader finds under "knownPluginList" in the saved file. */
    juce::String readStoredListWithPython()
    {
        // Writes pending changes to disk first, because the Python process sees the file and not
        // this process's memory.
        GlobalFunctions::PropsFileHolder::getInstance()->saveIfNeeded();
        auto script = getTestSourceFolder().getChildFile ("fervaline_engine/utilities/read_properties_file.py");
        auto settings = GlobalFunctions::getAppDataFolder().getChildFile (GlobalFunctions::PropsFileHolder::settingsFileName);
        // Starts as a failure, so a program that sets no exit code is not mistaken for a success.
        int exitCode = -1;
        auto output = runProgram ({ "/usr/bin/python3", script.getFullPathName(), settings.getFullPathName() }, exitCode);
        EXPECT_EQ (exitCode, 0) << output;
        // The script's output is parsed as a JSON object keyed by setting name. A missing key
        // gives an empty string, which the caller's later XML checks reject.
        return juce::JSON::parse (output)[FilterManager::getKnownPluginListKey().name.toRawUTF8()].toString();
    }

    // Returns an empty string for well-formed XML, otherwise the exit code and the tool's message,
    // so that comparing with an empty string prints the reason on failure. The scratch file is
    // overwritten.
    static juce::String xmllint (const juce::String& text, const juce::File& scratch)
    {
        scratch.replaceWithText (text);
        int exitCode = -1;
        auto output = runProgram ({ "xmllint", "--noout", scratch.getFullPathName() }, exitCode);
        return exitCode == 0 ? juce::String() : "exit " + juce::String (exitCode) + ": " + output;
    }

    // Owned by the fixture and installed as a bare pointer, hence the restore in TearDown().
    HeadlessApplicationServices services;
    ApplicationServices* previousServices = nullptr;
};

TEST_F (KnownPluginListTest, AHandWrittenListSurvivesTheSettingsFileAndEveryChangeIsStored)
{
    // The ampersand in the first path is escaped in this XML, which is itself text within the
    // settings file, so a level of escaping lost or doubled would show up in the path compared
    // below.
    GlobalFunctions::setSettingValue (FilterManager::getKnownPluginListKey(),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<KNOWNPLUGINS>"
        "<PLUGIN name=\"Brackwell Gain\" format=\"VST3\" category=\"Fx\" manufacturer=\"Brackwell Sonics\" version=\"1.0\""
        " file=\"/opt/vst3/Gain &amp; Co.vst3\" uniqueId=\"1a2b3c4d\" isInstrument=\"0\" numInputs=\"2\" numOutputs=\"2\"/>"
        "<PLUGIN name=\"Brackwell Synth\" format=\"VST3\" category=\"Instrument\" manufacturer=\"Brackwell Sonics\""
        " version=\"2.1\" file=\"/opt/vst3/Synth.vst3\" uniqueId=\"5e6f7a8b\" isInstrument=\"1\" numInputs=\"0\" numOutputs=\"2\"/>"
        "</KNOWNPLUGINS>");

    auto* fm = FilterManager::getInstance();
    fm->initialise();

    auto& list = fm->getKnownPluginList();
    ASSERT_EQ (list.getNumTypes(), 2);
    auto synth = list.getTypeForFile ("/opt/vst3/Synth.vst3");
    // The lookup returns null for a file the list does not hold, so this has to stop the test
    // before the fields are read.
    ASSERT_NE (synth, nullptr);
    EXPECT_TRUE (synth->isInstrument);
    EXPECT_EQ (synth->manufacturerName, "Brackwell Sonics");

    juce::PluginDescription added;
    added.name = "Added Later";
    added.pluginFormatName = "VST3";
    added.fileOrIdentifier = "/opt/vst3/Later.vst3";
    added.uniqueId = 0x77;
    list.addType (added);

    // addType() does not store the list at once; the change arrives when messages are dispatched,
    // so the test waits for the new name to appear in the setting.
    EXPECT_TRUE (pumpUntil ([] { return GlobalFunctions::getSettingValue (FilterManager::getKnownPluginListKey())
                                            .toString().contains ("Added Later"); }));

    auto stored = readStoredListWithPython();
    EXPECT_EQ (xmllint (stored, appDataFolder.getChildFile ("known.xml")), juce::String());

    auto xml = juce::parseXML (stored);
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("KNOWNPLUGINS"));
    juce::StringArray files;

    for (auto* p : xml->getChildWithTagNameIterator ("PLUGIN"))
        files.add (p->getStringAttribute ("file"));

    // Sorted because this test is about which entries are stored, not their order.
    files.sort (false);
    // Parsing has turned &amp; back into a plain ampersand, which shows that it was escaped
    // exactly once.
    EXPECT_EQ (files, juce::StringArray ({ "/opt/vst3/Gain & Co.vst3", "/opt/vst3/Later.vst3", "/opt/vst3/Synth.vst3" }));

    // A new manager (the next run) reads it all back.
    FilterManager::resetForTests();
    FilterManager::getInstance()->initialise();
    // The two hand-written entries and the added one.
    EXPECT_EQ (FilterManager::getInstance()->getKnownPluginList().getNumTypes(), 3);
}

// Each kind of description the list holds goes through the settings file and back whole: a
// VST3 module (found by file), an LV2 effect and instrument (found by URI), and an LV2 URI with
// spaces and an accent that names nothing installed here.
TEST_F (KnownPluginListTest, DescriptionsOfBothFormatsComeBackWholeFromTheStoredList)
{
    // An empty name in the result is taken to mean that the plug-in is not installed, and the test
    // is then skipped below.
    const auto effect = LV2Peers::describe (LV2Peers::balance);
    const auto instrument = LV2Peers::describe (LV2Peers::piano);

    if (effect.name.isEmpty() || instrument.name.isEmpty())
        FERVALINE_SKIP_UNLESS_PROMISED ("needs the LV2 plug-ins that scripts/install-deps installs");

    juce::PluginDescription missing;
    missing.name = "Gone Synth";
    missing.pluginFormatName = "LV2";
    // The accented letters are spelled as UTF-8 bytes. The t between them is no hexadecimal digit,
    // so it ends the escape before it.
    missing.fileOrIdentifier = juce::CharPointer_UTF8 ("urn:fervaline:tests:gone synth \xc3\xa9t\xc3\xa9");
    missing.manufacturerName = "Elsewhere";
    missing.category = "Instrument";
    missing.isInstrument = true;
    missing.numOutputChannels = 2;
    missing.uniqueId = 0x1234abcd;

    // The label names the failing case in the test output.
    struct Case { const char* what; juce::PluginDescription d; };
    const Case cases[] =
    {
        { "VST3 module",         fervaline_test::TestPluginBundles::describe (fervaline_test::TestPluginBundles::gain()) },
        { "LV2 effect",          effect },
        { "LV2 instrument",      instrument },
        { "LV2 URI not here",    missing },
    };

    auto* fm = FilterManager::getInstance();
    fm->initialise();

    for (auto& c : cases)
    {
        ASSERT_TRUE (c.d.name.isNotEmpty()) << c.what;
        fm->getKnownPluginList().addType (c.d);
    }

    // This entry is added last, so once its name is in the setting, the stored text holds the
    // earlier ones too.
    ASSERT_TRUE (pumpUntil ([] { return GlobalFunctions::getSettingValue (FilterManager::getKnownPluginListKey())
                                            .toString().contains ("Gone Synth"); }));
    ASSERT_TRUE (GlobalFunctions::PropsFileHolder::getInstance()->saveIfNeeded());

    // The next run: the settings file read afresh.
    FilterManager::resetForTests();
    // Without this the next read could be answered from the settings object in memory, and the
    // file would go untested.
    GlobalFunctions::PropsFileHolder::deleteInstance();
    FilterManager::getInstance()->initialise();
    auto& list = FilterManager::getInstance()->getKnownPluginList();
    // A lower count would mean that an entry was lost or that two were merged as the same plug-in.
    EXPECT_EQ (list.getNumTypes(), (int) std::size (cases));

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The identifier comes from the original description, so finding an entry already requires
        // the parts that form it to have survived. The comparisons below cover the remaining
        // fields.
        auto back = list.getTypeForIdentifierString (c.d.createIdentifierString());
        ASSERT_NE (back, nullptr);
        EXPECT_EQ (back->name, c.d.name);
        EXPECT_EQ (back->pluginFormatName, c.d.pluginFormatName);
        EXPECT_EQ (back->fileOrIdentifier, c.d.fileOrIdentifier);
        EXPECT_EQ (back->manufacturerName, c.d.manufacturerName);
        EXPECT_EQ (back->category, c.d.category);
        EXPECT_EQ (back->isInstrument, c.d.isInstrument);
        EXPECT_EQ (back->numInputChannels, c.d.numInputChannels);
        EXPECT_EQ (back->numOutputChannels, c.d.numOutputChannels);
        EXPECT_EQ (back->uniqueId, c.d.uniqueId);
    }
}

TEST_F (KnownPluginListTest, ABrokenStoredListGivesAnEmptyListAndAnErrorLine)
{
    struct Case { const char* stored; bool errorLine; };
    // An empty or missing list is normal and logs nothing. Text that does not parse, or has a
    // different root tag, logs an error, while an unknown tag inside a proper list is passed over
    // quietly.
    const Case cases[] =
    {
        { "",                                   false },    // never stored
        { "<KNOWNPLUGINS",                      true },
        { "<KNOWNPLUGINS><PLUGIN name=\"a\" format=\"VST3\" file=\"/a.vst3\"/>", true },    // cut short
        { "<KNOWNPLUGINS/>",                    false },
        { "not xml at all",                     true },
        { "<SOMETHINGELSE><PLUGIN/></SOMETHINGELSE>", true },
        { "<KNOWNPLUGINS><PLUGIN/><JUNK a=\"1\"/></KNOWNPLUGINS>", false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.stored);
        FilterManager::resetForTests();
        GlobalFunctions::setSettingValue (FilterManager::getKnownPluginListKey(), c.stored);
        // Capturing starts after the reset and the stored setting, so the log holds just what
        // initialise() reports.
        LogCapture log;

        FilterManager::getInstance()->initialise();
        // The bound is 1 because some cases contain a single PLUGIN tag; the log check tells
        // broken text from readable text.
        EXPECT_LE (FilterManager::getInstance()->getKnownPluginList().getNumTypes(), 1);
        EXPECT_EQ (log.hasError(), c.errorLine);
    }
}

// The stored list is read back as the toolkit reads it (its own reader is the reference: the
// order, a duplicate kept once with the last one's details, the blacklist), and a list of 20,000
// entries reads in well under a second where the toolkit's check of each entry against all
// before it took 25 s.
TEST_F (KnownPluginListTest, AStoredListIsReadAsTheToolkitReadsItInATimeThatGrowsWithIt)
{
    // Makes one list entry. The id is written in hexadecimal, as the list format expects: 18999
    // becomes 4a37.
    auto plugin = [] (const juce::String& file, int uid, const juce::String& version = "1.0")
    {
        return "<PLUGIN name=\"P\" format=\"VST3\" category=\"Fx\" manufacturer=\"M\" version=\"" + version
                 + "\" file=\"" + file + "\" uniqueId=\"" + juce::String::toHexString (uid) + "\" isInstrument=\"0\"/>";
    };

    struct Case { const char* name; juce::String body; int numTypes; };
    // Entries count as the same plug-in when both file and id agree: /a.vst3 with id 1 given twice
    // is one type, with ids 1 and 2 it is two.
    const Case cases[] =
    {
        { "three in order",          plugin ("/a.vst3", 1) + plugin ("/b.vst3", 2) + plugin ("/c.vst3", 3), 3 },
        { "a duplicate, updated",    plugin ("/a.vst3", 1) + plugin ("/b.vst3", 2) + plugin ("/a.vst3", 1, "2.0"), 2 },
        { "one file, two ids",       plugin ("/a.vst3", 1) + plugin ("/a.vst3", 2), 2 },
        { "blacklisted, twice",      plugin ("/a.vst3", 1) + "<BLACKLISTED id=\"/x.so\"/><BLACKLISTED id=\"/x.so\"/>", 1 },
        { "an entry without a tag",  plugin ("/a.vst3", 1) + "<JUNK/>" + plugin ("/b.vst3", 2), 2 },
        { "nothing",                 {}, 0 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto stored = "<KNOWNPLUGINS>" + c.body + "</KNOWNPLUGINS>";
        juce::KnownPluginList reference;
        // The toolkit reads the same text, so the expected result follows its own behaviour and is
        // not written out by hand.
        reference.recreateFromXml (*juce::parseXML (stored));

        FilterManager::resetForTests();
        GlobalFunctions::setSettingValue (FilterManager::getKnownPluginListKey(), stored);
        auto& list = FilterManager::getInstance()->getKnownPluginList();
        // An entry put in before loading must be gone afterwards, which shows that initialise()
        // replaces the contents instead of adding to them. In the last case the count has to drop
        // from 1 to 0.
        list.addType ([] { juce::PluginDescription d; d.fileOrIdentifier = "/left.vst3"; return d; }());
        FilterManager::getInstance()->initialise();

        EXPECT_EQ (list.getNumTypes(), c.numTypes);
        // Comparing the whole XML also covers order, updated details and the blacklist, which the
        // count would miss.
        EXPECT_EQ (list.createXml()->toString(), reference.createXml()->toString());
    }

    juce::MemoryOutputStream big;
    big << "<KNOWNPLUGINS>";

    // The remainder makes the last 1000 entries repeat numbers 0 to 999, so 20000 entries describe
    // 19000 plug-ins.
    for (int i = 0; i < 20000; ++i)
        big << plugin ("/home/user/.vst3/A plug-in folder/plugin " + juce::String (i % 19000) + ".vst3", i % 19000);

    big << "</KNOWNPLUGINS>";
    FilterManager::resetForTests();
    GlobalFunctions::setSettingValue (FilterManager::getKnownPluginListKey(), big.toString());

    // Measures this thread's processor time, not elapsed time, so other load on the machine counts
    // for little. Building the text lies outside the measured part.
    const auto start = getThreadCpuMilliseconds();
    FilterManager::getInstance()->initialise();
    EXPECT_LT (getThreadCpuMilliseconds() - start, 1000.0);

    auto& list = FilterManager::getInstance()->getKnownPluginList();
    ASSERT_EQ (list.getNumTypes(), 19000);
    // The list holds the entries in reverse reading order, so the highest number comes first.
    // Plug-in 0 was read again near the end and is still last: a duplicate updates its entry
    // without moving it.
    EXPECT_TRUE (list.getTypes().getFirst().fileOrIdentifier.endsWith ("/plugin 18999.vst3"));
    EXPECT_TRUE (list.getTypes().getLast().fileOrIdentifier.endsWith ("/plugin 0.vst3"));
}

TEST_F (KnownPluginListTest, WindowAndScanningSettingsAreReadAndWrittenDirectly)
{
    auto* fm = FilterManager::getInstance();
    int scannersMade = 0;
    // Installed before initialise(), which is expected to ask it for one scanner.
    fm->setScannerFactory ([&scannersMade]
    {
        ++scannersMade;
        return std::unique_ptr<juce::KnownPluginList::CustomScanner> (new NullScanner());
    });

    // With nothing stored yet, scanning in a separate process is on.
    EXPECT_TRUE (FilterManager::useSeparateProcessForScanning());
    fm->initialise();
    EXPECT_EQ (scannersMade, 1);

    fm->setUseSeparateProcessForScanning (false);
    EXPECT_FALSE (FilterManager::useSeparateProcessForScanning());
    // Read through the services, not the manager, to show the key and that false is stored as "0".
    EXPECT_EQ (services.getUserSetting ("useSeparateProcessForScanning", {}).toString(), "0");
    fm->setUseSeparateProcessForScanning (true);
    // Switching off and on again makes one more scanner, so the count goes from 1 to 2.
    EXPECT_EQ (scannersMade, 2);

    EXPECT_FALSE (FilterManager::showFilterGui());
    FilterManager::setShowFilterGui (true);
    EXPECT_TRUE ((bool) services.getUserSetting ("filterGui", false));
    EXPECT_TRUE (FilterManager::showFilterGui());

    // The other direction: the value is written behind the manager's back and its getter must see
    // it, so a copy cached in the manager would fail here.
    services.setUserSetting ("windowsDoubleClick", true);
    EXPECT_TRUE (FilterManager::openPluginWindowsOnDoubleClick());
    FilterManager::setOpenPluginWindowsOnDoubleClick (false);
    EXPECT_FALSE (FilterManager::openPluginWindowsOnDoubleClick());
}

} // namespace fervaline_test
