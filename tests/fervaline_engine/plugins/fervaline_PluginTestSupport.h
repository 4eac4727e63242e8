#pragma once

#include "fervaline_engine/plugins/fervaline_AudioFilter.h"
#include "fervaline_engine/model/edit/fervaline_Edit.h"
#include "fervaline_engine/utilities/fervaline_Identifiers.h"

namespace fervaline_test
{

//==============================================================================
/**
    A plug-in of whatever type its node names, which counts the calls the base makes into it:
    for tests of the base's bookkeeping and of code that only needs some plug-in.
*/
class CountingFilter  : public fervaline_engine::AudioFilter
{
public:
    using AudioFilter::AudioFilter;

    /** A plug-in on a new FILTER node of the type (not in any chain). */
    static juce::ReferenceCountedObjectPtr<CountingFilter> create (fervaline_engine::Edit& edit, const juce::String& type)
    {
        juce::ValueTree v (fervaline_engine::IDs::FILTER);
        v.setProperty (fervaline_engine::IDs::type, type, nullptr);
        return new CountingFilter ({ edit, v });
    }

    juce::String getName() const override              { return name.isNotEmpty() ? name : getPluginType(); }
    juce::String getPluginType() const override        { return state[fervaline_engine::IDs::type].toString(); }
    juce::String getDescription() override             { return getName(); }
    bool requiresFixedBlockSize() const override       { return false; }
    bool canBeDisabled() const override                { return disableable; }

    void initialiseFilter (const fervaline_engine::NodePrepareInfo&) override     { ++inits; }
    void reinitialiseFilter (const fervaline_engine::NodePrepareInfo&) override   { ++reinits; }
    void deinitialiseFilter() override                                            { ++deinits; }
    void resetFilter() override                                                   { ++resets; }
    void applyToBuffer (const fervaline_engine::NodeRenderContext&) override      {}
    void updateFromMirroredPlugin (AudioFilter&) override                         { ++mirrorUpdates; }

    juce::String name;
    bool disableable = true;
    int inits = 0, reinits = 0, deinits = 0, resets = 0, mirrorUpdates = 0;
};

} // namespace fervaline_test
