/*
 * Builds, lays out and paints the controls of the tape echo. The constructor makes single controls
 * for most parameters and two compound ones for the rest, then the headings, and setSize brings
 * about the first full layout. resized cuts two quarter-width columns from the right and leaves
 * the remainder to the delay section; paint draws its dividers at quarters too, so a change to the
 * columns has to be made in both. Controls are addressed by the processor's parameter indexes.
 */
#include "fervaline_TapeDelayAudioProcessorEditor.h"
#include "fervaline_DelayEditorSupport.h"

#include <effects/editor/fervaline_PluginLookAndFeel.h>

namespace fervaline
{

TapeDelayAudioProcessorEditor::TapeDelayAudioProcessorEditor (TapeDelayAudioProcessor& p)
    : DelayEffectEditor (p),
      processor (p)
{
    createTitlebar();

    for (int k = 0; k < p.getParameters().size(); ++k)
    {
        switch (k)
        {
            case 3: case 4: case 5: case 12: case 13:   // the delay knob's and the cut slider's
                break;

            case 1:             DelayEditorSupport::addTempoSyncButton (*this, p); break;
            case 7: case 9:     DelayEditorSupport::addKnob (*this, k, "Frequency"); break;
            case 8: case 10:    DelayEditorSupport::addKnob (*this, k, "Intensity"); break;
            default:            DelayEditorSupport::addKnob (*this, k); break;
        }
    }

    addWaveform();

    // The knob is given a function rather than a position, so it can ask for the latest tempo
    // whenever it needs one.
    delayKnob = std::make_unique<DelayKnobComponent> (p, 3, 4, 5, -1, [&p] { return p.getLastPositionInfo(); });
    addAndMakeVisible (*delayKnob);
    cutSlider = std::make_unique<LowHiCutSlider> (p, 12, 13);
    addAndMakeVisible (*cutSlider);

    delayHeading = std::make_unique<SectionLabel> (juce::translate ("Delay"));
    wowHeading = std::make_unique<SectionLabel> (juce::translate ("Wow"));
    flutterHeading = std::make_unique<SectionLabel> (juce::translate ("Flutter"));
    outputHeading = std::make_unique<SectionLabel> (juce::translate ("Output"));
    // This heading has to be made last: resized takes its existence as the sign that all the
    // components it places are there.
    mixHeading = std::make_unique<SectionLabel> (juce::translate ("Mix"));

    for (auto* h : { delayHeading.get(), wowHeading.get(), flutterHeading.get(), outputHeading.get(), mixHeading.get() })
        addAndMakeVisible (h);

    setSize (600, 600);
    startWaveform();
}

TapeDelayAudioProcessorEditor::~TapeDelayAudioProcessorEditor()
{
    stopWaveform();
}

void TapeDelayAudioProcessorEditor::resized()
{
    FervalineAudioProcessorEditor::resized();

    if (mixHeading == nullptr)
        return;     // the title bar's layout during construction

    auto r = layOutMetersAndWaveform (false);

    // The delay section gets what integer division leaves over: a width of 502 gives two columns
    // of 125 and 252 for the delay.
    const auto q = r.getWidth() / 4;

    // Two controls a column, each in half of the column's reduced height.
    auto layOutPair = [this] (juce::Rectangle<int> column, SectionLabel& heading, int first, int second)
    {
        heading.setBounds (column.removeFromTop (30));
        column = reduceColumn (column);
        const auto h = column.getHeight() / 2;
        setBoundsForParameterControlCompact (getParameterComponent (first), h, column);
        setBoundsForParameterControlCompact (getParameterComponent (second), h, column);
        return h;
    };

    auto a = r.removeFromRight (q);
    // removeFromBottom also shrinks the column itself, so a is now the upper half and b the lower.
    auto b = a.removeFromBottom (a.getHeight() / 2);
    layOutPair (a, *outputHeading, 6, 11);
    layOutPair (b, *mixHeading, 15, 14);

    auto c = r.removeFromRight (q);
    auto d = c.removeFromBottom (c.getHeight() / 2);
    // The wow pair's row height is reused for the input and feedback knobs, so that they line up
    // with the first row beside them.
    const auto rowHeight = layOutPair (c, *wowHeading, 7, 8);
    layOutPair (d, *flutterHeading, 9, 10);

    delayHeading->setBounds (r.removeFromTop (30));
    r = reduceColumn (r);
    auto row = r.removeFromTop (rowHeight);
    setBoundsForParameterControl (getParameterComponent (0), row.getWidth() / 2, row);
    setBoundsForParameterControl (getParameterComponent (2), row.getWidth(), row);

    // The fifth is measured before anything is cut off: of 250 pixels the slider and the button
    // strip get 50 each, the knob 150.
    const auto fifth = r.getHeight() / 5;
    cutSlider->setBounds (r.removeFromBottom (fifth));
    const auto strip = r.removeFromBottom (fifth);
    DelayEditorSupport::placeSyncButton (getParameterComponent (1), strip, strip);
    delayKnob->setBounds (r);
}

void TapeDelayAudioProcessorEditor::paint (juce::Graphics& g)
{
    FervalineAudioProcessorEditor::paint (g);

    // The dividers end at the waveform's top edge, so without a waveform there is no height to
    // draw them to.
    if (waveform == nullptr)
        return;

    const auto x = columnsArea.getX(), y = columnsArea.getY(), h = columnsArea.getHeight();
    const auto q = columnsArea.getWidth() / 4, t = waveform->getY();

    g.setColour (findColour (PluginLookAndFeel::faintLineColourId));
    g.fillRect (x, y, 1, h);
    // The inner verticals stop at the waveform, which runs undivided beneath the columns; the
    // outer two go the full height.
    g.fillRect (x + 2 * q, y, 1, t - y);
    g.fillRect (x + 3 * q, y, 1, t - y);
    g.fillRect (x + 4 * q, y, 1, h);
    g.fillRect (x + 2 * q, y + (t - y) / 2, 2 * q, 1);
    g.fillRect (x + 1, t, 4 * q - 1, 1);
}

juce::AudioProcessorEditor* TapeDelayAudioProcessor::createEditor()
{
    // The caller takes ownership of the editor.
    return new TapeDelayAudioProcessorEditor (*this);
}

} // namespace fervaline
