/*
 * Loads real VST3 test modules into Edits through fe::VSTPlugin and checks matching, saved state,
 * programs, parameters, rendering, play head data and side-chain buses. A test usually builds a
 * FILTER node, has the manager make a plug-in from it, and then compares what the plug-in, its
 * node and the module's own instance report. Rendering tests bracket applyToBuffer() with
 * baseClassInitialise() and baseClassDeinitialise(), and pass the block in a NodeRenderContext.
 * The fixture puts the gain and MIDI modules into the known list before a test body runs, because
 * a node is matched against that list. Many tests end with a control that shows the check could
 * have failed.
 */
#include "../fervaline_PluginTestSupport.h"
#include "fervaline_TestPluginBundles.h"
#include "fervaline_FakePluginInstance.h"
#include "fervaline_engine/plugins/fervaline_AudioFilterList.h"
#include "fervaline_engine/plugins/fervaline_AudioFilterWires.h"
#include "fervaline_engine/plugins/vst/fervaline_VSTPlayHead.h"
#include "fervaline_engine/plugins/vst/fervaline_VSTPlugin.h"
#include "fervaline_engine/plugins/vst/fervaline_VSTAutomatableParameter.h"
#include "fervaline_engine/playback/audionodes/fervaline_NodeRenderContext.h"
#include "fervaline_engine/playback/fervaline_PlayHead.h"
#include "fervaline_engine/playback/fervaline_TransportControl.h"
#include "../../playback/fervaline_TransportTestSupport.h"
#include "fervaline_engine/utilities/fervaline_MidiMessageBuilders.h"
#include "fervaline_engine/utilities/fervaline_ChannelRoom.h"
#include "fervaline_engine/utilities/fervaline_LevelHelpers.h"
#include <xmmintrin.h>
#include "fervaline_engine/model/automation/fervaline_AutomationRecordManager.h"
#include "fervaline_engine/model/tempo/fervaline_TimeText.h"

namespace fervaline_test
{

namespace fe = fervaline_engine;
namespace IDs = fervaline_engine::IDs;

class VSTPluginTest  : public PluginTest
{
protected:
    // The order matters: the manager has to be initialised before its known list is filled, and
    // the list filled before a node is turned into a plug-in. The name checks catch a bundle that
    // could not be scanned, since describe() then gives an empty name. A fatal failure here makes
    // the test framework skip the test body, so the tests can rely on both descriptions.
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
        // The cast gives null when the manager makes nothing or makes another kind of filter, so
        // callers check the result before using it. Without an Edit of its own a test gets the
        // fixture's.
        return dynamic_cast<fe::VSTPlugin*> (manager().createFilter (in != nullptr ? *in : *edit, v).get());
    }

    // Builds the smallest node that names a module by name, file and hex uid; an empty string
    // leaves that key out of the match. ValueTree copies share their data, so a test that keeps
    // its tree sees what the plug-in later writes to it.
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

namespace
{
    // Joins the ids in list order, so a comparison covers the order of the parameters as well as
    // their names.
    juce::String describeParameters (fe::AudioFilter& f)
    {
        juce::StringArray ids;

        for (auto* p : f.getAutomatableParameters())
            ids.add (p->paramID);

        return ids.joinIntoString (", ");
    }

    /** "[Group: a, b]" for groups, a parameter's shown name, "-" for an empty leaf. */
    juce::String describeTree (const fe::AutomatableEditElement::AutomatableParameterTree::TreeNode& node)
    {
        // Recurses into groups, so the nesting shows in the brackets: a group "Voice 1" holding a
        // group "Filter" with one parameter P and one empty leaf gives "[Voice 1: [Filter: P,
        // -]]".
        juce::StringArray parts;

        for (auto* sub : node.subNodes)
        {
            if (sub->type == fe::AutomatableEditElement::AutomatableParameterTree::TreeNode::groupNode)
                parts.add ("[" + sub->name + ": " + describeTree (*sub) + "]");
            else
                parts.add (sub->parameter != nullptr ? sub->parameter->getParameterName() : "-");
        }

        return parts.joinIntoString (", ");
    }
}

//==============================================================================
TEST_F (VSTPluginTest, TheStoredDescriptionFindsItsModuleByFileThenUidThenNameThenFileStem)
{
    // The name and the file's stem differ on purpose: a node named "Stem Only" can reach this
    // entry by the stem alone. The path need not exist, as the entry is matched and not loaded.
    juce::PluginDescription stemOnly;
    stemOnly.name = "Other Name";
    stemOnly.pluginFormatName = "VST3";
    stemOnly.fileOrIdentifier = "/nowhere/Stem Only.vst3";
    stemOnly.uniqueId = 0x1234;
    manager().getKnownPluginList().addType (stemOnly);

    // Matching only: an Edit that loads no modules keeps the lookups free of instances.
    auto noLoading = openEdit ("<EDIT/>", projectNumber, fe::Edit::noPlayback | fe::Edit::noExternalPlugins);

    // Each row leaves one key that can succeed, or sets two against each other. In "file beats
    // name" the name says Midi but the path is the gain module's, so Gain is found. With that path
    // in upper case no file matches, and the same name now leads to Midi.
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
        // The instance wrapper has to be null here, which shows that the Edit's noExternalPlugins
        // flag kept the module from loading while the plug-in object itself was still made.
        auto plugin = fromNode (node (c.name, c.file, c.uid), noLoading.get());
        ASSERT_NE (plugin, nullptr) << c.what;
        EXPECT_EQ (plugin->getInstanceWrapper(), nullptr) << c.what;

        auto found = plugin->findMatchingPlugin();
        // A null result is turned into an empty string, so the "nothing" row can be compared like
        // the others.
        EXPECT_EQ (found != nullptr ? found->name : juce::String(), juce::String (c.found)) << c.what;
    }
}

TEST_F (VSTPluginTest, AModuleMissingFromTheKnownListLeavesAnUnavailablePluginAndItsNodeAsTheyWere)
{
    auto v = node ("Gone", "/nowhere/Gone.vst3", "cafe");
    v.setProperty (IDs::state, "12.abcdef", nullptr);
    // A deep copy is needed: plain assignment would share the data with v, and a change made by
    // the plug-in would then show on both sides of the comparison.
    const auto before = v.createCopy();

    LogCapture log;
    auto plugin = fromNode (v);
    ASSERT_NE (plugin, nullptr);

    EXPECT_TRUE (plugin->isUnavailable());
    // Without a module the answer is 1 although 2 is passed in, while the loaded gain module below
    // answers 2 for 1. The two calls together show that the argument is not simply handed back.
    EXPECT_EQ (plugin->getNumOutputChannels (2), 1);
    EXPECT_EQ (plugin->getNumPrograms(), 0);
    EXPECT_TRUE (plugin->noTail());
    EXPECT_FALSE (log.hasError());
    // The id is the one addition that is expected, so it is taken off before the trees are
    // compared. Whatever else had been added, changed or dropped, the saved state text included,
    // would make them differ.
    v.removeProperty (IDs::id, nullptr);        // every plug-in gets its item id
    EXPECT_TRUE (v.isEquivalentTo (before)) << v.toXmlString();

    // Control: the same node naming a known module loads it.
    auto known = fromNode (node ("FvTest Gain", gain.fileOrIdentifier, ""));
    EXPECT_FALSE (known->isUnavailable());
    EXPECT_EQ (known->getDescription(), "FvTest Gain (VST3 Plugin)");
    EXPECT_EQ (known->getNumOutputChannels (1), 2);
}

