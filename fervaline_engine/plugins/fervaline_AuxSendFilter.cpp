#include "fervaline_AuxSendFilter.h"
#include "fervaline_AuxReturnFilter.h"
#include "fervaline_FaderParameters.h"
#include "fervaline_FilterStateCopy.h"
#include "../model/edit/fervaline_Edit.h"
#include "../playback/audionodes/fervaline_NodeRenderContext.h"
#include "../utilities/fervaline_Identifiers.h"
#include "../utilities/fervaline_LevelHelpers.h"

#include <algorithm>

namespace fervaline_engine
{

juce::String getAuxBusDefaultName (int bus)
{
    return "Bus #" + juce::String (bus + 1);
}

juce::StringArray getAuxBusNames (const Edit& edit)
{
    juce::StringArray names;

    for (int bus = 0; bus < numAuxBuses; ++bus)
    {
        auto name = getAuxBusDefaultName (bus);
        auto editName = edit.getAuxBusName (bus);

        if (editName.isNotEmpty())
            name << " (" << editName << ")";

        names.add (name);
    }

    return names;
}

int limitAuxBusNumber (int bus) noexcept
{
    return juce::jlimit (0, numAuxBuses - 1, bus);
}

//==============================================================================
namespace
{
    /** Every aux return met while a graph is visited, in visiting order. A return is listed
        once however many nodes report it (wrapper nodes report the plug-in of the node they
        wrap), or it would hear the send twice. */
    struct ReturnNodeVisitor  : public AudioNode::Visitor
    {
        void visit (AudioNode* node) override
        {
            if (auto* r = dynamic_cast<AuxReturnFilter*> (node->getFilter()))
                returns.addIfNotAlreadyThere (r);
        }

        juce::Array<AuxReturnFilter*> returns;
    };

