/*
 * Matches a row of strips to the mixer's tracks and places them side by side. updateStrips changes
 * which strips exist, updateLayout their rows and the large-meter bar. Both end in resized, which
 * refreshes the layout before placing the strips, since they read it from here while laying
 * themselves out.
 */
#include "FaderComponentHolder.h"
#include "MixerViewState.h"

using namespace fervaline_engine;

FaderComponentHolder::FaderComponentHolder (MixerViewState& vs)
    : viewState (vs)
{
}

FaderComponentHolder::~FaderComponentHolder() = default;

void FaderComponentHolder::updateStrips()
{
    auto tracks = viewState.getMixerTracks();

    for (int i = 0; i < tracks.size(); ++i)
    {
        auto* strip = strips[i];

        // Matching is by position: with tracks A, B, C and B removed, slot 1 gets a new strip for
        // C and the old third strip goes.
        if (strip == nullptr || &strip->getTrack() != tracks.getUnchecked (i))
        {
            strip = new FaderComponent (*this, *tracks.getUnchecked (i));

            if (i < strips.size())
                strips.set (i, strip, true);
            else
                strips.add (strip);
        }

        addAndMakeVisible (strip);
    }

    strips.removeRange (tracks.size(), strips.size() - tracks.size());
    resized();
}

void FaderComponentHolder::updateLayout()
{
    layout.update (viewState, getHeight());

    // Has to follow layout.update: setBounds calls resized only on a size change, so this is what
    // gives strips of unchanged size their new rows.
    for (auto* strip : strips)
        strip->updateBigMeter();

    if (! viewState.areBigMetersVisible())
    {
        resizer = nullptr;
    }
    else if (resizer == nullptr)
    {
        resizer = std::make_unique<Resizer> (true,
                                             [this] (float q) { viewState.setBigMetersProportion (boundaryToProportion (q)); },
                                             [this] { return layout.boundaryRange; });
        addAndMakeVisible (*resizer);
    }

    resized();
}

double FaderComponentHolder::boundaryToProportion (float q)
{
    // For example, 0.35 gives 0.15 / 0.6 = 0.25.
    return (juce::jlimit (0.2, 0.8, (double) q) - 0.2) / 0.6;
}

void FaderComponentHolder::resized()
{
    layout.update (viewState, getHeight());

    const auto w = viewState.getTrackWidth();
    const auto total = strips.size() * w;
    // Ten strips of 80 in a width of 500 at trackLeft 0.5 start at -150; a row that fits starts at
    // 0.
    const int x0 = juce::jmin ((int) ((getWidth() - total) * viewState.getTrackLeft()), 0);

    for (int i = 0; i < strips.size(); ++i)
        strips.getUnchecked (i)->setBounds (x0 + i * w, 0, w, getHeight());

    if (resizer != nullptr)
    {
        resizer->setBounds (0, layout.bigMeterRow.getEnd(), getWidth(), 4);
        // Strips added after the bar would otherwise lie over it.
        resizer->toFront (false);
    }
}

void FaderComponentHolder::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    if (wheel.deltaX != 0.0f)
        viewState.scrollTrackLeft (wheel.isReversed ? -wheel.deltaX : wheel.deltaX);
}
