#include "fervaline_WarpTimeManager.h"
#include "fervaline_AudioClipBase.h"
#include "../edit/fervaline_Edit.h"
#include "../../utilities/fervaline_Identifiers.h"

namespace fervaline_engine
{

WarpTimeManager::WarpTimeManager (AudioClipBase& c)
    : edit (c.edit), clip (&c), endMarkerFromProperty (true)
{
    auto* um = c.getUndoManager();
    state = c.state.getOrCreateChildWithName (IDs::WARPTIME, um);
    state.getOrCreateChildWithName (IDs::WARPMARKERS, um);

    if (getMarkersTree().getNumChildren() == 0)
        insertDefaultMarkers();
}

WarpTimeManager::WarpTimeManager (Edit& e, const AudioFile& source, const juce::ValueTree& effectNode)
    : edit (e), sourceFile (source), endMarkerFromProperty (false)
{
    auto effect = effectNode;
    auto* um = &edit.getUndoManager();
    state = effect.getOrCreateChildWithName (IDs::WARPTIME, um);
    state.getOrCreateChildWithName (IDs::WARPMARKERS, um);

    if (getMarkersTree().getNumChildren() == 0 && getSourceLength() > 0.0)
        insertDefaultMarkers();
}

WarpTimeManager::~WarpTimeManager() = default;

void WarpTimeManager::insertDefaultMarkers()
{
    auto length = getSourceLength();
    insertMarker (-1, { 0.0, 0.0 });
    insertMarker (-1, { length, length });

    if (length > 0.0)
        setWarpEndMarkerTime (length);
}

//==============================================================================
juce::ValueTree WarpTimeManager::getMarkersTree() const
{
    return state.getChildWithName (IDs::WARPMARKERS);
}

juce::Array<WarpTimeManager::WarpMarker> WarpTimeManager::getMarkers() const
{
    juce::Array<WarpMarker> markers;

    for (const auto& m : getMarkersTree())
        if (m.hasType (IDs::WARPMARKER))
            markers.add ({ (double) m.getProperty (IDs::sourceTime, 0.0), (double) m.getProperty (IDs::warpTime, 0.0) });

    return markers;
}

void WarpTimeManager::insertMarker (int index, WarpMarker marker)
{
    juce::ValueTree node (IDs::WARPMARKER);
    node.setProperty (IDs::sourceTime, marker.sourceTime, nullptr);
    node.setProperty (IDs::warpTime, marker.warpTime, nullptr);

    auto markers = state.getOrCreateChildWithName (IDs::WARPMARKERS, &edit.getUndoManager());
    markers.addChild (node, index, &edit.getUndoManager());
}

AudioFile WarpTimeManager::getSourceFile() const
{
    return clip != nullptr ? AudioFile (clip->getSourceFile()) : sourceFile;
}

double WarpTimeManager::getSourceLength() const
{
    return getSourceFile().getLengthInSeconds();
}

double WarpTimeManager::getWarpEndMarkerTime() const
{
    return endMarkerFromProperty ? (double) state.getProperty (IDs::warpEndMarkerTime, 0.0)
                                 : getSourceLength();
}

void WarpTimeManager::setWarpEndMarkerTime (double t)
{
    if (t > 0.0)
        state.setProperty (IDs::warpEndMarkerTime, t, &edit.getUndoManager());
}

//==============================================================================
double WarpTimeManager::warpTimeToSourceTime (double w) const
{
    auto markers = getMarkers();

    if (markers.isEmpty())
        return w;

    auto interpolate = [w] (WarpMarker p, WarpMarker n)
    {
        // Two markers on one warp time span nothing.
        if (n.warpTime == p.warpTime)
            return 0.0;

        return (w - p.warpTime) / (n.warpTime - p.warpTime) * (n.sourceTime - p.sourceTime) + p.sourceTime;
    };

    if (w <= markers.getFirst().warpTime)
        return interpolate ({}, markers.getFirst());

    if (w > markers.getLast().warpTime)
    {
        auto length = getSourceLength();
        return interpolate (markers.getLast(), { length, length });
    }

    for (int i = 1; i < markers.size(); ++i)
        if (markers.getReference (i).warpTime >= w)
            return interpolate (markers.getReference (i - 1), markers.getReference (i));

    return w;
}

juce::Array<juce::Range<double>> WarpTimeManager::getWarpTimeRegions (juce::Range<double> range) const
{
    auto markers = getMarkers();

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

        pieceStart = juce::jmax (pieceStart, pieceEnd);
    };

    for (auto& m : markers)
        if (m.warpTime > start && m.warpTime < end)
            addPieceTo (m.warpTime);

    addPieceTo (end);
    return regions;
}

} // namespace fervaline_engine
