#pragma once

#include "fervaline_AudioFilter.h"

namespace fervaline_engine
{

//==============================================================================
/**
    The volume-and-pan plug-in (type "volume"): a fader position and a pan, each an automatable
    parameter ("volume" 0 .. 1, "pan" -1 .. 1) attached to its property. Fader positions map to
    decibels as 20 * ln (position) + 6, so exp (-0.3) is 0 dB and 1 is +6 dB. The gain stage
    itself comes with the plug-in's processing; until then a block passes unchanged.

    Owned by the Edit's plug-in cache; the Edit also keeps its master instance. Message thread.
*/
class VolumeAndPanFilter  : public AudioFilter
{
public:
    explicit VolumeAndPanFilter (const FilterCreationInfo&);

    /** The Edit's master volume, which the Edit makes and holds itself. */
    VolumeAndPanFilter (Edit&, const juce::ValueTree&, bool isMasterVolume);
    ~VolumeAndPanFilter() override;

    using Ptr = juce::ReferenceCountedObjectPtr<VolumeAndPanFilter>;

    static const char* getPluginName()      { return "volume"; }

    //==============================================================================
    juce::String getName() const override                   { return TRANS ("Volume & Pan Plugin"); }
    juce::String getPluginType() const override             { return getPluginName(); }
    juce::String getShortName (int) const override          { return "VolPan"; }
    juce::String getDescription() override                  { return getName(); }

    void initialiseFilter (const NodePrepareInfo&) override {}
    void deinitialiseFilter() override                      {}
    void applyToBuffer (const NodeRenderContext&) override  {}
    bool requiresFixedBlockSize() const override            { return false; }

    /** A new FILTER node of type "volume" at 0 dB, centre. */
    static juce::ValueTree createState();

    static float positionToDecibels (float position);
    static float decibelsToPosition (float dB);

    float getVolume() const                 { return volume.get(); }
    float getPan() const                    { return pan.get(); }

    /** Live changes through the parameters (limited to their ranges, with undo). */
    void setVolume (float);
    void setPan (float);

    AutomatableParameter* getVolumeParameter() const noexcept   { return volumeParam.get(); }
    AutomatableParameter* getPanParameter() const noexcept      { return panParam.get(); }

    bool isMasterVolume() const noexcept    { return isMaster; }

private:
    VolumeAndPanFilter (const FilterCreationInfo&, bool isMasterVolume);

    const bool isMaster;
    juce::CachedValue<float> volume, pan;
    AutomatableParameter::Ptr volumeParam, panParam;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VolumeAndPanFilter)
};

} // namespace fervaline_engine
