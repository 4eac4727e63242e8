#include "../fervaline_PluginTestSupport.h"
#include "fervaline_TestPluginBundles.h"
#include "fervaline_engine/plugins/fervaline_AudioFilterList.h"
#include "fervaline_engine/plugins/vst/fervaline_VSTPlugin.h"
#include "fervaline_engine/playback/audionodes/fervaline_NodeRenderContext.h"
#include "fervaline_engine/playback/fervaline_PlayHead.h"
#include "fervaline_engine/utilities/fervaline_MidiMessageBuilders.h"
#include "fervaline_engine/model/automation/fervaline_AutomationRecordManager.h"
#include "fervaline_engine/model/tempo/fervaline_TimeText.h"

namespace fervaline_test
{

namespace fe = fervaline_engine;
namespace IDs = fervaline_engine::IDs;

class VSTPluginTest  : public PluginTest
{
protected:
    void SetUp() override
    {
        PluginTest::SetUp();
        manager().initialise();
        gain = TestPluginBundles::describe (TestPluginBundles::gain());
        midi = TestPluginBundles::describe (TestPluginBundles::midi());
        ASSERT_EQ (gain.name, "FvTest Gain");
        ASSERT_EQ (midi.name, "FvTest Midi");
        manager().getKnownPluginList().addType (gain);
        manager().getKnownPluginList().addType (midi);
        openWithMaster ({});
    }

    /** A plug-in made from a saved node, as loading an Edit makes it. */
    fe::VSTPlugin::Ptr fromNode (const juce::ValueTree& v, fe::Edit* in = nullptr)
    {
        return dynamic_cast<fe::VSTPlugin*> (manager().createFilter (in != nullptr ? *in : *edit, v).get());
    }

    static juce::ValueTree node (const juce::String& name, const juce::String& file, const juce::String& uid)
    {
        juce::ValueTree v (IDs::FILTER);
        v.setProperty (IDs::type, "vst", nullptr);
        v.setProperty (IDs::name, name, nullptr);
        v.setProperty (IDs::filename, file, nullptr);
        v.setProperty (IDs::uid, uid, nullptr);
        return v;
    }

