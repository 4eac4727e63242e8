/*
 * Draws a small response curve for an equaliser. A change only marks the cached path as stale, and
 * the next paint samples the equaliser again. The path is kept in a 100 x 100 square and scaled to
 * the text area, so a resize needs no new samples.
 */
#include "EqComponent.h"
#include "ui/ColourVariables.h"

#include <fervaline_engine/plugins/fervaline_EqualiserFilter.h>

using namespace fervaline_engine;

EqComponent::EqComponent (EqualiserFilter& f, SelectionManager& sm)
    : FilterComponent (f, sm, nullptr, true)
{
}

EqComponent::~EqComponent() = default;

float EqComponent::frequencyAt (float x)
{
    if (x <= 0.0f)
        return 20.0f;

    // The logarithm is the natural one, not base 10: x = 50 gives about 4060 Hz and x = 100 about
    // 19950 Hz.
    return 20.0f + 9990.0f * std::pow (10.0f, 0.05f * (20.0f * std::log (x / 100.0f) + 6.0f));
}

juce::Path EqComponent::createCurve (const std::function<float (float)>& gainDbAt)
{
    // 36 dB span the square: +9 dB gives 25, 0 dB gives 50, and gains beyond ±18 dB are held at
    // the edge.
    auto y = [&] (float x) { return juce::jlimit (0.0f, 100.0f, 50.0f - gainDbAt (frequencyAt (x)) * 100.0f / 36.0f); };

    juce::Path p;
    p.startNewSubPath (100.0f, 100.0f);
    p.lineTo (0.0f, 100.0f);
    p.lineTo (0.0f, y (0.0f));

    for (int x = 4; x < 100; x += 4)
        p.lineTo ((float) x, y ((float) x));

    p.lineTo (100.0f, y (100.0f));
    p.closeSubPath();
    return p;
}

void EqComponent::objectChanged()
{
    FilterComponent::objectChanged();
    curveDirty = true;
    repaint();
}

void EqComponent::paintMiniature (juce::Graphics& g)
{
    auto text = getTextArea().toFloat();
    auto* eq = dynamic_cast<EqualiserFilter*> (getFilter());

    // Returning here leaves curveDirty set, so the curve is still rebuilt once there is room.
    if (text.getHeight() <= 6.0f || eq == nullptr)
        return;

    if (curveDirty)
    {
        eqCurvePath = createCurve ([eq] (float f) { return eq->getResponseGainDb (f); });
        curveDirty = false;
    }

    g.setGradientFill (juce::ColourGradient::vertical (glow.withAlpha (0.32f), text.getY(), glow.withAlpha (0.8f), text.getBottom()));
    g.fillPath (eqCurvePath, juce::AffineTransform::scale (text.getWidth() / 100.0f, text.getHeight() / 100.0f)
                                                    .translated (text.getX(), text.getY()));
}
