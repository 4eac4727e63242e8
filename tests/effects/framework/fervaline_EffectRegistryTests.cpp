/*
 * Pins the registry of effect types from two sides: the fixed table of the suite's effects, and
 * the coming and going of a type made for the test. The first test walks registry and table in
 * parallel, so order counts as much as content, and makes an instance of each type to compare its
 * codes. The second rests on a type object joining the registry when it is constructed and leaving
 * when it is destroyed. The last checks the packing of codes and the descriptions that
 * ProcessorInfo makes.
 */
#include "support/fervaline_TestSupport.h"

#include "../support/fervaline_CopyTestEffect.h"

#include <effects/framework/fervaline_PluginType.h>

#include <iterator>

namespace fervaline_test
{

using namespace fervaline;

namespace
{
    struct SuiteEffect { const char* name; int ins, outs; const char* code; };

    /** The suite's effects in the registry's order. */
    const SuiteEffect suiteEffects[] = {
        { "#FCrusher", 2, 2, "BCru" },       { "#FChorus", 2, 2, "Chor" },
        { "#FCompressor", 3, 2, "Comp" },    { "#FCrossover", 2, 6, "Csvr" },
        { "#FEcho Atelier", 2, 2, "DDes" },  { "#FEqualiser", 2, 2, "Eqsr" },
        { "#FFlanger", 2, 2, "Flan" },       { "#FSpanhall8", 2, 2, "Revb" },
        { "#FStereo Delay", 2, 2, "SDel" },  { "#FTape Delay", 2, 2, "TDel" },
        { "#FDucker", 3, 2, "Duck" },        { "#FBus Compressor", 2, 2, "BCmp" },
        { "#FGate/Expander", 2, 2, "Gate" }, { "#FLimiter", 2, 2, "Lmtr" },
        { "#FMono Stereo", 1, 2, "MoSt" },   { "#FStereo Mono", 2, 1, "StMo" },
    };
}

struct EffectRegistry  : public ScratchAppDataTest {};

TEST_F (EffectRegistry, RegisteredEffectsComeInTheSuitesOrderWithTheirDescriptions)
{
    // All sixteen, each once, in the suite's table order.
    const auto& all = PluginTypeBase::getAllTypes();
    // Fatal, because the loop uses the row number as an index into both lists.
    ASSERT_EQ ((size_t) all.size(), std::size (suiteEffects));

    for (size_t row = 0; row < std::size (suiteEffects); ++row)
    {
        auto* type = all[(int) row];
        SCOPED_TRACE (type->getName());
        auto& e = suiteEffects[row];
        // Fatal too: in a wrong order the later checks would compare one effect with another's
        // row.
        ASSERT_EQ (type->getName(), juce::String (e.name)) << "not a suite effect, or out of order";
        auto d = type->createPluginDescription();
        EXPECT_EQ (d.name, e.name);
        EXPECT_EQ (d.numInputChannels, e.ins);
        EXPECT_EQ (d.numOutputChannels, e.outs);
        EXPECT_EQ (PluginTypeBase::findType (e.name), type);

        auto instance = type->createInstance();
        ASSERT_NE (instance, nullptr);
        EXPECT_EQ (instance->getName(), type->getName());
        auto* processor = dynamic_cast<FervalineAudioProcessor*> (instance.get());
        ASSERT_NE (processor, nullptr);
        EXPECT_EQ (processor->getProcessorInfo().pluginCode, ProcessorInfo::packCode (e.code));
        EXPECT_EQ (processor->getProcessorInfo().manufacturerCode, ProcessorInfo::packCode ("Fvlp"));
    }
}

TEST_F (EffectRegistry, ATypeJoinsWhenMadeAndLeavesWhenDeleted)
{
    // The later checks are relative to this count, so the test holds for a registry of any size.
    const auto before = PluginTypeBase::getAllTypes().size();

    {
        // The inner scope ends its life before the last two checks. The instance, declared later,
        // is destroyed before its type.
        PluginType<CopyTestEffect> type;
        auto& all = PluginTypeBase::getAllTypes();
        ASSERT_EQ (all.size(), before + 1);
        // A new type goes to the end, so the list keeps the order in which types were made.
        EXPECT_EQ (all.getLast(), &type);
        EXPECT_EQ (PluginTypeBase::findType ("#FCopy Test"), &type);
        EXPECT_EQ (type.getName(), "#FCopy Test");

        auto d = type.createPluginDescription();
        EXPECT_EQ (d.name, "#FCopy Test");
        EXPECT_EQ (d.descriptiveName, "#FCopy Test");
        EXPECT_EQ (d.pluginFormatName, "FervalineInternal");
        EXPECT_EQ (d.category, "Effect");
        EXPECT_EQ (d.manufacturerName, "Fervaline");
        EXPECT_EQ (d.version, "1.0.0");
        EXPECT_EQ (d.fileOrIdentifier, "#FCopy Test");
        EXPECT_TRUE (d.isDuplicateOf (type.getDescription()));

        auto instance = type.createInstance();
        EXPECT_EQ (instance->getName(), type.getName());
        juce::PluginDescription filled;
        instance->fillInPluginDescription (filled);
        // isDuplicateOf compares identifiers and not the name, so the name gets a check of its
        // own.
        EXPECT_TRUE (filled.isDuplicateOf (d));
        EXPECT_EQ (filled.name, d.name);
        EXPECT_FALSE (instance->acceptsMidi());
        EXPECT_FALSE (instance->producesMidi());
    }

    EXPECT_EQ (PluginTypeBase::getAllTypes().size(), before);
    EXPECT_EQ (PluginTypeBase::findType ("#FCopy Test"), nullptr);
}

// The four characters become the bytes of an int, the first on top: F is 0x46, v 0x76, l 0x6c and
// p 0x70, giving 0x46766c70.
TEST (ProcessorInfo, CodesPackTheFirstCharacterHighestAndSynthsAreCategorised)
{
    EXPECT_EQ (ProcessorInfo::packCode ("Fvlp"), 0x46766c70);
    EXPECT_EQ (ProcessorInfo::packCode ("BCru"), 0x42437275);

    auto info = ProcessorInfo::forSuiteEffect ("Mono Stereo", 1, 2, "MoSt");
    EXPECT_EQ (info.name, "#FMono Stereo");
    EXPECT_EQ (info.identifier, info.name);
    EXPECT_EQ (info.createPluginDescription().numInputChannels, 1);

    // The category is worked out when the description is made, so a flag changed after
    // construction still counts.
    info.isSynth = true;
    EXPECT_EQ (info.createPluginDescription().category, "Synth");
}

} // namespace fervaline_test
