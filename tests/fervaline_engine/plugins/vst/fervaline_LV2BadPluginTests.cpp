#include "../fervaline_PluginTestSupport.h"
#include "../../model/export/fervaline_RenderTestSupport.h"
#include "fervaline_TestPluginBundles.h"
#include "support/fervaline_LogCapture.h"
#include "fervaline_engine/plugins/fervaline_AudioFilterList.h"
#include "fervaline_engine/plugins/fervaline_KnownPluginListXml.h"
#include "fervaline_engine/plugins/vst/fervaline_CustomScanner.h"
#include "fervaline_engine/plugins/vst/fervaline_HostedPluginFormats.h"
#include "fervaline_engine/plugins/vst/fervaline_VSTPlugin.h"
#include "fervaline_engine/playback/audionodes/fervaline_NodeRenderContext.h"

namespace fervaline_test
{

namespace fe = fervaline_engine;

/** Our own LV2 plug-ins that report what no real one should, hosted as "vst" plug-ins. */
class LV2BadPluginTest  : public PluginTest
{
protected:
    void SetUp() override
    {
        PluginTest::SetUp();
        manager().initialise();

        for (auto* f : manager().getFormatManager().getFormats())
            if (f->getName() == "LV2")
                lv2 = f;

        ASSERT_NE (lv2, nullptr);
        LV2Fixtures::addTo (*lv2);
        openWithMaster ({});
    }

    juce::PluginDescription describe (const char* uri)
    {
        juce::OwnedArray<juce::PluginDescription> found;
        lv2->findAllTypesForFile (found, uri);
        return found.isEmpty() ? juce::PluginDescription() : *found.getFirst();
    }

    fe::VSTPlugin* insert (const juce::PluginDescription& d)
    {
        manager().getKnownPluginList().addType (d);
        auto inserted = edit->getMasterPluginList().insertFilter (fe::VSTPlugin::createState (d), 0);
        return dynamic_cast<fe::VSTPlugin*> (inserted.get());
    }

    /** Runs blocks of a stereo signal (left 0.5, right -0.25) through the prepared plug-in; the
        block as it comes out of the last one. */
    static juce::AudioBuffer<float> play (fe::VSTPlugin& plugin, int numBlocks, int& channelsOut)
    {
        fe::NodePrepareInfo info;
        info.sampleRate = 48000.0;
        info.blockSizeSamples = 256;
        plugin.baseClassInitialise (info);

        juce::AudioBuffer<float> buffer (2, 256);
        juce::Array<juce::MidiMessage> midi;

        for (int i = 0; i < numBlocks; ++i)
        {
            buffer.setSize (2, 256, false, false, true);
            juce::FloatVectorOperations::fill (buffer.getWritePointer (0), 0.5f, 256);
            juce::FloatVectorOperations::fill (buffer.getWritePointer (1), -0.25f, 256);
            fe::NodeRenderContext rc;
            rc.destBuffer = &buffer;
            rc.bufferNumSamples = 256;
            rc.midiBuffer = &midi;
            plugin.applyToBuffer (rc);
        }

        channelsOut = buffer.getNumChannels();
        plugin.baseClassDeinitialise();
        return buffer;
    }

