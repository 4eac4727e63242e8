/*
 * Runs a small effect, CopyTestEffect, through the behaviour its base supplies: channel clearing,
 * saved state, the A and B sides, undo steps and the settings file. Values are written through a
 * ParameterBinding and then flushed into the state tree, so a test can compare the live parameter
 * with the tree's properties at once. The parameter steps starts at 5 and tone at 1000, and most
 * checks depend on telling these defaults from edited values. Settings land in a scratch folder,
 * and time and mouse buttons come from fake services where undo steps are timed.
 */
#include "support/fervaline_TestSupport.h"

#include "../support/fervaline_CopyTestEffect.h"
#include "../support/fervaline_FakeSuiteServices.h"

#include <effects/framework/fervaline_ParameterBinding.h>
#include <effects/framework/fervaline_SuiteFolders.h>
#include <effects/framework/fervaline_SuiteIdentifiers.h>

#include <array>
#include <cmath>
#include <limits>

namespace fervaline_test
{

using namespace fervaline;

namespace
{
    // Reads the live value, not the tree, so it shows what processing would use even when nothing
    // has been flushed.
    float baseParameterValue (CopyTestEffect& e, const char* id)
    {
        return e.getParameterState().getRawParameterValue (id)->load();
    }

    // The tests look at tree properties, dirty flags and undo steps straight after an edit, so the
    // write can't be left to wait for a timer.
    void setBaseParameter (CopyTestEffect& e, const char* id, float v)
    {
        ParameterBinding (e.getParameterState(), id).setValue (v);
        e.getParameterState().copyState();   // flushes the parameters into the tree, as the state's timer would
    }

    // Parameters are child nodes of the state, found by their id property. An unknown id gives an
    // invalid tree, whose properties read as void.
    juce::ValueTree paramNode (CopyTestEffect& e, const char* id)
    {
        return e.getParameterState().state.getChildWithProperty (SuiteIDs::id, id);
    }

    // Writes ValueTree's binary form, which the control case further down shows
    // setStateInformation accepts. A test can so alter a tree first and then load it as if a host
    // had stored it.
    juce::MemoryBlock stateOf (const juce::ValueTree& tree)
    {
        juce::MemoryBlock block;
        juce::MemoryOutputStream out (block, false);
        tree.writeToStream (out);
        return block;
    }

    /** Records what the base hands the effect. */
    struct RecordingEffect  : public CopyTestEffect
    {
        // Notes the block's shape as inputs, outputs, buffer channels and samples, then still lets
        // the copy effect do its work.
        void processEffectBlock (EffectBlock& b) override
        {
            seen = { b.numInputChannels, b.numOutputChannels, b.numChannels, b.numSamples };
            CopyTestEffect::processEffectBlock (b);
        }

        // Keeps the spec for comparison and passes nothing on to CopyTestEffect.
        void prepareEffect (EffectPrepareSpec given) override   { prepared = given; }

        std::array<int, 4> seen {};
        EffectPrepareSpec prepared { 0.0, 0 };
    };
}

// The scratch folder, appDataFolder, stands in for the user's application data, so the settings
// these effects write stay out of the real one.
struct ProcessorBase  : public ScratchAppDataTest {};

//==============================================================================
TEST_F (ProcessorBase, OutputChannelsWithoutAnInputArriveZeroedAndOthersUntouched)
{
    // The buffer starts at 0.5 everywhere, and expected is the value left in channels 0 to 2. With
    // 1 in and 2 out, channel 0 carries input and keeps 0.5, channel 1 is an output with no input
    // and becomes 0, and channel 2 belongs to no bus and keeps 0.5.
    struct Case { int ins, outs; bool flaggedClear; std::array<float, 3> expected; };
    const Case cases[] = {
        { 1, 2, false, { 0.5f, 0.0f, 0.5f } },   // the third channel is past both bus sets
        { 2, 2, false, { 0.5f, 0.5f, 0.5f } },
        { 1, 2, true,  { 0.5f, 0.5f, 0.5f } },   // a buffer flagged clear is not cleared again
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.ins) + " in, " + juce::String (c.outs) + " out" + (c.flaggedClear ? ", flagged clear" : ""));
        RecordingEffect effect;
        effect.setPlayConfigDetails (c.ins, c.outs, 48000.0, 64);
        ASSERT_EQ (effect.getTotalNumInputChannels(), c.ins);
        // Rate and block size differ from the 48000 and 64 set above, so the recorded spec can
        // match only if it comes from this call.
        effect.prepareToPlay (44100.0, 333);
        EXPECT_EQ (effect.prepared.sampleRate, 44100.0);
        EXPECT_EQ (effect.prepared.blockSize, 333);

