/*
 * Builds a strip of meters and scale marks for an editor and arranges it around the space left for
 * a graph. Each meter pulls its level through a callback on a measurer, so the audio side needs no
 * knowledge of the display. The constructor makes the components and adds them to the editor;
 * layOut may then run on every resize, cutting slices from a shrinking rectangle, so the order of
 * the cuts decides what sits outermost.
 */
#include "fervaline_DynamicsEditorMeters.h"

namespace fervaline
{

std::unique_ptr<GainMeter> DynamicsEditorMeters::makeMeter (LevelMeasurer& source, float start, int style)
{
    return std::make_unique<GainMeter> ([&source] { return source.getLevel(); }, start, 0.0f, 0.0f, 1.0f, style);
}

DynamicsEditorMeters::DynamicsEditorMeters (juce::Component& editor, const Sources& s)
{
    // The array takes ownership of the released meter and returns the pointer; the editor only
    // shows it as a child.
    for (int i = 0; i < s.numInputs; ++i)
        editor.addAndMakeVisible (inputMeters.add (makeMeter (s.inputs[i], -60.0f, GainMeter::levelStyle).release()));

    if (s.sidechain != nullptr)
    {
        sidechainMeter = makeMeter (*s.sidechain, -60.0f, GainMeter::levelStyle);
        editor.addAndMakeVisible (*sidechainMeter);
    }

    // Unlike the sidechain, the gain source is required: it is dereferenced unconditionally.
    gainMeter = makeMeter (*s.gain, -30.0f, GainMeter::gainReductionStyle);
    editor.addAndMakeVisible (*gainMeter);

    for (int i = 0; i < s.numOutputs; ++i)
        editor.addAndMakeVisible (outputMeters.add (makeMeter (s.outputs[i], -60.0f, GainMeter::levelStyle).release()));

    // Each made on its meter alone, so that its marks follow the meter's style.
    for (auto* meter : { inputMeters.getLast(), outputMeters.getLast(), gainMeter.get() })
        if (meter != nullptr)
            editor.addAndMakeVisible (marks.add (new GainMarks (*meter)));
}

juce::Rectangle<int> DynamicsEditorMeters::layOut (juce::Rectangle<int> area, InputMarks inputMarks, bool showSidechain)
{
    auto marksFor = [this] (int index) { return index < marks.size() ? marks[index] : nullptr; };
    auto place = [] (juce::Component* c, juce::Rectangle<int> r) { if (c != nullptr) c->setBounds (r); };
    // Each meter gets a slice of 14 pixels and is drawn 10 wide within it, 10 short of the top and
    // bottom.
    auto cutMeterRight = [&] (GainMeter* m) { place (m, area.removeFromRight (meterWidth).reduced (2, 10)); };
    auto cutMeterLeft = [&] (GainMeter* m) { place (m, area.removeFromLeft (meterWidth).reduced (2, 10)); };

    // Marks exist only for the meters there are: input, output, gain, in that order.
    auto* inputMarksComponent = inputMeters.isEmpty() ? nullptr : marksFor (0);
    // Without input meters no input marks were made, so the output marks move up to index 0.
    auto* outputMarksComponent = marksFor (inputMeters.isEmpty() ? 0 : 1);
    auto* gainMarksComponent = marks.getLast();

    place (outputMarksComponent, area.removeFromRight (marksWidth));

    // Counting down puts the last channel outermost, so the meters read in channel order from left
    // to right.
    for (int i = outputMeters.size(); --i >= 0;)
        cutMeterRight (outputMeters[i]);

    area.removeFromRight (gap);
    place (gainMarksComponent, area.removeFromRight (marksWidth));
    cutMeterRight (gainMeter.get());

    if (inputMarks == InputMarks::beforeMeters)
        place (inputMarksComponent, area.removeFromLeft (marksWidth));

    for (auto* m : inputMeters)
        cutMeterLeft (m);

    if (sidechainMeter != nullptr)
    {
        if (showSidechain)
        {
            area.removeFromLeft (gap);
            cutMeterLeft (sidechainMeter.get());
        }
        else
        {
            // Nothing is cut from the area here, so the graph gains the 19 pixels of gap and
            // meter.
            sidechainMeter->setBounds ({});
        }
    }

    if (inputMarks == InputMarks::afterMeters)
        place (inputMarksComponent, area.removeFromLeft (marksWidth));

    // With two inputs, two outputs and the sidechain shown, 97 pixels have gone on the right and
    // 72 on the left by now.
    return area.reduced (2, 10);
}

} // namespace fervaline
