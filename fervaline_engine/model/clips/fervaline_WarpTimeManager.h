#pragma once

#include "../../audio_files/fervaline_AudioFile.h"
#include "../edit/fervaline_Edit.h"
#include "../export/fervaline_RenderManager.h"

#include <juce_data_structures/juce_data_structures.h>
#include <memory>

namespace fervaline_engine
{

class AudioClipBase;
class Clip;

//==============================================================================
/**
    The warp markers of one audio source over a WARPTIME node (WARPMARKERS of WARPMARKER with
    "sourceTime" and "warpTime"): the mapping between the source's own time line and the warped
    one that loop data cuts into blocks, the marker edits the warp editor makes (each through the
    Edit's undo manager), the hash that names warped renders, and the source's transients, found
    by a background detection job, which the editor offers as marker positions.

    Two kinds: a clip's manager (its end time is the "warpEndMarkerTime" property) and a warp-time
    effect's (its end time is its source's length, and its first and last markers stay inside the
    source). WarpTimeFactory lists every live manager and hands out the one of a clip.

    Counted with an atomic count, as render jobs may hold one; whichever thread lets go last, the
    manager is unlisted and deleted on the message thread (see ContainerDeletePolicy below), so
    its tree and its listeners are only ever touched there.
*/
class WarpTimeManager  : public juce::ReferenceCountedObject,
                         private juce::ValueTree::Listener,
                         private RenderManager::Job::Listener
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<WarpTimeManager>;

    /** A clip's manager: its end time is the "warpEndMarkerTime" property. A clip without
        markers gets (0, 0) and (L, L), L being its source's length. Detects the source's
        transients once the Edit has loaded. */
    explicit WarpTimeManager (AudioClipBase&);

    /** A warp-time effect's manager over the effect's node: its end time is the source's length.
        It waits for a valid source (setSourceFile) before it makes its default markers. */
    WarpTimeManager (Edit&, const AudioFile& source, const juce::ValueTree& effectNode);

    ~WarpTimeManager() override;

    //==============================================================================
    struct WarpMarker
    {
        double sourceTime = 0.0, warpTime = 0.0;
    };

    /** The markers in node order (which is time order). */
    const juce::Array<WarpMarker>& getMarkers() const;

    /** Inserted at the index (-1 appends), with undo; both times set before the node goes in. */
    void insertMarker (int index, WarpMarker);

    /** Moves the marker to the warp time, kept so that the stretch on each side stays within
        minimumStretch .. maximumStretch (and, for an effect, the end markers inside the source).
        Returns the warp time written; an index without marker changes nothing. */
    double moveMarker (double newWarpTime, int index);

    /** Removes a marker; the first and the last instead go back to their own source time. */
    void removeMarker (int index);

    /** Leaves only the default markers (0, 0) and (L, L). */
    void removeAllMarkers();

    static constexpr double minimumStretch = 0.10001, maximumStretch = 19.9999;

    //==============================================================================
    AudioFile getSourceFile() const;
    double getSourceLength() const;

    /** An effect's source; a manager without markers gets its default ones from a valid file. */
    void setSourceFile (const AudioFile&);

    /** A clip's "warpEndMarkerTime"; an effect's source length (its last marker while the
        source is not there yet). A clip whose stored end is not positive ends at its last
        marker (or, without one, at its source's end). */
    double getWarpEndMarkerTime() const;

    /** Written only for a positive time. */
    void setWarpEndMarkerTime (double);

    /** The warp time of the last marker; 0 without markers. */
    double getEndMarkerWarpTime() const;

    /** Piecewise linear between neighbouring markers; unchanged without markers. */
    double warpTimeToSourceTime (double warpTime) const;

    /** The inverse, extrapolated along the last pair outside the markers; unchanged without markers. */
    double sourceTimeToWarpTime (double sourceTime) const;

    /** The range cut at every marker's warp time, pieces of positive length only; a range
        reaching past the last marker ends there. Without markers, the range itself. */
    juce::Array<juce::Range<double>> getWarpTimeRegions (juce::Range<double>) const;

    /** The XOR of the markers' times and the end time, each as its 64-bit pattern. */
    juce::int64 getHash() const;

    //==============================================================================
    /** Starts (or joins) the detection of the source's transients at sensitivity 0.5. */
    void detectTransients();

    struct Transients
    {
        bool detected = false;
        juce::Array<double> times;      // seconds, ascending
    };

    const Transients& getTransientTimes() const noexcept    { return transients; }

    /** Replaces the found transients (a detection of the caller's own, or a test's list). */
    void setTransientTimes (const juce::Array<double>& times)   { transients = { true, times }; }

    /** A clip's manager has an end marker the user moves; an effect's ends at its source. */
    bool isWarpEndMarkerEnabled() const noexcept            { return endMarkerFromProperty; }

    Edit& getEdit() const noexcept                          { return edit; }

    //==============================================================================
    const juce::ValueTree& getState() const noexcept    { return state; }
    AudioClipBase* getClip() const noexcept             { return clip; }

    /** The clip is going: the manager, perhaps still held by a job, no longer refers to it
        (nor waits for its Edit). */
    void clipDeleted();

    /** Called by the load-finished callback. */
    void editFinishedLoading();

private:
    //==============================================================================
    Edit& edit;
    AudioClipBase* clip = nullptr;
    AudioFile sourceFile;
    juce::ValueTree state;
    const bool endMarkerFromProperty, limitEndMarkers;

    mutable juce::Array<WarpMarker> markerCache;
    mutable bool markerCacheValid = false;

    RenderManager::Job::Ptr transientJob;
    Transients transients;
    std::unique_ptr<Edit::LoadFinishedCallback<WarpTimeManager>> loadFinishedCallback;

    juce::ValueTree getMarkersTree() const;
    void createMarkersTree();
    void insertDefaultMarkers();
    void sortMarkersLoadedOutOfOrder();
    void releaseTransientJob();

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override          { markerCacheValid = false; }
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override   { markerCacheValid = false; }
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override           { markerCacheValid = false; }

    void renderJobFinished (RenderManager::Job&, bool succeeded) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WarpTimeManager)
};

//==============================================================================
/**
    Every live warp-time manager, so that all who ask for a clip's manager share one. Made on
    first use (under the singleton holder's lock); its list is guarded by its own lock, as the
    last reference to a manager may go on a render thread.
*/
class WarpTimeFactory  : public juce::DeletedAtShutdown
{
public:
    FERVALINE_DECLARE_SINGLETON (WarpTimeFactory, SingletonPolicy::recreatable)
    ~WarpTimeFactory() override;

    /** The clip's manager, counted; a new one for a wave clip that has none; null for other clips.
        Message thread. */
    WarpTimeManager::Ptr getWarpTimeManager (Clip&);

    void addManager (WarpTimeManager*);
    void removeManager (WarpTimeManager*);

    /** Unlists a manager whose last reference has gone, unless someone took it up again
        meanwhile; true when it is to be deleted. Any thread. */
    bool retireManager (WarpTimeManager*);

    int getNumManagers() const;

private:
    WarpTimeFactory() = default;

    juce::Array<WarpTimeManager*> managers;
    juce::CriticalSection lock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WarpTimeFactory)
};

} // namespace fervaline_engine

//==============================================================================
/** The last reference to a manager may go on any thread: it is deleted on the message thread. */
template <>
struct juce::ContainerDeletePolicy<fervaline_engine::WarpTimeManager>
{
    static void destroy (fervaline_engine::WarpTimeManager*);
};
