/*
 * Builds the rows of the compressor panel, reads and writes them, and runs the curve editor. Rows
 * are laid out from, and read from, the first selected compressor, while edits go to all the
 * selected ones; keys not known here go on to AudioFilterBaseSelectableClass. The curve editor
 * keeps two points in pixels, derived by updateGeometry() from the current threshold and ratio.
 * Painting and hit testing use those stored points, so they must be brought up to date before
 * either. A drag turns pixels back into parameter values and then refreshes the points.
 */
#include "CompressorFilterSelectableClass.h"
#include "FilterPresetComponent.h"
#include "PluginRowSetters.h"
#include "SelectedObjects.h"
#include "ui/ColourVariables.h"
#include "ui/FervalineLookAndFeel.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>

using namespace fervaline_engine;

namespace
{
    const PropertyId thresholdRow ("Threshold"), ratioRow ("Ratio"), attackRow ("Attack"), releaseRow ("Release"),
                     outputRow ("Output"), triggerRow ("Use Sidechain Trigger"), sourceRow ("Sidechain Source"),
                     sidechainGainRow ("Sidechain Gain"), curveRow ("Compressor");

    // Room for the dots at the edges: radius 4 plus half the 1.5 outline reaches 4.75 pixels from
    // a point. updateGeometry(), paint() and mouseDrag() must use the same margin, or the dots
    // drift away from the mouse.
    constexpr float margin = 6.0f;

    /** The parameter behind each slider row, or null for other keys. */
    AutomatableParameter* parameterFor (const CompressorFilter& c, const PropertyId& id)
    {
        if (id == thresholdRow)       return c.thresholdParam.get();
        if (id == ratioRow)           return c.ratioParam.get();
        if (id == attackRow)          return c.attackParam.get();
        if (id == releaseRow)         return c.releaseParam.get();
        if (id == outputRow)          return c.outputGainParam.get();
        if (id == sidechainGainRow)   return c.inputGainParam.get();
        return nullptr;
    }
}

//==============================================================================
PropertyCompSet CompressorFilterSelectableClass::createPropertySet (const SelectableList& selection)
{
    auto set = AudioFilterBaseSelectableClass::createPropertySet (selection);
    auto* first = getFirstSelectedObjectAs<CompressorFilter> (selection);

    // Each slider is bound to a parameter of the first compressor, so a mixed selection, or one
    // for which the base made no rows, stops here.
    if (first == nullptr || ! allItemsShareType (selection) || set.getNumComponents() == 0)
        return set;

    auto* edit = &first->edit;

    struct Slider { const PropertyId& id; const char* tooltip; int row; double minimum, maximum, skew; AutomatableParameter* parameter; };

    const Slider sliders[] =
    {
        { thresholdRow, "Threshold above which compression is active", 0, 0.01, 1.0, 0.4, first->thresholdParam.get() },
        { ratioRow,     "Ratio by which signals are reduced",          1, 0.0, 0.95, 1.0, first->ratioParam.get() },
        { attackRow,    "Reaction time of the compressor",             2, 0.3, 200.0, 1.0, first->attackParam.get() },
        { releaseRow,   "Reaction time for the compressor releasing",  3, 10.0, 300.0, 1.0, first->releaseParam.get() },
        { outputRow,    "Extra gain to apply after the compression",   4, -10.0, 24.0, 1.0, first->outputGainParam.get() },
    };

    for (auto& s : sliders)
        set.addSliderProperty (s.id, TRANS (s.tooltip), s.row, s.minimum, s.maximum, s.parameter, s.skew, 4.0f, edit);

    set.addButtonPropertyWithTarget (triggerRow, TRANS ("Use the sidechain input as the threshold trigger"),
                                     3, 0, 6, 7, 1, nullptr, 0.4f, nullptr);

    // Decided while the set is built, from the first compressor alone: a later change of the
    // trigger shows only in a newly built set.
    if (first->sidechainTrigger.get())
    {
        set.addChoiceProperty (sourceRow, first->getSidechainSourceNames (false), TRANS ("Source of the sidechain input"),
                               7, 6, 7, 1, nullptr);
        set.addSliderProperty (sidechainGainRow, TRANS ("Gain applied to sidechain input"), 7, -24.0, 24.0,
                               first->inputGainParam.get(), 1.0, 4.0f, edit);
    }

    set.addComponent (new FilterPresetComponent (selection, TRANS ("Fervaline Compressor"), false), 24, 5, 8, 1);
    set.addComponent (new CompressorComp (selection), 15, 0, 8, 8);
    addMidiControllerMappingRows (set, selection, nullptr);
    return set;
}

