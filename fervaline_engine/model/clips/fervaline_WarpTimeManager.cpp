/*
 * Keeps the warp markers as children of a WARPMARKERS node and maps times between the source and
 * the warped result by straight lines between neighbouring markers. Edits go through the tree,
 * while the calculations read a cached array that is refilled on demand. A manager belongs either
 * to a clip, whose end time is a stored property, or to an effect, whose end time follows its
 * input's length. Transient detection runs as a separate job that the manager listens to. The
 * factory lists the managers by raw pointer, so its lock and the custom destroy policy decide
 * together when one may be deleted.
 */
#include "fervaline_WarpTimeManager.h"
#include "fervaline_AudioClipBase.h"
#include "fervaline_TransientDetectionJob.h"
#include "fervaline_WaveAudioClip.h"
#include "../edit/fervaline_EditLoadFinishedCallback.h"
#include "../../utilities/fervaline_Identifiers.h"

#include <algorithm>
#include <cstring>

namespace fervaline_engine
{

namespace
{
    // Copies the bits instead of converting the value, so the hash sees the exact double with no
    // rounding.
    juce::int64 bitPattern (double d) noexcept
    {
        juce::int64 bits;
        static_assert (sizeof (bits) == sizeof (d));
        std::memcpy (&bits, &d, sizeof (bits));
        return bits;
    }

