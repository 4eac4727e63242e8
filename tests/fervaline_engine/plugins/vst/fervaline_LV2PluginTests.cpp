#include "../fervaline_PluginTestSupport.h"
#include "fervaline_TestPluginBundles.h"
#include "fervaline_engine/plugins/fervaline_AudioFilterList.h"
#include "fervaline_engine/plugins/vst/fervaline_VSTPlugin.h"
#include "fervaline_engine/playback/audionodes/fervaline_NodeRenderContext.h"

namespace fervaline_test
{

namespace fe = fervaline_engine;
namespace IDs = fervaline_engine::IDs;

/** Debian's LV2 plug-ins hosted as "vst" plug-ins, through the plug-in manager's known list. */
class LV2PluginTest  : public PluginTest
{
protected:
    void SetUp() override
    {
        PluginTest::SetUp();
        manager().initialise();
        balance = LV2Peers::describe (LV2Peers::balance);
        piano = LV2Peers::describe (LV2Peers::piano);

        if (balance.name.isEmpty() || piano.name.isEmpty())
            FERVALINE_SKIP_UNLESS_PROMISED ("needs the LV2 plug-ins that scripts/install-deps installs");

        manager().getKnownPluginList().addType (balance);
        manager().getKnownPluginList().addType (piano);
        openWithMaster ({});
    }

    static fe::VSTPlugin* firstVST (fe::AudioFilterList& list)
    {
        for (auto* f : list.getFilters())
            if (auto* v = dynamic_cast<fe::VSTPlugin*> (f))
                return v;

        return nullptr;
    }

    /** Prepares the plug-in as playback does and runs a block through it: an LV2 plug-in takes
        a parameter change into its ports (and so its state) in its next block. */
    static void playABlock (fe::VSTPlugin& plugin, const std::function<void()>& changeFirst)
    {
        fe::NodePrepareInfo info;
        info.sampleRate = 48000.0;
        info.blockSizeSamples = 256;
        plugin.baseClassInitialise (info);
        changeFirst();

        juce::AudioBuffer<float> buffer (2, 256);
        buffer.clear();
        juce::Array<juce::MidiMessage> midi;
        fe::NodeRenderContext rc;
        rc.destBuffer = &buffer;
        rc.bufferNumSamples = 256;
        rc.midiBuffer = &midi;
        plugin.applyToBuffer (rc);
        plugin.baseClassDeinitialise();
    }