// Goes through a real file: a value set in the module has to be written into the node by the save,
// read back by a second Edit, and handed to a new instance of the module.
TEST_F (VSTPluginTest, TheModulesStateSurvivesSavingAndReopeningTheEdit)
{
    auto inserted = edit->getMasterPluginList().insertFilter (fe::VSTPlugin::createState (gain), 0);
    auto* plugin = dynamic_cast<fe::VSTPlugin*> (inserted.get());
    ASSERT_NE (plugin, nullptr);
    ASSERT_FALSE (plugin->isUnavailable());

    plugin->getInstanceWrapper()->setParameter (0, 0.25f);
    const auto text = plugin->getInstanceWrapper()->getParameterText (0);
    // The save is forced, so the test does not depend on whether setting the module's parameter
    // marked the Edit as changed.
    ASSERT_TRUE (edit->save ({ .saveEvenIfUnchanged = true }));

    EXPECT_TRUE (plugin->state[IDs::state].toString().isNotEmpty());
    const auto file = edit->getFile();
    // Our own reference goes first, so that it does not keep the plug-in alive beyond its Edit.
    // The raw pointer plugin must not be used after this.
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
    // The default lies at 60/72, about 0.833, which is some 0.58 away from the stored 0.25 and
    // well beyond the 0.1 asked for here.
    EXPECT_GT (std::abs (fresh->getInstanceWrapper()->getParameter (0) - 0.25f), 0.1f);
}

// The state text comes from a real module: a value is set, flushed to the node and read from
// there. It is then offered again in a VSTDATA child instead of the node's own state property.
TEST_F (VSTPluginTest, StateTextIsReadFromTheOlderDataChildAndBadTextLeavesTheDefaults)
{
    auto source = fromNode (fe::VSTPlugin::createState (gain));
    source->getInstanceWrapper()->setParameter (0, 0.25f);
    source->flushStateToValueTree();
    const auto stateText = source->state[IDs::state].toString();
    ASSERT_TRUE (stateText.isNotEmpty());

    // In data and text the word "state" is replaced below by the real state text, and other
    // strings are used as they are. A negative gain means that the module's default is expected,
    // so the third row has to end at defaultGain and not at 0.25.
    struct Case { const char* what; const char* data; const char* text; float gain; };
    const Case cases[] =
    {
        { "DATA",                     "state", "",      0.25f },
        { "__TEXT when DATA is empty", "",     "state", 0.25f },
        { "text decoding to nothing", "0.",    "",      -1.0f },
    };

    // The temporary plug-in lives to the end of this statement, long enough for its wrapper to be
    // read.
    const auto defaultGain = fromNode (fe::VSTPlugin::createState (gain))->getInstanceWrapper()->getParameter (0);

    for (auto& c : cases)
    {
        auto v = fe::VSTPlugin::createState (gain);
        juce::ValueTree legacy (IDs::VSTDATA);
        legacy.setProperty (IDs::DATA, juce::String (c.data) == "state" ? stateText : juce::String (c.data), nullptr);
        legacy.setProperty (IDs::TEXT_, juce::String (c.text) == "state" ? stateText : juce::String (c.text), nullptr);
        v.appendChild (legacy, nullptr);

        auto plugin = fromNode (v);
        // Text that gives no state must still leave a loaded module, so this is checked for the
        // bad row as well.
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

    // The moved path matches nothing, so the first two rows reach the module by its name. In the
    // first the stored uid contradicts the module that was found and the state is held back; in
    // the second there is no uid to contradict it. The third row finds the module by the uid
    // itself.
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
        // The message is tied to the mismatch in both directions: it has to appear when the state
        // is held back and must be absent when the state is applied.
        EXPECT_EQ (log.contains ("was not loaded"), ! c.applied) << c.what;
    }
}

// Turning processing off unloads the module but keeps the plug-in, its node and its levels;
// turning it on loads the module again from the state the node last held.
TEST_F (VSTPluginTest, ProcessingOffUnloadsTheModuleAndOnLoadsItAgainFromTheNode)
{
    // Three values tell the possible sources apart: 0.25 is in the node, 0.75 was in the module
    // when it was unloaded, and the default is about 0.833. Reading 0.25 after the reload means
    // that the node was used.
    auto plugin = fromNode (fe::VSTPlugin::createState (gain));
    plugin->getInstanceWrapper()->setParameter (0, 0.25f);
    plugin->flushStateToValueTree();
    plugin->getInstanceWrapper()->setParameter (0, 0.75f);     // after the flush: not kept
    const auto parametersBefore = plugin->getNumAutomatableParameters();

    plugin->setProcessFlag (false);
    EXPECT_TRUE (plugin->isUnavailable());
    EXPECT_EQ (plugin->getInstanceWrapper(), nullptr);
    EXPECT_EQ (plugin->getNumOutputChannels (2), 1);
    // The state has to outlast the module, because the node is what the next setProcessFlag (true)
    // loads from.
    EXPECT_TRUE (plugin->state.hasProperty (IDs::state));

    plugin->setProcessFlag (true);
    ASSERT_FALSE (plugin->isUnavailable());
    EXPECT_NEAR (plugin->getInstanceWrapper()->getParameter (0), 0.25f, 1.0e-4f);
    // The reload must rebuild the module's parameters without adding them twice, and the two
    // levels have to keep places 0 and 1. Module parameter 0 therefore sits at index 2 of the
    // whole list.
    EXPECT_EQ (plugin->getNumAutomatableParameters(), parametersBefore);
    EXPECT_EQ (plugin->getAutomatableParameter (0), plugin->getDryLevelParameter());
    EXPECT_EQ (plugin->getAutomatableParameter (1), plugin->getWetLevelParameter());
}

// Program indices start at 0 and are shown from 1, so index 2 reads "3 - Minus 12". The module has
// four programs, so requests are held to 0..3: asking for 7 selects 3, and asking for -2 selects
// 0.
TEST_F (VSTPluginTest, ProgramsAreClampedNumberedAndWrittenToTheNode)
{
    auto plugin = fromNode (fe::VSTPlugin::createState (gain));
    ASSERT_EQ (plugin->getNumPrograms(), 4);

    EXPECT_EQ (plugin->getNumberedProgramName (0), "1 - Unity");
    EXPECT_EQ (plugin->getNumberedProgramName (2), "3 - Minus 12");

    struct Case { int asked, selected; };
    // The selected index goes to the node, not the one asked for. The row for program 1 has to
    // stay last, because the name check after the loop expects "Minus 6".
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
    // With no instance there is no range to clamp to, so the call leaves the node without a
    // programNum. The numbered name still answers, with a placeholder after the number.
    gone->setCurrentProgram (2, true);
    EXPECT_FALSE (gone->state.hasProperty (IDs::programNum));
    EXPECT_EQ (gone->getNumberedProgramName (0), "1 - (Unnamed)");
}