    juce::AudioPluginFormat* lv2 = nullptr;
};

// A plug-in without audio outputs (a meter, or a broken one) loads, hears the block and leaves
// the sound as it came, in every channel; so does one without any audio port. The control, a
// module with one channel in and out, takes the block's channels as it should, which the check
// sees.
TEST_F (LV2BadPluginTest, APluginWithoutAudioOutputsLoadsAndLeavesTheSoundAsItCame)
{
    struct Case { const char* name; juce::PluginDescription d; int channels; float left, right; };
    const Case cases[] = {
        { "an audio input and no output", describe (LV2Fixtures::noOutputs), 2, 0.5f, -0.25f },
        { "no audio port at all", describe (LV2Fixtures::noAudio), 2, 0.5f, -0.25f },
        { "control: one channel in and out", TestPluginBundles::describe (TestPluginBundles::mono()), 1, 0.125f, 0.0f },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_TRUE (c.d.name.isNotEmpty());
        auto* plugin = insert (c.d);
        ASSERT_NE (plugin, nullptr);
        ASSERT_FALSE (plugin->isUnavailable());
        EXPECT_EQ (plugin->getNumOutputChannels (2), c.channels);

        int channels = 0;
        auto out = play (*plugin, 4, channels);
        EXPECT_EQ (channels, c.channels);
        EXPECT_FLOAT_EQ (out.getSample (0, 255), c.left);

        if (c.channels > 1 && channels > 1)
            EXPECT_FLOAT_EQ (out.getSample (1, 255), c.right);

        plugin->removeFilter();
    }
}

// A plug-in that reports ten minutes of latency would have its track read ten minutes ahead and
// a rack keep a delay line that long: it is compensated as 10 s, with an error line once. The
// control, a module whose latency is a parameter, keeps its 1024 samples without a line.
TEST_F (LV2BadPluginTest, ALatencyOfTenMinutesIsHeldToTenSecondsWithAnErrorLine)
{
    struct Case { const char* name; juce::PluginDescription d; int latency; bool logged; };
    const Case cases[] = {
        { "ten minutes", describe (LV2Fixtures::hugeLatency), 480000, true },
        { "control: 1024 samples", TestPluginBundles::describe (TestPluginBundles::gain()), 1024, false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_TRUE (c.d.name.isNotEmpty());
        auto* plugin = insert (c.d);
        ASSERT_NE (plugin, nullptr);
        ASSERT_FALSE (plugin->isUnavailable());

        if (c.d.pluginFormatName == "VST3")
            plugin->getInstanceWrapper()->setParameter (3, 1024.0f / 4096.0f);     // "Latency", 0 ... 4096

        // The LV2 module reports its latency from its first block on; the next preparation takes it.
        LogCapture log;
        int channels = 0;
        play (*plugin, 2, channels);
        auto out = play (*plugin, 2, channels);
        EXPECT_EQ (plugin->getLatencySamples(), c.latency);
        EXPECT_DOUBLE_EQ (plugin->getLatencySeconds(), c.latency / 48000.0);
        EXPECT_EQ (channels, 2);

        const juce::String line = "*** ERROR: \"" + c.d.name + "\" reports a latency of ";
        int lines = 0;

        for (auto& l : log.getLines())
            lines += l.startsWith (line) ? 1 : 0;

        EXPECT_EQ (lines, c.logged ? 1 : 0) << log.getLines().joinIntoString ("\n");
        plugin->removeFilter();
    }
}

// A URI beyond ASCII with an escaped space (Turtle takes no bare one): the child finds the plug-in
// by it, as does a scan in this process, the known list and the Edit keep it through a save and
// reload, and the reloaded Edit finds the plug-in. Control: the URI with a bare space names nothing.
TEST_F (LV2BadPluginTest, AUriBeyondAsciiIsScannedListedSavedAndFoundAgain)
{
    fe::CustomScanner::Options options { getHelperProgram ("plugin_scan_child"), 60000 };
    options.searchPathFor = [] (juce::AudioPluginFormat&) { return LV2Fixtures::bundle().getParentDirectory().getFullPathName(); };
    fe::CustomScanner scanner (std::move (options));

    const auto bareSpace = LV2Fixtures::nonAsciiUri.replace ("%20", " ");
    juce::OwnedArray<juce::PluginDescription> none, found;
    EXPECT_TRUE (scanner.findPluginTypesFor (*lv2, none, bareSpace));
    EXPECT_EQ (none.size(), 0);
    EXPECT_TRUE (scanner.findPluginTypesFor (*lv2, found, LV2Fixtures::nonAsciiUri));
    scanner.scanFinished();
    ASSERT_EQ (found.size(), 1);
    EXPECT_EQ (found[0]->fileOrIdentifier, LV2Fixtures::nonAsciiUri);
    EXPECT_EQ (found[0]->name, juce::String (juce::CharPointer_UTF8 ("FvTest Caf\xc3\xa9")));

    // The same in this process, through the manager's list, with the separate process off.
    manager().setUseSeparateProcessForScanning (false);
    juce::OwnedArray<juce::PluginDescription> here;
    manager().getKnownPluginList().scanAndAddFile (LV2Fixtures::nonAsciiUri, true, here, *lv2);
    manager().setUseSeparateProcessForScanning (true);
    ASSERT_EQ (here.size(), 1);
    EXPECT_EQ (here[0]->fileOrIdentifier, LV2Fixtures::nonAsciiUri);
    EXPECT_EQ (here[0]->name, found[0]->name);

    // The stored list.
    manager().getKnownPluginList().addType (*found[0]);
    juce::KnownPluginList reread;
    fe::recreateKnownPluginListFromXml (reread, *manager().getKnownPluginList().createXml());
    ASSERT_NE (reread.getTypeForIdentifierString (found[0]->createIdentifierString()), nullptr);
    EXPECT_EQ (reread.getTypeForIdentifierString (found[0]->createIdentifierString())->fileOrIdentifier, LV2Fixtures::nonAsciiUri);

    // The Edit.
    auto inserted = edit->getMasterPluginList().insertFilter (fe::VSTPlugin::createState (*found[0]), 0);
    ASSERT_NE (dynamic_cast<fe::VSTPlugin*> (inserted.get()), nullptr);
    ASSERT_FALSE (dynamic_cast<fe::VSTPlugin*> (inserted.get())->isUnavailable());
    ASSERT_TRUE (edit->save ({ .saveEvenIfUnchanged = true }));
    const auto file = edit->getFile();
    inserted = nullptr;
    edit.reset();

    auto reopened = std::make_unique<fe::Edit> (fe::Edit::noPlayback, nullptr, 1, fe::ProjectItemID (77, projectNumber), file);
    auto filters = reopened->getMasterPluginList().getFilters();
    ASSERT_EQ (filters.size(), 1);
    auto* loaded = dynamic_cast<fe::VSTPlugin*> (filters.getFirst());
    ASSERT_NE (loaded, nullptr);
    EXPECT_FALSE (loaded->isUnavailable());
    EXPECT_EQ (loaded->state[fervaline_engine::IDs::filename].toString(), LV2Fixtures::nonAsciiUri);
}

//==============================================================================
/** Renders of a track through the real graph, with our LV2 fixtures known to the plug-in manager. */
class LV2BadPluginRenderTest  : public RenderTest
{
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        fe::FilterManager::resetForTests();
        fe::FilterManager::getInstance()->initialise();

        for (auto* f : fe::FilterManager::getInstance()->getFormatManager().getFormats())
            if (f->getName() == "LV2")
                LV2Fixtures::addTo (*f);
    }

    void TearDown() override
    {
        RenderTest::TearDown();
        fe::FilterManager::resetForTests();
    }

    static juce::AudioBuffer<float> read (const juce::File& f)
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (f.createInputStream().release(), true));
        juce::AudioBuffer<float> b;