    constexpr float mutedLevelDb = -90.0f;
    constexpr float silentLevelDb = -100.0f;
    constexpr float muteStepDb = 0.01f;
}

AuxSendFilter::AuxSendFilter (const FilterCreationInfo& info)
    : AudioFilter (info)
{
    auto* um = &edit.getUndoManager();

    busNumber.referTo (state, IDs::busNum, um, 0);
    sliderPos.referTo (state, IDs::auxSendSliderPos, um, decibelsToFaderPosition (0.0f));

    sendLevel = createParameter ("send level", TRANS ("Send level"), { 0.0f, 1.0f });
    sendLevel->valueToStringFunction = [] (float position) { return VolAutomatableParameter::positionToText (position); };
    sendLevel->stringToValueFunction = [] (const juce::String& text) { return VolAutomatableParameter::textToPosition (text); };
    sendLevel->attachToCurrentValue (sliderPos);

    // The fader of a send is its quick control; written without undo, as part of making it.
    if (! state.hasProperty (IDs::quickParamName))
        state.setProperty (IDs::quickParamName, "send level", nullptr);
}

AuxSendFilter::~AuxSendFilter()
{
    deleteAutomatableParameters();
}

//==============================================================================
int AuxSendFilter::getBusNumber() const
{
    return limitAuxBusNumber (busNumber.get());
}

juce::String AuxSendFilter::getBusName() const
{
    auto name = edit.getAuxBusName (getBusNumber());
    return name.isNotEmpty() ? name : getAuxBusDefaultName (getBusNumber());
}

juce::String AuxSendFilter::getName() const
{
    auto busName = edit.getAuxBusName (getBusNumber());

    if (busName.isNotEmpty())
        return "S:" + busName;

    return TRANS ("Aux Send") + " #" + juce::String (getBusNumber() + 1);
}

juce::String AuxSendFilter::getShortName (int) const
{
    auto busName = edit.getAuxBusName (getBusNumber());

    if (busName.isNotEmpty())
        return "S:" + busName;

    return TRANS ("Send") + ":" + juce::String (getBusNumber() + 1);
}

void AuxSendFilter::restorePluginStateFromValueTree (const juce::ValueTree& v)
{
    copyPropertiesToCachedValues (v, sliderPos, busNumber);
}

//==============================================================================
float AuxSendFilter::getCurrentGain() const
{
    return faderPositionToGain (sendLevel->getCurrentValue());
}

float AuxSendFilter::getGainDb() const
{
    return faderPositionToDecibels (sendLevel->getCurrentValue());
}

float AuxSendFilter::getFaderPosition() const
{
    const auto position = sendLevel->getCurrentValue();
    return position <= 0.0f || getGainDb() <= silentLevelDb ? 0.0f : position;
}

void AuxSendFilter::setFaderPosition (float position)
{
    setPosition (position <= 0.0f || faderPositionToDecibels (position) <= silentLevelDb ? 0.0f : position);
}

bool AuxSendFilter::isMuted() const
{
    // The position shown as -90.00 dB (about 0.00823) lies a rounding error above -90 dB.
    return sendLevel->getCurrentValue() <= 0.0f || getGainDb() <= mutedLevelDb + 0.001f;
}

void AuxSendFilter::setPosition (float position)
{
    if (position != sendLevel->getCurrentValue())
    {
        sendLevel->applyNewValue (position, false);
        markChanged();
    }
}

void AuxSendFilter::setGainDb (float decibels)
{
    setPosition (decibelsToFaderPosition (decibels));
}

void AuxSendFilter::setMute (bool mute)
{
    // The small step first lets a control surface's fader see a move even when the level was
    // already where it ends up.
    if (mute)
    {
        lastVolumeBeforeMuteDb = getGainDb();
        setGainDb (lastVolumeBeforeMuteDb - muteStepDb);
        setPosition (0.0f);
        return;
    }

    if (lastVolumeBeforeMuteDb < -100.0f)
        lastVolumeBeforeMuteDb = 0.0f;

    setGainDb (getGainDb() + muteStepDb);
    setGainDb (lastVolumeBeforeMuteDb);   // silence when the mute came at -100 dB
}

//==============================================================================
void AuxSendFilter::initialiseFilter (const NodePrepareInfo& info)
{
    const int blockSize = juce::jmax (1, info.blockSizeSamples);

    if (delayBuffer.getNumChannels() != 2 || delayBuffer.getNumSamples() != blockSize)
        delayBuffer.setSize (2, blockSize);

    delayBuffer.clear();
    lastGain = getCurrentGain();
    latencySeconds = info.sampleRate > 0.0 ? blockSize / info.sampleRate : 0.0;

    reinitialiseFilter (info);
}

void AuxSendFilter::reinitialiseFilter (const NodePrepareInfo& info)
{
    ReturnNodeVisitor visitor;

    if (info.rootNodes != nullptr)
        for (auto* root : *info.rootNodes)
            if (root != nullptr)
                root->visitNodes (visitor);

    returnFilters.swapWith (visitor.returns);
}

void AuxSendFilter::deinitialiseFilter()
{
    returnFilters.clear();
    delayBuffer.setSize (2, 32);
}

void AuxSendFilter::applyToBuffer (const NodeRenderContext& rc)
{
    if (rc.destBuffer == nullptr)
        return;

    auto& dest = *rc.destBuffer;
    const int start = rc.bufferStartSample;
    const int num = rc.bufferNumSamples;
    const float gain = getCurrentGain();
    const int bus = getBusNumber();

    for (auto* r : returnFilters)
    {
        if (r->getBusNumber() != bus)
            continue;

        // Only the first return of the bus hears the ramp; later ones take the new gain at once.
        if (lastGain == gain)
        {
            r->addToReturnBuffer (dest, start, num, gain);
        }
        else
        {
            r->addToReturnBufferWithRamp (dest, start, num, lastGain, gain);
            lastGain = gain;
        }
    }

    if (num <= 0)
        return;

    // Only a block longer than prepared grows the buffer; the content waiting in it stays.
    if (delayBuffer.getNumChannels() < dest.getNumChannels() || delayBuffer.getNumSamples() < num)
        delayBuffer.setSize (juce::jmax (delayBuffer.getNumChannels(), dest.getNumChannels()),
                             juce::jmax (delayBuffer.getNumSamples(), num), true, true, true);

    // The chain goes on with the previous block, while this one waits for the next.
    for (int c = juce::jmin (dest.getNumChannels(), delayBuffer.getNumChannels()); --c >= 0;)
    {
        auto* d = dest.getWritePointer (c, start);
        std::swap_ranges (d, d + num, delayBuffer.getWritePointer (c));
    }
}

} // namespace fervaline_engine