// The file does not exist, so no module is loaded and the manufacturer can come from the node
// alone. Both settings therefore have to be right for an unavailable plug-in too.
TEST_F (VSTPluginTest, OneVendorsPluginsClampTheirOutputAndKeepTheirWindowsOnClose)
{
    struct Case { const char* vendor; bool brackwell; };

    for (auto c : { Case { "brackwell sonics audio", true }, Case { "Fervaline Tests", false } })
    {
        auto v = node ("Gone", "/nowhere/Gone.vst3", "");
        v.setProperty (IDs::manufacturer, c.vendor, nullptr);
        auto plugin = fromNode (v);

        // One vendor match drives both settings in opposite senses: output clamping goes on while
        // deleting the window on close goes off. The lower-case spelling in the first row has to
        // match as well.
        EXPECT_EQ (plugin->clampOutput, c.brackwell) << c.vendor;
        EXPECT_EQ (plugin->getWindowState().shouldDeleteWindowOnClose(), ! c.brackwell) << c.vendor;
    }
}

// The node supplies x and y here but no size, so the remembered rectangle comes back as 1 by 1 at
// (120, 80). On a flush the position is taken from the rectangle's corner, so 300, 200, 400, 250
// stores 300 and 200.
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

// The block is filled with ones, so each output sample is the total gain: dry + wet * module gain.
// Program 1 makes the module's gain about 0.501, so dry 0.5 with full wet gives about 1.001, and
// dry 0 with wet 0.5 gives about 0.251.
TEST_F (VSTPluginTest, ABlockPlaysThroughTheModuleWithTheDryAndWetLevels)
{
    auto v = fe::VSTPlugin::createState (gain);
    auto plugin = fromNode (v);
    ASSERT_FALSE (plugin->isUnavailable());
    // The program is chosen before the plug-in is prepared, so the first block already has the
    // lower gain.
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
        { 0.0f, 0.999f, minus6 },           // at the threshold the wet level counts as full
    };

    for (auto& c : cases)
    {
        plugin->getDryLevelParameter()->applyNewValue (c.dry, false);
        plugin->getWetLevelParameter()->applyNewValue (c.wet, false);

        // A new block is made for each row, because applyToBuffer() works in place and the last
        // result would otherwise become the next input.
        juce::AudioBuffer<float> buffer (2, 256);
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 1.0f, 256);

        // The context holds plain pointers, so this array and the buffer have to live until
        // applyToBuffer() returns.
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
    // AudioBuffer does not clear its memory when it is made. Channel 0 is filled here and is the
    // one checked; channel 1 has no defined content. The plug-in is still prepared, so it is the
    // enabled flag that keeps the gain from being applied.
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
        // Each message becomes one token without spaces: a note-on for note 60 on channel 1 at
        // velocity 100 is "903c64". No messages give an empty string, which the second marker
        // relies on.
        juce::StringArray hex;

        for (auto& m : messages)
            hex.add (juce::String::toHexString (m.getRawData(), m.getRawDataSize(), 0));

        hex.sort (false);
        return hex.joinIntoString (" ");
    }

    // Sorts the expected tokens by the same rule as hexOf(), so that the rows below can be written
    // in the order in which the marker is answered.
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
    // Status b2 is a controller on channel 3 and 82 a note-off there; b0 and 80 are the same on
    // channel 1. Controllers 42 and 40 are the two pedals and 7b is all-notes-off, which drops out
    // while playing. Channel 3 carried just a controller, yet gets the note-offs for 64 and 60
    // too: notes are remembered across channels, not for each one.
    struct Case { const char* what; bool playing; bool velocityZeroOff; const char* expected; };
    const Case cases[] =
    {
        { "stopped", false, false, "b27b00 b24200 b24000 824000 823c00 b07b00 b04200 b04000 804000 803c00" },
        { "playing", true,  false, "b24200 b24000 824000 823c00 b04200 b04000 804000 803c00" },
        { "64 ended by velocity 0", true, true, "b24200 b24000 823c00 b04200 b04000 803c00" },
    };

    for (auto& c : cases)
    {
        // A new plug-in for each row, so that no channel or note heard in one row is still
        // remembered in the next.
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
        // Renders one block and returns its MIDI. The array is taken by value because it serves
        // both ways: it carries the input in, and after applyToBuffer() it holds what the module
        // sent back. The marker's answer can be read this way because the module returns the
        // messages it hears.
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
        // Under MIDI a note-on with velocity 0 ends the note, so 64 is no longer held when the
        // marker comes and its two note-offs, 824000 and 804000, are missing from the expected
        // text.
        if (c.velocityZeroOff)
            first.add (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 0));

        // What this block returns is of no interest; it makes the plug-in hear channels 1 and 3
        // and the notes 60 and 64. The marker must come in a later run, after they have been
        // heard.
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
    // There is no play head before the first prepare. The module's instance is given the same
    // object as the plug-in shows, which is checked after baseClassInitialise().
    EXPECT_EQ (plugin->getPlayHead(), nullptr);

    // Declared after plugin and so destroyed before it. The baseClassDeinitialise() at the end has
    // to stay, because it makes the plug-in let go of this object while it still exists.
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
    // The fallback of -1 keeps a missing time from passing as 0. Tempo is known before a block has
    // been rendered, since it comes from the Edit and not from the block.
    EXPECT_EQ (before->getTimeInSeconds().orFallback (-1.0), 0.0);
    EXPECT_FALSE (before->getIsPlaying());
    EXPECT_EQ (before->getBpm().orFallback (0.0), 90.0);

    // At 90 bpm a quarter note lasts 2/3 s, so 5 s is 7.5 quarter notes. Bars of three start at 0,
    // 3 and 6, which makes 6 the last bar start, at 4 s. In samples the position is 5 * 48000 =
    // 240000.
    playHead.setPosition (5.0);     // a second into the third bar (bars of 2 s)
    juce::AudioBuffer<float> buffer (2, 256);
    buffer.clear();
    fe::NodeRenderContext rc;
    rc.playHead = &playHead;
    // The stream time differs from the Edit's position on purpose: if the module were told the
    // stream's clock it would report 10 s and not 5.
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
        // No block is rendered between the change and the question, so the play head has to read
        // the format from the Edit when it is asked. Milliseconds have no frame rate of their own
        // and fall back to 24.
        edit->setTimecodeFormat (r.format);
        EXPECT_EQ (plugin->getPlayHead()->getPosition()->getFrameRate().orFallback (juce::AudioPlayHead::FrameRate {}).getType(), r.expected);
    }

    // Let go, it reports the start again.
    plugin->baseClassDeinitialise();
    // The play head object stays after the plug-in is released, so a module may still ask it; it
    // then answers with time 0 and no longer with the 5 s of the last block.
    EXPECT_EQ (plugin->getPlayHead()->getPosition()->getTimeInSeconds().orFallback (-1.0), 0.0);
}