    juce::PluginDescription gain, midi;
};

//==============================================================================
TEST_F (VSTPluginTest, TheStoredDescriptionFindsItsModuleByFileThenUidThenNameThenFileStem)
{
    juce::PluginDescription stemOnly;
    stemOnly.name = "Other Name";
    stemOnly.pluginFormatName = "VST3";
    stemOnly.fileOrIdentifier = "/nowhere/Stem Only.vst3";
    stemOnly.uniqueId = 0x1234;
    manager().getKnownPluginList().addType (stemOnly);

    // Matching only: an Edit that loads no modules keeps the lookups free of instances.
    auto noLoading = openEdit ("<EDIT/>", projectNumber, fe::Edit::noPlayback | fe::Edit::noExternalPlugins);

    struct Case { const char* what; juce::String name, file, uid; const char* found; };
    const Case cases[] =
    {
        { "file",                  "renamed",     gain.fileOrIdentifier,                 "",                                   "FvTest Gain" },
        { "file beats name",       "FvTest Midi", gain.fileOrIdentifier,                 "",                                   "FvTest Gain" },
        { "file is case-sensitive", "FvTest Midi", gain.fileOrIdentifier.toUpperCase(),  "",                                   "FvTest Midi" },
        { "uid in lower-case hex", "renamed",     "/moved/elsewhere.vst3",               juce::String::toHexString (fe::VSTPlugin::getUid (midi)), "FvTest Midi" },
        { "name",                  "FvTest Midi", "",                                    "",                                   "FvTest Midi" },
        { "file stem",             "Stem Only",   "",                                    "",                                   "Other Name" },
        { "nothing",               "Unknown",     "/nowhere/unknown.vst3",               "beef",                               "" },
    };

    for (auto& c : cases)
    {
        auto plugin = fromNode (node (c.name, c.file, c.uid), noLoading.get());
        ASSERT_NE (plugin, nullptr) << c.what;
        EXPECT_EQ (plugin->getInstanceWrapper(), nullptr) << c.what;

        auto found = plugin->findMatchingPlugin();
        EXPECT_EQ (found != nullptr ? found->name : juce::String(), juce::String (c.found)) << c.what;
    }
}

TEST_F (VSTPluginTest, AModuleMissingFromTheKnownListLeavesAnUnavailablePluginAndItsNodeAsTheyWere)
{
    auto v = node ("Gone", "/nowhere/Gone.vst3", "cafe");
    v.setProperty (IDs::state, "12.abcdef", nullptr);
    const auto before = v.createCopy();

    LogCapture log;
    auto plugin = fromNode (v);
    ASSERT_NE (plugin, nullptr);

    EXPECT_TRUE (plugin->isUnavailable());
    EXPECT_EQ (plugin->getNumOutputChannels (2), 1);
    EXPECT_EQ (plugin->getNumPrograms(), 0);
    EXPECT_TRUE (plugin->noTail());
    EXPECT_FALSE (log.hasError());
    v.removeProperty (IDs::id, nullptr);        // every plug-in gets its item id
    EXPECT_TRUE (v.isEquivalentTo (before)) << v.toXmlString();

    // Control: the same node naming a known module loads it.
    auto known = fromNode (node ("FvTest Gain", gain.fileOrIdentifier, ""));
    EXPECT_FALSE (known->isUnavailable());
    EXPECT_EQ (known->getDescription(), "FvTest Gain (VST3 Plugin)");
    EXPECT_EQ (known->getNumOutputChannels (1), 2);
}

TEST_F (VSTPluginTest, TheModulesStateSurvivesSavingAndReopeningTheEdit)
{
    auto inserted = edit->getMasterPluginList().insertFilter (fe::VSTPlugin::createState (gain), 0);
    auto* plugin = dynamic_cast<fe::VSTPlugin*> (inserted.get());
    ASSERT_NE (plugin, nullptr);
    ASSERT_FALSE (plugin->isUnavailable());

    plugin->getInstanceWrapper()->setParameter (0, 0.25f);
    const auto text = plugin->getInstanceWrapper()->getParameterText (0);
    ASSERT_TRUE (edit->save ({ .saveEvenIfUnchanged = true }));

    EXPECT_TRUE (plugin->state[IDs::state].toString().isNotEmpty());
    const auto file = edit->getFile();
    inserted = nullptr;
    edit.reset();

    auto reopened = std::make_unique<fe::Edit> (fe::Edit::noPlayback, nullptr, 1, fe::ProjectItemID (77, projectNumber), file);
    auto* loaded = dynamic_cast<fe::VSTPlugin*> (reopened->getMasterPluginList().getFilters()[0]);
    ASSERT_NE (loaded, nullptr);
    ASSERT_FALSE (loaded->isUnavailable());
    EXPECT_NEAR (loaded->getInstanceWrapper()->getParameter (0), 0.25f, 1.0e-4f);
    EXPECT_EQ (loaded->getInstanceWrapper()->getParameterText (0), text);

    // Control: the module's own default is elsewhere, so a lost state would show.
    auto fresh = fromNode (fe::VSTPlugin::createState (gain), reopened.get());
    EXPECT_GT (std::abs (fresh->getInstanceWrapper()->getParameter (0) - 0.25f), 0.1f);
}

TEST_F (VSTPluginTest, StateTextIsReadFromTheOlderDataChildAndBadTextLeavesTheDefaults)
{
    auto source = fromNode (fe::VSTPlugin::createState (gain));
    source->getInstanceWrapper()->setParameter (0, 0.25f);
    source->flushStateToValueTree();
    const auto stateText = source->state[IDs::state].toString();
    ASSERT_TRUE (stateText.isNotEmpty());

    struct Case { const char* what; const char* data; const char* text; float gain; };
    const Case cases[] =
    {
        { "DATA",                     "state", "",      0.25f },
        { "__TEXT when DATA is empty", "",     "state", 0.25f },
        { "text decoding to nothing", "0.",    "",      -1.0f },
    };

    const auto defaultGain = fromNode (fe::VSTPlugin::createState (gain))->getInstanceWrapper()->getParameter (0);

    for (auto& c : cases)
    {
        auto v = fe::VSTPlugin::createState (gain);
        juce::ValueTree legacy (IDs::VSTDATA);
        legacy.setProperty (IDs::DATA, juce::String (c.data) == "state" ? stateText : juce::String (c.data), nullptr);
        legacy.setProperty (IDs::TEXT_, juce::String (c.text) == "state" ? stateText : juce::String (c.text), nullptr);
        v.appendChild (legacy, nullptr);

        auto plugin = fromNode (v);
        ASSERT_FALSE (plugin->isUnavailable()) << c.what;
        EXPECT_NEAR (plugin->getInstanceWrapper()->getParameter (0), c.gain < 0 ? defaultGain : c.gain, 1.0e-4f) << c.what;
    }
}

// A module found only by its name under another id is another module: it loads, but from its
// defaults, and the log says why. The same node without a stored id takes the state.
TEST_F (VSTPluginTest, AModuleFoundByNameUnderAnotherIdLoadsWithoutTheSavedState)
{
    auto source = fromNode (fe::VSTPlugin::createState (gain));
    source->getInstanceWrapper()->setParameter (0, 0.25f);
    source->flushStateToValueTree();
    const auto stateText = source->state[IDs::state].toString();
    const auto defaultGain = fromNode (fe::VSTPlugin::createState (gain))->getInstanceWrapper()->getParameter (0);

    struct Case { const char* what; juce::String uid; bool applied; };
    const Case cases[] =
    {
        { "another id",       "1234abcd",                                        false },
        { "no id stored",     "",                                                true },
        { "the module's id",  juce::String::toHexString (fe::VSTPlugin::getUid (gain)), true },
    };

    for (auto& c : cases)
    {
        auto v = node ("FvTest Gain", "/moved/elsewhere.vst3", c.uid);
        v.setProperty (IDs::state, stateText, nullptr);

        LogCapture log;
        auto plugin = fromNode (v);
        ASSERT_FALSE (plugin->isUnavailable()) << c.what;
        EXPECT_NEAR (plugin->getInstanceWrapper()->getParameter (0), c.applied ? 0.25f : defaultGain, 1.0e-4f) << c.what;
        EXPECT_EQ (log.contains ("was not loaded"), ! c.applied) << c.what;
    }
}

// Turning processing off unloads the module but keeps the plug-in, its node and its levels;
// turning it on loads the module again from the state the node last held.
TEST_F (VSTPluginTest, ProcessingOffUnloadsTheModuleAndOnLoadsItAgainFromTheNode)
{
    auto plugin = fromNode (fe::VSTPlugin::createState (gain));
    plugin->getInstanceWrapper()->setParameter (0, 0.25f);
    plugin->flushStateToValueTree();
    plugin->getInstanceWrapper()->setParameter (0, 0.75f);     // after the flush: not kept
    const auto parametersBefore = plugin->getNumAutomatableParameters();

    plugin->setProcessFlag (false);
    EXPECT_TRUE (plugin->isUnavailable());
    EXPECT_EQ (plugin->getInstanceWrapper(), nullptr);
    EXPECT_EQ (plugin->getNumOutputChannels (2), 1);
    EXPECT_TRUE (plugin->state.hasProperty (IDs::state));

    plugin->setProcessFlag (true);
    ASSERT_FALSE (plugin->isUnavailable());
    EXPECT_NEAR (plugin->getInstanceWrapper()->getParameter (0), 0.25f, 1.0e-4f);
    EXPECT_EQ (plugin->getNumAutomatableParameters(), parametersBefore);
    EXPECT_EQ (plugin->getAutomatableParameter (0), plugin->getDryLevelParameter());
    EXPECT_EQ (plugin->getAutomatableParameter (1), plugin->getWetLevelParameter());
}

TEST_F (VSTPluginTest, ProgramsAreClampedNumberedAndWrittenToTheNode)
{
    auto plugin = fromNode (fe::VSTPlugin::createState (gain));
    ASSERT_EQ (plugin->getNumPrograms(), 4);

    EXPECT_EQ (plugin->getNumberedProgramName (0), "1 - Unity");
    EXPECT_EQ (plugin->getNumberedProgramName (2), "3 - Minus 12");

    struct Case { int asked, selected; };
    for (auto c : { Case { 7, 3 }, Case { -2, 0 }, Case { 1, 1 } })
    {
        plugin->setCurrentProgram (c.asked, true);
        EXPECT_EQ (plugin->getCurrentProgram(), c.selected) << c.asked;
        EXPECT_EQ ((int) plugin->state[IDs::programNum], c.selected) << c.asked;
    }

    EXPECT_EQ (plugin->getCurrentProgramName(), "Minus 6");
    EXPECT_EQ (plugin->getProgramName (3), "Plus 6");

    // No programs without an instance.
    auto gone = fromNode (node ("Gone", "/nowhere/Gone.vst3", ""));
    gone->setCurrentProgram (2, true);
    EXPECT_FALSE (gone->state.hasProperty (IDs::programNum));
    EXPECT_EQ (gone->getNumberedProgramName (0), "1 - (Unnamed)");
}

TEST_F (VSTPluginTest, OneVendorsPluginsClampTheirOutputAndKeepTheirWindowsOnClose)
{
    struct Case { const char* vendor; bool brackwell; };

    for (auto c : { Case { "brackwell sonics audio", true }, Case { "Fervaline Tests", false } })
    {
        auto v = node ("Gone", "/nowhere/Gone.vst3", "");
        v.setProperty (IDs::manufacturer, c.vendor, nullptr);
        auto plugin = fromNode (v);

        EXPECT_EQ (plugin->clampOutput, c.brackwell) << c.vendor;
        EXPECT_EQ (plugin->getWindowState().shouldDeleteWindowOnClose(), ! c.brackwell) << c.vendor;
    }
}

TEST_F (VSTPluginTest, TheWindowPositionAndLockComeFromTheNodeAndGoBackOnFlush)
{
    auto v = fe::VSTPlugin::createState (gain);
    v.setProperty (IDs::windowX, 120, nullptr);
    v.setProperty (IDs::windowY, 80, nullptr);
    v.setProperty (IDs::windowLocked, true, nullptr);

    auto plugin = fromNode (v);
    EXPECT_EQ (plugin->getWindowState().rememberedBounds, juce::Rectangle<int> (120, 80, 1, 1));
    EXPECT_TRUE (plugin->getWindowState().windowLocked);

    plugin->getWindowState().rememberedBounds = { 300, 200, 400, 250 };
    plugin->getWindowState().windowLocked = false;
    plugin->flushStateToValueTree();
    EXPECT_EQ ((int) plugin->state[IDs::windowX], 300);
    EXPECT_EQ ((int) plugin->state[IDs::windowY], 200);
    EXPECT_FALSE ((bool) plugin->state[IDs::windowLocked]);
}

TEST_F (VSTPluginTest, ABlockPlaysThroughTheModuleWithTheDryAndWetLevels)
{
    auto v = fe::VSTPlugin::createState (gain);
    auto plugin = fromNode (v);
    ASSERT_FALSE (plugin->isUnavailable());
    plugin->setCurrentProgram (1, false);     // "Minus 6"

    fe::NodePrepareInfo info;
    info.sampleRate = 48000.0;
    info.blockSizeSamples = 256;
    plugin->baseClassInitialise (info);

    const auto minus6 = juce::Decibels::decibelsToGain (-6.0f);
    struct Case { float dry, wet, expected; };
    const Case cases[] =
    {
        { 0.0f, 1.0f,   minus6 },
        { 0.5f, 1.0f,   0.5f + minus6 },
        { 0.0f, 0.5f,   0.5f * minus6 },
    };

    for (auto& c : cases)
    {
        plugin->getDryLevelParameter()->applyNewValue (c.dry, false);
        plugin->getWetLevelParameter()->applyNewValue (c.wet, false);

        juce::AudioBuffer<float> buffer (2, 256);
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 1.0f, 256);

        juce::Array<juce::MidiMessage> midiIn;
        fe::NodeRenderContext rc;
        rc.destBuffer = &buffer;
        rc.bufferNumSamples = 256;
        rc.midiBuffer = &midiIn;
        plugin->applyToBuffer (rc);

        EXPECT_NEAR (buffer.getSample (0, 100), c.expected, 1.0e-3f) << c.dry << " / " << c.wet;
        EXPECT_NEAR (buffer.getSample (1, 255), c.expected, 1.0e-3f) << c.dry << " / " << c.wet;
    }

