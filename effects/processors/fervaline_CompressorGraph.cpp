/*
 * Shows the settings as a curve and turns drags into parameter changes, in a loop that runs
 * through the parameters. A drag writes only to a binding; the new value comes back through the
 * linked Value to valueChanged, which refills the model and repaints, so curve and handles show
 * the value held and not the mouse position. A timer polls the two level sources separately and
 * repaints when a band moves by a pixel. mouseDown opens a gesture that mouseUp, or the destructor
 * in mid-drag, has to close.
 */
#include "fervaline_CompressorGraph.h"

#include <effects/editor/fervaline_PluginLookAndFeel.h>

namespace fervaline
{

CompressorGraph::CompressorGraph (const juce::Array<juce::Value>& values, const juce::Array<ParameterBinding>& bindings)
{
    // The order must match the caller's list. A value that is not given stays empty, reads as 0
    // and is then held in range, so a missing ratio draws as 1.
    juce::Value* own[] = { &modeValue, &thresholdValue, &ratioValue, &kneeValue, &limitValue };

    for (int i = 0; i < 5; ++i)
    {
        if (i < values.size())
            own[i]->referTo (values.getReference (i));

        own[i]->addListener (this);
    }

    for (int i = 0; i < 3; ++i)
        if (i < bindings.size())
            handles[i] = bindings[i];

    // Listeners hear only later changes, so the first curve has to be asked for.
    updateModel();
}

CompressorGraph::~CompressorGraph()
{
    stopTimer();

    for (auto* v : { &modeValue, &thresholdValue, &ratioValue, &kneeValue, &limitValue })
        v->removeListener (this);

    // A graph deleted in mid-drag gets no mouseUp; without this the host would be left with an
    // open gesture.
    if (gestureParameter != nullptr)
        gestureParameter->endChangeGesture();
}

void CompressorGraph::setLevelSources (LevelMeasurer* input, LevelMeasurer* output)
{
    inputLevelSource = input;
    outputLevelSource = output;

    if (input != nullptr || output != nullptr)
        startTimer (33);
    else
        stopTimer();
}

juce::Rectangle<float> CompressorGraph::getGraphArea() const
{
    return getLocalBounds().toFloat().reduced (1.0f);
}

//==============================================================================
float CompressorGraph::readFinite (const juce::Value& v, float fallback, float lowest, float highest)
{
    const auto f = (float) v.getValue();
    // Infinity takes the fallback too, not the nearest limit: a threshold of minus infinity reads
    // as 0 dB, while -150 is held at -100.
    return std::isfinite (f) ? juce::jlimit (lowest, highest, f) : fallback;
}

void CompressorGraph::updateModel()
{
    // Values from outside may hold NaN or text: the curve is drawn from held values.
    DynamicsParameters p;
    p.limit = std::nearbyint (readFinite (limitValue, 0.0f, -1.0e6f, 1.0e6f)) == 1.0f;
    p.softKnee = readFinite (kneeValue, 0.0f, 0.0f, 60.0f);
    p.ratio = readFinite (ratioValue, 1.0f, 1.0f, 1.0e6f);
    p.threshold = readFinite (thresholdValue, 0.0f, -100.0f, 0.0f);
    // The curve is static and no audio runs through the model, so the times are fixed instead of
    // followed.
    p.attack = 10.0f;
    p.release = 100.0f;

    if (model.sampleRate != 44100.0f)
    {
        model.sampleRate = 44100.0f;
        model.prepare();
    }

    const auto mode = std::nearbyint (readFinite (modeValue, 0.0f, -1.0e6f, 1.0e6f)) == 1.0f ? DynamicsMode::expander
                                                                                              : DynamicsMode::compressor;

    // The mode sits on the model and not in p, so a change is brought to the gain computer here:
    // first the new target, then the step towards it.
    if (mode != model.mode)
    {
        model.mode = mode;
        model.updateTargetGainComputer();
        model.advanceGainComputer();
    }

    model.setParameters (p);
    repaint();
}

void CompressorGraph::valueChanged (juce::Value&)
{
    updateModel();
}

//==============================================================================
std::optional<juce::Point<float>> CompressorGraph::getHandlePosition (int index) const
{
    const auto area = getGraphArea();

    if (index == thresholdHandle)
    {
        // The handle runs along the diagonal, where output equals input. At -15 dB a is 0.25:
        // three quarters across and one quarter down. Below -60 dB it rests in the bottom left
        // corner, though the model follows the threshold to -100.
        const auto a = readFinite (thresholdValue, 0.0f, -60.0f, 0.0f) / -60.0f;
        return juce::Point<float> (area.getX() + area.getWidth() * (1.0f - a), area.getY() + area.getHeight() * a);
    }

    // Taken from the model at full input, so the handle sits where the curve meets the right edge.
    if (index == ratioHandle)
        return juce::Point<float> (area.getRight(), area.getY() + area.getHeight() * (1.0f - model.getOutputProportion (1.0f)));

    return {};
}

int CompressorGraph::hitTestHandles (juce::Point<float> p) const
{
    for (int index : { (int) thresholdHandle, (int) ratioHandle })
        if (auto pos = getHandlePosition (index))
            if (juce::Rectangle<float> (5.0f, 5.0f).withCentre (*pos).contains (p))
                return index;

    return noHandle;
}

//==============================================================================
void CompressorGraph::paint (juce::Graphics& g)
{
    const auto area = getGraphArea();

    if (area.getWidth() <= 0.0f || area.getHeight() <= 0.0f)
        return;

    g.setColour (findColour (PluginLookAndFeel::faintLineColourId, true));

    // On a 60 dB axis these are the lines for -15, -30 and -45 dB.
    for (auto f : { 0.25f, 0.5f, 0.75f })
        g.fillRect (0, (int) (area.getHeight() * f), getWidth(), 1);

    juce::Path curve;
    auto yFor = [&] (float proportion) { return area.getBottom() - area.getHeight() * proportion; };
    curve.startNewSubPath (area.getX(), yFor (model.getOutputProportion (0.0f)));

    for (int i = 1; i < (int) area.getWidth(); ++i)
        curve.lineTo (area.getX() + (float) i, yFor (model.getOutputProportion ((float) i / area.getWidth())));

    const auto accent = findColour (PluginLookAndFeel::accentColourId, true);
    g.setColour (accent);
    g.strokePath (curve, juce::PathStrokeType (3.0f));

    if (isMouseOver())
    {
        const auto mouse = getMouseXYRelative().toFloat();
        drawHandle (g, thresholdHandle, mouse);
        drawHandle (g, ratioHandle, mouse);
    }

    g.setColour (accent.withMultipliedAlpha (0.25f));

    if (inputLevelX != -1)
        g.fillRect (area.withWidth (juce::jmin ((float) inputLevelX, area.getWidth())));

    if (outputLevelY != -1)
        g.fillRect (area.withTrimmedTop (area.getHeight() - juce::jlimit (0.0f, area.getHeight(), (float) outputLevelY)));
}

void CompressorGraph::drawHandle (juce::Graphics& g, int index, juce::Point<float> mouse)
{
    auto pos = getHandlePosition (index);

    if (! pos)
        return;

    const auto ellipse = juce::Rectangle<float> (10.0f, 10.0f).withCentre (*pos);
    g.setColour (juce::Colours::white);
    g.fillEllipse (ellipse);

    // During a drag only the dragged handle is outlined; otherwise the one under the mouse is.
    if (index == dragMode || (dragMode == noHandle && ellipse.expanded (1.0f).contains (mouse)))
    {
        g.setColour (juce::Colours::black);
        g.drawEllipse (ellipse, 1.0f);
    }
}

void CompressorGraph::timerCallback()
{
    const auto area = getGraphArea();

    auto bandFor = [] (LevelMeasurer* source, float size)
    {
        if (source == nullptr)
            return -1;

        const auto level = source->getLevel();
        // Maps -60..0 dB to 0..size: -15 dB on 400 px gives 300. A level above 0 dB gives more
        // than size, which paint cuts back. A level that is not finite gives an empty band, while
        // -1 means no source and no band.
        return std::isfinite (level) ? (int) (size - (juce::jmax (level, -60.0f) / -60.0f) * size) : 0;
    };

    const auto x = bandFor (inputLevelSource, area.getWidth());
    const auto y = bandFor (outputLevelSource, area.getHeight());

    if (x != inputLevelX || y != outputLevelY)
    {
        inputLevelX = x;
        outputLevelY = y;
        repaint();
    }
}

//==============================================================================
float CompressorGraph::getNormalisedValue (const ParameterBinding& b) const
{
    const auto v = b.value != nullptr ? b.value->load() : 0.0f;
    const auto& r = b.range;
    const auto span = r.end - r.start;
    auto n = span != 0.0f ? (v - r.start) / span : 0.0f;

    // Matches the range's own skew: 2.5 in a range of 0 to 10 with skew 0.5 gives 0.25, then 0.5.
    // Negative values are held at 0 first, as a fractional power of them is NaN.
    if (r.skew != 1.0f)
        n = std::pow (juce::jmax (0.0f, n), r.skew);

    return std::isfinite (n) ? n : 0.0f;
}

void CompressorGraph::setNormalisedValue (const ParameterBinding& b, float normalised)
{
    if (b.parameter != nullptr && std::isfinite (normalised))
        b.setValue (b.range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, normalised)));
}

