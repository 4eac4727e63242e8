#pragma once

#include "fervaline_ProcessorInfo.h"

namespace fervaline
{

//==============================================================================
/**
    A type of the suite's effects: it names the effect, describes it to a host and makes its
    processors. Every type object adds itself to the suite's registry when it is made and takes
    itself out when it is deleted.

    The registry holds the effects in a fixed order; it is filled by createEffectTypes
    (fervaline_EffectTypes.cpp) on the first getAllTypes, since a static library drops objects
    that register themselves. Only tests, benchmarks and the suite's host read it. Registration
    is thread-safe (static initialisation); reading it and making processors are message-thread
    work.
*/
class PluginTypeBase
{
public:
    /** Stores the info's name and a copy of the description, then joins the registry. */
    PluginTypeBase (const ProcessorInfo&, const juce::PluginDescription&);

    /** Leaves the registry. */
    virtual ~PluginTypeBase();

    /** A new processor of the effect, owned by the caller. */
    virtual std::unique_ptr<juce::AudioPluginInstance> createInstance() const = 0;

    /** A description built afresh from the effect's info. */
    virtual juce::PluginDescription createPluginDescription() const = 0;

    /** The effect's identifier ("#FChorus"). */
    virtual juce::String getName() const = 0;

    /** The description made when the type was made. */
    const juce::PluginDescription& getDescription() const noexcept    { return description; }

    /** Every type, in the suite's order (then any made later, in the order they were made). */
    static const juce::Array<PluginTypeBase*>& getAllTypes();

    /** The type of that name, or null. */
    static PluginTypeBase* findType (const juce::String& name);

private:
    juce::String name;
    juce::PluginDescription description;

    static juce::Array<PluginTypeBase*>& getRegistry();

    JUCE_DECLARE_NON_COPYABLE (PluginTypeBase)
};

//==============================================================================
/**
    The type of the effect processor class X, which has a default constructor and a static
    createProcessorInfo() giving its filled info.
*/
template <typename X>
class PluginType  : public PluginTypeBase
{
public:
    PluginType()  : PluginTypeBase (X::createProcessorInfo(), X::createProcessorInfo().createPluginDescription()) {}

    std::unique_ptr<juce::AudioPluginInstance> createInstance() const override  { return std::make_unique<X>(); }
    juce::PluginDescription createPluginDescription() const override            { return X::createProcessorInfo().createPluginDescription(); }
    juce::String getName() const override                                        { return X::createProcessorInfo().identifier; }
};

/** Makes the suite's type objects, in the suite's order (fervaline_EffectTypes.cpp). */
void createEffectTypes();

} // namespace fervaline