    // Control: a disabled plug-in leaves the block alone.
    plugin->setEnabled (false);
    juce::AudioBuffer<float> untouched (2, 256);
    juce::FloatVectorOperations::fill (untouched.getWritePointer (0), 1.0f, 256);
    fe::NodeRenderContext rc;
    rc.destBuffer = &untouched;
    rc.bufferNumSamples = 256;
    plugin->applyToBuffer (rc);
    EXPECT_EQ (untouched.getSample (0, 10), 1.0f);

    plugin->baseClassDeinitialise();
}

//==============================================================================
namespace
{
    /** The messages' bytes, sorted: the module's side of VST3 carries controllers apart from
        notes, so their order is not kept on the way back. */
    juce::String hexOf (const juce::Array<juce::MidiMessage>& messages)
    {
        juce::StringArray hex;

        for (auto& m : messages)
            hex.add (juce::String::toHexString (m.getRawData(), m.getRawDataSize(), 0));

        hex.sort (false);
        return hex.joinIntoString (" ");
    }

    juce::String sorted (const char* text)
    {
        auto tokens = juce::StringArray::fromTokens (text, " ", {});
        tokens.sort (false);
        return tokens.joinIntoString (" ");
    }
}

// The marker that silences a track reaches the synth as pedals up and note-offs on every channel
// heard since the last marker, the highest channel first (all-notes-off too while stopped); the
// marker itself never does, and a velocity-0 note-on has already ended its note.
TEST_F (VSTPluginTest, TheSilencingMarkerBecomesPedalsUpAndNoteOffsPerChannelHeard)
{
    struct Case { const char* what; bool playing; bool velocityZeroOff; const char* expected; };
    const Case cases[] =
    {
        { "stopped", false, false, "b27b00 b24200 b24000 824000 823c00 b07b00 b04200 b04000 804000 803c00" },
        { "playing", true,  false, "b24200 b24000 824000 823c00 b04200 b04000 804000 803c00" },
        { "64 ended by velocity 0", true, true, "b24200 b24000 823c00 b04200 b04000 803c00" },
    };

    for (auto& c : cases)
    {
        auto plugin = fromNode (fe::VSTPlugin::createState (midi));
        ASSERT_FALSE (plugin->isUnavailable()) << c.what;
        ASSERT_TRUE (plugin->takesMidiInput());

        fe::NodePrepareInfo info;
        info.sampleRate = 48000.0;
        info.blockSizeSamples = 256;
        plugin->baseClassInitialise (info);

        fe::PlayHead playHead;
        if (c.playing)
            playHead.play (0.0, 100.0, false);

        juce::AudioBuffer<float> buffer (2, 256);
        auto run = [&] (juce::Array<juce::MidiMessage> messages)
        {
            buffer.clear();
            fe::NodeRenderContext rc;
            rc.playHead = &playHead;
            rc.destBuffer = &buffer;
            rc.bufferNumSamples = 256;
            rc.midiBuffer = &messages;
            plugin->applyToBuffer (rc);
            return messages;
        };

        juce::Array<juce::MidiMessage> first { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100),
                                               juce::MidiMessage::noteOn (1, 64, (juce::uint8) 100),
                                               juce::MidiMessage::controllerEvent (3, 7, 100) };
        if (c.velocityZeroOff)
            first.add (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 0));

        run (first);
        EXPECT_EQ (hexOf (run ({ fe::makeMarkerMessage (0.001) })), sorted (c.expected)) << c.what;

        // Control: once answered, a second marker has nothing left to silence.
        EXPECT_EQ (hexOf (run ({ fe::makeMarkerMessage (0.0) })), "") << c.what;

        plugin->baseClassDeinitialise();
    }
}