void CompressorGraph::mouseDown (const juce::MouseEvent& e)
{
    dragMode = hitTestHandles (e.position);
    // Knee drags count from this value; adding the whole distance to the current knee at each
    // event would make it run away.
    kneeAtMouseDown = getNormalisedValue (handles[kneeHandle]);

    // The host hears the drag as one gesture on the parameter it moves.
    if (dragMode != noHandle)
    {
        const bool kneeDrag = e.mods.isShiftDown() || e.mods.isCtrlDown() || e.mods.isAltDown();
        // The handle indices double as positions in handles. noHandle is 3, past the end of the
        // array, so this must stay behind the check above.
        const auto& moved = dragMode == thresholdHandle && kneeDrag
                                ? handles[kneeHandle] : handles[dragMode];
        gestureParameter = moved.parameter;

        if (gestureParameter != nullptr)
            gestureParameter->beginChangeGesture();
    }

    dragStep (e);
}

void CompressorGraph::mouseDrag (const juce::MouseEvent& e)
{
    dragStep (e);
}

void CompressorGraph::mouseUp (const juce::MouseEvent& e)
{
    // The last position is applied while dragMode and the gesture are still in force, so the final
    // value belongs to the drag.
    dragStep (e);
    dragMode = noHandle;

    if (gestureParameter != nullptr)
        std::exchange (gestureParameter, nullptr)->endChangeGesture();

    repaint();
}

