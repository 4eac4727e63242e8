/*
 * Builds the compressor's controls from its parameter indices and arranges them around the
 * transfer graph. The constructor creates knobs, the shape list and the buttons first, then links
 * the filter button and the graph to the processor's parameters, and sets the size last, so that
 * the first full layout finds them in place. A click on the filter button writes the parameter and
 * not the button; the change returns through valueChanged, which lights or dims it. The same
 * callback switches the filter off with the sidechain. The processor must outlive the window.
 */
#include "fervaline_CompressorAudioProcessorEditor.h"
#include "fervaline_DynamicsEffectSupport.h"

#include <effects/editor/fervaline_ParamButton.h>
#include <effects/editor/fervaline_PluginLookAndFeel.h>

#include <juce_gui_extra/juce_gui_extra.h>

namespace fervaline
{

using P = CompressorAudioProcessor;

juce::StringArray CompressorAudioProcessorEditor::getCompressorChoiceNames (int index)
{
    // A text's position is the parameter value it stands for: shape 0 is Low Pass and shape 6 High
    // Pass. A parameter without named choices gives an empty list.
    switch (index)
    {
        case P::modeIndex:              return { "Compressor", "Expander" };
        case P::peakDetectionIndex:     return { "RMS", "Peak" };
        case P::sumDetectionIndex:      return { "Max", "Sum" };
        case P::filterStateIndex:       return { "Off", "On" };
        case P::filterShapeIndex:       return { "Low Pass", "Low Shelf", "Peak Notch", "Band Pass", "Band Stop", "High Shelf", "High Pass" };
        default:                        return {};
    }
}

CompressorAudioProcessorEditor::CompressorAudioProcessorEditor (CompressorAudioProcessor& p)
    : FervalineAudioProcessorEditor (p),
      processor (p),
      meters (*this, EffectMeterStrips::firstOf (p.inputMeters, juce::jlimit (1, 2, p.getMainBusNumInputChannels())),
              EffectMeterStrips::firstOf (p.outputMeters, juce::jlimit (1, 2, p.getMainBusNumOutputChannels())),
              p.dynamics.gainMeter, &p.sidechainMeter)
{
    createTitlebar();
    p.dynamics.metering = true;

    // These parameters get neither a knob nor a list in the loop below. Seven are served by the
    // button table and filterStateIndex by the filter button; limitIndex has no row there and is
    // only handed to the graph.
    const int buttonsOnly[] = { P::modeIndex, P::limitIndex, P::useSidechainIndex, P::monitorSidechainIndex, P::softClipIndex,
                                P::peakDetectionIndex, P::sumDetectionIndex, P::autoMakeUpGainIndex, P::filterStateIndex };

    for (int i = 0; i < P::numParameters; ++i)
    {
        if (std::find (std::begin (buttonsOnly), std::end (buttonsOnly), i) != std::end (buttonsOnly))
            continue;

        if (i == P::filterShapeIndex)
            addComboBoxControl (i, p.createAttachedComboBox (i, getCompressorChoiceNames (i)), false, false);
        else
            addRotarySlider (i);
    }

    // Rows that share an index and have toggles false form a pair, one button per value:
    // Compressor stands for mode 0 and Expander for mode 1. A row with toggles true is a single
    // switch whose value is its on state, 1.
    struct ButtonRow { const char* text; int index; float value; bool toggles; };
    const ButtonRow buttons[] = {
        { "Compressor", P::modeIndex, 0, false },           { "Expander", P::modeIndex, 1, false },
        { "Sidechain", P::useSidechainIndex, 1, true },     { "Monitor", P::monitorSidechainIndex, 1, true },
        { "RMS", P::peakDetectionIndex, 0, false },         { "Peak", P::peakDetectionIndex, 1, false },
        { "Max", P::sumDetectionIndex, 0, false },          { "Sum", P::sumDetectionIndex, 1, false },
        { "Auto makeup", P::autoMakeUpGainIndex, 1, true }, { "Soft clip", P::softClipIndex, 1, true },
    };

    for (auto& b : buttons)
        addParameterControl (b.index, new ParamButton (juce::translate (b.text), {}, false, p, b.index, b.value, b.toggles), false, false);

    filterButton = std::make_unique<IconButton> (juce::translate ("Filter"), juce::Path(), false, 0);
    addAndMakeVisible (*filterButton);
    filterButton->addListener (this);

    // referTo makes these two share their source with the parameters, so a change made elsewhere
    // reaches valueChanged too. Listeners hear only later changes, hence the button's starting
    // state is set by hand.
    filterStateValue.referTo (p.getParameterAsValue (P::filterStateIndex));
    useSidechainValue.referTo (p.getParameterAsValue (P::useSidechainIndex));
    filterButton->setToggleState ((bool) filterStateValue.getValue(), juce::dontSendNotification);
    filterStateValue.addListener (this);
    useSidechainValue.addListener (this);

    enableWithLabelAndReadout (getParameterComponent (P::softClipThresholdIndex), p.getParameterAsValue (P::softClipIndex));

    // These four follow the filter's state alone; the sidechain needs no second condition, since
    // valueChanged turns the filter off with it.
    for (int i : { (int) P::filterShapeIndex, (int) P::filterFrequencyIndex, (int) P::filterQIndex, (int) P::filterGainIndex })
        enableWithLabelAndReadout (getParameterComponent (i), p.getParameterAsValue (P::filterStateIndex));

    auto& state = p.getParameterState();
    // CompressorGraph takes both lists by position, so a swapped entry would still compile but
    // draw or move the wrong parameter.
    graph = std::make_unique<CompressorGraph> (
        juce::Array<juce::Value> { p.getParameterAsValue (P::modeIndex), p.getParameterAsValue (P::thresholdIndex),
                                   p.getParameterAsValue (P::ratioIndex), p.getParameterAsValue (P::softKneeIndex),
                                   p.getParameterAsValue (P::limitIndex) },
        juce::Array<ParameterBinding> { ParameterBinding (state, "threshold"), ParameterBinding (state, "ratio"),
                                        ParameterBinding (state, "softKnee") });
    graph->setLevelSources (&p.dynamics.inputMeter, &p.dynamics.outputMeter);
    addAndMakeVisible (*graph);

    // Has to come last: setSize calls resized(), which gives up while the graph is null and also
    // places the filter button.
    setSize (900, 460);
}

CompressorAudioProcessorEditor::~CompressorAudioProcessorEditor()
{
    processor.dynamics.metering = false;
    // The safe pointer is null once the bubble has deleted itself, and deleting null does nothing,
    // so this holds whether a bubble is up, gone or was never shown.
    delete bubble.getComponent();
    filterStateValue.removeListener (this);
    useSidechainValue.removeListener (this);
    graph.reset();
    filterButton.reset();
}

void CompressorAudioProcessorEditor::enableWithLabelAndReadout (juce::Component* control, juce::Value value)
{
    for (auto* c : { control, getLabelForControl (control), getReadoutForControl (control) })
        if (c != nullptr)
            enableWhen (c, value);
}

//==============================================================================
void CompressorAudioProcessorEditor::buttonClicked (juce::Button* b)
{
    if (b != filterButton.get())
        return;

    if (DynamicsEffectSupport::isOn ((float) useSidechainValue.getValue()))
    {
        // Reads the parameter and not the button's own toggle state, so a click flips the setting
        // itself: 1 becomes 0 and 0 becomes 1.
        const bool on = DynamicsEffectSupport::isOn ((float) filterStateValue.getValue());
        ParameterBinding (processor.getParameterState(), "filterState").setValue (on ? 0.0f : 1.0f);
    }
    else
    {
        showFilterBubble();
    }
}

void CompressorAudioProcessorEditor::showFilterBubble()
{
    // Repeated clicks replace the bubble instead of stacking several.
    delete bubble.getComponent();
    auto* message = new juce::BubbleMessageComponent (150);
    bubble = message;
    addChildComponent (message);
    message->setLookAndFeel (&getLookAndFeel());

    juce::AttributedString text;
    const auto colour = findColour (PluginLookAndFeel::foregroundColourId, true);

    if (auto* plugin = dynamic_cast<PluginLookAndFeel*> (&getLookAndFeel()))
        text.append (juce::translate ("Enable sidechain to use filter"), plugin->getDefaultFont(), colour);
    else
        text.append (juce::translate ("Enable sidechain to use filter"), colour);

    text.setWordWrap (juce::AttributedString::byWord);

    // It stays 2 s whatever is clicked, then deletes itself.
    message->showAt (filterButton.get(), text, 2000, false, true);
}

void CompressorAudioProcessorEditor::valueChanged (juce::Value& v)
{
    // The Value passed in may be a copy, so the two are told apart by their source and not by
    // address. No notification is sent, which keeps this update from counting as a click.
    if (v.refersToSameSourceAs (filterStateValue))
        filterButton->setToggleState (DynamicsEffectSupport::isOn ((float) filterStateValue.getValue()), juce::dontSendNotification);

    // The filter can only be on while the sidechain triggers.
    if (v.refersToSameSourceAs (useSidechainValue) && ! DynamicsEffectSupport::isOn ((float) useSidechainValue.getValue()))
        ParameterBinding (processor.getParameterState(), "filterState").setValue (0.0f);
}

//==============================================================================
void CompressorAudioProcessorEditor::resized()
{
    clearDividers();
    FervalineAudioProcessorEditor::resized();

    if (graph == nullptr)   // a layout asked for while the editor is still being built
        return;

    // Taken from the whole window, not the content area: 75 px from a window width of 375 up, a
    // fifth of the width below that.
    const auto w = getWidth();
    auto area = getContentArea();
    const auto h0 = area.getHeight();

    auto column = area.removeFromLeft (juce::roundToInt (juce::jmin (0.2 * w, 75.0)));
    addDivider ({ column.getRight() - 1, column.getY(), 1, column.getHeight() });

    juce::Array<juce::Component*> modeButtons;

    for (int i : { (int) P::modeIndex, (int) P::useSidechainIndex, (int) P::monitorSidechainIndex, (int) P::peakDetectionIndex })
        modeButtons.addArray (getParameterComponents (i));

    const auto rowHeight = column.getHeight() / 6;

    for (int row = 0; row < modeButtons.size() && row < 6; ++row)
    {
        const auto boxHeight = juce::jmin (46, column.getHeight());
        auto r = column.removeFromTop (rowHeight);
        modeButtons[row]->setBounds (r.withSizeKeepingCentre (juce::jmin (70, r.getWidth()), boxHeight));

        // Drawn after the second, fourth and sixth row. The row is already cut off, so the top of
        // the remaining column is the line just below it.
        if (row % 2 == 1)
            addFaintDivider (column.withHeight (1));
    }

    // The lower 240 px are fixed, 130 for the first row of controls and 110 for the second; a
    // taller window gives its extra height to the graph.
    auto top = area.removeFromTop (h0 - 240);
    auto topLeft = top.removeFromLeft (juce::roundToInt (0.25 * w));
    auto topRight = top.removeFromRight (juce::roundToInt (0.25 * w));

    const auto topLeftColumn = topLeft.getWidth() / 2;
    layoutComponent (getParameterComponent (P::inputGainIndex), topLeftColumn, topLeft);
    layoutComponent (getParameterComponent (P::lookaheadIndex), topLeftColumn, topLeft);

    const auto topRightColumn = topRight.getWidth() / 2;
    setBoundsForParameterControl (getParameterComponent (P::autoMakeUpGainIndex), topRightColumn, topRight);
    setBoundsForParameterControl (getParameterComponent (P::makeUpGainIndex), topRightColumn, topRight);

    graph->setBounds (meters.layOutAroundGraph (top, EffectMeterStrips::InputMarks::afterMeters,
                                     (float) useSidechainValue.getValue() > 0.5f));

    auto row1 = area.removeFromTop (130);
    addDivider (row1.withHeight (1));
    addDivider (row1.withTop (row1.getBottom() - 1));

    const auto row1Column = row1.getWidth() / 6;

    for (int i : { (int) P::thresholdIndex, (int) P::ratioIndex, (int) P::attackIndex, (int) P::holdIndex,
                   (int) P::releaseIndex, (int) P::softKneeIndex })
        layoutComponent (getParameterComponent (i), row1Column, row1);

    auto row2 = area;
    // Sits after two of the seven columns, between the soft clip pair and the five filter
    // controls. In a row 825 px wide its offset is 235 - 1 = 234, just where two columns of 117 px
    // end.
    addDivider ({ row2.getX() + (2 * row2.getWidth()) / 7 - 1, row2.getY(), 1, row2.getHeight() });

    const auto row2Column = row2.getWidth() / 7;
    auto controls = row2.withTrimmedTop (6).withHeight (juce::jmax (0, row2.getHeight() - 12));

    for (auto* c : { getParameterComponent (P::softClipIndex), getParameterComponent (P::softClipThresholdIndex),
                     (juce::Component*) filterButton.get(), getParameterComponent (P::filterShapeIndex),
                     getParameterComponent (P::filterFrequencyIndex), getParameterComponent (P::filterQIndex),
                     getParameterComponent (P::filterGainIndex) })
        layoutComponent (c, row2Column, controls);
}

} // namespace fervaline
