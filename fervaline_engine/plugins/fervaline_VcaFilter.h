#pragma once

#include "fervaline_AudioFilter.h"
#include "fervaline_FaderParameters.h"

namespace fervaline_engine
{

//==============================================================================
/**
    A folder track's VCA fader (type "vca"): a fader position ("volume", parameter "vca") that
    processes nothing itself. The volume-and-pan faders of the audio tracks inside the folder add
    its offset from 0 dB to their own positions.

    Owned by the Edit's plug-in cache. Settings on the message thread; the tracks' faders read
    the parameter's current value on the audio thread.
*/
class VcaFilter  : public AudioFilter
{
public:
    explicit VcaFilter (const FilterCreationInfo&);
    ~VcaFilter() override;

    using Ptr = juce::ReferenceCountedObjectPtr<VcaFilter>;

    static const char* getPluginName()      { return "vca"; }

    //==============================================================================
    juce::String getName() const override                   { return TRANS ("VCA"); }
    juce::String getPluginType() const override             { return getPluginName(); }
    juce::String getDescription() override                  { return getName(); }

    void initialiseFilter (const NodePrepareInfo&) override {}
    void deinitialiseFilter() override                      {}
    void applyToBuffer (const NodeRenderContext&) override  {}
    bool requiresFixedBlockSize() const override            { return false; }
    bool allowedOnClips() const override                    { return false; }
    bool allowedInRacks() const override                    { return false; }
    bool isNonProcessing() const override                   { return true; }

    /** Only where it can be told apart from the folder's processing plug-ins: on a folder that
        holds a plug-in other than VCAs and texts. */
    bool isMovable() const override;

    void restorePluginStateFromValueTree (const juce::ValueTree&) override;

    /** A new FILTER node of type "vca" (default 0 dB). */
    static juce::ValueTree createState();

    void setVolumeDb (float dB);
    float getVolumeDb() const;

    /** The level at an edit time: from the automation curve when it has points, else the
        parameter's current value. Message thread (it reads the curve's tree). */
    float getVolumeDbAt (double editTime) const;

    AutomatableParameter* getVolumeParameter() const noexcept   { return volumeParam.get(); }

    void muteOrUnmute();

private:
    juce::CachedValue<float> volume;
    AutomatableParameter::Ptr volumeParam;
    FaderMuteMemory muteMemory;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VcaFilter)
};

} // namespace fervaline_engine
