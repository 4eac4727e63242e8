#pragma once

#include <juce_core/juce_core.h>

namespace fervaline_engine { class VSTPlugin; }

//==============================================================================
/**
    What the preset-file routines need of a hosted plug-in: which module it is, and the bytes of
    its bank, program or state going out and coming in. The real one (forPlugin) asks the plug-in's
    instance wrapper; tests stand in a fake, since no hosted format here writes VST banks.

    Made for one call and dropped after it; message thread.
*/
class PluginPresetTarget
{
public:
    virtual ~PluginPresetTarget() = default;

    /** The target over a hosted plug-in; it keeps a weak reference, so a plug-in that goes
        meanwhile answers as one without an instance. */
    static std::unique_ptr<PluginPresetTarget> forPlugin (fervaline_engine::VSTPlugin&);

    /** The module's description: "VST", "VST3", "AudioUnit", ... */
    virtual juce::String getFormatName() const = 0;
    virtual juce::String getName() const = 0;
    virtual juce::String getManufacturer() const = 0;

    /** The module file's full path when that file exists, else empty. */
    virtual juce::String getExistingPluginFile() const = 0;

    /** A bank (asBank) or a program of a VST module, or the state block of any other; false
        when there is no instance or it produced nothing. */
    virtual bool readPresetData (bool vstFormat, bool asBank, juce::MemoryBlock&) = 0;

    /** Hands a file's bytes to the instance: a VST module's bank or program loader, or the
        state setter; false when there is no instance or the module refused them. */
    virtual bool applyPresetData (bool vstFormat, const juce::MemoryBlock&) = 0;
};
