/*
 * Keeps the effect objects of a clip in line with its state and turns edits into delayed renders.
 * A change in the list or in an effect cancels the running render and starts a timer, whose
 * callback drops the cached names and tells the listeners. createRenderJob then walks the effects
 * in order, reuses files that exist and chains jobs for the rest. Clip timing and chain hash are
 * worked out on demand and kept until the property watcher or an invalidation clears them.
 */
#include "fervaline_ClipEffects.h"
#include "fervaline_AudioClipBase.h"
#include "fervaline_ClipEffectRenderJobs.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tempo/fervaline_TempoSequence.h>
#include <fervaline_engine/utilities/fervaline_Identifiers.h>

namespace fervaline_engine
{

ClipEffects::ClipEffects (const juce::ValueTree& v, AudioClipBase& c)
    : ValueTreeObjectList<ClipEffect> (v), clip (c), state (v)
{
    jassert (state.hasType (IDs::EFFECTS));
    // Called here and not in the base constructor, because it relies on virtual methods that this
    // class overrides.
    rebuildObjects();
    watcher = std::make_unique<ClipPropertyWatcher> (*this, clip.state);
}

ClipEffects::~ClipEffects()
{
    stopTimer();
    // Destroying the watcher also cancels its pending update, which would otherwise reach effects
    // that are being deleted.
    watcher = nullptr;
    parent.removeListener (this);

    // Last first, each with its notice, so that editors let go before the effect does.
    while (! objects.isEmpty())
    {
        // The effect has left the list but is still alive while the listeners are told.
        auto* e = objects.removeAndReturn (objects.size() - 1);
        listeners.call ([e] (Listener& l) { l.effectRemoved (*e); });
        delete e;
    }

    // Render holds that outlive this list find a null reference from here on.
    masterReference.clear();
}

juce::ValueTree ClipEffects::create()
{
    return juce::ValueTree (IDs::EFFECTS);
}

//==============================================================================
RenderManager::Job::Ptr ClipEffects::createRenderJob (const AudioFile& destination, const AudioFile& source)
{
    // Every effect gets the length of the clip's source, even when it reads the file of an earlier
    // effect.
    const auto sourceLength = source.getLengthInSeconds();
    auto input = source;
    juce::ReferenceCountedArray<ClipEffect::ClipEffectRenderJob> jobs;
    juce::Array<ClipEffect*> rendering;

    for (auto* e : objects)
    {
        auto file = e->getDestinationFile();

        // Existing on disk is not enough: without a hash and a sample rate the file is rendered
        // again.
        if (! file.isNull() && file.getFile().existsAsFile() && file.getHash() != 0 && file.getSampleRate() > 0.0)
        {
            input = file;
            continue;
        }

        // An effect that returns no job is skipped, and the next one gets the same input.
        if (auto job = e->createRenderJob (input, sourceLength))
        {
            input = job->destination;
            jobs.add (job);
            rendering.add (e);
        }
    }

    // Must be read before the jobs are moved away. If the first two of three effects have files,
    // the only job reads the second one's file. If all have files, the job has no steps and just
    // copies the last one.
    auto firstInput = jobs.isEmpty() ? input : jobs.getFirst()->source;
    RenderManager::Job::Ptr job (new AggregateJob (destination, firstInput, std::move (jobs)));

    for (auto* e : rendering)
        e->renderJobCreated (job);

    return job;
}

bool ClipEffects::isUsingFile (const AudioFile& f) const
{
    for (auto* e : objects)
        if (e->isUsingFile (f))
            return true;

    return false;
}

// The reference stays valid only until invalidateTiming is next called, so callers shouldn't keep
// it.
const ClipEffects::ClipTiming& ClipEffects::getClipTiming()
{
    if (clipTiming == nullptr)
    {
        auto t = std::make_unique<ClipTiming>();
        t->speedRatio = clip.getSpeedRatio();

        if (clip.getAutoTempo())
        {
            const auto sourceBps = clip.getSourceBeatsPerSecond();

            // An edit at 2 beats per second over a source at 1.5 gives a ratio of 1.333, so 8 s of
            // unlooped source become a range of 6 s.
            if (sourceBps > 0.0)
                t->speedRatio = clip.edit.getTempoSequence().getBeatsPerSecondAt (clip.getStart()) / sourceBps;
        }

        // Written as a negation so that NaN is caught as well as zero and negative ratios.
        if (! (t->speedRatio > 0.0))
            t->speedRatio = 1.0;

        if (clip.isLooping())
            t->range = { clip.getLoopStart(), clip.getLoopStart() + juce::jmax (0.0, clip.getLoopLength()) };
        else
            t->range = { 0.0, juce::jmax (0.0, clip.getSourceLength() / t->speedRatio) };

        clipTiming = std::move (t);
    }

    return *clipTiming;
}

juce::int64 ClipEffects::getHash()
{
    // -1 means not worked out yet. An empty chain keeps it.
    if (hash == -1 && ! objects.isEmpty())
        hash = objects.getLast()->getHash();

    return hash;
}

void ClipEffects::effectChanged()
{
    clip.cancelCurrentRender();
    // Starting a running timer begins the wait again: edits at 0, 300 and 600 ms lead to one
    // callback at about 1100 ms.
    startTimer (rerenderDelayMs);
}

void ClipEffects::invalidateAllEffects()
{
    hash = -1;

    for (auto* e : objects)
        e->invalidateDestination();
}

ClipEffect* ClipEffects::getEffectForState (const juce::ValueTree& v) const
{
    for (auto* e : objects)
        if (e->state == v)
            return e;

    return nullptr;
}

void ClipEffects::sendEffectsRendered()
{
    // Inputs that were missing until now exist: a warp effect makes its markers from its input.
    for (auto* e : objects)
        e->sourceMediaChanged();

    listeners.call ([] (Listener& l) { l.effectsRendered(); });
}

void ClipEffects::flushStateToValueTree()
{
    for (auto* e : objects)
        e->flushStateToValueTree();
}

void ClipEffects::invalidateTiming()
{
    clipTiming = nullptr;
    hash = -1;
}

//==============================================================================
ClipEffects::RenderHold::RenderHold (ClipEffects& l) : list (&l)
{
    // Holds are counted, so several can overlap and the last one to go lets the timer act.
    ++l.renderHolds;
}

ClipEffects::RenderHold::~RenderHold()
{
    if (auto* l = list.get())
        --l->renderHolds;
}

//==============================================================================
bool ClipEffects::isSuitableType (const juce::ValueTree& v) const
{
    return v.hasType (IDs::EFFECT);
}

ClipEffect* ClipEffects::createNewObject (const juce::ValueTree& v)
{
    return ClipEffect::createEffect (v, *this).release();
}

void ClipEffects::deleteObject (ClipEffect* e)
{
    delete e;
}

void ClipEffects::newObjectAdded (ClipEffect* e)
{
    listeners.call ([e] (Listener& l) { l.effectAdded (*e); });
    // All names are dropped, since a new effect changes the input of those after it.
    invalidateAllEffects();

    // The chain has changed, so the clip renders again (after the usual wait).
    effectChanged();
}

void ClipEffects::objectRemoved (ClipEffect* e)
{
    listeners.call ([e] (Listener& l) { l.effectRemoved (*e); });
    invalidateAllEffects();
    effectChanged();
}

void ClipEffects::objectOrderChanged()
{
    invalidateAllEffects();
    effectChanged();
    listeners.call ([] (Listener& l) { l.effectsReordered(); });
}

void ClipEffects::timerCallback()
{
    // The timer is left running, so the change is picked up within 500 ms of the last hold ending.
    if (renderHolds > 0)
        return;

    stopTimer();
    // Done before the listeners are called, so that a render they start doesn't use outdated
    // names.
    invalidateAllEffects();
    listeners.call ([] (Listener& l) { l.effectsChanged(); });
}

//==============================================================================
ClipEffects::ClipPropertyWatcher::ClipPropertyWatcher (ClipEffects& o, const juce::ValueTree& v)
    : owner (o), clipState (v)
{
    clipState.addListener (this);
}

ClipEffects::ClipPropertyWatcher::~ClipPropertyWatcher()
{
    clipState.removeListener (this);
    cancelPendingUpdate();
}

void ClipEffects::ClipPropertyWatcher::valueTreePropertyChanged (juce::ValueTree& v, const juce::Identifier& id)
{
    // Changes in child nodes are reported here too, and effects may have properties with the same
    // names.
    if (v != clipState)
        return;

    if (id == IDs::start || id == IDs::length || id == IDs::offset)
    {
        owner.invalidateTiming();
    }
    else if (id == IDs::speed || id == IDs::loopStart || id == IDs::loopLength || id == IDs::loopStartBeats
             || id == IDs::loopLengthBeats || id == IDs::autoTempo)
    {
        owner.invalidateTiming();
        // Several properties often change together, so the effects' files are dropped once,
        // afterwards. The timing and hash are already cleared by then.
        triggerAsyncUpdate();
    }
}

void ClipEffects::ClipPropertyWatcher::handleAsyncUpdate()
{
    owner.invalidateAllEffects();
}

} // namespace fervaline_engine