// The origin is the place where play began: starting at 3 s and then moving to 5 s still reports
// 3, and so does a stop. Before the first start it is 0.
TEST_F (VSTPluginTest, ThePlayHeadTellsWhereTheTransportLastStarted)
{
    // Declared first so that it outlives the Edit that plays through it. The Edit is opened with
    // flags of 0, since the transport has to be able to start.
    ScopedFakeAudioCard card;
    auto playable = openEdit ("<EDIT/>", projectNumber, 0);
    // Made directly, without a plug-in or a playback play head, so the origin can come from the
    // Edit's transport alone.
    fe::VSTPlayHead head (*playable, nullptr, 48000.0);
    EXPECT_EQ (head.getPosition()->getEditOriginTime().orFallback (-1.0), 0.0) << "nothing has played yet";

    auto& transport = playable->getTransport();
    transport.setCurrentPosition (3.0, false, false);
    transport.play (false);
    ASSERT_TRUE (transport.isPlaying());
    transport.setCurrentPosition (5.0, false, false);
    EXPECT_EQ (head.getPosition()->getEditOriginTime().orFallback (-1.0), 3.0) << "the start, not where play is now";

    transport.stop (false, true, false, false);
    EXPECT_EQ (head.getPosition()->getEditOriginTime().orFallback (-1.0), 3.0);
    transport.freePlaybackContext();
}

// Tempo is given in ten-thousandths of a bpm, so 120 bpm is 1200000. Eight beats at 120 bpm take 4
// s; sample 441000 is 10 s at 44100 Hz, so it falls in the part at 90 bpm and gives 900000.
TEST_F (VSTPluginTest, TheEditAnswersTheTempoAtASampleAndItsAutomationState)
{
    edit = openEdit ("<EDIT><TEMPOSEQUENCE><TEMPO startBeat=\"0\" bpm=\"120\"/><TEMPO startBeat=\"8\" bpm=\"90\"/></TEMPOSEQUENCE></EDIT>");
    fe::EditVSTCallbacks callbacks (*edit);

    EXPECT_EQ (callbacks.getTempoAt (0), 1200000);
    EXPECT_EQ (callbacks.getTempoAt (44100 * 10), 900000);      // past beat 8 (4 s)

    auto& automation = edit->getAutomationRecordManager();
    // The states count up from 1, with 1 added for reading and 2 for writing: neither is 1,
    // reading 2, writing 3, and both together 4.
    struct Case { bool read, write; int state; };
    for (auto c : { Case { false, false, 1 }, Case { true, false, 2 }, Case { false, true, 3 }, Case { true, true, 4 } })
    {
        automation.setReadingAutomation (c.read);
        automation.setWritingAutomation (c.write);
        EXPECT_EQ (callbacks.getAutomationState(), c.state) << c.read << c.write;
    }
}

} // namespace fervaline_test

namespace fervaline_test
{

//==============================================================================
TEST_F (VSTPluginTest, TheModulesParametersFollowTheLevelsWithRepeatedNamesNumberedAndFlatInTheTree)
{
    // The module names its first three parameters Gain, gain and Gain. They count as repeats
    // although the case differs, and the number is put after the module's own spelling: "gain
    // (2)", then "Gain (3)". This keeps the ids distinct, as getAutomatableParameterByID() needs.
    auto plugin = fromNode (fe::VSTPlugin::createState (gain));
    ASSERT_FALSE (plugin->isUnavailable());

    const auto ids = describeParameters (*plugin);
    // The check looks at the start of the text, so parameters that follow Latency do not affect
    // it.
    EXPECT_TRUE (ids.startsWith ("dry level, wet level, Gain, gain (2), Gain (3), Latency")) << ids;

    auto* second = plugin->getAutomatableParameterByID ("gain (2)");
    ASSERT_NE (second, nullptr);
    EXPECT_EQ (second->getParameterName(), "gain (2)");
    EXPECT_EQ (plugin->getModuleParameter (1), second);

    // Each takes the module's value; the first shows the module's own text for it.
    auto* level = plugin->getModuleParameter (0);
    EXPECT_NEAR (level->getCurrentValue(), plugin->getInstanceWrapper()->getParameter (0), 1.0e-6f);
    // The scale moves 6 dB over 6/72 of the range: unity is at 60/72, and 0.75, which is 54/72,
    // reads -6. The text is cut at the decimal point, so the number of decimals the module shows
    // does not matter. The next line goes the other way, from text to value.
    EXPECT_EQ (level->valueToString (0.75f).upToFirstOccurrenceOf (".", false, false), "-6");
    EXPECT_NEAR (level->stringToValue ("-6"), 0.75f, 1.0e-4f);

    auto& root = *plugin->getParameterTree().rootNode;
    const auto tree = describeTree (root);
    EXPECT_TRUE (tree.startsWith ("Dry Level, Wet Level, Gain, gain (2), Gain (3), Latency")) << tree;
    // As many children at the root as there are parameters: with no structure file nothing is
    // grouped, and no leaf is missing or extra.
    EXPECT_EQ (root.subNodes.size(), plugin->getNumAutomatableParameters());
}

// The text has one decimal, so the way back is not exact: 0.5 shows as "-6.0 dB", which reads as
// about 0.5012, within the 0.002 allowed for it. For a gain of 0 the tolerance is 0 as well, so
// "-INF dB" has to come back as exactly 0, and 1.0e-6 is expected to end at 0 too.
TEST_F (VSTPluginTest, TheLevelsShowDecibelsThatTypeBackToTheSameGain)
{
    auto plugin = fromNode (fe::VSTPlugin::createState (gain));
    auto* dry = plugin->getDryLevelParameter();

    struct Case { float gain; const char* text; };
    const Case cases[] = { { 0.5f, "-6.0 dB" }, { 1.0f, "+0.0 dB" }, { 0.0f, "-INF dB" }, { 1.0e-6f, "-INF dB" }, { 0.1f, "-20.0 dB" } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (dry->valueToString (c.gain), c.text);
        EXPECT_NEAR (dry->stringToValue (dry->valueToString (c.gain)), c.gain < 1.0e-5f ? 0.0f : c.gain, 0.004f * c.gain);
    }

    // Control: the module's parameters keep the module's own texts, not decibels of a gain.
    EXPECT_FALSE (plugin->getModuleParameter (1)->valueToString (0.5f).endsWith ("dB"));
}

TEST_F (VSTPluginTest, ProcessingOffAndOnKeepsTheParameterListAndTree)
{
    auto plugin = fromNode (fe::VSTPlugin::createState (gain));
    // Ids and tree are kept as text because the parameter objects do not last: the module's are
    // gone while processing is off, so pointers taken now could not be compared later.
    const auto ids = describeParameters (*plugin);
    const auto tree = describeTree (*plugin->getParameterTree().rootNode);

    plugin->setProcessFlag (false);
    // The dry and wet levels belong to the plug-in and stay; what came from the module goes with
    // it, and asking for a module parameter then gives null instead of an old object.
    EXPECT_EQ (describeParameters (*plugin), "dry level, wet level");
    EXPECT_EQ (plugin->getModuleParameter (0), nullptr);

    plugin->setProcessFlag (true);
    EXPECT_EQ (describeParameters (*plugin), ids);
    EXPECT_EQ (describeTree (*plugin->getParameterTree().rootNode), tree);
    EXPECT_TRUE (tree.contains ("Gain (3)")) << tree;
}

// A change made in the module (as from its editor) is pulled once on the message thread, and a
// change of ours reaches the module at once.
TEST_F (VSTPluginTest, TheModulesOwnChangesReachTheParametersAndOursReachTheModule)
{
    auto plugin = fromNode (fe::VSTPlugin::createState (gain));
    auto* level = plugin->getModuleParameter (0);
    const auto unity = level->getCurrentValue();
    EXPECT_NEAR (unity, 60.0f / 72.0f, 1.0e-4f);

    auto* moduleParam = plugin->getAudioPluginInstance()->getParameters()[0];
    // Two changes come before the message loop runs again. The parameter still shows unity right
    // after them, and once the loop is pumped it has to end at the later value, 0.4.
    moduleParam->setValueNotifyingHost (0.5f);
    moduleParam->setValueNotifyingHost (0.4f);
    EXPECT_NEAR (level->getCurrentValue(), unity, 1.0e-4f);     // not before the message thread looks
    EXPECT_TRUE (pumpUntil ([&] { return std::abs (level->getCurrentValue() - 0.4f) < 1.0e-4f; }));

    // No pumping follows, so the value has to be in the module by the time applyNewValue()
    // returns.
    level->applyNewValue (0.25f, false);
    EXPECT_NEAR (plugin->getInstanceWrapper()->getParameter (0), 0.25f, 1.0e-4f);

    // Control: another module parameter's change leaves this one alone.
    plugin->getAudioPluginInstance()->getParameters()[1]->setValueNotifyingHost (0.9f);
    // Waiting for parameter 1 to arrive is what gives the last check its meaning: without it the
    // level would still be 0.25 simply because no change had been handled yet.
    EXPECT_TRUE (pumpUntil ([&] { return std::abs (plugin->getModuleParameter (1)->getCurrentValue() - 0.9f) < 1.0e-4f; }));
    EXPECT_NEAR (level->getCurrentValue(), 0.25f, 1.0e-4f);
}

//==============================================================================
/** "FvTest Gain" copied beside a structure file of the test's own. */
class VSTStructureFileTest  : public VSTPluginTest
{
protected:
    // The structure file is written under the bundle's own stem before the plug-in is made, so
    // that it is there to be read when the module loads. The base SetUp() has to run first, as it
    // provides the Edit and the known list.
    void SetUp() override
    {
        VSTPluginTest::SetUp();
        ASSERT_TRUE (folder.createDirectory());
        auto bundle = folder.getChildFile ("FvTest Gain.vst3");
        ASSERT_TRUE (TestPluginBundles::gain().copyDirectoryTo (bundle));
        ASSERT_TRUE (folder.getChildFile ("FvTest Gain.vstxml").replaceWithText (structure));

        copied = TestPluginBundles::describe (bundle);
        // The copy shares its name with the module already in the known list. Its path is what
        // tells the two apart, so the description must carry the path of the copy; matching by
        // file comes first and then picks it.
        ASSERT_EQ (copied.fileOrIdentifier, bundle.getFullPathName());
        manager().getKnownPluginList().addType (copied);
        plugin = fromNode (fe::VSTPlugin::createState (copied));
        ASSERT_NE (plugin, nullptr);
        ASSERT_NE (plugin->getParameterStructure(), nullptr);
    }

