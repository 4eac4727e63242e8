/*
 * Draws a clip's strip, decides whether it takes the mouse, and gives strips built on it helpers
 * for overlaps, source shading and loop marks. Horizontal positions come from the inherited view
 * range: shading scales visibleStart and visibleEnd to the width, while loop marks go through
 * timeToX. Overlaps depend instead on the z-order of the parent's children, so the answer holds
 * only until strips are moved or reordered.
 */
#include "StripComponent.h"
#include "StripComponentButtons.h"
#include "TrackItemComponentManager.h"
#include "../TrackComponentHolder.h"

#include "../../ColourVariables.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tempo/fervaline_TempoSequence.h>
#include <fervaline_engine/model/tracks/fervaline_FolderTrack.h>

using namespace fervaline_engine;

StripComponent::StripComponent (Clip& c, SelectionManager& sm)
    : TrackItemComponent (c, sm, true), clip (&c), label (std::make_unique<StripLabel>())
{
}

StripComponent::~StripComponent()
{
    // deleteAllChildren deletes every child still attached, whoever else points to it, so the
    // buttons are let go through setButtons first.
    setButtons (nullptr);
    deleteAllChildren();
    label = nullptr;
}

void StripComponent::showButtons()
{
    if (getButtons() == nullptr)
        setButtons (new StripComponentButtons (clip.get(), this, true));
}

juce::String StripComponent::getTooltip()
{
    return TRANS ("Click to select this clip; hold down shift/ctrl/alt to select multiple clips") + "$clip";
}

bool StripComponent::hitTest (int, int)
{
    // hitTest gets only a position, so the keys are read live. On false, JUCE passes over the
    // strip's children as well, buttons included.
    auto mods = juce::ModifierKeys::getCurrentModifiers();

    // With Shift and Alt the lane takes the clicks; a grouped clip's group strip takes its clicks.
    if (mods.isShiftDown() && mods.isAltDown())
        return false;

    return ! clip->isGrouped();
}

void StripComponent::paint (juce::Graphics& g)
{
    TrackItemComponent::paint (g);

    if (getHeight() > buttonBarHeight)
        label->paint (g, *this, clip->getName(), false, nullptr, clip->getColour());
}

void StripComponent::getVisibleAndCoveredAreas (juce::RectangleList<int>& covered, juce::RectangleList<int>& visible) const
{
    // Without a parent, holder or track the loop is skipped and the whole strip counts as visible.
    covered.clear();
    visible.clear();
    const auto bounds = getBounds();
    visible.add (bounds);

    auto* parent = getParentComponent();
    auto* stack = findParentComponentOfClass<TrackComponentHolder>();
    auto* track = clip->getTrack();

    if (parent != nullptr && stack != nullptr && track != nullptr)
    {
        // Only the strips painted in front of this one cover it: the lane's later children. Most
        // are nowhere near this one, so the cheap test comes first.
        for (int i = parent->getIndexOfChildComponent (this) + 1, n = parent->getNumChildComponents(); i < n; ++i)
        {
            auto* child = parent->getChildComponent (i);

            if (! child->getBounds().intersects (bounds))
                continue;

            auto* other = dynamic_cast<TrackItemComponent*> (child);

            if (other == nullptr || other->getItem().getTrack() != track)
                continue;

            // A collection's strip covers this one only when its track is a folder track.
            if (other->getItem().type == TrackItem::Type::collection
                 && dynamic_cast<FolderTrack*> (other->getItem().getTrack()) == nullptr)
                continue;

            // The two lists overlap by a pixel at a neighbour's edge: for a strip at 0-100 and a
            // neighbour at 60-120, visible keeps 0-61 and covered gets 60-100.
            visible.subtract (other->getBounds().reduced (1, 0));
            covered.add (other->getBounds());
        }
    }

    visible.consolidate();
    // Clipping must come before the offset, as bounds is still in the parent's coordinates.
    covered.clipTo (bounds);
    covered.consolidate();
    visible.offsetAll (-bounds.getX(), -bounds.getY());
    covered.offsetAll (-bounds.getX(), -bounds.getY());
}

void StripComponent::shadeOutsideSource (double sourceStartInClip, double sourceEndInClip, juce::Graphics& g) const
{
    const double span = visibleEnd - visibleStart;

    if (! (span > 0.0))
        return;

    g.setColour (juce::Colours::grey.withAlpha (0.3f));
    // With itemStart 10, a view of 11 to 21, a source start of 2 and a width of 500, before is 2 -
    // 1 = 1, which shades 50 pixels.
    const double before = sourceStartInClip - (visibleStart - itemStart);

    if (before > 0.0)
        g.fillRect (0, 0, juce::roundToInt (getWidth() * before / span), getHeight());

    const double after = visibleEnd - (itemStart + sourceEndInClip);

    if (after > 0.0)
    {
        // Capped at span, so a source that ends left of the view shades the full width and no
        // more.
        const int w = juce::roundToInt (getWidth() * juce::jmin (after, span) / span);
        g.fillRect (getWidth() - w, 0, w, getHeight());
    }
}

void StripComponent::fillLoopBar (juce::Graphics& g, float x, float nextX, int height)
{
    // Boundaries 30 pixels apart give a 1.5 pixel bar, centred on x.
    const float w = juce::jlimit (0.1f, 2.0f, (nextX - x) / 20.0f);
    g.setColour (laneText);
    g.fillRect (juce::Rectangle<float> (x - w / 2.0f, 1.0f, w, (float) height - 2.0f));
}

void StripComponent::paintBeatLoopBoundaries (juce::Graphics& g, const Clip& c, int x0, int x1) const
{
    const double loopBeats = c.getLoopLengthBeats();

    if (! (loopBeats > 0.0))
        return;

    const double startBeat = c.getStartBeat();
    // An upper bound on the loops, counting those the offset skips. A 10-beat clip with 4-beat
    // loops and an offset of 6 gives 3 + 2 = 5; at a steady tempo its four boundaries fall at
    // beats -2, 2, 6 and 10 of the clip.
    const int n = (int) std::ceil ((c.getEndBeat() - startBeat) / loopBeats)
                    + (int) std::ceil (c.getOffsetInBeats() / loopBeats);

    if (n < 2)
        return;

    auto& tempo = c.edit.getTempoSequence();
    const double offset = c.getOffset();
    // The offset is subtracted as time, after the conversion from beats.
    auto boundaryX = [&] (int i) { return timeToX (tempo.beatsToTime (startBeat + i * loopBeats) - offset); };

    for (int i = 1; i < n; ++i)
    {
        const float x = boundaryX (i);

        // Boundaries move right as i grows, so the first one past x1 ends the search.
        if (x > x1)
            break;

        if (x >= x0)
            fillLoopBar (g, x, boundaryX (i + 1), getHeight());
    }
}
