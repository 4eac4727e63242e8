/*
 * Puts a warp-marker editor over the whole row of a warp-time effect and feeds it from the row.
 * The constructor builds the child from the effect's warp time manager, the clip's loop info and a
 * new context; after that the row's time range, thumbnail changes and size are passed on to it,
 * each after the base class has had its turn where it takes part. The nested context supplies the
 * translucent colours and converts marker times to the Edit's timeline and back for snapping.
 */
#include "WarpTimeEditor.h"
#include "trackitems/StripComponent.h"
#include "../ColourVariables.h"

#include <fervaline_engine/model/clips/fervaline_AudioClipBase.h>
#include <fervaline_engine/model/clips/fervaline_WarpTimeEffect.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>

using namespace fervaline_engine;

//==============================================================================
WarpTimeEditor::WarpTimeEditor (WarpTimeEffect& e)
    : ClipEffectEditor (e)
{
    // The child takes ownership of the raw context pointer, so nothing here deletes it.
    warpTimeComponent = std::make_unique<WarpTimeComponent> (e.getWarpTimeManager(),
                                                             new ClipEffectWarpTimeComponentViewContext (clip),
                                                             clip.getLoopInfo());
    addAndMakeVisible (*warpTimeComponent);
    warpTimeComponent->updateThumbnail();
}

WarpTimeEditor::~WarpTimeEditor()
{
    warpTimeComponent = nullptr;
}

void WarpTimeEditor::setSourceTimeRange (juce::Range<double> r)
{
    ClipEffectEditor::setSourceTimeRange (r);

    // An empty range leaves the child's view as it was, since it would give no width to map times
    // onto.
    if (warpTimeComponent != nullptr && ! r.isEmpty())
    {
        warpTimeComponent->getViewState().setVisibleTimeRange (r.getStart(), r.getEnd(), false);
        warpTimeComponent->refresh();
    }
}

void WarpTimeEditor::thumbnailChanged()
{
    if (warpTimeComponent != nullptr)
        warpTimeComponent->updateThumbnail();
}

void WarpTimeEditor::resized()
{
    ClipEffectEditor::resized();

    if (warpTimeComponent != nullptr)
    {
        warpTimeComponent->setBounds (getLocalBounds());
        warpTimeComponent->refresh();
    }
}

//==============================================================================
WarpTimeEditor::ClipEffectWarpTimeComponentViewContext::ClipEffectWarpTimeComponentViewContext (AudioClipBase& c)
    : clip (&c)
{
}

juce::Colour WarpTimeEditor::ClipEffectWarpTimeComponentViewContext::getBackgroundColour()
{
    return juce::Colours::white.withAlpha (0.0f);
}

juce::Colour WarpTimeEditor::ClipEffectWarpTimeComponentViewContext::getWaveformColour()
{
    return juce::Colours::white.withAlpha (0.5f);
}

juce::Colour WarpTimeEditor::ClipEffectWarpTimeComponentViewContext::getMarkerStripColour()
{
    return dark.withMultipliedAlpha (0.25f);
}

double WarpTimeEditor::ClipEffectWarpTimeComponentViewContext::getSnappedTime (juce::Component& c, double time,
                                                                               bool invertSnap)
{
    auto* strip = c.findParentComponentOfClass<StripComponent>();
    auto* view = strip != nullptr ? strip->getEditViewState() : nullptr;

    // Outside a strip, or in one without a view state, there is no grid and the time comes back
    // unsnapped.
    if (view == nullptr)
        return time;

    // Markers are in the clip's source time; the grid is the Edit's.
    const double shift = clip->getStart() - clip->getOffset();
    // With a clip start of 10 and an offset of 2, shift is 8: source time 3.1 is snapped as 11.1,
    // and a result of 11 returns as 3.
    return view->getSnappedTime (time + shift, invertSnap) - shift;
}