    // The plug-in is released before the base fixture ends its Edit, and the folder is deleted
    // last, when the plug-in loaded from it has been let go.
    void TearDown() override
    {
        plugin = nullptr;
        VSTPluginTest::TearDown();
        folder.deleteRecursively();
    }

    // Gives null for an index the module does not have. The plug-in owns the parameter, so the
    // pointer is good while the module stays loaded.
    fe::VSTAutomatableParameter* param (int index) const    { return plugin->getModuleParameter (index); }

    // The ids are the module's parameter indices, out of order on purpose. Two of them, -1 and 50,
    // match no parameter. Thirds is declared in the file and used by Shape, while the type switch
    // is used without a declaration. Group names and short names are there for the tests of
    // qualified and shortened names.
    static constexpr const char* structure =
        "<VSTParametersStructure>"
        "  <ValueType name='Thirds'><Entry name='Low'/><Entry name='Mid'/><Entry name='High'/></ValueType>"
        "  <Group name='Voice 1'><Group name='Filter'>"
        "    <Param id='0' name='Cutoff' shortName='Vol, Volume, V'/>"
        "    <Param id='-1' name='Nothing'/>"
        "  </Group></Group>"
        "  <Param id='2' name='Shape' type='Thirds' numberOfStates='3'/>"
        "  <Param id='50' name='Beyond'/>"
        "  <Param id='1' name='Bypass' type='switch'/>"
        "  <Param id='3' name='Steps' numberOfStates='4' shortName='Level, Volume'/>"
        "</VSTParametersStructure>";

    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("structure-" + juce::Uuid().toString(), {});   // test processes run side by side
    juce::PluginDescription copied;
    fe::VSTPlugin::Ptr plugin;
};

TEST_F (VSTStructureFileTest, GroupsGiveTheTreeAndQualifiedNamesAndUnknownIndicesStayEmptyLeaves)
{
    // A numbered name beats the file's; the others show their group path.
    const auto tree = describeTree (*plugin->getParameterTree().rootNode);
    // The leaves follow the file's order, 2, 50, 1, 3, and not the module's. Parameters 2 and 1
    // keep "Gain (3)" and "gain (2)" over the file's Shape and Bypass, while parameter 3 takes the
    // name Steps. The ids -1 and 50 remain as "-", so the leaves around them keep their places.
    EXPECT_TRUE (tree.startsWith ("Dry Level, Wet Level, [Voice 1: [Filter: Voice 1 >> Filter >> Cutoff, -]], "
                                  "Gain (3), -, gain (2), Steps")) << tree;
    EXPECT_EQ (param (0)->getParameterName(), "Voice 1 >> Filter >> Cutoff");
    EXPECT_EQ (param (0)->paramID, "Gain");     // the id stays the module's name

    // Every module parameter shows once: those the file names only where it names them.
    juce::Array<fe::AutomatableParameter*> flat;
    // Flattening drops the groups, so one count covers nested parameters, those at the top level
    // and those the file does not mention. A count of 0 would be a lost parameter, and 2 one that
    // was added again after the file had placed it.
    plugin->getFlattenedParameterTree (flat);

    for (auto* p : plugin->getAutomatableParameters())
        EXPECT_EQ (std::count (flat.begin(), flat.end(), p), 1) << p->paramID;
}

TEST_F (VSTStructureFileTest, SwitchesAndValueTypesMakeParametersDiscreteWithLabels)
{
    auto* shape = param (2);     // three entries sharing 0..1
    auto* bypass = param (1);    // a switch without a count
    auto* steps = param (3);     // four states, no value type
    auto* cutoff = param (0);    // continuous

    // Without a type or a count the parameter has no states: state 0 is reported for 0.7 too, and
    // snapping leaves a value as it is.
    EXPECT_FALSE (cutoff->isDiscrete());
    EXPECT_EQ (cutoff->getNumberOfStates(), 0);
    EXPECT_EQ (cutoff->getStateForValue (0.7f), 0);
    EXPECT_FLOAT_EQ (cutoff->snapToState (0.37f), 0.37f);
    EXPECT_FALSE (cutoff->hasLabels());

    // Snapping depends on the kind. An entry of a value type snaps to the middle of its range:
    // 0.34 lies just past 1/3, so it is Mid and becomes 0.5. Plain states are spread from 0 to 1:
    // with four of them 0.3 is state 1 and becomes 1/3. A switch goes to its ends, 0 or 1, with
    // 0.5 already On.
    struct Case { fe::VSTAutomatableParameter* p; const char* what; float value; int state; const char* label; float snapped; };
    const Case cases[] =
    {
        { bypass, "switch 0.49", 0.49f, 0, "Off",  0.0f },
        { bypass, "switch 0.5",  0.5f,  1, "On",   1.0f },
        { shape,  "third 0",     0.0f,  0, "Low",  1.0f / 6.0f },
        { shape,  "third 0.34",  0.34f, 1, "Mid",  0.5f },
        { shape,  "third 1",     1.0f,  2, "High", 5.0f / 6.0f },   // only the last entry includes its high end
        { steps,  "steps 1",     1.0f,  3, "",     1.0f },          // the last state, not one past it
        { steps,  "steps 0.3",   0.3f,  1, "",     1.0f / 3.0f },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_TRUE (c.p->isDiscrete());
        EXPECT_EQ (c.p->getStateForValue (c.value), c.state);
        EXPECT_EQ (c.p->getLabelForValue (c.value), c.label);
        EXPECT_NEAR (c.p->snapToState (c.value), c.snapped, 1.0e-5f);
    }

    EXPECT_EQ (bypass->getNumberOfStates(), 2);
    EXPECT_EQ (bypass->getAllLabels().joinIntoString ("|"), "Off|On");
    EXPECT_EQ (shape->getAllLabels().joinIntoString ("|"), "Low|Mid|High");
    EXPECT_TRUE (shape->hasLabels());
    EXPECT_FALSE (steps->hasLabels());
    // The way back from a state gives the same places: the third entry's middle is 5/6, and state
    // 2 of 4 is 2/3.
    EXPECT_NEAR (shape->getValueForState (2), 5.0f / 6.0f, 1.0e-5f);
    EXPECT_NEAR (steps->getValueForState (2), 2.0f / 3.0f, 1.0e-5f);
}

TEST_F (VSTStructureFileTest, ShortNamesTakeTheShortestOfTheFileOrItsLongestWhenNoneFits)
{
    // The full name is tried first, then the file's short names from the shortest up. If nothing
    // fits, the longest short name is returned even though it exceeds maxLength, so a caller
    // cannot take the length for granted: for index 3 and a limit of 4 the answer has six letters.
    // Without short names the full name comes back.
    struct Case { int index, maxLength; const char* expected; };
    const Case cases[] =
    {
        { 0, 100, "Voice 1 >> Filter >> Cutoff" },    // the name fits
        { 0, 4,   "V" },                              // Vol, Volume, V: shortest first, the first that fits
        { 0, 0,   "Volume" },                         // none fits: the longest
        { 3, 4,   "Volume" },                         // Level, Volume: none fits
        { 3, 3,   "Volume" },
        { 3, 5,   "Steps" },                          // the name itself fits
        { 2, 2,   "Gain (3)" },                       // no short names
    };

    for (auto& c : cases)
        EXPECT_EQ (param (c.index)->getParameterShortName (c.maxLength), c.expected) << c.index << " " << c.maxLength;
}

} // namespace fervaline_test

