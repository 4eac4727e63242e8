#include "fervaline_AudioFilter.h"
#include "../model/edit/fervaline_Edit.h"

namespace fervaline_engine
{

AudioFilter::AudioFilter (Edit& e, const juce::ValueTree& v)
    : AutomatableEditElement (e, v), edit (e), state (v)
{
    itemID = ProjectItemID::fromProperty (state, IDs::id, edit.getProjectItemID().getProjectNumber());
    enabled.referTo (state, IDs::enabled, nullptr, true);
    processing.referTo (state, IDs::process, nullptr, true);
}

AudioFilter::~AudioFilter()
{
    deleteAutomatableParameters();
}

juce::String AudioFilter::getPluginType() const
{
    return state[IDs::type].toString();
}

void AudioFilter::setEnabled (bool shouldBeEnabled)
{
    if (canBeDisabled() || shouldBeEnabled)
        if (enabled.get() != shouldBeEnabled)
            enabled.setValue (shouldBeEnabled, &edit.getUndoManager());
}

void AudioFilter::setProcessing (bool shouldProcess)
{
    if (processing.get() != shouldProcess)
        processing = shouldProcess;
}

} // namespace fervaline_engine
