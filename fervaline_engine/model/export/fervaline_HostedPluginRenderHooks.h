#pragma once

namespace fervaline_engine
{

//==============================================================================
/**
    What a render asks of a hosted (external) plug-in beyond the AudioFilter base: whether its
    module is loaded, its instance's channel counts, and switching the instance between realtime
    and offline processing. The hosted plug-in class implements it next to AudioFilter; the
    renderer finds it with a dynamic_cast, so built-in plug-ins need nothing.

    Called on the message thread while a render is set up, and on the render's job thread when
    it ends.
*/
class HostedPluginRenderHooks
{
public:
    virtual ~HostedPluginRenderHooks() = default;

    /** True when the plug-in's module is loaded and an instance exists. */
    virtual bool hasLoadedInstance() const = 0;

    virtual int getInstanceNumInputChannels() const = 0;
    virtual int getInstanceNumOutputChannels() const = 0;

    /** Offline processing lets an instance take as long as it needs per block; realtime is the
        mode live playback needs. */
    virtual void setNonRealtime (bool isNonRealtime) = 0;
};

} // namespace fervaline_engine
