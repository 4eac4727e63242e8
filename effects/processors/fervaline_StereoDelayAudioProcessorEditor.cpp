/*
 * Builds the Stereo Delay's window from the processor's numbered parameters. The constructor turns
 * plain parameters into knobs and hands the grouped ones to combined delay knobs and cut sliders;
 * the final setSize() then runs resized(), which needs those children to exist. Positions are
 * worked out by cutting slices off one rectangle, and paint() draws dividers from columnsArea and
 * the waveform's top edge, so the two methods have to agree on the split into fifths. The waveform
 * feed starts as the last step of construction and stops as the first step of destruction.
 */
#include "fervaline_StereoDelayAudioProcessorEditor.h"
#include "fervaline_DelayEditorSupport.h"

#include <effects/editor/fervaline_PluginLookAndFeel.h>

namespace fervaline
{

StereoDelayAudioProcessorEditor::StereoDelayAudioProcessorEditor (StereoDelayAudioProcessor& p)
    : DelayEffectEditor (p),
      processor (p)
{
    createTitlebar();

    // The index is the parameter's place in the processor. A right line's parameter is its left
    // counterpart plus nine: feedback 3 and 12, crossfeed 4 and 13, pan 8 and 17. A combined
    // control's index has to stay in the skipped cases, or it would get a second control here.
    for (int k = 0; k < p.getParameters().size(); ++k)
    {
        switch (k)
        {
            case 2: case 5: case 6: case 7: case 11: case 14: case 15: case 16:   // the delay knobs'
            case 9: case 10: case 18: case 19:                                    // the cut sliders'
                break;

            case 1:
                DelayEditorSupport::addTempoSyncButton (*this, p);
                break;

            case 8: case 17:
                // addKnob() can hand back null, so the style is changed on a real slider alone. A
                // horizontal slider suits the flat strip that layOutDelayColumn() leaves for the
                // pan.
                if (auto* pan = DelayEditorSupport::addKnob (*this, k, "Pan", true))
                    pan->setSliderStyle (juce::Slider::LinearHorizontal);
                break;

            case 0:             DelayEditorSupport::addKnob (*this, k, "Input Gain", true); break;
            case 3: case 12:    DelayEditorSupport::addKnob (*this, k, "Feedback", true); break;
            case 4: case 13:    DelayEditorSupport::addKnob (*this, k, "Crossfeed", true); break;
            // Indices 20 and 21, which resized() puts under the Output heading, arrive here and
            // get a knob without a text of their own.
            default:            DelayEditorSupport::addKnob (*this, k); break;
        }
    }

    addWaveform();

    leftHeading = std::make_unique<SectionLabel> (juce::translate ("Left Delay"));
    rightHeading = std::make_unique<SectionLabel> (juce::translate ("Right Delay"));
    inputHeading = std::make_unique<SectionLabel> (juce::translate ("Input"));
    outputHeading = std::make_unique<SectionLabel> (juce::translate ("Output"));

    for (auto* h : { leftHeading.get(), rightHeading.get(), inputHeading.get(), outputHeading.get() })
        addAndMakeVisible (h);

    // The lambda keeps a reference to the processor, so the knobs that hold it must not outlive
    // the processor.
    auto position = [&p] { return p.getLastPositionInfo(); };
    leftDelayKnob = std::make_unique<DelayKnobComponent> (p, 5, 6, 7, 2, position);
    rightDelayKnob = std::make_unique<DelayKnobComponent> (p, 14, 15, 16, 11, position);
    addAndMakeVisible (*leftDelayKnob);
    addAndMakeVisible (*rightDelayKnob);

    leftCutSlider = std::make_unique<LowHiCutSlider> (p, 9, 10);
    rightCutSlider = std::make_unique<LowHiCutSlider> (p, 18, 19);
    addAndMakeVisible (*leftCutSlider);
    addAndMakeVisible (*rightCutSlider);

    // Setting the size calls resized() at once, which dereferences the headings, knobs and cut
    // sliders; it has to come after their creation.
    setSize (606, 600);
    startWaveform();
}

StereoDelayAudioProcessorEditor::~StereoDelayAudioProcessorEditor()
{
    // Comes first, while the members are still alive, so that no more output arrives for a window
    // that is being taken apart.
    stopWaveform();
}

void StereoDelayAudioProcessorEditor::resized()
{
    FervalineAudioProcessorEditor::resized();

    if (waveform == nullptr)
        return;     // the title bar's layout during construction

    auto r = layOutMetersAndWaveform (true);

    // Five equal parts: two per delay line and one for input and output. Pixels lost in the
    // division go to the right delay column, which takes whatever remains: of 502 pixels, w is
    // 100, the left column gets 200 and the right one 202.
    const auto w = r.getWidth() / 5;
    auto right = r.removeFromRight (w);
    auto mixArea = right.removeFromBottom (right.getHeight() / 2);

    inputHeading->setBounds (right.removeFromTop (30));
    right = reduceColumn (right);
    const auto reducedRight = right;
    auto h = right.getHeight() / 2;
    DelayEditorSupport::placeSyncButton (getParameterComponent (1), right.removeFromTop (h), reducedRight);
    setBoundsForParameterControlCompact (getParameterComponent (0), h, right);

    outputHeading->setBounds (mixArea.removeFromTop (30));
    mixArea = reduceColumn (mixArea);
    h = mixArea.getHeight() / 2;
    setBoundsForParameterControlCompact (getParameterComponent (21), h, mixArea);
    setBoundsForParameterControlCompact (getParameterComponent (20), h, mixArea);

    // The crossfeed knob under a line sets how much of that line crosses into the other.
    layOutDelayColumn (r.removeFromLeft (2 * w), *leftHeading, *leftDelayKnob, *leftCutSlider, 3, 13, 8);
    // The crossfeed indices are swapped on purpose between the columns: 4 comes from the left
    // line's block and 13 from the right's, while feedback and pan stay with their own line.
    layOutDelayColumn (r, *rightHeading, *rightDelayKnob, *rightCutSlider, 12, 4, 17);
}

void StereoDelayAudioProcessorEditor::layOutDelayColumn (juce::Rectangle<int> column, SectionLabel& heading, DelayKnobComponent& knob,
                                                         LowHiCutSlider& cuts, int feedback, int crossfeed, int pan)
{
    heading.setBounds (column.removeFromTop (30));
    // Leaves 8 pixels free at either side; the limits at 0 keep a very small window from producing
    // a negative size.
    column = { column.getX() + 8, column.getY(), juce::jmax (0, column.getWidth() - 16), juce::jmax (0, column.getHeight()) };
    const auto height = column.getHeight();

    knob.setBounds (column.removeFromTop (height / 3));
    cuts.setBounds (column.removeFromTop (height / 4));

    // A third, a quarter and two quarters fill more than the column: the pan keeps the last
    // eighth, so that it is there to be used, and the knob row takes what is left above it.
    auto panArea = column.removeFromBottom (juce::jmin (column.getHeight(), height / 8));
    // With a height of 240, the knob takes 80, the cuts 60 and the pan 30. The row asks for 120,
    // but removeFromTop() gives no more than the 70 that are left.
    auto row = column.removeFromTop (2 * (height / 4));
    setBoundsForParameterControl (getParameterComponent (feedback), row.getWidth() / 2, row);
    setBoundsForParameterControl (getParameterComponent (crossfeed), row.getWidth(), row);
    layoutControlWithLabelsAbove (getParameterComponent (pan), panArea.getWidth(), panArea);
}

void StereoDelayAudioProcessorEditor::paint (juce::Graphics& g)
{
    FervalineAudioProcessorEditor::paint (g);

    if (waveform == nullptr)
        return;

    // t is the waveform's top edge: the inner dividers end there, while the two outer lines run
    // the full height.
    const auto x = columnsArea.getX(), y = columnsArea.getY(), h = columnsArea.getHeight();
    const auto a = columnsArea.getWidth() / 5, t = waveform->getY();

    g.setColour (findColour (PluginLookAndFeel::lineColourId));
    g.fillRect (x, y, 1, h);
    g.fillRect (x + 2 * a, y, 1, t - y);
    g.fillRect (x + 4 * a, y, 1, t - y);
    g.fillRect (x + 5 * a, y, 1, h);
    g.fillRect (x + 4 * a, y + (t - y) / 2, a, 1);
    // Starts one pixel in and ends at x + 5 * a, so it meets both outer lines without painting
    // over them.
    g.fillRect (x + 1, t, 5 * a - 1, 1);
}

juce::AudioProcessorEditor* StereoDelayAudioProcessor::createEditor()
{
    // The caller takes ownership of the new editor, as JUCE expects from createEditor().
    return new StereoDelayAudioProcessorEditor (*this);
}

} // namespace fervaline