        juce::AudioBuffer<float> buffer (3, 64);
        juce::MidiBuffer midi;

        for (int ch = 0; ch < 3; ++ch)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 0.5f, 64);

        if (c.flaggedClear)
        {
            // The toolkit keeps the flag until a channel is written through a write pointer.
            buffer.clear();
            for (int ch = 0; ch < 3; ++ch)
                juce::FloatVectorOperations::fill (const_cast<float*> (buffer.getReadPointer (ch)), 0.5f, 64);
            // While the flag is set, AudioBuffer::clear returns without writing. Channel 1
            // therefore keeps its 0.5, which makes a skipped clear visible.
            ASSERT_TRUE (buffer.hasBeenCleared());
        }

        effect.processBlock (buffer, midi);

        // The effect sees the buffer's real 3 channels and 64 samples, not the channel count of
        // its buses or the 333 samples it was prepared for.
        EXPECT_EQ (effect.seen, (std::array<int, 4> { c.ins, c.outs, 3, 64 }));

        for (int ch = 0; ch < 3; ++ch)
        {
            SCOPED_TRACE (ch);
            EXPECT_EQ (buffer.getSample (ch, 0), c.expected[(size_t) ch]);
            // The last sample as well as the first, so that a clear covering part of the block
            // would fail.
            EXPECT_EQ (buffer.getSample (ch, 63), c.expected[(size_t) ch]);
        }
    }
}

//==============================================================================
TEST_F (ProcessorBase, StateRoundTripCarriesValuesBothSidesAndTheProgramFlags)
{
    CopyTestEffect effect;
    // Going to B while everything is at its default leaves A with steps 5 and tone 1000. The edits
    // below then belong to B alone, and the two sides differ in the saved state.
    effect.setABState (1);
    setBaseParameter (effect, "steps", 8.0f);
    setBaseParameter (effect, "tone", 440.0f);
    ASSERT_TRUE ((bool) effect.getParameterState().state[SuiteIDs::programDirty]);

    juce::MemoryBlock saved;
    effect.getStateInformation (saved);

    CopyTestEffect restored;
    // A new effect starts at 5, so the 8 found later can only have come from the saved bytes.
    ASSERT_EQ (baseParameterValue (restored, "steps"), 5.0f);
    restored.setStateInformation (saved.getData(), (int) saved.getSize());

    // A reference to the state member, not a copy of the ValueTree: a copy would go on pointing at
    // the old node if loading replaced the tree.
    auto& root = restored.getParameterState().state;
    EXPECT_EQ (restored.getABState(), 1);
    EXPECT_EQ (baseParameterValue (restored, "steps"), 8.0f);
    EXPECT_NEAR (baseParameterValue (restored, "tone"), 440.0f, 0.01f);
    EXPECT_EQ (root[SuiteIDs::currentProgram].toString(), "Default");
    EXPECT_EQ (restored.getCurrentProgram(), 0);
    EXPECT_TRUE ((bool) root[SuiteIDs::programDirty]);
    EXPECT_FALSE ((bool) root[SuiteIDs::altProgramDirty]);   // A is still the program as chosen

    // Brings in A's values, which travelled as the alternative ones, and A's clean flag with them.
    restored.setABState (0);
    EXPECT_EQ (baseParameterValue (restored, "steps"), 5.0f);
    EXPECT_NEAR (baseParameterValue (restored, "tone"), 1000.0f, 0.01f);
    EXPECT_FALSE ((bool) root[SuiteIDs::programDirty]);
}

