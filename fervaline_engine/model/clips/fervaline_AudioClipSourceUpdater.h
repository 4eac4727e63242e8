#pragma once

#include "fervaline_AudioClipBase.h"

namespace fervaline_engine
{

//==============================================================================
/**
    Keeps an audio clip's playable audio up to date: the file the nodes play (source, rendered
    source or proxy), the proxy's hash, name and rendering info, the render job of the rendered
    source (reverse, warp, clip effects, an Edit) and the 600 ms update timer that starts the
    renders and proxies once changes have settled. Tempo detection of the source lives here too.

    The clip keeps its properties and loop info; this reads them through the clip. Owned by its
    clip, made when first needed (a loaded Edit's clips have none until they play or change), and
    forwarded to by the clip's public calls of the same names. Message thread.
*/
class AudioClipBase::SourceUpdater  : public SourceRenderJob::Listener,
                                      private juce::Timer
{
public:
    explicit SourceUpdater (AudioClipBase&);
    ~SourceUpdater() override;

    //==============================================================================
    AudioFile getPlaybackFile() const;
    juce::int64 getProxyHash() const;
    AudioFile getProxyFile (bool timeStretched) const;
    std::unique_ptr<ProxyRenderingInfo> createProxyRenderingInfo();
    const AudioFile& getLastProxyFile() const noexcept  { return lastProxyFile; }
    void proxyRendered (const AudioFile&);
    bool performTempoDetect();

    //==============================================================================
    void updateSourceFile();
    void startRenderJob();
    void cancelCurrentRender();
    void retryRender();
    bool hasRenderFailed() const noexcept               { return renderFailed; }
    SourceRenderJob* getCurrentRenderJob() const noexcept   { return currentRenderJob.get(); }

    //==============================================================================
    void startUpdateTimer();
    void stopUpdateTimer()                              { stopTimer(); }
    void expediteUpdate();
    bool isUpdatePending() const                        { return isTimerRunning(); }

    //==============================================================================
    /** @internal */
    void renderJobFinished (SourceRenderJob&, bool completedOk) override;

private:
    //==============================================================================
    AudioClipBase& clip;
    bool renderFailed = false;
    SourceRenderJob::Ptr currentRenderJob;
    AudioFile lastProxyFile;
    double dueTime = 0.0;   // milliseconds (the hi-res counter): when the update may run

    void dropCurrentRenderJob();
    bool isAnyClipUsingFile (const AudioFile&) const;
    bool isUserDragging() const;
    void timerCallback() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SourceUpdater)
};

} // namespace fervaline_engine
