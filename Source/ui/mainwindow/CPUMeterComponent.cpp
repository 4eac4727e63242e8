/*
 * Every timer tick takes one reading, which feeds three things: the lit segments and percentage,
 * the overload guard, and the disk warning. The readings come through replaceable functions, and
 * the constructor installs defaults that ask the engine's singletons and the main window. Painting
 * uses only the stored results of the last reading, and a repaint is requested only when one of
 * them changes. The guard keeps a single counter between readings and acts on whichever Edit is
 * current at that moment.
 */
#include "CPUMeterComponent.h"
#include "ui/edit/CpuUsageViewer.h"
#include "MainWindow.h"
#include "StripGauge.h"
#include "../PredefinedGraphics.h"

#include <fervaline_engine/audio_files/fervaline_AudioFileCache.h>
#include <fervaline_engine/audio_files/fervaline_AudioFileManager.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/playback/devices/fervaline_DeviceManager.h>
#include <fervaline_engine/playback/fervaline_TransportControl.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

using namespace fervaline_engine;

namespace
{
    constexpr double overloadLoad = 0.9;
    // Both are compared with the count of consecutive overloaded readings, not with a time; at 300
    // ms a reading, ten of them span about three seconds.
    constexpr int warnAfterReadings = 3, stopAfterReadings = 10;
    constexpr double diskWarningMs = 500.0;

    juce::Colour segmentColour (int index)
    {
        // Of the twenty segments, 0 to 8 are green, 9 to 15 amber and 16 to 19 red.
        if (index <= 8)     return juce::Colour (0xff008000);
        if (index <= 15)    return juce::Colour (0xfffcc558);
        return juce::Colour (0xffff0000);
    }

}

//==============================================================================
CPUMeterComponent::CPUMeterComponent()
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);

    loadSource = []
    {
        // Asks without creating, so a gauge that outlives or precedes the device manager reads 0
        // instead of bringing one up.
        auto* devices = DeviceManager::getInstanceWithoutCreating();
        return devices != nullptr ? devices->getCpuUsage() : 0.0;
    };

    // Looked up at each use rather than stored, so the gauge holds no pointer to an Edit that may
    // since have closed.
    editSource = [this] { return MainWindow::findCurrentEditOf (this); };

    cacheMissSource = []
    {
        auto* files = AudioFileManager::getInstanceWithoutCreating();
        return files != nullptr && files->getCache().getAndClearMissedRead();
    };

    startTimer (readingIntervalMs);
}

CPUMeterComponent::~CPUMeterComponent()
{
    stopTimer();
}

void CPUMeterComponent::setLoadSource (std::function<double()> f)             { loadSource = std::move (f); }
void CPUMeterComponent::setEditSource (std::function<Edit*()> f)              { editSource = std::move (f); }
void CPUMeterComponent::setCacheMissSource (std::function<bool()> f)          { cacheMissSource = std::move (f); }

juce::String CPUMeterComponent::getOverloadMessage()
{
    return TRANS ("CPU Overload!") + "\n\n" + TRANS ("This edit is using too much CPU power to be played correctly!")
             + "\n\n(" + TRANS ("Running the playback engine when stopped will now be disabled") + ")";
}

juce::String CPUMeterComponent::getTooltip()
{
    return TRANS ("CPU usage. Click for a more detailed display") + "$cpumeter";
}

//==============================================================================
void CPUMeterComponent::takeReading()
{
    const auto load = loadSource != nullptr ? loadSource() : 0.0;
    // Each reading moves the smoothed value a tenth of the way to the new load: from 0 with a
    // steady load of 1.0 it goes 0.1, 0.19, 0.271, shown as 10, 19 and 27 percent. The segments
    // use the raw load, so they react at once.
    smoothedLoad += ((float) load - smoothedLoad) * 0.1f;

    const auto segments = juce::roundToInt (load * numSegments);
    const auto percent = juce::roundToInt (smoothedLoad * 100.0f);

    if (segments != numLitSegments || percent != percentage)
    {
        numLitSegments = segments;
        percentage = percent;
        repaint();
    }

    guardAgainstOverload (load);

    const auto now = juce::Time::getCurrentTime();

    if (cacheMissSource != nullptr && cacheMissSource())
        lastCacheFailureTime = now;

    // A miss seen by one reading still warns at the next, 300 ms later, and has expired by the one
    // at 600 ms. The time starts at zero, far in the past, so a new gauge shows no warning.
    const auto warn = (now - lastCacheFailureTime).inMilliseconds() < diskWarningMs;

    if (warn != showDiskWarning)
    {
        showDiskWarning = warn;
        repaint();
    }
}

