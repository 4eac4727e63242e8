/*
 * Keeps a folder's fader position in the state tree and exposes it as an automatable parameter.
 * Setters go through the parameter, and getters turn its position back into decibels, either for
 * now or for a given edit time.
 */
#include "fervaline_VcaFilter.h"
#include "fervaline_FilterStateCopy.h"
#include "../model/edit/fervaline_Edit.h"
#include "../model/tracks/fervaline_FolderTrack.h"
#include "../utilities/fervaline_Identifiers.h"
#include "../utilities/fervaline_LevelHelpers.h"

namespace fervaline_engine
{

VcaFilter::VcaFilter (const FilterCreationInfo& info)
    : AudioFilter (info)
{
    volume.referTo (state, IDs::volume, &edit.getUndoManager(), decibelsToFaderPosition (0.0f));

    volumeParam = new VcaAutomatableParameter (*this);
    addAutomatableParameter (volumeParam);
    // Comes after referTo, so that the parameter attaches to a value already bound to the state.
    volumeParam->attachToCurrentValue (volume);
}

VcaFilter::~VcaFilter()
{
    // Runs while the volume member still exists, because the parameter is attached to it.
    deleteAutomatableParameters();
}

juce::ValueTree VcaFilter::createState()
{
    juce::ValueTree v (IDs::FILTER);
    v.setProperty (IDs::type, getPluginName(), nullptr);
    return v;
}

bool VcaFilter::isMovable() const
{
    auto* folder = dynamic_cast<FolderTrack*> (edit.findTrackFor (this));

    if (folder == nullptr)
        return false;

    // A folder holding just a VCA and a text gives false; one further plug-in of another type
    // gives true.
    for (auto* f : folder->getPluginList().getFilters())
        if (dynamic_cast<VcaFilter*> (f) == nullptr && f->getPluginType() != "text")
            return true;

    return false;
}

void VcaFilter::restorePluginStateFromValueTree (const juce::ValueTree& v)
{
    copyPropertiesToCachedValues (v, volume);
}

void VcaFilter::setVolumeDb (float dB)
{
    volumeParam->applyNewValue (decibelsToClampedFaderPosition (dB), false);
}

float VcaFilter::getVolumeDb() const
{
    return faderPositionToDecibels (volumeParam->getCurrentValue());
}

float VcaFilter::getVolumeDbAt (double editTime) const
{
    auto& curve = volumeParam->getCurve();

    // An empty curve has no level of its own to give, so the current fader value stands for every
    // time.
    if (curve.getNumPoints() > 0)
        return faderPositionToDecibels (curve.getValueAt (editTime));

    return getVolumeDb();
}

void VcaFilter::muteOrUnmute()
{
    muteOrUnmuteFader (*volumeParam, muteMemory);
}

} // namespace fervaline_engine
