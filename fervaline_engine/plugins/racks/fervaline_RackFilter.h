#pragma once

#include "fervaline_RackFilterType.h"
#include "../../model/export/fervaline_RackFilterContents.h"

namespace fervaline_engine
{

class SelectionManager;

//==============================================================================
/**
    The plug-in (type "rack") that plays a rack type in a chain: its left and right channels
    feed two rack input pins, two rack output pins come back, mixed with its own signal
    (delayed by the rack's latency) at the dry level.

    The rack type is looked up once, at construction; without one ("Rack type missing!") the
    block passes unchanged. Owned by the Edit's plug-in cache; applyToBuffer and
    prepareForNextBlock run on the audio or a render thread, the rest on the message thread.
*/
class RackFilter  : public AudioFilter,
                    public RackFilterContents
{
public:
    explicit RackFilter (const FilterCreationInfo&);
    ~RackFilter() override;

    static const char* getPluginName()      { return "rack"; }

    /** A new FILTER node of type "rack" playing the rack type. */
    static juce::ValueTree createStateFor (RackFilterType*);

    RackFilterType* getRackType() const noexcept            { return type.get(); }

    //==============================================================================
    juce::String getDescription() override                  { return TRANS ("Plugin Rack"); }
    juce::String getName() const override;
    juce::String getPluginType() const override             { return getPluginName(); }
    juce::String getHelpTextKey() const override;

    void initialiseFilter (const NodePrepareInfo&) override;
    void reinitialiseFilter (const NodePrepareInfo&) override;
    void deinitialiseFilter() override;
    void applyToBuffer (const NodeRenderContext&) override;
    void prepareForNextBlock (const NodeRenderContext&) override;
    bool preparesSharedState() override                     { return true; }   // the type, shared by its racks

    int getNumOutputChannels (int) const override           { return 2; }
    bool canProduceOutputWithoutInput() const override      { return true; }
    bool takesAudioInput() const override                   { return true; }
    bool takesMidiInput() const override                    { return true; }
    bool isSynth() const override                           { return true; }
    double getLatencySeconds() const override;
    bool allowedInRacks() const override                    { return false; }
    bool requiresFixedBlockSize() const override            { return true; }
    bool preventsTrackBuffering() const override            { return true; }

    void updateParametersAtTime (double editTime) override;

    /** A render flushes and switches the plug-ins inside through this. */
    juce::Array<AudioFilter*> getFiltersInRack() const override
    {
        return type != nullptr ? type->getFilters() : juce::Array<AudioFilter*>();
    }

    //==============================================================================
    /** "<none>" first, then each rack pin from pin 1 on ("2. name" with numbers): entry k is
        pin k. Empty without a rack type. */
    juce::StringArray getInputPinChoices (bool withNumbers) const;
    juce::StringArray getOutputPinChoices (bool withNumbers) const;

    /** "k. name" of the chosen pin, or "<none>". */
    juce::String getInputPinName (bool right) const;
    juce::String getOutputPinName (bool right) const;

    /** Chooses a pin by its text among the choices without numbers (channel 0 left, 1 right);
        a text not among them changes nothing. */
    void setInputPinChoice (int channel, const juce::String& choice);
    void setOutputPinChoice (int channel, const juce::String& choice);

    void setInputLevel (float decibels, bool right);
    void setOutputLevel (float decibels, bool right);

    /** Puts the rack's plug-ins (copies with new ids, in x order) where this plug-in is and
        removes it; the leftmost is selected in the given manager. */
    void replaceWithPlugins (SelectionManager* selectionToUpdate);

    //==============================================================================
    const int rackTypeID;
    const RackFilterType::Ptr type;

    /** While set, the right trim follows the left one (not stored). */
    bool linkInputs = true, linkOutputs = true;

    juce::CachedValue<int> leftTo, rightTo, leftFrom, rightFrom;
    juce::CachedValue<float> dryValue, wetValue, leftInDb, rightInDb, leftOutDb, rightOutDb;
    AutomatableParameter::Ptr dryGain, wetGain, leftInputGain, rightInputGain, leftOutputGain, rightOutputGain;

private:
    //==============================================================================
    struct Gains
    {
        float leftIn, rightIn, leftOut, rightOut, dry;
    };

    Gains getCurrentGains() const;

    juce::AudioBuffer<float> delayLine { 1, 64 };
    int latencySamples = 0, delayPosition = 0;
    float lastLeftInGain = 0.0f, lastRightInGain = 0.0f, lastLeftOutGain = 0.0f, lastRightOutGain = 0.0f;

    juce::StringArray getPinChoices (const juce::StringArray& names, bool withNumbers) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RackFilter)
};

} // namespace fervaline_engine
