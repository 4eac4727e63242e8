/*
 * Lets the preset-file routines read and write a hosted plug-in's bytes without knowing its class.
 * Each call looks the plug-in up again through a weak reference and then asks its instance
 * wrapper, so a plug-in or instance that is gone gives empty text or false.
 */
#include "PluginPresetTarget.h"

#include <fervaline_engine/plugins/vst/fervaline_VSTPlugin.h>

using namespace fervaline_engine;

namespace
{
    class VSTPluginPresetTarget  : public PluginPresetTarget
    {
    public:
        explicit VSTPluginPresetTarget (VSTPlugin& p)  : plugin (&p) {}


        juce::String getFormatName() const override         { return describe().pluginFormatName; }
        juce::String getName() const override               { return describe().name; }
        juce::String getManufacturer() const override       { return describe().manufacturerName; }
        juce::String getExistingPluginFile() const override { return vst() != nullptr ? vst()->getExistingPluginFile() : juce::String(); }

        bool readPresetData (bool vstFormat, bool asBank, juce::MemoryBlock& data) override
        {
            auto* wrapper = getWrapper();

            if (wrapper == nullptr)
                return false;

            // asBank matters in this branch alone. An empty block counts as failure, even when the
            // wrapper reports success.
            if (vstFormat)
                return wrapper->saveToFxbData (data, asBank) && data.getSize() > 0;

            wrapper->getStateInformation (data);
            return data.getSize() > 0;
        }

        bool applyPresetData (bool vstFormat, const juce::MemoryBlock& data) override
        {
            auto* wrapper = getWrapper();

            if (wrapper == nullptr)
                return false;

            if (vstFormat)
                return wrapper->loadFromFxbData (data.getData(), data.getSize());

            // The setter's result is not checked, so true here means that the bytes were handed
            // over, not that the plug-in accepted them.
            wrapper->setStateInformation (data.getData(), (int) data.getSize());
            return true;
        }

    private:
        juce::WeakReference<AudioFilter> plugin;

        // A cleared reference casts to null as well, so one null test covers it.
        VSTPlugin* vst() const      { return dynamic_cast<VSTPlugin*> (plugin.get()); }

        juce::PluginDescription describe() const
        {
            return vst() != nullptr ? vst()->getPluginDescription() : juce::PluginDescription();
        }

        PluginInstanceWrapper* getWrapper() const
        {
            return vst() != nullptr ? vst()->getInstanceWrapper() : nullptr;
        }
    };
}

std::unique_ptr<PluginPresetTarget> PluginPresetTarget::forPlugin (VSTPlugin& plugin)
{
    return std::make_unique<VSTPluginPresetTarget> (plugin);
}