namespace fervaline_test
{

//==============================================================================
// A block is fitted to the module's channels: a mono block widened for a stereo module, a
// stereo one mixed at half gain into a mono module, wider ones narrowed.
TEST_F (VSTPluginTest, BlocksAreFittedToTheModulesChannels)
{
    auto mono = TestPluginBundles::describe (TestPluginBundles::mono());
    ASSERT_EQ (mono.name, "FvTest Mono");
    manager().getKnownPluginList().addType (mono);

    // A stereo block going into one channel is averaged, (0.2 + 0.6) / 2 = 0.4. With four channels
    // the extra ones are dropped instead: the mono module gets 0.1, the first channel, and not a
    // mix of four. The last two rows are already the right width and have to pass unchanged. The
    // gain module is left at its default, unity.
    struct Case { const char* what; bool monoModule; std::vector<float> in; std::vector<float> out; };
    const Case cases[] =
    {
        { "mono block, stereo module",  false, { 0.4f },                   { 0.4f, 0.4f } },
        { "stereo block, mono module",  true,  { 0.2f, 0.6f },             { 0.4f } },
        { "four channels, stereo",      false, { 0.1f, 0.2f, 0.3f, 0.4f }, { 0.1f, 0.2f } },
        { "four channels, mono",        true,  { 0.1f, 0.2f, 0.3f, 0.4f }, { 0.1f } },
        { "mono block, mono module",    true,  { 0.3f },                   { 0.3f } },
        { "stereo block, stereo",       false, { 0.2f, 0.6f },             { 0.2f, 0.6f } },
    };

    constexpr int numSamples = 128;

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto plugin = fromNode (fe::VSTPlugin::createState (c.monoModule ? mono : gain));
        ASSERT_FALSE (plugin->isUnavailable());

        fe::NodePrepareInfo info;
        info.sampleRate = 48000.0;
        info.blockSizeSamples = numSamples;
        plugin->baseClassInitialise (info);

        juce::AudioBuffer<float> outside ((int) c.in.size(), numSamples);

        for (int ch = 0; ch < (int) c.in.size(); ++ch)
            juce::FloatVectorOperations::fill (outside.getWritePointer (ch), c.in[(size_t) ch], numSamples);

        // The room provides up to four channels, the widest block in the table, so that a block
        // can be widened beyond the buffer it came in. The context is handed the room's view of
        // the block, and the room has to outlive its use there.
        fe::ChannelRoom room;
        room.prepare (4, numSamples);
        fe::NodeRenderContext rc;
        rc.destBuffer = &room.referTo (outside, 0, numSamples);
        rc.channelRoom = &room;
        rc.bufferNumSamples = numSamples;
        plugin->applyToBuffer (rc);

        // Read through the context and not from outside, because the fitted block can have another
        // number of channels than the one handed in.
        ASSERT_EQ (rc.destBuffer->getNumChannels(), (int) c.out.size());

        for (int ch = 0; ch < (int) c.out.size(); ++ch)
        {
            // The first and the last sample are both checked, so a fit that covered just part of
            // the block would show.
            EXPECT_NEAR (rc.destBuffer->getSample (ch, 0), c.out[(size_t) ch], 1.0e-6f) << ch;
            EXPECT_NEAR (rc.destBuffer->getSample (ch, numSamples - 1), c.out[(size_t) ch], 1.0e-6f) << ch;
        }

        plugin->baseClassDeinitialise();
    }
}

