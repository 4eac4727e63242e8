#pragma once

#include "fervaline_AudioFilter.h"

namespace fervaline_engine
{

//==============================================================================
/**
    A note in a chain (type "text"): a title and a body of text, the signal passed on untouched.

    Owned by the Edit's plug-in cache; message thread.
*/
class TextFilter  : public AudioFilter
{
public:
    explicit TextFilter (const FilterCreationInfo&);
    ~TextFilter() override;

    using Ptr = juce::ReferenceCountedObjectPtr<TextFilter>;

    static const char* getPluginName()      { return "text"; }

    /** A new FILTER node of type "text". */
    static juce::ValueTree createState();

    //==============================================================================
    /** The title, or "Text Plugin" while it is empty. */
    juce::String getName() const override;
    juce::String getPluginType() const override                 { return getPluginName(); }
    juce::String getDescription() override                      { return TRANS ("Text Plugin"); }

    void initialiseFilter (const NodePrepareInfo&) override     {}
    void deinitialiseFilter() override                          {}
    void applyToBuffer (const NodeRenderContext&) override      {}
    int getNumOutputChannels (int numInputChannels) const override  { return numInputChannels; }
    bool canProduceOutputWithoutInput() const override          { return false; }
    bool isNonProcessing() const override                       { return true; }
    bool requiresFixedBlockSize() const override                { return false; }

    juce::CachedValue<juce::String> title, body;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TextFilter)
};

} // namespace fervaline_engine