TEST_F (ProcessorBase, StatesThatAreNotThisEffectsWithFiniteValuesChangeNothing)
{
    CopyTestEffect source;
    // 9 differs from the default 5, so a state that was wrongly taken would show.
    setBaseParameter (source, "steps", 9.0f);

    auto good = source.getParameterState().copyState();
    // Changes one property of the steps node in a deep copy. createCopy matters here: a plain
    // ValueTree copy shares its node, and one case would spoil the next.
    auto withValue = [&] (const juce::Identifier& property, juce::var v)
    {
        auto t = good.createCopy();
        t.getChildWithProperty (SuiteIDs::id, "steps").setProperty (property, v, nullptr);
        return stateOf (t);
    };

    auto foreignID = good.createCopy();
    foreignID.setProperty (SuiteIDs::pluginID, "#FChorus", nullptr);
    // Same properties and children under another root type, so the type is the one thing that can
    // get it refused.
    juce::ValueTree foreignType ("PROGRAMS");
    foreignType.copyPropertiesAndChildrenFrom (good, nullptr);

    auto whole = stateOf (good);
    juce::MemoryBlock truncated (whole.getData(), whole.getSize() / 2);
    juce::MemoryBlock noise (200);
    // A fixed seed gives the same noise in every run, so a failure can be repeated.
    juce::Random random (7);
    random.fillBitsRandomly (noise.getData(), noise.getSize());

    struct Case { const char* what; juce::MemoryBlock bytes; };
    const Case cases[] = {
        { "empty",            {} },
        { "truncated",        truncated },
        { "random bytes",     noise },
        { "another type",     stateOf (foreignType) },
        { "another pluginID", stateOf (foreignID) },
        { "NaN value",        withValue (SuiteIDs::value, std::numeric_limits<double>::quiet_NaN()) },
        { "infinite altValue", withValue (SuiteIDs::altValue, std::numeric_limits<double>::infinity()) },
        { "text nan",         withValue (SuiteIDs::value, "nan") },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A new effect for each case keeps one refused state from hiding the result of another.
        CopyTestEffect effect;
        effect.setStateInformation (c.bytes.getData(), (int) c.bytes.getSize());
        EXPECT_EQ (baseParameterValue (effect, "steps"), 5.0f);
        EXPECT_TRUE (std::isfinite (baseParameterValue (effect, "tone")));
        // Still the effect's own ID: a refused state must leave the root's properties alone too.
        EXPECT_EQ (effect.getParameterState().state[SuiteIDs::pluginID].toString(), "#FCopy Test");
    }

    // The control: the same state whole is taken, a value given as text too.
    CopyTestEffect effect;
    effect.setStateInformation (whole.getData(), (int) whole.getSize());
    EXPECT_EQ (baseParameterValue (effect, "steps"), 9.0f);

    // Loaded over the 9 from the previous state, so 7 also shows that a later state replaces an
    // earlier one.
    auto asText = withValue (SuiteIDs::value, "7");
    effect.setStateInformation (asText.getData(), (int) asText.getSize());
    EXPECT_EQ (baseParameterValue (effect, "steps"), 7.0f);
}

