#include "support/fervaline_LogCapture.h"
#include "../support/WindowTest.h"

#include "ui/edit/filtercomponents/BuiltInPluginTypes.h"
#include "ui/edit/filtercomponents/PluginChooserSettings.h"
#include "ui/plugins/PluginLibrary.h"

#include <fervaline_engine/plugins/fervaline_FilterManager.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

using namespace fervaline_engine;

namespace
{
    juce::PluginDescription describe (const juce::String& name, const juce::String& format, int uid)
    {
        juce::PluginDescription d;
        d.name = name;
        d.pluginFormatName = format;
        d.fileOrIdentifier = "/plugins/" + name;
        d.uniqueId = uid;
        d.deprecatedUid = uid;
        return d;
    }

    /** The stored setting as "key:tags:disabled" lines, in stored order. */
    juce::StringArray describeSetting()
    {
        juce::StringArray lines;

        if (auto xml = GlobalFunctions::getUserSettingNode (PluginChooserSettings::pluginLibraryState))
            for (auto* e : xml->getChildIterator())
                lines.add (e->getStringAttribute ("idString") + ":" + e->getStringAttribute ("tags") + ":"
                            + e->getStringAttribute ("disabled"));

        return lines;
    }

    class PluginLibraryTest  : public fervaline_test::WindowTest
    {
    protected:
        void SetUp() override
        {
            WindowTest::SetUp();
            services.clearUserSettings();
            FilterManager::getInstance()->getKnownPluginList().clear();
        }

        void TearDown() override
        {
            FilterManager::getInstance()->getKnownPluginList().clear();
            WindowTest::TearDown();
        }

        void storeSetting (const juce::String& xmlText)
        {
            auto xml = juce::parseXML (xmlText);
            ASSERT_NE (xml, nullptr);
            GlobalFunctions::setUserSettingNode (PluginChooserSettings::pluginLibraryState, *xml);
        }
    };
}

//==============================================================================
// Each user change of an entry, as the stored setting then reads. The entry of a plug-in that
// is not installed stays whatever happens to the others.
TEST_F (PluginLibraryTest, StoredEntriesFollowTheUsersChanges)
{
    storeSetting ("<PLUGINS><PLUGIN idString=\"vst3-Gone\" tags=\"Old\" disabled=\"0\"/></PLUGINS>");
    PluginLibrary library;

    struct Case { const char* what; std::function<void (juce::ValueTree)> change; const char* stored; };
    const Case cases[] = {
        { "tagged",                 [] (juce::ValueTree e) { setTags (e, { "Rooms", "Big" }); },              "reverb:Rooms|Big:0" },
        { "disabled as well",       [] (juce::ValueTree e) { e.setProperty ("disabled", true, nullptr); },     "reverb:Rooms|Big:1" },
        { "tags removed, disabled", [] (juce::ValueTree e) { setTags (e, {}); },                               "reverb::1" },
        { "enabled, no tags",       [] (juce::ValueTree e) { e.removeProperty ("disabled", nullptr); },        "" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        c.change (library.findPluginState ("reverb"));
        library.storeUserChanges();

        juce::StringArray expected { "vst3-Gone:Old:0" };

        if (juce::String (c.stored).isNotEmpty())
            expected.add (c.stored);

        EXPECT_EQ (describeSetting(), expected);
    }
}

// A rebuild (a new scan) puts the stored tags and flags back on every type whose key is stored,
// in the new list's order; an entry stored with no tags and not disabled gives neither property.
TEST_F (PluginLibraryTest, ARebuildRestoresTheStoredState)
{
    auto& known = FilterManager::getInstance()->getKnownPluginList();
    const auto alpha = describe ("Alpha", "VST3", 11), beta = describe ("Beta", "VST3", 12);
    storeSetting ("<PLUGINS><PLUGIN idString=\"" + beta.createIdentifierString() + "\" tags=\"Keys\" disabled=\"1\"/>"
                  "<PLUGIN idString=\"" + alpha.createIdentifierString() + "\" tags=\"\" disabled=\"0\"/></PLUGINS>");

    PluginLibrary library;
    known.addType (alpha);
    known.addType (beta);
    library.rebuildPluginTree();

    const auto entries = library.getAllEntries();
    ASSERT_EQ (entries.size(), getBuiltInPluginDescriptions().size() + 2);
    auto a = library.findPluginState (alpha), b = library.findPluginState (beta);
    EXPECT_GE (juce::jmin (entries.indexOf (a), entries.indexOf (b)), getBuiltInPluginDescriptions().size());   // after the built-ins
    EXPECT_EQ (a["name"].toString(), "Alpha");
    EXPECT_FALSE (a.hasProperty ("tags"));
    EXPECT_FALSE (a.hasProperty ("disabled"));
    EXPECT_EQ (getTags (b), juce::StringArray ({ "Keys" }));
    EXPECT_FALSE (library.isPluginEnabled (beta));
    EXPECT_TRUE (library.isPluginEnabled (alpha));
    EXPECT_TRUE (library.isPluginEnabled ("no such key"));

    // The index follows the rebuild: the old nodes are no longer what a key finds.
    auto before = library.findPluginState (beta);
    known.removeType (alpha);
    library.rebuildPluginTree();
    EXPECT_NE (library.findPluginState (beta), before);
    EXPECT_EQ (library.findPluginState (beta), library.getAllEntries().getLast());
    EXPECT_FALSE (library.findPluginState (alpha).isValid());
}

TEST_F (PluginLibraryTest, BuiltInsAreKeyedByTheirTypeNameOthersByTheirIdentifier)
{
    struct Case { juce::PluginDescription d; juce::String key; };
    const Case cases[] = {
        { describe ("reverb", BuiltInPluginTypes::internalFormatName, 0),  "/plugins/reverb" },
        { describe ("reverb", BuiltInPluginTypes::internalFormatName, 7),  describe ("reverb", BuiltInPluginTypes::internalFormatName, 7).createIdentifierString() },
        { describe ("Alpha", "VST3", 0),                                   describe ("Alpha", "VST3", 0).createIdentifierString() },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.d.pluginFormatName + " " + juce::String (c.d.uniqueId));
        EXPECT_EQ (PluginLibrary::getPluginLibraryKey (c.d), c.key);
    }
}

