#include "fervaline_VolumeAndPanFilter.h"
#include "../model/edit/fervaline_Edit.h"

namespace fervaline_engine
{

VolumeAndPanFilter::VolumeAndPanFilter (const FilterCreationInfo& info)
    : VolumeAndPanFilter (info, false)
{
}

VolumeAndPanFilter::VolumeAndPanFilter (Edit& e, const juce::ValueTree& v, bool master)
    : VolumeAndPanFilter (FilterCreationInfo { e, v }, master)
{
}

VolumeAndPanFilter::VolumeAndPanFilter (const FilterCreationInfo& info, bool master)
    : AudioFilter (info), isMaster (master)
{
    volume.referTo (state, IDs::volume, &edit.getUndoManager(), decibelsToPosition (0.0f));
    pan.referTo (state, IDs::pan, &edit.getUndoManager(), 0.0f);

    volumeParam = createParameter ("volume", TRANS ("Volume"), { 0.0f, 1.0f });
    panParam = createParameter ("pan", TRANS ("Pan"), { -1.0f, 1.0f });

    volumeParam->attachToCurrentValue (volume);
    panParam->attachToCurrentValue (pan);
}

VolumeAndPanFilter::~VolumeAndPanFilter()
{
    // Before the saved values go: someone may still hold a parameter.
    deleteAutomatableParameters();
}

juce::ValueTree VolumeAndPanFilter::createState()
{
    juce::ValueTree v (IDs::FILTER);
    v.setProperty (IDs::type, getPluginName(), nullptr);
    v.setProperty (IDs::volume, decibelsToPosition (0.0f), nullptr);
    v.setProperty (IDs::pan, 0.0f, nullptr);
    return v;
}

float VolumeAndPanFilter::positionToDecibels (float position)
{
    return position > 0.0f ? 20.0f * std::log (position) + 6.0f : -100.0f;
}

float VolumeAndPanFilter::decibelsToPosition (float dB)
{
    return dB > -100.0f ? std::exp ((dB - 6.0f) / 20.0f) : 0.0f;
}

void VolumeAndPanFilter::setVolume (float newPosition)
{
    volumeParam->applyNewValue (newPosition, false);
}

void VolumeAndPanFilter::setPan (float newPan)
{
    panParam->applyNewValue (newPan, false);
}

} // namespace fervaline_engine