// The gain module's side-chain input stays off unless the host turns it on: hosted as it comes
// it is a plain stereo effect with two inputs, yet it is offered a side-chain, as its bus can be
// switched on; a module with no extra input bus is not.
TEST_F (VSTPluginTest, TheGainModulesSidechainInputIsOffUntilTheHostTurnsItOn)
{
    auto plugin = fromNode (fe::VSTPlugin::createState (gain));
    ASSERT_FALSE (plugin->isUnavailable());
    auto* instance = plugin->getAudioPluginInstance();
    ASSERT_NE (instance, nullptr);
    // Both input buses are counted here, though one of them is off. That is why the plug-in can
    // offer a side-chain while it lists two input channels.
    ASSERT_EQ (instance->getBusCount (true), 2);

    EXPECT_EQ (plugin->getInputChannelNames().size(), 2);
    EXPECT_TRUE (plugin->acceptsSidechain()) << "the bus that is off counts";

    auto synth = fromNode (fe::VSTPlugin::createState (midi));
    ASSERT_FALSE (synth->isUnavailable());
    EXPECT_FALSE (synth->acceptsSidechain()) << "the control: no extra input bus";

    // Switched on at the instance itself, past the plug-in, so the names that follow have to come
    // from the module's present layout: two for the main input and two for the side-chain.
    ASSERT_TRUE (instance->enableAllBuses());
    EXPECT_EQ (plugin->getInputChannelNames().size(), 4);
    EXPECT_TRUE (plugin->acceptsSidechain());
}

namespace
{
    using WirePairs = std::vector<std::pair<int, int>>;

    // A wire without channels is shown as (-99, -99), which no expected list contains, so it fails
    // the comparison instead of being left out.
    WirePairs wiresOf (const fe::AudioFilter& f)
    {
        WirePairs pairs;

        for (int i = 0; i < f.countWires(); ++i)
            pairs.push_back (f.getWireAt (i)->getChannels().value_or (std::make_pair (-99, -99)));

        return pairs;
    }

    // Without the XML header the text can be placed inside a larger Edit's text.
    juce::String singleLine (const juce::ValueTree& v)
    {
        return v.toXmlString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
    }

    /** "Bass" holds the plug-in of the node; "Kick" can feed its side-chain. */
    juce::String twoTracks (const juce::String& filterText)
    {
        return "<EDIT><TRACK mediaId=\"1234/1\" name=\"Bass\">" + filterText + "</TRACK>"
               "<TRACK mediaId=\"1234/2\" name=\"Kick\"/></EDIT>";
    }
}

// Choosing a source switches the module's side-chain bus on before the default wires are picked
// (so the chain's pair and the key's pair go to their own inputs); the source's going, by
// "<none>" or undo, switches it off again, and redo on. A saved source opens it at load.
TEST_F (VSTPluginTest, ASidechainSourceSwitchesTheModulesBusOnAndItsGoingSwitchesItOff)
{
    edit = openEdit (twoTracks (singleLine (fe::VSTPlugin::createState (gain))));
    auto tracks = fe::collectAudioTracks (*edit);
    ASSERT_EQ (tracks.size(), 2);
    // The track's list owns the plug-in, and this pointer is kept across the undo and redo steps
    // below. The side-chain bus is therefore switched on the same plug-in and not on a new one.
    auto* plugin = dynamic_cast<fe::VSTPlugin*> (tracks[0]->getPluginList().getFilters()[0]);
    ASSERT_NE (plugin, nullptr);
    ASSERT_FALSE (plugin->isUnavailable());
    auto& um = edit->getUndoManager();
    auto inputs = [plugin] { return plugin->getInputChannelNames().size(); };

    EXPECT_EQ (inputs(), 2) << "a stored Edit without a source loads as before";
    EXPECT_EQ (plugin->getSidechainSourceNames (true), (juce::StringArray { "<none>", "2. Kick" }));

    // Each choice gets a transaction of its own, so that one undo takes back one choice.
    um.beginNewTransaction();
    plugin->setSidechainSourceByName ("2. Kick");
    EXPECT_EQ (plugin->getSidechainSource(), tracks[1]->itemID);
    EXPECT_EQ (inputs(), 4);
    // The first two pairs carry the chain to the main input, the last two the key to the
    // side-chain input. If the wires were picked before the bus was on, there would be two inputs
    // to connect and not four.
    EXPECT_EQ (wiresOf (*plugin), (WirePairs { { 0, 0 }, { 1, 1 }, { 2, 2 }, { 3, 3 } }));

    plugin->flushStateToValueTree();
    // Taken while the source is still set, as the reload at the end of the test needs it.
    const auto saved = singleLine (plugin->state);

    um.beginNewTransaction();
    plugin->setSidechainSourceByName ("<none>");
    EXPECT_FALSE (plugin->getSidechainSource().isValid());
    EXPECT_EQ (inputs(), 2);
    EXPECT_EQ (plugin->countWires(), 4) << "the wires stay for the next source";

    struct Step { const char* what; bool undo; int inputs; bool hasSource; int wires; };
    const Step steps[] = {
        { "undo \"<none>\"",   true,  4, true,  4 },
        { "undo the choice",   true,  2, false, 0 },
        { "redo the choice",   false, 4, true,  4 },
    };

    for (auto& step : steps)
    {
        SCOPED_TRACE (step.what);
        ASSERT_TRUE (step.undo ? um.undo() : um.redo());
        EXPECT_EQ (inputs(), step.inputs);
        EXPECT_EQ (plugin->getSidechainSource().isValid(), step.hasSource);
        EXPECT_EQ (plugin->countWires(), step.wires);
    }

    // The saved node plays its side-chain at once in an Edit loaded from it.
    auto reloaded = openEdit (twoTracks (saved));
    auto* again = dynamic_cast<fe::VSTPlugin*> (fe::collectAudioTracks (*reloaded)[0]->getPluginList().getFilters()[0]);
    ASSERT_NE (again, nullptr);
    EXPECT_EQ (again->getSidechainSourceName(), "Kick");
    EXPECT_EQ (again->getInputChannelNames().size(), 4);
}