    constexpr float transientSensitivity = 0.5f;
}

//==============================================================================
WarpTimeManager::WarpTimeManager (AudioClipBase& c)
    : edit (c.edit), clip (&c), endMarkerFromProperty (true), limitEndMarkers (false)
{
    state = c.state;
    createMarkersTree();

    if (getMarkersTree().getNumChildren() == 0)
        insertDefaultMarkers();

    loadFinishedCallback = std::make_unique<Edit::LoadFinishedCallback<WarpTimeManager>> (*this, edit);

    if (auto* factory = WarpTimeFactory::getInstance())
        factory->addManager (this);
}

WarpTimeManager::WarpTimeManager (Edit& e, const AudioFile& source, const juce::ValueTree& effectNode)
    : edit (e), endMarkerFromProperty (false), limitEndMarkers (true)
{
    state = effectNode;
    createMarkersTree();
    // Must follow createMarkersTree: it counts the markers in the tree and may add the default
    // pair.
    setSourceFile (source);

    if (auto* factory = WarpTimeFactory::getInstance())
        factory->addManager (this);
}

// The callback, the job and the tree are all detached before the members go, so none of them can
// call into a half-destroyed manager.
WarpTimeManager::~WarpTimeManager()
{
    loadFinishedCallback.reset();
    releaseTransientJob();
    state.removeListener (this);

    if (auto* factory = WarpTimeFactory::getInstanceWithoutCreating())
        factory->removeManager (this);
}

void WarpTimeManager::createMarkersTree()
{
    // Made while the Edit loads, the nodes come from the file or the source, not from the user:
    // they leave nothing to undo.
    auto* um = edit.isLoading() ? nullptr : &edit.getUndoManager();
    // On entry state is the owner's node, a clip or an effect; from here on it is the WARPTIME
    // child, which the other methods rely on.
    auto owner = state;
    state = owner.getOrCreateChildWithName (IDs::WARPTIME, um);
    state.getOrCreateChildWithName (IDs::WARPMARKERS, um);
    // Sorted before the listener is added, so the repair does not call back into this object.
    sortMarkersLoadedOutOfOrder();
    state.addListener (this);
}

void WarpTimeManager::sortMarkersLoadedOutOfOrder()
{
    auto tree = getMarkersTree();

    struct ByTime
    {
        static double warp (const juce::ValueTree& v)     { return v.getProperty (IDs::warpTime, 0.0); }
        static double source (const juce::ValueTree& v)   { return v.getProperty (IDs::sourceTime, 0.0); }

        int compareElements (const juce::ValueTree& a, const juce::ValueTree& b) const
        {
            if (warp (a) != warp (b))       return warp (a) < warp (b) ? -1 : 1;
            if (source (a) != source (b))   return source (a) < source (b) ? -1 : 1;
            return 0;
        }
    } comparator;

    // Looks for one pair in the wrong order first, so a tree that is already sorted is not
    // touched. Equal markers keep their order, as the sort is a stable one, and a missing time
    // counts as 0.
    for (int i = 1; i < tree.getNumChildren(); ++i)
    {
        if (comparator.compareElements (tree.getChild (i - 1), tree.getChild (i)) > 0)
        {
            // The file's order is a repair, not an edit: no undo step.
            tree.sort (comparator, nullptr, true);
            break;
        }
    }
}

// Two markers with equal source and warp times leave the audio unwarped. With a source of length 0
// both sit at 0 and no end time is stored, which getWarpEndMarkerTime allows for.
void WarpTimeManager::insertDefaultMarkers()
{
    auto length = getSourceLength();
    insertMarker (-1, { 0.0, 0.0 });
    insertMarker (-1, { length, length });

    if (length > 0.0)
        setWarpEndMarkerTime (length);
}

// Afterwards getSourceFile answers with sourceFile instead of asking the clip, and no transient
// result is waited for.
void WarpTimeManager::clipDeleted()
{
    clip = nullptr;
    loadFinishedCallback.reset();
    releaseTransientJob();
}

void WarpTimeManager::editFinishedLoading()
{
    detectTransients();
}

//==============================================================================
juce::ValueTree WarpTimeManager::getMarkersTree() const
{
    return state.getChildWithName (IDs::WARPMARKERS);
}

// Returns the cache itself, so a reference held across a marker change sees the array refilled by
// a later call. moveMarker uses one index for this array and for the tree's children, which agree
// as long as WARPMARKERS holds only WARPMARKER nodes.
const juce::Array<WarpTimeManager::WarpMarker>& WarpTimeManager::getMarkers() const
{
    if (! markerCacheValid)
    {
        markerCache.clearQuick();

        for (const auto& m : getMarkersTree())
            if (m.hasType (IDs::WARPMARKER))
                markerCache.add ({ (double) m.getProperty (IDs::sourceTime, 0.0), (double) m.getProperty (IDs::warpTime, 0.0) });

        markerCacheValid = true;
    }

    return markerCache;
}

void WarpTimeManager::valueTreePropertyChanged (juce::ValueTree& v, const juce::Identifier& id)
{
    // The listener on WARPTIME also hears property changes of the nodes below it. Only a marker's
    // two times are cached, so other properties, such as the end marker time, leave the cache
    // valid.
    if (v.hasType (IDs::WARPMARKER) && (id == IDs::sourceTime || id == IDs::warpTime))
        markerCacheValid = false;
}

// An index of -1 appends. Nothing is sorted here, so the caller must pick an index that keeps the
// warp times ascending.
void WarpTimeManager::insertMarker (int index, WarpMarker marker)
{
    juce::ValueTree node (IDs::WARPMARKER);
    // Set without undo while the node is still outside the tree; adding the finished node is then
    // the one step to undo.
    node.setProperty (IDs::sourceTime, marker.sourceTime, nullptr);
    node.setProperty (IDs::warpTime, marker.warpTime, nullptr);

    auto* um = edit.isLoading() ? nullptr : &edit.getUndoManager();
    auto markers = state.getOrCreateChildWithName (IDs::WARPMARKERS, um);
    markers.addChild (node, index, um);
}

// Moves a marker in warp time only and returns where it ended up, which can differ from the time
// asked for. An invalid index changes nothing and returns w as it came.
double WarpTimeManager::moveMarker (double w, int index)
{
    auto node = getMarkersTree().getChild (index);

    if (! node.isValid())
        return w;

    const auto& markers = getMarkers();
    const auto self = markers[index];

    // Against a neighbour at the same source time no stretch is defined: that side sets no limit.
    if (index > 0)
    {
        auto p = markers[index - 1];
        auto sourceLength = self.sourceTime - p.sourceTime;

        if (sourceLength > 0.0)
        {
            // Stretch is warp length over source length: with the previous marker at 1 s in both
            // times and this one at source 3 s, a move to 4 s gives (4 - 1) / (3 - 1) = 1.5.
            auto ratio = (w - p.warpTime) / sourceLength;

            if (ratio < minimumStretch)         w = p.warpTime + minimumStretch * sourceLength;
            else if (ratio > maximumStretch)    w = p.warpTime + maximumStretch * sourceLength;
        }
    }

    // Starts from the w already limited by the marker before; where both limits cannot be met, the
    // one set by the marker after wins.
    if (index < markers.size() - 1)
    {
        auto n = markers[index + 1];
        auto sourceLength = n.sourceTime - self.sourceTime;

        if (sourceLength > 0.0)
        {
            auto ratio = (n.warpTime - w) / sourceLength;

            if (ratio < minimumStretch)         w = n.warpTime - minimumStretch * sourceLength;
            else if (ratio > maximumStretch)    w = n.warpTime - maximumStretch * sourceLength;
        }
    }

    // Applied last, so for an effect's first and last marker the bounds of the input take
    // precedence over the stretch limits.
    if (limitEndMarkers && (index == 0 || index == markers.size() - 1))
        w = juce::jlimit (0.0, juce::jmax (0.0, getSourceLength()), w);

    node.setProperty (IDs::warpTime, w, &edit.getUndoManager());
    return w;
}

void WarpTimeManager::removeMarker (int index)
{
    auto tree = getMarkersTree();
    auto node = tree.getChild (index);

    if (! node.isValid())
        return;

    // The first and last markers hold the ends of the map, so they are not removed but sent back
    // towards their own source time, within moveMarker's limits.
    if (index == 0 || index == tree.getNumChildren() - 1)
        moveMarker (node.getProperty (IDs::sourceTime, 0.0), index);
    else
        tree.removeChild (node, &edit.getUndoManager());
}

void WarpTimeManager::removeAllMarkers()
{
    auto tree = getMarkersTree();
    auto* um = &edit.getUndoManager();

    // Runs backwards so that the remaining indices stay valid as children go.
    for (int i = tree.getNumChildren(); --i >= 0;)
        tree.removeChild (i, um);

    insertDefaultMarkers();
}

//==============================================================================
AudioFile WarpTimeManager::getSourceFile() const
{
    if (clip == nullptr)
        return sourceFile;

    // A warped clip plays its render: the markers belong to the item's own file.
    auto itemFile = edit.findSourceFileForItem (clip->getSourceID());
    return AudioFile (itemFile != juce::File() ? itemFile : clip->getSourceFile());
}

double WarpTimeManager::getSourceLength() const
{
    return getSourceFile().getLengthInSeconds();
}

void WarpTimeManager::setSourceFile (const AudioFile& file)
{
    // Stored first, because insertDefaultMarkers measures this file.
    sourceFile = file;

    // Only an empty tree gets default markers, and only from a file with a known sample rate.
    // Markers that were loaded or edited survive a change of input.
    if (getMarkersTree().getNumChildren() == 0 && file.getHash() != 0 && file.getSampleRate() > 0.0)
    {
        insertDefaultMarkers();
        loadFinishedCallback = std::make_unique<Edit::LoadFinishedCallback<WarpTimeManager>> (*this, edit);
    }
}

double WarpTimeManager::getWarpEndMarkerTime() const
{
    if (! endMarkerFromProperty)
    {
        // An effect's input may not be rendered yet: its last marker was made at the input's
        // end, so the hash, and with it the effect's file name, stays the same meanwhile.
        auto length = getSourceLength();
        return length > 0.0 ? length : getEndMarkerWarpTime();
    }

    // For a clip the choice runs from the stored time to the last marker and then to the source
    // length, taking the first that is above 0.
    auto stored = (double) state.getProperty (IDs::warpEndMarkerTime, 0.0);

    if (stored > 0.0)
        return stored;

    // An end of 0 (a source that was missing when the markers were made) or a negative one
    // from a damaged file would render nothing.
    auto lastMarker = getEndMarkerWarpTime();
    return lastMarker > 0.0 ? lastMarker : getSourceLength();
}

void WarpTimeManager::setWarpEndMarkerTime (double t)
{
    // Times of 0 or below, and NaN, are ignored, so the previous end time stays.
    if (t > 0.0)
        state.setProperty (IDs::warpEndMarkerTime, t, edit.isLoading() ? nullptr : &edit.getUndoManager());
}

double WarpTimeManager::getEndMarkerWarpTime() const
{
    const auto& markers = getMarkers();
    return markers.isEmpty() ? 0.0 : markers.getLast().warpTime;
}

//==============================================================================
double WarpTimeManager::warpTimeToSourceTime (double w) const
{
    // Without markers the two times are the same. Otherwise, with neighbours at source 0, warp 0
    // and source 2, warp 3, a w of 1.5 gives 1.5 / 3 * 2 = source 1.
    const auto& markers = getMarkers();

    if (markers.isEmpty())
        return w;

    auto interpolate = [w] (WarpMarker p, WarpMarker n)
    {
        // Two markers on one warp time span nothing.
        if (n.warpTime == p.warpTime)
            return 0.0;

        return (w - p.warpTime) / (n.warpTime - p.warpTime) * (n.sourceTime - p.sourceTime) + p.sourceTime;
    };

    // Before the first marker the line starts at a default-constructed marker instead of a real
    // one.
    if (w <= markers.getFirst().warpTime)
        return interpolate ({}, markers.getFirst());

    if (w > markers.getLast().warpTime)
    {
        // Past the last marker the line runs to the source's end, taken as unwarped. With the last
        // marker at source 4, warp 5 and a length of 10, a w of 7.5 gives 2.5 / 5 * 6 + 4 = source
        // 7.
        auto length = getSourceLength();
        return interpolate (markers.getLast(), { length, length });
    }

    // The first marker at or after w: markers are in warp-time order.
    auto after = std::lower_bound (markers.begin() + 1, markers.end(), w,
                                   [] (const WarpMarker& m, double t) { return m.warpTime < t; });

    // The search starts at the second marker so that after - 1 exists. With a single marker the
    // range is empty, and only a w that failed both tests above, such as NaN, gets this far.
    if (after == markers.end())
        return w;

    return interpolate (*(after - 1), *after);
}

double WarpTimeManager::sourceTimeToWarpTime (double s) const
{
    const auto& markers = getMarkers();

    if (markers.isEmpty())
        return s;

    WarpMarker p, n;

    if (markers.size() == 1)
    {
        n = markers.getFirst();
    }
    else
    {
        // The last pair is the fallback when no pair encloses s, so a time past the last marker
        // carries on at that pair's rate. From source 2, warp 3 and source 4, warp 4, an s of 5
        // gives 3 / 2 * 1 + 3 = 4.5.
        p = markers[markers.size() - 2];
        n = markers.getLast();

        for (int i = 1; i < markers.size(); ++i)
        {
            if (markers.getReference (i - 1).sourceTime <= s && s <= markers.getReference (i).sourceTime)
            {
                p = markers.getReference (i - 1);
                n = markers.getReference (i);
                break;
            }
        }
    }

    // Guards the division below: a pair that spans no source time has no rate, so s comes back
    // unchanged.
    if (n.sourceTime <= p.sourceTime)
        return s;

    // The jmax keeps the slope from going negative: if n lies before p in warp time, the result is
    // p's warp time.
    return (s - p.sourceTime) / (n.sourceTime - p.sourceTime) * (juce::jmax (n.warpTime, p.warpTime) - p.warpTime) + p.warpTime;
}

// Cuts a warp-time range at the markers inside it and ends it at the last marker. With markers at
// warp 0, 3 and 4, the range 1 to 6 gives 1 to 3 and 3 to 4. A range wholly after the last marker
// gives no regions.
juce::Array<juce::Range<double>> WarpTimeManager::getWarpTimeRegions (juce::Range<double> range) const
{
    const auto& markers = getMarkers();

    if (markers.isEmpty())
        return { range };

    auto start = range.getStart(), end = range.getEnd();
    auto lastWarpTime = markers.getLast().warpTime;

    if (end > lastWarpTime)
    {
        start = juce::jmin (start, lastWarpTime);
        end = lastWarpTime;
    }

    juce::Array<juce::Range<double>> regions;
    auto pieceStart = start;

    auto addPieceTo = [&] (double pieceEnd)
    {
        if (pieceEnd > pieceStart)
            regions.add ({ pieceStart, pieceEnd });

        // The start never moves back, so markers that share a warp time add no empty or
        // overlapping pieces.
        pieceStart = juce::jmax (pieceStart, pieceEnd);
    };

    for (auto& m : markers)
        if (m.warpTime > start && m.warpTime < end)
            addPieceTo (m.warpTime);

    addPieceTo (end);
    return regions;
}

// XOR makes the result independent of the markers' order. Equal source and warp times cancel out,
// so the default pair contributes nothing and the hash is just the bits of the end time.
juce::int64 WarpTimeManager::getHash() const
{
    juce::int64 hash = 0;

    for (auto& m : getMarkers())
        hash ^= bitPattern (m.sourceTime) ^ bitPattern (m.warpTime);

    return hash ^ bitPattern (getWarpEndMarkerTime());
}

//==============================================================================
void WarpTimeManager::detectTransients()
{
    // Dropped here as well because one run is enough, whether the callback or someone else started
    // it.
    loadFinishedCallback.reset();

    auto job = TransientDetectionJob::getOrCreateDetectionJob (getSourceFile(), transientSensitivity);

    // The running job may be handed back again; keeping it avoids adding this listener a second
    // time.
    if (job.get() == transientJob.get())
        return;

    releaseTransientJob();
    transientJob = job.get();

    if (transientJob != nullptr)
        transientJob->addListener (this);
}

void WarpTimeManager::renderJobFinished (RenderManager::Job& job, bool succeeded)
{
    // A notice from a job that has since been replaced must not overwrite the newer state.
    if (&job != transientJob.get())
        return;

    if (auto* detection = dynamic_cast<TransientDetectionJob*> (&job))
    {
        // A failed job clears the earlier times too, so times and detected always describe the
        // same run.
        transients.times = succeeded ? detection->getTransientTimes() : juce::Array<double>();
        transients.detected = succeeded;
    }

    releaseTransientJob();
}

void WarpTimeManager::releaseTransientJob()
{
    if (auto job = transientJob)
    {
        // Cleared before the listener goes, so that a finish notice arriving in between no longer
        // matches in renderJobFinished.
        transientJob = nullptr;
        job->removeListener (this);
    }
}

//==============================================================================
WarpTimeFactory::~WarpTimeFactory()
{
    clearSingletonInstance();
}

WarpTimeManager::Ptr WarpTimeFactory::getWarpTimeManager (Clip& c)
{
    {
        const juce::ScopedLock sl (lock);

        // A manager whose count has gone to 0 on another thread is on its way out.
        for (auto* m : managers)
            if (m->getClip() == &c && m->getReferenceCount() > 0)
                return m;
    }

    // The lock is released by now; the new manager adds itself to the list from its constructor.
    // Clips that are not wave clips get a null pointer.
    if (auto* wave = dynamic_cast<WaveAudioClip*> (&c))
        return new WarpTimeManager (*wave);

    return {};
}

void WarpTimeFactory::addManager (WarpTimeManager* m)
{
    const juce::ScopedLock sl (lock);
    managers.addIfNotAlreadyThere (m);
}

void WarpTimeFactory::removeManager (WarpTimeManager* m)
{
    const juce::ScopedLock sl (lock);
    managers.removeAllInstancesOf (m);
}

// The count is checked and the entry removed under the lock that getWarpTimeManager searches with,
// so a manager cannot be handed out once this has returned true.
bool WarpTimeFactory::retireManager (WarpTimeManager* m)
{
    const juce::ScopedLock sl (lock);

    // Taken up again by the factory between the last release and this lock.
    if (m->getReferenceCount() > 0)
        return false;

    managers.removeAllInstancesOf (m);
    return true;
}

int WarpTimeFactory::getNumManagers() const
{
    const juce::ScopedLock sl (lock);
    return managers.size();
}

} // namespace fervaline_engine

//==============================================================================
void juce::ContainerDeletePolicy<fervaline_engine::WarpTimeManager>::destroy (fervaline_engine::WarpTimeManager* m)
{
    using namespace fervaline_engine;

    // Runs when the last reference is released. If the factory has handed the manager out again
    // meanwhile, it stays alive, and the release by its new holder leads back here. With no
    // factory left there is no one to ask, and deletion goes ahead.
    if (auto* factory = WarpTimeFactory::getInstanceWithoutCreating())
        if (! factory->retireManager (m))
            return;

    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        delete m;
        return;
    }

    // The tree, its listeners and the transient job belong to the message thread.
    if (! juce::MessageManager::callAsync ([m] { delete m; }))
        jassertfalse;   // no message loop left: the manager is leaked rather than raced
}