//==============================================================================
TEST_F (ProcessorBase, FirstSwitchToBCopiesASwitchingBackSwapsAndUndoBringsTheSetBack)
{
    CopyTestEffect effect;
    auto& root = effect.getParameterState().state;
    setBaseParameter (effect, "steps", 3.0f);
    ASSERT_TRUE ((bool) root[SuiteIDs::programDirty]);

    // The first move to B copies A, the dirty flag included: both sides now hold 3 and both count
    // as edited.
    effect.setABState (1);
    EXPECT_EQ (effect.getABState(), 1);
    EXPECT_EQ (baseParameterValue (effect, "steps"), 3.0f);   // nothing audible changes
    EXPECT_EQ ((float) paramNode (effect, "steps")[SuiteIDs::altValue], 3.0f);
    EXPECT_TRUE ((bool) root[SuiteIDs::altProgramDirty]);

    // Picking the program acts on the side in place. B goes back to 5 and is clean, while A keeps
    // its 3 and its flag, waiting as the alternative.
    effect.setCurrentProgram (0);   // B becomes the program as it is
    EXPECT_EQ (baseParameterValue (effect, "steps"), 5.0f);
    EXPECT_FALSE ((bool) root[SuiteIDs::programDirty]);

    // Asking for the side already in place changes nothing, not even the undo history.
    effect.getUndoManager().beginNewTransaction();
    // The transaction opened just above starts with no actions, so a count of 0 proves that this
    // call recorded none.
    effect.setABState (1);
    EXPECT_EQ (effect.getUndoManager().getNumActionsInCurrentTransaction(), 0);

    // Swapping the values back is no edit: each side keeps its own dirty flag.
    effect.setABState (0);
    EXPECT_EQ (baseParameterValue (effect, "steps"), 3.0f);
    EXPECT_EQ ((float) paramNode (effect, "steps")[SuiteIDs::altValue], 5.0f);
    EXPECT_TRUE ((bool) root[SuiteIDs::programDirty]);
    EXPECT_FALSE ((bool) root[SuiteIDs::altProgramDirty]);

    effect.setABState (1);
    EXPECT_EQ (baseParameterValue (effect, "steps"), 5.0f);
    EXPECT_FALSE ((bool) root[SuiteIDs::programDirty]);
    EXPECT_TRUE ((bool) root[SuiteIDs::altProgramDirty]);

    // Side, values and flags were recorded as one step. Before the switch A was in place with 3
    // and dirty, and a single undo must restore all of that together.
    ASSERT_TRUE (effect.getUndoManager().undo());   // the last switch, whole
    EXPECT_EQ (effect.getABState(), 0);
    EXPECT_EQ (baseParameterValue (effect, "steps"), 3.0f);
    EXPECT_TRUE ((bool) root[SuiteIDs::programDirty]);
}

// With the start as 0 ms, the step is checked at 1000 with the button down, at 1249 after release
// and at 1499. It stays open at the first two, so 6, 7 and 8 join one step, and the third closes
// it before tone is edited.
TEST_F (ProcessorBase, UndoStepStaysOpenWhileAButtonIsHeldAndClosesAQuarterSecondAfterRelease)
{
    ScopedFakeSuiteServices services;
    CopyTestEffect effect;
    auto& undo = effect.getUndoManager();
    auto& root = effect.getParameterState().state;
    // Starts from an empty history, so that canUndo at the end speaks for this test's edits alone.
    undo.clearUndoHistory();
    ASSERT_FALSE ((bool) root[SuiteIDs::programDirty]);

    services.mouseDown = true;
    setBaseParameter (effect, "steps", 6.0f);
    EXPECT_TRUE ((bool) root[SuiteIDs::programDirty]);

    services.now += 1000;
    effect.closeUndoStepWhenDue();   // held: still open
    setBaseParameter (effect, "steps", 7.0f);

    services.mouseDown = false;
    services.now += 249;
    effect.closeUndoStepWhenDue();   // released 249 ms ago at most
    setBaseParameter (effect, "steps", 8.0f);

    services.now += 250;
    effect.closeUndoStepWhenDue();   // closed now
    setBaseParameter (effect, "tone", 300.0f);

    // Takes back the tone edit alone; steps staying at 8 proves that the step was closed between
    // the two.
    ASSERT_TRUE (undo.undo());
    EXPECT_EQ (baseParameterValue (effect, "steps"), 8.0f);
    EXPECT_NEAR (baseParameterValue (effect, "tone"), 1000.0f, 0.01f);

    ASSERT_TRUE (undo.undo());   // the whole drag at once, with the flag it set
    EXPECT_EQ (baseParameterValue (effect, "steps"), 5.0f);
    EXPECT_FALSE ((bool) root[SuiteIDs::programDirty]);
    EXPECT_FALSE (undo.canUndo());
}

