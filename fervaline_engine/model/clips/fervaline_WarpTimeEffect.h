#pragma once

#include "fervaline_ClipEffectRenderJobs.h"
#include "fervaline_ProxyRenderingInfo.h"
#include "fervaline_WarpTimeManager.h"

#include <fervaline_engine/model/edit/fervaline_EditLoadFinishedCallback.h>

namespace fervaline_engine
{

//==============================================================================
/**
    Warps the audio of the step before it (or the clip's source) by its own warp markers, kept
    in a WARPTIME child of its EFFECT node. Its manager is an effect's one: the end time is the
    input's length and the end markers stay inside the input. The markers name its file, so a
    moved marker renders this effect and the ones after it again.

    The manager gets its input once the Edit has loaded, and again whenever the files of the
    chain are named anew (an effect before it changed). Message thread.
*/
class WarpTimeEffect  : public ClipEffect
{
public:
    WarpTimeEffect (const juce::ValueTree&, ClipEffects&);
    ~WarpTimeEffect() override;

    ClipEffectRenderJob::Ptr createRenderJob (const AudioFile& source, double sourceLength) override;
    void sourceMediaChanged() override;
    juce::int64 getIndividualHash() override;

    WarpTimeManager& getWarpTimeManager() const noexcept     { return *warpTimeManager; }

    /** Called by the load-finished callback. */
    void editFinishedLoading();

    //==============================================================================
    /**
        One stretched render of the whole input through the proxy renderer, in one call. The
        segments are cut from the markers on the message thread once the input exists (the
        step before may have made it just now); a render that fails or is cancelled fails the
        step and leaves no file, rather than an unwarped copy under the warped name.
    */
    class WarpTimeEffectRenderJob  : public BlockBasedRenderJob
    {
    public:
        WarpTimeEffectRenderJob (const AudioFile& destination, const AudioFile& source, double sourceLength,
                                 WarpTimeEffect&);

        bool setUpRender() override;
        bool renderNextBlock() override;

        const ProxyRenderingInfo& getRenderingInfo() const noexcept     { return renderingInfo; }

    private:
        juce::WeakReference<WarpTimeEffect> effect;
        WarpTimeManager::Ptr manager;
        ProxyRenderingInfo renderingInfo;
        std::atomic<bool> segmentsReady { false };

        int getNumOutputChannels (int sourceChannels) const override
        {
            return ProxyRenderingInfo::getNumProxyChannels (sourceChannels);
        }

        void buildSegments (WarpTimeEffect&);
    };

private:
    WarpTimeManager::Ptr warpTimeManager;
    std::unique_ptr<Edit::LoadFinishedCallback<WarpTimeEffect>> loadFinishedCallback;

    JUCE_DECLARE_WEAK_REFERENCEABLE (WarpTimeEffect)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WarpTimeEffect)
};

} // namespace fervaline_engine