juce::var CompressorFilterSelectableClass::getProperty (const GetPropertyRequest& request)
{
    if (auto* c = getFirstSelectedObjectAs<CompressorFilter> (request.selection))
    {
        if (auto* p = parameterFor (*c, request.id))
            return makeParameterValueVar (*p);

        if (request.id == triggerRow)
            return c->sidechainTrigger.get();

        if (request.id == sourceRow)
        {
            const auto name = c->getSidechainSourceName();
            // An empty source name would leave the row blank, so it is shown as text.
            return name.isEmpty() ? TRANS ("<none>") : name;
        }
    }

    return AudioFilterBaseSelectableClass::getProperty (request);
}

void CompressorFilterSelectableClass::setProperty (const SetPropertyRequest& request)
{
    using namespace PluginRowSetters;
    const auto& id = request.id;
    const auto compressors = getSelectedCompressorFilters (request.selection);

    if (id == thresholdRow)
    {
        // The limits are the ones a drag of the threshold point uses, so row and curve editor
        // reach the same range.
        applyClampedNumber (compressors, [] (CompressorFilter& c) { return c.thresholdParam.get(); }, request.value,
                            { compressorMinThreshold, compressorMaxThreshold });
    }
    else if (id == ratioRow || id == attackRow || id == releaseRow || id == outputRow || id == sidechainGainRow)
    {
        // The lookup is the one getProperty() reads with, so a row shows the same parameter it
        // writes. It runs for each compressor, as every one has its own parameter objects.
        applyFromText (compressors, [&id] (CompressorFilter& c) { return parameterFor (c, id); }, request.value);
    }
    else if (id == triggerRow)
    {
        setSidechainTrigger (compressors, (bool) request.value);
    }
    else if (id == sourceRow)
    {
        for (auto* c : compressors)
            c->setSidechainSourceByName (request.value.toString());
    }
    else
    {
        // The base takes over entirely: the undo timer below is started only for the rows handled
        // here.
        AudioFilterBaseSelectableClass::setProperty (request);
        return;
    }

    // The Edit is reached through a compressor, so an empty list has none to tell.
    if (! compressors.isEmpty())
        compressors.getFirst()->edit.startUndoTransactionTimer();
}

//==============================================================================
CompressorFilterSelectableClass::CompressorComp::CompressorComp (const SelectableList& selection)
    : PropertyComp (curveRow, TRANS ("Editor for compressor parameters"), selection),
      compressor (getFirstSelectedObjectAs<CompressorFilter> (selection))
{
    // Playback moves the parameters without telling anyone, so the curve looks at them.
    startTimerHz (20);
}

CompressorFilterSelectableClass::CompressorComp::~CompressorComp()
{
    // Stopped first, so that no tick can arrive while the members are being destroyed.
    stopTimer();
}

CompressorFilter* CompressorFilterSelectableClass::CompressorComp::getCompressor() const
{
    // Null once the compressor is deleted, which can happen while the panel is still open; callers
    // check it each time.
    return compressor.get();
}

void CompressorFilterSelectableClass::CompressorComp::updateGeometry()
{
    auto* c = getCompressor();

    if (c == nullptr)
        return;

    // Kept as read, before any limiting, because timerCallback() compares them with the raw
    // parameter values. Stored limited, an out-of-range value would differ at every tick and
    // repaint without end.
    shownThreshold = c->thresholdParam->getCurrentValue();
    shownRatio = c->ratioParam->getCurrentValue();

    // A value that is not finite is drawn as 1, so no such number gets into the path.
    const auto t = juce::jlimit (0.0f, 1.0f, std::isfinite (shownThreshold) ? shownThreshold : 1.0f);
    const auto r = juce::jlimit (0.0f, 1.0f, std::isfinite (shownRatio) ? shownRatio : 1.0f);
    const auto y0 = (float) getHeight() - margin;
    const auto spanW = (float) getWidth() - 2.0f * margin;
    // Negative because y grows downwards while the values grow upwards from y0.
    const auto scaleS = -((float) getHeight() - 2.0f * margin);

    thresholdPoint = { spanW * t + margin, y0 + t * scaleS };
    // The ratio is the share of the height left above the threshold. At 112 by 112 pixels with
    // both values 0.5, the threshold point is (56, 56); 50 pixels remain above it, half of them
    // are taken, and the ratio point is (106, 31).
    ratioPoint = { spanW + margin, thresholdPoint.y + (scaleS - t * scaleS) * r };
}