//==============================================================================
// The module's view of playback: time 0 and stopped before the first block; inside the third bar
// of a 3/4 Edit at 90 bpm, the bar's start on a multiple of three quarter notes; the frame
// rate of the shown timecode, 24 for anything but 25 and 30.
TEST_F (VSTPluginTest, TheModuleSeesTheEditsTempoBarAndTimeThroughItsPlayHead)
{
    edit = openEdit ("<EDIT><TEMPOSEQUENCE><TEMPO startBeat=\"0\" bpm=\"90\"/>"
                     "<TIMESIG numerator=\"3\" denominator=\"4\" startBeat=\"0\"/></TEMPOSEQUENCE></EDIT>");
    auto plugin = fromNode (fe::VSTPlugin::createState (gain));
    ASSERT_FALSE (plugin->isUnavailable());
    EXPECT_EQ (plugin->getPlayHead(), nullptr);

    fe::PlayHead playHead;
    fe::NodePrepareInfo info;
    info.sampleRate = 48000.0;
    info.blockSizeSamples = 256;
    info.playHead = &playHead;
    plugin->baseClassInitialise (info);
    ASSERT_NE (plugin->getPlayHead(), nullptr);
    EXPECT_EQ (plugin->getAudioPluginInstance()->getPlayHead(), plugin->getPlayHead());

    auto before = plugin->getPlayHead()->getPosition();
    ASSERT_TRUE (before.hasValue());
    EXPECT_EQ (before->getTimeInSeconds().orFallback (-1.0), 0.0);
    EXPECT_FALSE (before->getIsPlaying());
    EXPECT_EQ (before->getBpm().orFallback (0.0), 90.0);

    playHead.setPosition (5.0);     // a second into the third bar (bars of 2 s)
    juce::AudioBuffer<float> buffer (2, 256);
    buffer.clear();
    fe::NodeRenderContext rc;
    rc.playHead = &playHead;
    rc.streamTime = { 10.0, 10.0 + 256 / 48000.0 };
    rc.destBuffer = &buffer;
    rc.bufferNumSamples = 256;
    plugin->applyToBuffer (rc);

    auto at = plugin->getPlayHead()->getPosition();
    ASSERT_TRUE (at.hasValue());
    EXPECT_NEAR (at->getTimeInSeconds().orFallback (0.0), 5.0, 1.0e-9);
    EXPECT_EQ (at->getTimeInSamples().orFallback (0), 240000);
    EXPECT_EQ (at->getBpm().orFallback (0.0), 90.0);
    EXPECT_EQ (at->getTimeSignature().orFallback (juce::AudioPlayHead::TimeSignature {}).numerator, 3);
    EXPECT_EQ (at->getTimeSignature().orFallback (juce::AudioPlayHead::TimeSignature {}).denominator, 4);
    EXPECT_NEAR (at->getPpqPosition().orFallback (0.0), 7.5, 1.0e-6);
    EXPECT_NEAR (at->getPpqPositionOfLastBarStart().orFallback (0.0), 6.0, 1.0e-6);

    struct Rate { fe::TimeDisplayFormat format; juce::AudioPlayHead::FrameRateType expected; };
    for (auto r : { Rate { fe::TimeDisplayFormat::fps24, juce::AudioPlayHead::fps24 },
                    Rate { fe::TimeDisplayFormat::fps25, juce::AudioPlayHead::fps25 },
                    Rate { fe::TimeDisplayFormat::fps30, juce::AudioPlayHead::fps30 },
                    Rate { fe::TimeDisplayFormat::millisecs, juce::AudioPlayHead::fps24 } })
    {
        edit->setTimecodeFormat (r.format);
        EXPECT_EQ (plugin->getPlayHead()->getPosition()->getFrameRate().orFallback (juce::AudioPlayHead::FrameRate {}).getType(), r.expected);
    }

    // Let go, it reports the start again.
    plugin->baseClassDeinitialise();
    EXPECT_EQ (plugin->getPlayHead()->getPosition()->getTimeInSeconds().orFallback (-1.0), 0.0);
}

TEST_F (VSTPluginTest, TheEditAnswersTheTempoAtASampleAndItsAutomationState)
{
    edit = openEdit ("<EDIT><TEMPOSEQUENCE><TEMPO startBeat=\"0\" bpm=\"120\"/><TEMPO startBeat=\"8\" bpm=\"90\"/></TEMPOSEQUENCE></EDIT>");
    fe::EditVSTCallbacks callbacks (*edit);

    EXPECT_EQ (callbacks.getTempoAt (0), 1200000);
    EXPECT_EQ (callbacks.getTempoAt (44100 * 10), 900000);      // past beat 8 (4 s)

    auto& automation = edit->getAutomationRecordManager();
    struct Case { bool read, write; int state; };
    for (auto c : { Case { false, false, 1 }, Case { true, false, 2 }, Case { false, true, 3 }, Case { true, true, 4 } })
    {
        automation.setReadingAutomation (c.read);
        automation.setWritingAutomation (c.write);
        EXPECT_EQ (callbacks.getAutomationState(), c.state) << c.read << c.write;
    }
}

} // namespace fervaline_test
