/*
 * Sends a clip's audio through the plug-in in the effect's FILTER child and works out the hash for
 * that plug-in. Hashing and rendering each take a hold through the inhibitor; the hold for a
 * render passes from createRenderJob to renderJobCreated. When the inhibitor calls back, the
 * parameter listeners are brought into line with whether the plug-in is processing.
 */
#include "fervaline_FilterEffect.h"
#include "fervaline_ClipEffectRenderJobs.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/plugins/fervaline_AudioFilterCache.h>
#include <fervaline_engine/plugins/vst/fervaline_VSTPlugin.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>
#include <fervaline_engine/utilities/fervaline_BlockingFunction.h>
#include <fervaline_engine/utilities/fervaline_Identifiers.h>

namespace fervaline_engine
{

FilterEffect::FilterEffect (const juce::ValueTree& v, ClipEffects& owner)
    : DraggedClipEffect (v, owner, 250)
{
    currentCurve.referTo (state, IDs::currentCurve, getUndoManager(), 0);

    auto filterState = state.getChildWithName (IDs::FILTER);

    if (filterState.isValid())
    {
        // Written before the plug-in is made from this state, so it begins switched off; the null
        // undo manager keeps this out of the undo history.
        filterState.setProperty (IDs::process, false, nullptr);

        auto find = [this, filterState] { plugin = edit.getPluginCache().getOrCreateFilterFor (filterState); };

        if (juce::MessageManager::existsAndIsCurrentThread())
            find();
        else
            callOnMessageThreadBlocking (find);
    }

    if (plugin != nullptr)
        inhibitor = std::make_unique<FilterUnloadInhibitor> (plugin, [this] { updateParameterListeners(); });
}

FilterEffect::~FilterEffect()
{
    // The guard refers to the inhibitor, so it goes first. The inhibitor goes before the listeners
    // are removed, since its callback could add them again.
    renderHoldGuard = nullptr;
    inhibitor = nullptr;
    stopListeningToParameters();
    stopTimer();
}

void FilterEffect::valueTreePropertyChanged (juce::ValueTree& v, const juce::Identifier& id)
{
    // Its own view settings and bookkeeping never re-render; parameter changes come through
    // the parameter listener.
    juce::ignoreUnused (v, id);
}

void FilterEffect::curveHasChanged()
{
    takeRenderHold();
}

void FilterEffect::updateParameterListeners()
{
    // The old listeners go first, so repeated calls leave no stale ones; a plug-in that is off
    // ends up with none.
    stopListeningToParameters();

    if (plugin != nullptr && plugin->isProcessing())
    {
        listenedParameters = plugin->getAutomatableParameters();

        for (auto* p : listenedParameters)
            p->addListener (this);
    }
}

void FilterEffect::stopListeningToParameters()
{
    for (auto* p : listenedParameters)
        p->removeListener (this);

    listenedParameters.clear();
}

juce::int64 FilterEffect::getIndividualHash()
{
    // A stored hash of 0 means there is none yet. While the plug-in is off, a stored value is
    // returned without switching it on; while it is on, the hash is worked out anew.
    const auto stored = (juce::int64) state[IDs::hash];

    if (plugin == nullptr || (! plugin->isProcessing() && stored != 0))
        return stored;

    FilterUnloadInhibitor::HoldGuard hold (*inhibitor);
    const auto h = hashFilter (state, *plugin);

    // Bookkeeping, not an edit: no undo, and this effect ignores it.
    state.setProperty (IDs::hash, h, nullptr);
    return h;
}

ClipEffect::ClipEffectRenderJob::Ptr FilterEffect::createRenderJob (const AudioFile& source, double sourceLength)
{
    std::unique_ptr<FilterUnloadInhibitor::HoldGuard> hold;

    if (inhibitor != nullptr)
        hold = std::make_unique<FilterUnloadInhibitor::HoldGuard> (*inhibitor);

    auto* node = createSourceWaveNode (source, sourceLength);

    if (plugin != nullptr)
    {
        plugin->setProcessFlag (true);
        node = plugin->createAudioNode (node, false);
    }

    // Kept until the chain's job is known, which then keeps the plug-in on until it ends.
    renderHoldGuard = std::move (hold);
    return new AudioNodeRenderJob (getDestinationFile(), source, node, 512, 1.0);
}

void FilterEffect::renderJobCreated (const RenderManager::Job::Ptr& job)
{
    // The job gets its hold before the guard is dropped, so the plug-in is not switched off in
    // between.
    if (inhibitor != nullptr && job != nullptr)
        inhibitor->holdForJob (job);

    renderHoldGuard = nullptr;
}

void FilterEffect::propertiesButtonPressed (SelectionManager& sm)
{
    if (plugin == nullptr)
        return;

    sm.selectOnly (plugin.get());

    // A hosted plug-in's settings live in its own editor.
    if (auto* vst = dynamic_cast<VSTPlugin*> (plugin.get()))
        vst->getWindowState().showWindowNow();
}

void FilterEffect::flushStateToValueTree()
{
    if (plugin != nullptr)
        plugin->flushStateToValueTree();
}

} // namespace fervaline_engine
