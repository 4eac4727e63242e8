#pragma once

namespace fervaline_engine
{

class PluginInstanceWrapper;

//==============================================================================
/**
    What a render asks of a hosted (external) plug-in beyond the AudioFilter base: the wrapper
    of its hosted instance, through which the render reads the instance's channel counts and
    switches it between realtime and offline processing. The hosted plug-in class implements it
    next to AudioFilter; the renderer finds it with a dynamic_cast, so built-in plug-ins need
    nothing.

    Called on the message thread while a render is set up, and on the render's job thread when
    it ends.
*/
class HostedPluginRenderHooks
{
public:
    virtual ~HostedPluginRenderHooks() = default;

    /** The plug-in's instance wrapper; null while nothing is loaded. */
    virtual PluginInstanceWrapper* getInstanceWrapper() const = 0;
};

} // namespace fervaline_engine