        if (reader != nullptr)
        {
            b.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
            reader->read (&b, 0, b.getNumSamples(), 0, true, true);
        }

        return b;
    }

    /** The largest difference between two renders, sample by sample (1 when their shapes differ). */
    static float difference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples() || a.getNumSamples() == 0)
            return 1.0f;

        float most = 0.0f;

        for (int c = 0; c < a.getNumChannels(); ++c)
            for (int i = 0; i < a.getNumSamples(); ++i)
                most = juce::jmax (most, std::abs (a.getSample (c, i) - b.getSample (c, i)));

        return most;
    }
};

// A track whose chain holds a plug-in without audio outputs renders as the track without it, both
// channels apart. The control, a module of one channel in and out, sums the two channels, which
// the comparison sees.
TEST_F (LV2BadPluginRenderTest, ATrackThroughAPluginWithoutOutputsRendersAsWithoutIt)
{
    auto lv2Description = [] (const char* uri)
    {
        juce::OwnedArray<juce::PluginDescription> found;

        for (auto* f : fe::FilterManager::getInstance()->getFormatManager().getFormats())
            if (f->getName() == "LV2")
                f->findAllTypesForFile (found, uri);

        return found.isEmpty() ? juce::PluginDescription() : *found.getFirst();
    };

    const auto source = makeSource ("tones.wav", { "-r", "44100", "-c", "2", "-b", "24" }, { "synth", "1", "sine", "440", "sine", "660", "gain", "-6" });

    openEditWith ("<TRACK mediaId=\"1/1\">" + waveClip (source, 0.0, 1.0) + "</TRACK>");
    const auto dry = read (renderTracks ("dry.wav", { 0.0, 1.0 }));
    ASSERT_EQ (dry.getNumChannels(), 2);
    ASSERT_GT (dry.getRMSLevel (1, 0, dry.getNumSamples()), 0.1f);

    struct Case { const char* name; juce::PluginDescription d; bool likeDry; };
    const Case cases[] = {
        { "an audio input and no output", lv2Description (LV2Fixtures::noOutputs), true },
        { "no audio port at all", lv2Description (LV2Fixtures::noAudio), true },
        { "control: one channel in and out", TestPluginBundles::describe (TestPluginBundles::mono()), false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_TRUE (c.d.name.isNotEmpty());
        fe::FilterManager::getInstance()->getKnownPluginList().addType (c.d);
        openEditWith ("<TRACK mediaId=\"1/1\">" + waveClip (source, 0.0, 1.0)
                        + fe::VSTPlugin::createState (c.d).toXmlString (juce::XmlElement::TextFormat().withoutHeader().singleLine())
                        + "</TRACK>");

        fe::VSTPlugin* plugin = nullptr;

        for (auto* f : edit->getAllFilters (true))
            if (auto* v = dynamic_cast<fe::VSTPlugin*> (f))
                plugin = v;

        ASSERT_NE (plugin, nullptr);
        ASSERT_FALSE (plugin->isUnavailable());

        const auto through = read (renderTracks (juce::String ("through ") + c.name + ".wav", { 0.0, 1.0 }));

        if (c.likeDry)
            EXPECT_LT (difference (through, dry), 1.0e-5f);
        else
            EXPECT_GT (difference (through, dry), 0.1f);
    }
}

// The toolkit's misreading is undone once: a text read right, or one whose bytes are no UTF-8,
// stays as it is.
TEST (LV2Texts, AMisreadTextGetsItsCharactersBackAndNoOtherChanges)
{
    auto utf8 = [] (const char* s) { return juce::String (juce::CharPointer_UTF8 (s)); };

    struct Case { const char* name; juce::String text, mended; };
    const Case cases[] = {
        { "misread", utf8 ("Caf\xc3\x83\xc2\xa9 \xc3\xa2\xc2\x82\xc2\xac"), utf8 ("Caf\xc3\xa9 \xe2\x82\xac") },
        { "read right (the control)", utf8 ("Caf\xc3\xa9"), utf8 ("Caf\xc3\xa9") },
        { "a lone Latin-1 letter", utf8 ("\xc3\x83"), utf8 ("\xc3\x83") },
        { "beyond Latin-1", utf8 ("\xc3\x83\xc2\xa9\xe2\x82\xac"), utf8 ("\xc3\x83\xc2\xa9\xe2\x82\xac") },
        { "ASCII", "urn:x:y%20z", "urn:x:y%20z" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (fe::mendLV2Text (c.text), c.mended);
        EXPECT_EQ (fe::mendLV2Text (fe::mendLV2Text (c.text)), c.mended);
    }

    juce::PluginDescription vst3;
    vst3.pluginFormatName = "VST3";
    vst3.name = utf8 ("Caf\xc3\x83\xc2\xa9");
    fe::mendLV2Texts (vst3);
    EXPECT_EQ (vst3.name, utf8 ("Caf\xc3\x83\xc2\xa9"));
}

} // namespace fervaline_test
