#pragma once

#include "fervaline_LevelClipEffects.h"

#include <fervaline_engine/model/automation/fervaline_AutomatableParameter.h>
#include <fervaline_engine/plugins/fervaline_FilterUnloadInhibitor.h>

namespace fervaline_engine
{

//==============================================================================
/**
    The clip's audio through any plug-in (the FILTER child). The plug-in stays switched off
    except while it is hashed or renders, and the effect listens to its parameters only while
    it is on; so a plug-in effect re-renders on parameter changes (after the mouse is up) and
    never on edits of its own view settings ("currentCurve"). Without a plug-in (no FILTER
    child, or one nothing can make) it renders the source unchanged.
    Message thread; made off it while an Edit loads, it gets its plug-in from the message
    thread with a wait that ends when its job is asked to stop.
*/
class FilterEffect  : public DraggedClipEffect,
                      private AutomatableParameter::Listener
{
public:
    FilterEffect (const juce::ValueTree&, ClipEffects&);
    ~FilterEffect() override;

    ClipEffectRenderJob::Ptr createRenderJob (const AudioFile& source, double sourceLength) override;
    void renderJobCreated (const RenderManager::Job::Ptr&) override;
    bool hasProperties() override                               { return true; }
    void propertiesButtonPressed (SelectionManager&) override;
    void flushStateToValueTree() override;
    juce::int64 getIndividualHash() override;

    void valueTreeChanged() override                            {}
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;

    /** Null without a plug-in. An editor that shows the plug-in holds a count on it, which
        keeps the plug-in processing (its parameters live) while it is open. */
    FilterUnloadInhibitor* getUnloadInhibitor() const noexcept  { return inhibitor.get(); }

    AudioFilter::Ptr plugin;
    juce::CachedValue<int> currentCurve;

private:
    std::unique_ptr<FilterUnloadInhibitor> inhibitor;
    std::unique_ptr<FilterUnloadInhibitor::HoldGuard> renderHoldGuard;
    juce::Array<AutomatableParameter*> listenedParameters;

    void curveHasChanged() override;
    void updateParameterListeners();
    void stopListeningToParameters();
};

} // namespace fervaline_engine