// What a "PLUGINS" setting may hold: only the stored entries of a well-formed value are read;
// text is parsed as XML from outside (depth limited); anything else starts empty with an
// error line, never a crash.
TEST_F (PluginLibraryTest, ABadSettingStartsEmptyWithAnErrorLine)
{
    juce::String deep;

    for (int i = 0; i < 20000; ++i)
        deep << "<PLUGINS>";

    // A value kept as text is a STRING element with the text in "value", as the settings store has it.
    struct Case { const char* what; juce::String xml, text; int entries; bool error; };
    const Case cases[] = {
        { "entries",          "<PLUGINS><PLUGIN idString=\"a\" tags=\"x\"/><PLUGIN idString=\"a\" tags=\"y\"/><PLUGIN/></PLUGINS>", {}, 1, false },
        { "text holding XML", {}, "<PLUGINS><PLUGIN idString=\"a\"/></PLUGINS>", 1, false },
        { "text, not XML",    {}, "<<<",                                          0, true },
        { "text 20000 deep",  {}, deep,                                           0, true },
        { "another root",     "<PRESETS><PLUGIN idString=\"a\"/></PRESETS>", {}, 0, true },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        fervaline_test::LogCapture log;
        auto xml = c.xml.isNotEmpty() ? juce::parseXML (c.xml) : std::make_unique<juce::XmlElement> ("STRING");

        if (c.text.isNotEmpty())
            xml->setAttribute ("value", c.text);

        const auto stored = PluginLibrary::readStoredState (xml.get());
        EXPECT_TRUE (stored.hasType ("PLUGINS"));
        EXPECT_EQ (stored.getNumChildren(), c.entries);
        EXPECT_EQ (log.hasError(), c.error);
    }

    // The first of two entries of one key wins.
    auto xml = juce::parseXML (cases[0].xml);
    EXPECT_EQ (PluginLibrary::readStoredState (xml.get()).getChild (0)["tags"].toString(), "x");
}