    juce::PluginDescription balance, piano;
};

TEST_F (LV2PluginTest, TheFormatManagerHostsLV2BesideVST3)
{
    juce::StringArray names;

    for (auto* f : manager().getFormatManager().getFormats())
        names.add (f->getName());

    EXPECT_EQ (names.joinIntoString ("|"), "VST3|LV2");
}

// An effect and an instrument: each loads from its node, shows its format and kind, and a
// parameter changed while it plays comes back from the saved Edit.
TEST_F (LV2PluginTest, APluginsChangedParameterSurvivesSavingAndReopeningTheEdit)
{
    struct Case { const juce::PluginDescription* d; bool instrument; };

    for (auto c : { Case { &balance, false }, Case { &piano, true } })
    {
        SCOPED_TRACE (c.d->name);
        openWithMaster ({});
        auto inserted = edit->getMasterPluginList().insertFilter (fe::VSTPlugin::createState (*c.d), 0);
        auto* plugin = dynamic_cast<fe::VSTPlugin*> (inserted.get());
        ASSERT_NE (plugin, nullptr);
        ASSERT_FALSE (plugin->isUnavailable());
        EXPECT_EQ (plugin->getDescription(), c.d->name + " (LV2 Plugin)");
        EXPECT_EQ (plugin->isSynth(), c.instrument);
        ASSERT_GT (plugin->getInstanceWrapper()->getNumParameters(), 0);

        playABlock (*plugin, [&] { plugin->getInstanceWrapper()->setParameter (0, 0.25f); });
        const auto text = plugin->getInstanceWrapper()->getParameterText (0);
        ASSERT_TRUE (edit->save ({ .saveEvenIfUnchanged = true }));
        EXPECT_TRUE (plugin->state[IDs::state].toString().isNotEmpty());
        EXPECT_EQ (plugin->state[IDs::filename].toString(), c.d->fileOrIdentifier);

        const auto file = edit->getFile();
        inserted = nullptr;
        edit.reset();

        auto reopened = std::make_unique<fe::Edit> (fe::Edit::noPlayback, nullptr, 1, fe::ProjectItemID (77, projectNumber), file);
        auto* loaded = firstVST (reopened->getMasterPluginList());
        ASSERT_NE (loaded, nullptr);
        ASSERT_FALSE (loaded->isUnavailable());
        EXPECT_NEAR (loaded->getInstanceWrapper()->getParameter (0), 0.25f, 1.0e-3f);
        EXPECT_EQ (loaded->getInstanceWrapper()->getParameterText (0), text);

        // Control: the plug-in's own default is elsewhere, so a lost state would show.
        auto fresh = reopened->getMasterPluginList().insertFilter (fe::VSTPlugin::createState (*c.d), 1);
        auto* freshPlugin = dynamic_cast<fe::VSTPlugin*> (fresh.get());
        ASSERT_NE (freshPlugin, nullptr);
        EXPECT_GT (std::abs (freshPlugin->getInstanceWrapper()->getParameter (0) - 0.25f), 0.1f);
    }
}

// A saved state the plug-in cannot read (not its RDF text, or cut short) leaves it loaded with
// its defaults; its own text (the control) restores the change.
TEST_F (LV2PluginTest, AStateThePluginCannotReadLeavesItLoadedWithItsDefaults)
{
    auto changed = edit->getMasterPluginList().insertFilter (fe::VSTPlugin::createState (balance), 0);
    auto* source = dynamic_cast<fe::VSTPlugin*> (changed.get());
    ASSERT_NE (source, nullptr);
    playABlock (*source, [&] { source->getInstanceWrapper()->setParameter (0, 0.25f); });
    source->flushStateToValueTree();
    const auto goodState = source->state[IDs::state].toString();
    ASSERT_TRUE (goodState.isNotEmpty());

    juce::MemoryBlock good;
    ASSERT_TRUE (good.fromBase64Encoding (goodState));
    auto encode = [] (const juce::MemoryBlock& b) { return b.toBase64Encoding(); };

    struct Case { const char* what; juce::String state; float parameter; };
    const Case cases[] =
    {
        { "not its text",     encode (juce::MemoryBlock ("this is no turtle", 17)),     0.5f },
        { "cut short",        encode (juce::MemoryBlock (good.getData(), 40)),              0.5f },
        { "control: its own", goodState,                                                 0.25f },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto node = fe::VSTPlugin::createState (balance);
        node.setProperty (IDs::state, c.state, nullptr);
        auto loaded = edit->getMasterPluginList().insertFilter (node, 1);
        auto* plugin = dynamic_cast<fe::VSTPlugin*> (loaded.get());
        ASSERT_NE (plugin, nullptr);
        ASSERT_FALSE (plugin->isUnavailable());
        EXPECT_NEAR (plugin->getInstanceWrapper()->getParameter (0), c.parameter, 1.0e-3f);
        plugin->removeFilter();
    }
}

// An Edit from a machine with a plug-in this one lacks: it loads, says a plug-in is missing,
// and writes the plug-in's node back as it came, state and all.
TEST_F (LV2PluginTest, AnEditNamingAnUninstalledLV2PluginKeepsItsNodeAndSavesItBackUnchanged)
{
    const juce::String missingNode = "<FILTER type=\"vst\" uid=\"5a17c0de\" filename=\"urn:fervaline:tests:not installed\""
                                     " name=\"Not Installed\" manufacturer=\"Elsewhere\" programNum=\"3\""
                                     " state=\"16.AbCdEfGhIjKlMnOpQrStUv\" dry=\"0.25\"/>";
    edit = openEdit ("<EDIT><MASTERFILTERS>" + missingNode + "</MASTERFILTERS></EDIT>");
    ASSERT_NE (edit, nullptr);

    auto* plugin = firstVST (edit->getMasterPluginList());
    ASSERT_NE (plugin, nullptr);
    EXPECT_TRUE (plugin->isUnavailable());
    EXPECT_TRUE (edit->areAnyPluginsMissing());

    ASSERT_TRUE (edit->save ({ .saveEvenIfUnchanged = true }));
    auto saved = juce::parseXML (edit->getFile());
    ASSERT_NE (saved, nullptr);
    auto* filter = saved->getChildByName ("MASTERFILTERS") != nullptr ? saved->getChildByName ("MASTERFILTERS")->getChildByName ("FILTER")
                                                                        : nullptr;
    ASSERT_NE (filter, nullptr) << saved->toString();

    auto expected = juce::parseXML (missingNode);

    for (int i = 0; i < expected->getNumAttributes(); ++i)
        EXPECT_EQ (filter->getStringAttribute (expected->getAttributeName (i)), expected->getAttributeValue (i))
            << expected->getAttributeName (i);

    // Control: the same Edit naming an installed plug-in has nothing missing.
    edit = openEdit ("<EDIT><MASTERFILTERS>" + fe::VSTPlugin::createState (balance).toXmlString() + "</MASTERFILTERS></EDIT>");
    ASSERT_NE (edit, nullptr);
    EXPECT_FALSE (edit->areAnyPluginsMissing());
}

} // namespace fervaline_test
