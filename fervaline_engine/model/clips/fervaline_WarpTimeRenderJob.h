#pragma once

#include "fervaline_ProxyRenderingInfo.h"
#include "fervaline_WarpTimeManager.h"
#include "../export/fervaline_RenderManager.h"

namespace fervaline_engine
{

class AudioClipBase;

//==============================================================================
/**
    Renders a warped clip's whole source into the clip's rendered-source file: one stretched
    block per warp region, each at the speed that puts its end marker where the user dragged it.

    The blocks are worked out from the clip's markers when the job is made (message thread), so
    the render touches neither the clip nor its tree; the job holds the clip's manager, which may
    thus be let go on the pool thread. The audio goes to a temporary file that replaces the
    destination only when the whole render succeeded: a failed or cancelled warp leaves no file,
    never the unwarped audio under the warped name.
*/
class WarpTimeRenderJob  : public RenderManager::Job
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<WarpTimeRenderJob>;

    /** The render manager's running warp job for the destination, else a new one. Message thread. */
    static Ptr getOrCreateRenderJob (AudioClipBase&, const AudioFile& source, const AudioFile& destination);

    WarpTimeRenderJob (AudioClipBase&, const AudioFile& source, const AudioFile& destination);
    ~WarpTimeRenderJob() override;

    const ProxyRenderingInfo& getRenderingInfo() const noexcept     { return renderingInfo; }

    //==============================================================================
    bool setUpRender() override                 { return true; }

    /** The whole render in one call. */
    bool renderNextBlock() override;

    bool completeRender() override              { return succeeded; }

private:
    const AudioFile source;
    WarpTimeManager::Ptr manager;
    ProxyRenderingInfo renderingInfo;
    bool succeeded = false;         // pool thread

    bool renderToFile (const AudioFile& temporary);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WarpTimeRenderJob)
};

} // namespace fervaline_engine