void CompressorFilterSelectableClass::CompressorComp::refresh()
{
    // The points must be moved first, as paint() only reads them.
    updateGeometry();
    repaint();
}

void CompressorFilterSelectableClass::CompressorComp::resized()
{
    updateGeometry();
}

void CompressorFilterSelectableClass::CompressorComp::timerCallback()
{
    if (auto* c = getCompressor())
        if (c->thresholdParam->getCurrentValue() != shownThreshold || c->ratioParam->getCurrentValue() != shownRatio)
            refresh();
}

void CompressorFilterSelectableClass::CompressorComp::paint (juce::Graphics& g)
{
    if (! isBigEnough())
        return;

    if (auto* lookAndFeel = FervalineLookAndFeel::getFor (this))
        lookAndFeel->drawPanelBox (g, getLocalBounds());

    if (getCompressor() == nullptr)
        return;

    const auto y0 = (float) getHeight() - margin;
    juce::Path curve;
    // Closed along the bottom edge, so the area under the curve can be filled.
    curve.startNewSubPath (margin, y0);
    curve.lineTo (thresholdPoint);
    curve.lineTo (ratioPoint);
    curve.lineTo (ratioPoint.x, y0);
    curve.closeSubPath();

    if (! g.getClipBounds().isEmpty() && ! curve.isEmpty())
    {
        g.setGradientFill (juce::ColourGradient::vertical (glow.withAlpha (0.2f), 0.0f,
                                                           glow.withAlpha (0.05f), (float) getHeight()));
        g.fillPath (curve);
    }

    for (auto point : { thresholdPoint, ratioPoint })
    {
        const juce::Rectangle<float> dot (point.x - 4.0f, point.y - 4.0f, 8.0f, 8.0f);
        g.setColour (juce::Colours::white.withAlpha (0.8f));
        g.fillEllipse (dot);
        g.setColour (juce::Colours::black.withAlpha (0.8f));
        g.drawEllipse (dot, 1.5f);
    }
}

void CompressorFilterSelectableClass::CompressorComp::mouseDown (const juce::MouseEvent& e)
{
    // The parameters may have moved since the last tick; the press is tested against where the
    // points belong now.
    updateGeometry();
    // Both flags can be set when the points lie close together; mouseDrag() then moves the
    // threshold.
    thresholdGrabbed = e.position.getDistanceFrom (thresholdPoint) < grabRadius;
    ratioGrabbed = e.position.getDistanceFrom (ratioPoint) < grabRadius;
    ratioYAtPress = ratioPoint.y;
}

void CompressorFilterSelectableClass::CompressorComp::mouseDrag (const juce::MouseEvent& e)
{
    using namespace PluginRowSetters;
    auto* c = getCompressor();

    if (c == nullptr || ! isBigEnough() || ! (thresholdGrabbed || ratioGrabbed))
        return;

    const auto y0 = (float) getHeight() - margin;
    const auto scaleS = -((float) getHeight() - 2.0f * margin);
    c->edit.startUndoTransactionTimer();

    if (thresholdGrabbed)
    {
        // The inverse of updateGeometry(), from the mouse height alone: 112 pixels high, y = 56
        // gives (56 - 106) / -100 = 0.5. The point jumps to the mouse.
        const auto t = (e.position.y - y0) / scaleS;
        c->thresholdParam->applyNewValue (juce::jlimit (compressorMinThreshold, compressorMaxThreshold, t), false);
    }
    else
    {
        const auto t = juce::jlimit (0.0f, 1.0f, c->thresholdParam->getCurrentValue());
        const auto span = -scaleS * (1.0f - t);
        // Measured from the point's height at the press, so grabbing it off centre causes no jump.
        // With the ratio point at 31 and the threshold at (56, 56), a drag of 10 pixels up gives y
        // = 21 and a ratio of (56 - 21) / 50 = 0.7.
        const auto y = (float) juce::roundToInt (ratioYAtPress + (float) e.getDistanceFromDragStartY());

        // At a threshold of 1 there is no slope left to drag.
        if (span > 0.0f)
            c->ratioParam->applyNewValue (juce::jlimit (compressorMinDraggedRatio, 1.0f, (thresholdPoint.y - y) / span), false);
    }

    // Done at once, since the next drag event divides by heights taken from the stored threshold
    // point.
    refresh();
}