//==============================================================================
TEST_F (ProcessorBase, SettingsLiveInTheSuiteFolderUnderTheEffectsName)
{
    // The effect's name is used twice, for its folder and for the file in it.
    auto expected = appDataFolder.getChildFile ("Fervaline/#FCopy Test/#FCopy Test.settings");

    {
        // The inner scope destroys the effect before the file is looked for, as the write being
        // tested happens on destruction.
        CopyTestEffect effect;
        EXPECT_EQ (effect.getSettingsFile(), expected);
        EXPECT_TRUE (expected.getParentDirectory().isDirectory());
        EXPECT_EQ (effect.getSettings().getIntValue ("colourScheme", 0), 0);
        effect.setColourScheme (1);
    }

    ASSERT_TRUE (expected.existsAsFile());   // written when the effect goes, without waiting for the save
    int exitCode = -1;
    // Reads the file with an outside XML tool, so the check doesn't rest on the code that wrote
    // it. The query picks the val attribute of the entry named colourScheme.
    auto out = runProgram ({ "xmllint", "--xpath", "string(//VALUE[@name='colourScheme']/@val)", expected.getFullPathName() }, exitCode);
    EXPECT_EQ (exitCode, 0) << out;
    EXPECT_EQ (out.trim(), "1");

    CopyTestEffect again;
    EXPECT_EQ (again.getSettings().getIntValue ("colourScheme", 0), 1);
}

TEST_F (ProcessorBase, AnUnwritableSettingsFolderLeavesTheDefaultsQuietly)
{
    // A file where the suite's folder would be: nothing under it can be made (even for root).
    ASSERT_TRUE (appDataFolder.getChildFile ("Fervaline").replaceWithText ("in the way"));

    {
        CopyTestEffect effect;
        EXPECT_EQ (effect.getSettings().getIntValue ("colourScheme", 0), 0);
        // Leaves a changed setting with nowhere to go, so the destructor at the end of this scope
        // meets the blocked folder as well.
        effect.setColourScheme (1);
        EXPECT_EQ (baseParameterValue (effect, "steps"), 5.0f);
    }

    // The blocking file must survive: it is neither deleted nor replaced by a folder.
    EXPECT_TRUE (appDataFolder.getChildFile ("Fervaline").existsAsFile());
}

TEST_F (ProcessorBase, FolderAndFileNamesTurnSlashesIntoUnderscores)
{
    auto suite = appDataFolder.getChildFile ("Fervaline");
    // Left as it is, the slash would make a folder #FGate with Expander inside it, and the name
    // would no longer be one path component.
    EXPECT_EQ (SuiteFolders::getSettingsFile ("#FGate/Expander"), suite.getChildFile ("#FGate_Expander/#FGate_Expander.settings"));
    EXPECT_EQ (SuiteFolders::getPresetsFolder ("#FGate/Expander"), suite.getChildFile ("Plugin Presets/#FGate_Expander"));
    EXPECT_EQ (SuiteFolders::toFileName ("a\\b/c"), "a_b_c");

    ::unsetenv ("FERVALINE_APPDATA");
    // With the variable unset the suite falls back to the platform's application data folder. The
    // path is compared only, and the variable is set again afterwards.
    EXPECT_EQ (SuiteFolders::getSuiteFolder(),
               juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Fervaline"));
    ::setenv ("FERVALINE_APPDATA", appDataFolder.getFullPathName().toRawUTF8(), 1);
}

TEST_F (ProcessorBase, ParameterIdsPastTheLastAreEmpty)
{
    CopyTestEffect effect;
    EXPECT_EQ (effect.getParameterID (1), "tone");
    // Index 2 is one past the last parameter. It and -1 give an empty string, so callers need no
    // range check of their own.
    EXPECT_EQ (effect.getParameterID (2), juce::String());
    EXPECT_EQ (effect.getParameterID (-1), juce::String());
}

} // namespace fervaline_test