// Switched while prepared, the module plays on: the block hands it all four channels, also after
// the graph prepares it again (the module's description still counts the buses it started with).
TEST_F (VSTPluginTest, AModuleWhoseSidechainBusWasSwitchedWhilePreparedIsGivenEveryInput)
{
    edit = openEdit (twoTracks (singleLine (fe::VSTPlugin::createState (gain))));
    auto* plugin = dynamic_cast<fe::VSTPlugin*> (fe::collectAudioTracks (*edit)[0]->getPluginList().getFilters()[0]);
    ASSERT_NE (plugin, nullptr);
    constexpr int numSamples = 32;

    fe::NodePrepareInfo info;
    info.sampleRate = 48000.0;
    info.blockSizeSamples = numSamples;

    // Renders one silent stereo block and returns how many channels it has afterwards. The outside
    // buffer keeps two channels throughout, so a result of 4 means that the block was widened for
    // the module.
    auto channelsOfABlock = [&]
    {
        juce::AudioBuffer<float> outside (2, numSamples);
        outside.clear();
        fe::ChannelRoom room;
        room.prepare (4, numSamples);
        fe::NodeRenderContext rc;
        rc.destBuffer = &room.referTo (outside, 0, numSamples);
        rc.channelRoom = &room;
        rc.bufferNumSamples = numSamples;
        plugin->applyToBuffer (rc);
        return rc.destBuffer->getNumChannels();
    };

    plugin->baseClassInitialise (info);
    EXPECT_EQ (channelsOfABlock(), 2) << "the control: a plain stereo effect";

    // The plug-in is prepared at this point and is not prepared again before the next block, so
    // the switch itself has to bring it to four channels.
    plugin->setSidechainSourceByName ("2. Kick");
    EXPECT_EQ (channelsOfABlock(), 4);

    // The second prepare must work from the module's present buses; a count taken from the
    // description would narrow the block to two again.
    plugin->baseClassDeinitialise();
    plugin->baseClassInitialise (info);
    EXPECT_EQ (channelsOfABlock(), 4);
    plugin->baseClassDeinitialise();
}

// A module that turns the side-chain layout down stays as it was: no source, no wires, its two
// inputs, and a logged error naming it; one that takes it is the control.
TEST_F (VSTPluginTest, AModuleThatRefusesItsSidechainBusKeepsItsLayoutAndTheErrorIsLogged)
{
    SidechainBusPluginInstance* made = nullptr;
    bool refuse = true;
    manager().getFormatManager().addFormat (new StandInPluginFormat ([&]
    {
        auto instance = std::make_unique<SidechainBusPluginInstance>();
        instance->refuseSidechain = refuse;
        made = instance.get();
        return instance;
    }));

    const auto standIn = StandInPluginFormat::describe ("Stand-in Key");
    manager().getKnownPluginList().addType (standIn);

    for (bool refuses : { true, false })
    {
        SCOPED_TRACE (refuses ? "refuses" : "takes it");
        refuse = refuses;
        edit = openEdit (twoTracks (singleLine (fe::VSTPlugin::createState (standIn))));
        auto* plugin = dynamic_cast<fe::VSTPlugin*> (fe::collectAudioTracks (*edit)[0]->getPluginList().getFilters()[0]);
        ASSERT_NE (plugin, nullptr);
        ASSERT_FALSE (plugin->isUnavailable());
        ASSERT_NE (made, nullptr);
        // True in both rounds: the offer rests on the bus being there, and whether the module
        // agrees is found out when a source is chosen.
        EXPECT_TRUE (plugin->acceptsSidechain());

        // The capture starts after the Edit is loaded, so that what it holds comes from choosing
        // the source.
        LogCapture log;
        auto& um = edit->getUndoManager();
        um.beginNewTransaction();
        plugin->setSidechainSourceByName ("2. Kick");

        EXPECT_EQ (plugin->getSidechainSource().isValid(), ! refuses);
        EXPECT_EQ (plugin->countWires(), refuses ? 0 : 4);
        EXPECT_EQ (plugin->getInputChannelNames().size(), refuses ? 2 : 4);
        EXPECT_EQ (log.hasError(), refuses);
        EXPECT_EQ (log.contains ("Stand-in Key"), refuses);
        // The layout has to be tried before the source and wires are written: the transaction
        // opened above must hold no action after a refusal and some after a success.
        EXPECT_EQ (um.getNumActionsInCurrentTransaction() == 0, refuses) << "a refusal leaves nothing to undo";
        // Closes the Edit while the round's capture still exists, and lets the next round start
        // with a new module.
        edit.reset();
    }
}

// With denormals not flushed by the processor, a module that computes with them leaves them in
// the block; on the path without a dry copy they are flushed and the flag is cleared.
TEST_F (VSTPluginTest, DenormalsLeftByTheModuleAreFlushedAndTheFlagCleared)
{
    // Changes the calling thread's floating-point control register and puts it back on leaving the
    // test, also when an ASSERT returns early. Because saved is initialised before the
    // constructor's body runs, it holds the register as it was.
    struct ScopedDenormalsKept
    {
        ScopedDenormalsKept()   { _mm_setcsr (saved & ~(0x8000u | 0x0040u)); }      // FTZ and DAZ off
        ~ScopedDenormalsKept()  { _mm_setcsr (saved); }
        const unsigned saved = _mm_getcsr();
    } denormalsKept;

    auto plugin = fromNode (fe::VSTPlugin::createState (gain));
    plugin->setCurrentProgram (1, true);     // "Minus 6": the module multiplies every sample
    constexpr int numSamples = 64;
    // The smallest normal float is about 1.18e-38, so 1.0e-39 is a denormal, and at half the size
    // after "Minus 6" it is still one and not yet 0.
    constexpr float tiny = 1.0e-39f;
    ASSERT_EQ (std::fpclassify (tiny), FP_SUBNORMAL);

    fe::NodePrepareInfo info;
    info.sampleRate = 48000.0;
    info.blockSizeSamples = numSamples;
    plugin->baseClassInitialise (info);

    auto makeBlock = [&]
    {
        juce::AudioBuffer<float> b (2, numSamples);

        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (b.getWritePointer (ch), tiny, numSamples);

        return b;
    };

    // Control: the module itself leaves denormals and raises the flag.
    {
        auto block = makeBlock();
        juce::MidiBuffer noMidi;
        // The flag is sticky, so it is cleared right before the module runs; what is read
        // afterwards was then raised by this block.
        fe::resetFloatingPoint();
        plugin->getAudioPluginInstance()->processBlock (block, noMidi);
        EXPECT_NE (fe::getFloatingPointStatus() & 0x0002u, 0u);
        EXPECT_EQ (std::fpclassify (block.getSample (0, 10)), FP_SUBNORMAL);
    }

    auto block = makeBlock();
    // The levels are left at their defaults, so the block goes through the module in place, with
    // no dry signal to mix back in.
    fe::NodeRenderContext rc;
    rc.destBuffer = &block;
    rc.bufferNumSamples = numSamples;
    fe::resetFloatingPoint();
    plugin->applyToBuffer (rc);

    // The flag is read before the samples are compared, so that the comparisons cannot affect it.
    EXPECT_EQ (fe::getFloatingPointStatus() & 0x0002u, 0u);

    // The samples have to be exactly 0: a tolerance would let the denormals through, as they are
    // far smaller than a usual one.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < numSamples; ++i)
            ASSERT_EQ (block.getSample (ch, i), 0.0f) << ch << ", " << i;

    plugin->baseClassDeinitialise();
}

} // namespace fervaline_test