void CPUMeterComponent::guardAgainstOverload (double load)
{
    // One reading at or below 0.9 is enough to start the count again.
    if (load <= overloadLoad)
    {
        overloadCount = 0;
        return;
    }

    auto* edit = editSource != nullptr ? editSource() : nullptr;

    // The count is tested before it is raised: readings one to three bring it to 3, so the fourth
    // is the first to warn, and the warning repeats on each further one. The eleventh raises it to
    // 11, stops the transport and starts over from 0. Without an Edit the counting goes on, but
    // nothing is shown or stopped.
    if (overloadCount >= warnAfterReadings && edit != nullptr)
    {
        ApplicationServices::get().showBubbleMessageAt (getOverloadMessage(), this, getLocalBounds(), 0);

        // A view setting, kept without the undo manager: no undo step, the Edit is not marked changed.
        edit->endToEnd = false;
    }

    if (++overloadCount > stopAfterReadings)
    {
        if (edit != nullptr)
            edit->getTransport().stop (false, false, true, false);

        overloadCount = 0;
    }
}

//==============================================================================
void CPUMeterComponent::resized()
{
    const auto inner = getLocalBounds().reduced (1);
    // The font depends only on the size, so it is made here and not on each paint. A 42 by 42
    // gauge has an inner square of 40, giving a height of 0.8 * 20 = 16 before the typeface scale.
    font = juce::Font (juce::Font::getDefaultSansSerifFontName(),
                       0.8f * (float) juce::jmin (inner.getWidth() / 2, inner.getHeight() / 2) * StripGauge::getTypefaceScale(),
                       juce::Font::bold);
}

void CPUMeterComponent::paint (juce::Graphics& g)
{
    const auto square = StripGauge::getSquare (getLocalBounds());
    constexpr auto pi = juce::MathConstants<float>::pi;

    for (int i = 0; i < numSegments; ++i)
    {
        // Each segment has a slot of 0.08 pi, of which the middle 0.048 pi is filled, leaving gaps
        // of 0.032 pi; twenty slots cover 1.6 pi of the circle.
        const auto from = StripGauge::startAngle + 0.08f * pi * (float) i;
        g.setColour (i <= numLitSegments ? segmentColour (i) : StripGauge::getDimColour());
        g.fillPath (StripGauge::makeSegment (square, from + 0.016f * pi, from + 0.064f * pi, 0.7f));
    }

    if (showDiskWarning)
    {
        const auto side = square.getWidth() / 2.0f;
        const auto& sign = PredefinedGraphics::getInstance().alertShape;
        const auto transform = sign.getTransformToScaleToFit (juce::Rectangle<float> (side, side).withCentre (square.getCentre()), true);
        g.setColour (juce::Colour (0xffff3f56));
        g.fillPath (sign, transform);
        g.setColour (juce::Colours::white);
        g.strokePath (sign, juce::PathStrokeType (1.0f), transform);
        // The sign takes the place of the percentage, which would otherwise be drawn over it.
        return;
    }

    g.setColour (StripGauge::getDimColour());
    g.setFont (font);
    g.drawText (juce::String (percentage), getLocalBounds(), juce::Justification::centred, false);
}

void CPUMeterComponent::mouseDown (const juce::MouseEvent&)
{
    if (auto* edit = editSource != nullptr ? editSource() : nullptr)
        CpuUsageViewer::showForEdit (*edit);
}