void CompressorGraph::dragStep (const juce::MouseEvent& e)
{
    const auto area = getGraphArea();

    if (dragMode == noHandle || area.getHeight() <= 0.0f)
        return;

    // The mouse is held within the area, so the level stays within -60..0 dB: 75 px down in a
    // height of 300 gives -15.
    const auto level = -60.0f / area.getHeight() * (juce::jlimit (area.getY(), area.getBottom(), e.position.y) - area.getY());

    if (dragMode == thresholdHandle)
    {
        // Dragging down widens the knee, and 50 px cover its whole normalised range.
        if (e.mods.isShiftDown() || e.mods.isCtrlDown() || e.mods.isAltDown())
            setNormalisedValue (handles[kneeHandle], kneeAtMouseDown + (float) e.getDistanceFromDragStartY() / 50.0f);
        else
            handles[thresholdHandle].setValue (level);
    }
    else if (dragMode == ratioHandle)
    {
        // Solves the ratio from the level at which the curve should meet the right edge. With the
        // threshold at -20 and the mouse at -15 dB, 20 dB over the threshold must come out as 5,
        // and -1 / (5 / -20) gives 4.
        const auto t = readFinite (thresholdValue, 0.0f, -100.0f, 0.0f);
        const auto c = t > level ? t : juce::jmin (0.0f, level);
        const auto& ratio = handles[ratioHandle];

        // At the threshold (or with it at 0 dB) the ratio is infinite: the top of its range,
        // never the 0/0 of the formula.
        if (c == t || t >= 0.0f)
            ratio.setValue (ratio.range.end);
        else
            ratio.setValue (-1.0f / ((c - t) / t));
    }

    repaint();
}

void CompressorGraph::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    auto pos = getHandlePosition (thresholdHandle);

    if (! pos || ! juce::Rectangle<float> (5.0f, 5.0f).withCentre (*pos).contains (e.position))
        return;

    // Undoes a reversed scroll setting, so the same wheel movement changes the knee in the same
    // direction either way.
    const auto s = wheel.isReversed ? 1.0f : -1.0f;
    setNormalisedValue (handles[kneeHandle], getNormalisedValue (handles[kneeHandle]) + wheel.deltaY / (25.0f * s));
}

} // namespace fervaline
