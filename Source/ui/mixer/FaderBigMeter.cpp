/*
 * Hosts a level meter in a frame and, once wider than 45 pixels, paints a decibel scale to its
 * left. The scale takes its positions from the meter itself, so no labels are drawn until
 * setMeasurer has supplied one. This class owns the meter; the frame is only handed a pointer to
 * it.
 */
#include "FaderBigMeter.h"
#include "ui/ColourVariables.h"

FaderBigMeter::FaderBigMeter()
{
    addAndMakeVisible (frame);
}

FaderBigMeter::~FaderBigMeter()
{
    // The meter is declared after the frame and so destroyed before it; the frame has to let go of
    // it first.
    frame.setContentComponent (nullptr, 4, true);
}

void FaderBigMeter::setMeasurer (fervaline_engine::LevelMeasurer& m)
{
    if (meter != nullptr && meter->getMeasurer() == &m)
        return;

    auto newMeter = std::make_unique<LevelMeterComponent> (m, juce::String(), true);
    newMeter->setBackgroundColour (meterBackground);
    frame.setContentComponent (newMeter.get(), 4, true);
    meter = std::move (newMeter);
    repaint();
}

void FaderBigMeter::resized()
{
    auto r = getLocalBounds();
    frame.setBounds (hasRoomForScale() ? r.removeFromRight (r.getWidth() / 2) : r);
}

void FaderBigMeter::lookAndFeelChanged()
{
    if (meter != nullptr)
        meter->setBackgroundColour (meterBackground);
}

juce::Rectangle<int> FaderBigMeter::getLabelBox (int dB) const
{
    if (meter == nullptr)
        return {};

    const auto area = getLocalArea (meter.get(), meter->getLocalBounds())
                        .withX (0).withWidth (getWidth() / 2).reduced (4, 0);
    // p counts up from the bottom: at height 200 and p 150 the box starts at 45, and its tick, 5
    // lower, lands on 50.
    const auto p = meter->dbToMeterPosition ((float) dB);
    return { area.getX(), area.getHeight() - p - 5, area.getWidth(), 11 };
}

void FaderBigMeter::paint (juce::Graphics& g)
{
    if (getWidth() < 46 || meter == nullptr)
        return;

    g.setColour (textColour);
    g.setFont (11.0f);

    for (auto dB : scaleDbs)
    {
        auto box = getLabelBox (dB);
        const auto third = box.getWidth() / 3;
        g.drawText (juce::String (dB), box.withWidth (box.getWidth() - third), juce::Justification (34));

        auto tick = box.withTrimmedLeft (box.getWidth() - third).withHeight (1).reduced (2, 0).translated (4, 5);
        g.drawRect (tick, 1);
    }
}
