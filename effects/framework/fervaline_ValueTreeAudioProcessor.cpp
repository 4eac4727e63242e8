#include "fervaline_ValueTreeAudioProcessor.h"
#include "fervaline_SuiteIdentifiers.h"
#include "fervaline_SuiteServices.h"

#include <fervaline_engine/utilities/fervaline_OutsideXml.h>

#include <cmath>
#include <map>

namespace fervaline
{

ValueTreeAudioProcessor::ValueTreeAudioProcessor (const ProcessorInfo& i)
    : ValueTreeAudioProcessor (i, busesFor (i))
{
}

ValueTreeAudioProcessor::ValueTreeAudioProcessor (const ProcessorInfo& i, const BusesProperties& buses)
    : juce::AudioPluginInstance (buses),
      parameters (*this, &undoManager),
      programs (SuiteIDs::PROGRAMS),
      info (i)
{
    // On the handle: it stays when the effect (or a restore) puts another tree in.
    parameters.state.addListener (this);
}

juce::AudioProcessor::BusesProperties ValueTreeAudioProcessor::busesFor (const ProcessorInfo& i)
{
    auto setOf = [] (int n)
    {
        return n <= 2 ? juce::AudioChannelSet::canonicalChannelSet (n) : juce::AudioChannelSet::discreteChannels (n);
    };

    BusesProperties buses;

    if (i.numInputChannels > 0)
        buses = buses.withInput ("Input", setOf (i.numInputChannels), true);

    if (i.numOutputChannels > 0)
        buses = buses.withOutput ("Output", setOf (i.numOutputChannels), true);

    return buses;
}

juce::AudioProcessor::BusesProperties ValueTreeAudioProcessor::mainAndSidechainBuses()
{
    return BusesProperties().withInput ("Input", juce::AudioChannelSet::stereo(), true)
                            .withInput ("Sidechain", juce::AudioChannelSet::mono(), true)
                            .withOutput ("Output", juce::AudioChannelSet::stereo(), true);
}

ValueTreeAudioProcessor::~ValueTreeAudioProcessor()
{
    stopTimer();
    parameters.state.removeListener (this);
}

juce::String ValueTreeAudioProcessor::getParameterID (int index)
{
    return juce::String (getParameterIDText (index));
}

//==============================================================================
int ValueTreeAudioProcessor::getNumPrograms()
{
    return programs.getNumChildren();
}

int ValueTreeAudioProcessor::getCurrentProgram()
{
    auto current = parameters.state[SuiteIDs::currentProgram].toString();

    for (int i = 0; i < programs.getNumChildren(); ++i)
        if (programs.getChild (i)[SuiteIDs::name].toString() == current)
            return i;

    return -1;
}

void ValueTreeAudioProcessor::setCurrentProgram (int index)
{
    auto program = programs.getChild (index);

    // Values the parameters moved to since the state's last flush are put in the tree first: a
    // program value equal to the stale one would otherwise change nothing, and the parameter
    // would keep the value the user had set.
    parameters.copyState();

    std::map<juce::String, juce::ValueTree> nodes;

    for (auto node : parameters.state)
        if (node.hasType (SuiteIDs::PARAM))
            nodes.emplace (node[SuiteIDs::id].toString(), node);   // the first node of an id wins

    for (auto v : program)
    {
        auto found = nodes.find (v[SuiteIDs::id].toString());

        if (found != nodes.end())
        {
            // The value as the parameter holds it: a skewed range does not give every float back
            // exactly, and the parameter state's later write of the held value would mark the
            // program changed when nothing was.
            auto value = v[SuiteIDs::value];

            if (auto* parameter = parameters.getParameter (found->first))
                if (value.isDouble() || value.isInt() || value.isString())
                    value = (double) parameter->convertFrom0to1 (parameter->convertTo0to1 ((float) value));

            found->second.setProperty (SuiteIDs::value, value, &undoManager);
        }
    }

    parameters.state.setProperty (SuiteIDs::currentProgram, program[SuiteIDs::name].toString(), &undoManager);
    parameters.state.setProperty (SuiteIDs::programDirty, false, &undoManager);
}

const juce::String ValueTreeAudioProcessor::getProgramName (int index)
{
    return programs.getChild (index)[SuiteIDs::name].toString();
}

//==============================================================================
void ValueTreeAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    destData.reset();
    juce::MemoryOutputStream out (destData, false);
    parameters.copyState().writeToStream (out);   // the copy carries values the parameters have not flushed yet
}

void ValueTreeAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 0)
        return;

    juce::String error;
    auto tree = fervaline_engine::OutsideXml::parseBinaryTree (data, (size_t) sizeInBytes, error);

    if (isAcceptableState (tree))
        parameters.replaceState (tree);
}

bool ValueTreeAudioProcessor::isAcceptableState (const juce::ValueTree& tree) const
{
    return tree.hasType (SuiteIDs::PROGRAM)
            && tree[SuiteIDs::pluginID].toString() == getPluginID()
            && hasOnlyFiniteValues (tree);
}

bool ValueTreeAudioProcessor::hasOnlyFiniteValues (const juce::ValueTree& program)
{
    // A number, or a text that is one whole (as XML gives them); a NaN or an infinity would reach
    // the parameters and from them every filter and feedback path.
    auto isFiniteNumber = [] (const juce::var* v)
    {
        if (v == nullptr)
            return true;

        if (v->isString())
        {
            auto text = v->toString().trim();
            return text.isNotEmpty() && text.containsOnly ("0123456789.-+eE") && std::isfinite (text.getDoubleValue());
        }

        return (v->isInt() || v->isInt64() || v->isDouble() || v->isBool()) && std::isfinite ((double) *v);
    };

    for (auto node : program)
        if (node.hasType (SuiteIDs::PARAM)
             && ! (isFiniteNumber (node.getPropertyPointer (SuiteIDs::value))
                    && isFiniteNumber (node.getPropertyPointer (SuiteIDs::altValue))))
            return false;

    return true;
}

void ValueTreeAudioProcessor::fillInPluginDescription (juce::PluginDescription& d) const
{
    d = info.createPluginDescription();
}

//==============================================================================
int ValueTreeAudioProcessor::getABState() const
{
    return (int) parameters.state.getProperty (SuiteIDs::state, 0);
}

void ValueTreeAudioProcessor::setABState (int newState)
{
    if (newState == getABState())
        return;

    // A step of its own, so that undo brings the other set back whole; swapping values is no
    // edit of the program, so the change tracking stays out of it.
    undoManager.beginNewTransaction();
    const juce::ScopedValueSetter<bool> switching (switchingSides, true);

    auto& root = parameters.state;
    root.setProperty (SuiteIDs::state, newState, &undoManager);

    for (auto node : root)
        if (node.hasType (SuiteIDs::PARAM))
            swapOrCopyProperty (node, SuiteIDs::value, SuiteIDs::altValue);

    swapOrCopyProperty (root, SuiteIDs::currentProgram, SuiteIDs::altCurrentProgram);
    swapOrCopyProperty (root, SuiteIDs::programDirty, SuiteIDs::altProgramDirty);
    undoManager.beginNewTransaction();
}

void ValueTreeAudioProcessor::swapOrCopyProperty (juce::ValueTree& tree, const juce::Identifier& first,
                                                  const juce::Identifier& second)
{
    auto firstValue = tree[first];

    if (tree.hasProperty (second))
    {
        auto secondValue = tree[second];
        tree.setProperty (first, secondValue, &undoManager);
        tree.setProperty (second, firstValue, &undoManager);
    }
    else
    {
        tree.setProperty (second, firstValue, &undoManager);
    }
}

//==============================================================================
void ValueTreeAudioProcessor::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // Undo and redo bring the dirty flag back themselves; a change made now would be lost.
    if (switchingSides || undoManager.isPerformingUndoRedo())
        return;

    if (property != SuiteIDs::value || ! tree.hasType (SuiteIDs::PARAM) || tree.getParent() != parameters.state)
        return;

    parameters.state.setProperty (SuiteIDs::programDirty, true, &undoManager);
    lastChangeTime = SuiteServices::get().getMillisecondCounter();
    startTimer (undoStepMilliseconds);
}

void ValueTreeAudioProcessor::timerCallback()
{
    closeUndoStepWhenDue();
}

void ValueTreeAudioProcessor::closeUndoStepWhenDue()
{
    auto& services = SuiteServices::get();
    auto now = services.getMillisecondCounter();

    // While a button is held the step stays open; it closes a full period after the release.
    if (services.isMouseButtonDown())
        lastChangeTime = now;

    if (now - lastChangeTime < (juce::uint32) undoStepMilliseconds)
        return;

    undoManager.beginNewTransaction();
    stopTimer();
}

} // namespace fervaline
