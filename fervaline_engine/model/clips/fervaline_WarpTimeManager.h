#pragma once

#include "../../audio_files/fervaline_AudioFile.h"

#include <juce_data_structures/juce_data_structures.h>

namespace fervaline_engine
{

class AudioClipBase;
class Edit;

//==============================================================================
/**
    The warp markers of one audio source over a WARPTIME node (WARPMARKERS of WARPMARKER with
    "sourceTime" and "warpTime"), and the mapping between the source's own time line and the
    warped one that loop data cuts into blocks.

    This is the part loop data needs: the markers, the end time, the mapping and the regions.
    Dragging markers, the transient detection and the process-wide list of managers belong to
    the warp-time work and hook in here.

    Reference counted: the clip (or the warp-time effect) that owns the node holds it, render
    jobs may hold it too. Message thread.
*/
class WarpTimeManager  : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<WarpTimeManager>;

    /** A clip's manager: its end time is the "warpEndMarkerTime" property. A clip without
        markers gets (0, 0) and (L, L), L being its source's length. */
    explicit WarpTimeManager (AudioClipBase&);

    /** A warp-time effect's manager over the effect's node: its end time is the source's length. */
    WarpTimeManager (Edit&, const AudioFile& source, const juce::ValueTree& effectNode);

    ~WarpTimeManager() override;

    //==============================================================================
    struct WarpMarker
    {
        double sourceTime = 0.0, warpTime = 0.0;
    };

    /** The markers in node order (which is time order). */
    juce::Array<WarpMarker> getMarkers() const;

    /** Inserted at the index (-1 appends), with undo; both times set before the node goes in. */
    void insertMarker (int index, WarpMarker);

    AudioFile getSourceFile() const;
    double getSourceLength() const;

    /** A clip's "warpEndMarkerTime"; an effect's source length. */
    double getWarpEndMarkerTime() const;

    /** Written only for a positive time. */
    void setWarpEndMarkerTime (double);

    /** Piecewise linear between neighbouring markers; unchanged without markers. */
    double warpTimeToSourceTime (double warpTime) const;

    /** The range cut at every marker's warp time, pieces of positive length only; a range
        reaching past the last marker ends there. Without markers, the range itself. */
    juce::Array<juce::Range<double>> getWarpTimeRegions (juce::Range<double>) const;

    const juce::ValueTree& getState() const noexcept    { return state; }

private:
    //==============================================================================
    Edit& edit;
    AudioClipBase* clip = nullptr;
    AudioFile sourceFile;
    juce::ValueTree state;
    bool endMarkerFromProperty = true;

    juce::ValueTree getMarkersTree() const;
    void insertDefaultMarkers();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WarpTimeManager)
};

} // namespace fervaline_engine
