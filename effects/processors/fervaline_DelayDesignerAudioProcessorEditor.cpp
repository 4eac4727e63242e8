/*
 * Connects the delay's parameters to their controls and lays the window out. The sync button and
 * grid box are wired by hand: a user's action goes through the KeepingTimes methods, which read
 * the tap times, write the parameter and set the times again, while a change of the parameter
 * comes back through valueChanged, which updates the control silently so that the two don't chase
 * each other. A new value in selectedTap throws the bottom row away and builds it for that tap.
 * resized leaves its centre rectangle in centreArea for paint, so the pixel sizes in those two
 * methods must agree.
 */
#include "fervaline_DelayDesignerAudioProcessorEditor.h"
#include "fervaline_TapSyncGrid.h"

#include <effects/editor/fervaline_ParamButton.h>
#include <effects/editor/fervaline_ParamReadout.h>
#include <effects/editor/fervaline_PluginLookAndFeel.h>
#include <effects/editor/fervaline_PluginLookAndFeelInstances.h>

namespace fervaline
{

using P = DelayDesignerAudioProcessor;

namespace
{
    // Gives an empty path when the shared look-and-feel instances don't exist, so the buttons are
    // still built, only without a drawing.
    juce::Path iconShape (int index)
    {
        if (auto* instances = PluginLookAndFeelInstances::getInstance())
            return instances->getIconSet().getShape (index);

        return {};
    }

    /** Equal parts of the strip, left to right. */
    void layOutRow (juce::Rectangle<int> strip, const juce::Array<juce::Component*>& row)
    {
        // Whole pixels only: ten parts of an 887 wide strip are 88 each, and the last 7 pixels
        // stay free at the right. The test for an empty row avoids a division by zero.
        const auto part = row.isEmpty() ? 0 : strip.getWidth() / row.size();

        for (auto* c : row)
            c->setBounds (strip.removeFromLeft (part));
    }

    // One place in the selected tap's row: the role is the parameter's offset within its tap, and
    // isButton chooses a ParamButton over a ParamReadout.
    struct TapRowEntry { int role; bool isButton; const char* caption; };

    // The order is relied on elsewhere: rebuildTapControls enables positions 1 to 3 by Filter and
    // 5 by Pitch, and paint draws its separators before positions 4, 6 and 9. Moving an entry
    // means changing those too.
    const TapRowEntry tapRow[DelayDesignerAudioProcessorEditor::numTapControls] = {
        { P::filterEnable, true, "Filter" },     { P::lowcut, false, "HP" },
        { P::highcut, false, "LP" },             { P::resonance, false, "Resonance" },
        { P::transposeEnable, true, "Pitch" },   { P::transpose, false, "Transpose" },
        { P::flip, true, "Flip" },               { P::pan, false, "Pan" },
        { P::spread, false, "Spread" },          { P::level, false, "Level" },
    };
}

//==============================================================================
DelayDesignerAudioProcessorEditor::DelayDesignerAudioProcessorEditor (P& p)
    : FervalineAudioProcessorEditor (p), selectedTap (new ImmediateValueSource()), processor (p)
{
    createTitlebar();

    tapArea = std::make_unique<TapSelectorFrame> (*this, p);
    addAndMakeVisible (*tapArea);

    // The captions are the same for every tap, so they are made once here, while the controls
    // under them are replaced with each selection.
    for (auto& entry : tapRow)
    {
        auto* label = sectionLabels.add (new juce::Label (juce::String(), entry.caption));
        label->setJustificationType (juce::Justification::centred);
        addAndMakeVisible (label);
    }

    for (int index : { (int) P::swingIndex, (int) P::feedbackLevelIndex, (int) P::wetIndex, (int) P::dryIndex })
        addRotarySlider (index);

    syncButton = std::make_unique<IconButton> ("Sync", iconShape (23), false, 0);
    addAndMakeVisible (*syncButton);
    syncButton->addListener (this);
    syncValue.referTo (p.getParameterAsValue (P::syncIndex));
    syncValue.addListener (this);
    // The listener hears only of later changes, so the button's first state is set by calling the
    // handler directly. The grid box gets its first selection the same way.
    valueChanged (syncValue);

    addParameterControl (P::feedbackEnableIndex,
                         new ParamButton (juce::translate ("Feedback"), iconShape (4), false, p, P::feedbackEnableIndex, 1.0f, true),
                         false, false);

    gridBox = std::make_unique<juce::ComboBox>();
    // Item ids start at 1 because a ComboBox keeps 0 for no selection; an id is therefore always
    // the grid index plus one.
    gridBox->addItemList (getGridNames(), 1);
    addAndMakeVisible (*gridBox);
    gridBox->addListener (this);
    gridValue.referTo (p.getParameterAsValue (P::gridIndex));
    gridValue.addListener (this);
    valueChanged (gridValue);

    juce::StringArray taps;

    for (int t = 1; t <= P::numTaps; ++t)
        taps.add (juce::translate ("Tap") + juce::String::formatted (" %d", t));

    addParameterComboBox (P::feedbackTapIndex, taps);

    auto* swing = getParameterComponent (P::swingIndex);

    // Grid and swing matter only on the tempo grid, so both, and the swing's readout, follow the
    // sync parameter.
    for (auto* c : { (juce::Component*) gridBox.get(), swing, getReadoutForControl (swing) })
        enableWhen (c, syncValue);

    // The meters fetch their level through the lambda. It holds the processor by reference, so the
    // processor must outlive the editor, and the channel by value, since the loop variable is gone
    // by then.
    for (int c = 0; c < p.getTotalNumInputChannels(); ++c)
        addAndMakeVisible (inputMeters.add (new GainMeter ([&p, c] { return p.getInputMeasurer (c).getLevel(); }, -60.0f, 0.0f)));

    for (int c = 0; c < p.getTotalNumOutputChannels(); ++c)
        addAndMakeVisible (outputMeters.add (new GainMeter ([&p, c] { return p.getOutputMeasurer (c).getLevel(); }, -60.0f, 0.0f)));

    // Marks are made for both sides or for neither; resized relies on this when it tests for
    // exactly two.
    if (! inputMeters.isEmpty() && ! outputMeters.isEmpty())
    {
        addAndMakeVisible (marks.add (new GainMarks (*inputMeters.getLast())));
        addAndMakeVisible (marks.add (new GainMarks (*outputMeters.getLast())));
    }

    // The display gets the very lock its samples are pushed under, so its copying and the audio
    // thread's writing exclude each other.
    waveform = std::make_unique<LiveAudioThumbnail> (p.getOutputCallbackLock());
    addAndMakeVisible (*waveform);
    waveform->setColour (PluginLookAndFeel::waveformColourId,
                         findColour (PluginLookAndFeel::waveformColourId, true).withMultipliedAlpha (0.25f));

    // The row is first built by hand, as the listener is added only afterwards. The waveform has
    // to exist by now, or resized, called at the end of the rebuild, would return early.
    rebuildTapControls();
    selectedTap.addListener (this);

    setSize (1000, 650);

    // Last: from here on the audio thread hands every block to the waveform.
    p.setOutputCallback ([display = waveform.get()] (juce::AudioBuffer<float>& block) { display->pushSamples (block); });
}

DelayDesignerAudioProcessorEditor::~DelayDesignerAudioProcessorEditor()
{
    // First: after this returns no block is on its way to the display.
    processor.setOutputCallback ({});

    selectedTap.removeListener (this);
    syncValue.removeListener (this);
    gridValue.removeListener (this);
    syncButton->removeListener (this);
    gridBox->removeListener (this);

    waveform.reset();
    // The frame was given a reference to this editor, so it is deleted while the editor's other
    // members are still there.
    tapArea.reset();
}

//==============================================================================
int DelayDesignerAudioProcessorEditor::toTapIndex (const juce::var& v)
{
    // A void value, as before any selection, or a string means the first tap.
    if (! (v.isInt() || v.isInt64() || v.isDouble() || v.isBool()))
        return 0;

    const auto d = (double) v;
    // Infinity and NaN can't be converted to int, so they become -1, which the range test turns
    // into 0. Fractions are cut off: 3.7 selects tap 3, while 20 is past the last tap and gives 0.
    const auto t = std::isfinite (d) ? (int) d : -1;
    return juce::isPositiveAndBelow (t, P::numTaps) ? t : 0;
}

int DelayDesignerAudioProcessorEditor::getSelectedTap() const
{
    return toTapIndex (selectedTap.getValue());
}

void DelayDesignerAudioProcessorEditor::setSelectedTap (int tap)
{
    selectedTap = juce::isPositiveAndBelow (tap, P::numTaps) ? tap : 0;
}

juce::StringArray DelayDesignerAudioProcessorEditor::getGridNames()
{
    juce::StringArray names;

    // The loop's k is both the item's position in the box and the value of the grid parameter.
    // Rounding the reciprocal absorbs float error: a fraction of 0.25 reads "1 / 4".
    for (int k = 0; k <= 10; ++k)
        names.add ("1 / " + juce::String (juce::roundToInt (1.0f / TapSyncGrid::getGridFraction (k))));

    return names;
}

juce::Colour DelayDesignerAudioProcessorEditor::getTapColour (juce::Component& c, int index)
{
    auto& lf = c.getLookAndFeel();

    if (! lf.isColourSpecified (PluginLookAndFeel::accentColourId))
        return juce::Colours::black;

    // The hue wraps round, so colours repeat every six taps: index 0 is turned by 1/6, index 5 by
    // a full circle back to the accent itself, and index 6 looks like index 0.
    return lf.findColour (PluginLookAndFeel::accentColourId).withRotatedHue ((float) (index + 1) / 6.0f);
}

juce::Array<float> DelayDesignerAudioProcessorEditor::collectTapDelays() const
{
    juce::Array<float> delays;

    for (int t = 0; t < P::numTaps; ++t)
        delays.add (processor.getTapDelaySeconds (t));

    return delays;
}

void DelayDesignerAudioProcessorEditor::restoreTapDelays (const juce::Array<float>& delays)
{
    // A short list leaves the remaining taps as they are and surplus entries are ignored; the
    // bound also makes getUnchecked valid.
    for (int t = 0; t < juce::jmin ((int) P::numTaps, delays.size()); ++t)
        processor.setTapDelaySeconds (t, delays.getUnchecked (t));
}

void DelayDesignerAudioProcessorEditor::changeGridKeepingTimes()
{
    const auto index = gridBox->getSelectedItemIndex();

    // The box reports -1 when nothing is selected, which must not reach the parameter.
    if (index < 0)
        return;

    // The times must be read before the grid changes, because a synced tap's time is computed from
    // the grid. Restoring then picks the nearest step of the new grid, so a time that falls
    // between steps moves slightly.
    const auto delays = collectTapDelays();
    gridValue = (float) index;
    restoreTapDelays (delays);
}

void DelayDesignerAudioProcessorEditor::toggleSyncKeepingTimes()
{
    const auto delays = collectTapDelays();
    // Any value but zero counts as on. The switch must come before restoring, since the sync mode
    // decides whether a time is written to Delay or to Note Delay.
    syncValue = (float) syncValue.getValue() == 0.0f ? 1.0f : 0.0f;
    restoreTapDelays (delays);
}

//==============================================================================
void DelayDesignerAudioProcessorEditor::rebuildTapControls()
{
    // Deletes the old controls, which also takes them out of the window, so no pointer to one may
    // be kept across a change of tap.
    tapControls.clear();
    const auto t = getSelectedTap();

    for (auto& entry : tapRow)
    {
        // For tap 2 the lowcut role, 4, gives parameter 2 x 13 + 4 = 30.
        const auto index = P::getTapParameterIndex (t, (P::TapParameter) entry.role);
        juce::Component* control = entry.isButton
            ? (juce::Component*) new ParamButton (juce::String(), iconShape (18), false, processor, index, 1.0f, true)
            : (juce::Component*) new ParamReadout (processor, index, juce::Justification::centred);
        addAndMakeVisible (tapControls.add (control));
    }

    const auto filterOn = processor.getParameterAsValue (P::getTapParameterIndex (t, P::filterEnable));

    for (int position : { 1, 2, 3 })
        enableWhen (tapControls[position], filterOn);

    enableWhen (tapControls[5], processor.getParameterAsValue (P::getTapParameterIndex (t, P::transposeEnable)));

    resized();
}

void DelayDesignerAudioProcessorEditor::valueChanged (juce::Value& v)
{
    // All three values share this handler and are told apart by their source, not by the address
    // of the Value object.
    if (v.refersToSameSourceAs (selectedTap))
        rebuildTapControls();
    else if (v.refersToSameSourceAs (syncValue))
        syncButton->setToggleState ((float) syncValue.getValue() > 0.0f, juce::dontSendNotification);
    else if (v.refersToSameSourceAs (gridValue))
        gridBox->setSelectedId (juce::roundToInt ((float) gridValue.getValue()) + 1, juce::dontSendNotification);
}

void DelayDesignerAudioProcessorEditor::buttonClicked (juce::Button* b)
{
    if (b == syncButton.get())
        toggleSyncKeepingTimes();
}

void DelayDesignerAudioProcessorEditor::comboBoxChanged (juce::ComboBox* box)
{
    if (box == gridBox.get())
        changeGridKeepingTimes();
}

//==============================================================================
void DelayDesignerAudioProcessorEditor::resized()
{
    FervalineAudioProcessorEditor::resized();

    if (waveform == nullptr)    // a layout asked for while the editor is still being built
        return;

    auto area = getContentArea();

    area.removeFromRight (5);

    // Runs backwards because it cuts from the right: the last channel goes outermost and the
    // channels still read left to right.
    for (int i = outputMeters.size(); --i >= 0;)
        outputMeters[i]->setBounds (area.removeFromRight (14).reduced (2, 10));

    if (marks.size() == 2)
        marks[0]->setBounds (area.removeFromRight (25));

    area.removeFromRight (5);
    area.removeFromLeft (5);

    for (auto* meter : inputMeters)
        meter->setBounds (area.removeFromLeft (14).reduced (2, 10));

    if (marks.size() == 2)
        marks[1]->setBounds (area.removeFromLeft (25));

    area.removeFromLeft (5);
    // Kept before the bottom margin is cut off, as paint measures its lines from this full
    // rectangle.
    centreArea = area;

    area.removeFromBottom (5);

    juce::Array<juce::Component*> controls, captions;

    for (auto* c : tapControls)
        controls.add (c);

    for (auto* c : sectionLabels)
        captions.add (c);

    layOutRow (area.removeFromBottom (20), controls);
    layOutRow (area.removeFromBottom (20), captions);
    area.removeFromBottom (5);

    auto left = area.removeFromLeft (85);
    // Both columns are divided by five so that their rows line up, although the left one fills
    // only three.
    const auto leftRow = left.getHeight() / 5;
    layoutButtonCompact (syncButton.get(), leftRow, left);
    layoutComboBoxCompact (gridBox.get(), leftRow, left);
    setBoundsForParameterControlCompact (getParameterComponent (P::swingIndex), leftRow, left);

    auto right = area.removeFromRight (85);
    const auto rightRow = right.getHeight() / 5;
    layoutButtonCompact (dynamic_cast<juce::Button*> (getParameterComponent (P::feedbackEnableIndex)), rightRow, right);
    layoutComboBoxCompact (dynamic_cast<juce::ComboBox*> (getParameterComponent (P::feedbackTapIndex)), rightRow, right);

    for (int index : { (int) P::feedbackLevelIndex, (int) P::dryIndex, (int) P::wetIndex })
        setBoundsForParameterControlCompact (getParameterComponent (index), rightRow, right);

    const auto middle = area.reduced (8);
    // Both get the same bounds: the waveform was added later and so lies in front, drawn in a
    // colour at a quarter of its opacity that lets the taps show through.
    tapArea->setBounds (middle);
    waveform->setBounds (middle);
}

void DelayDesignerAudioProcessorEditor::paint (juce::Graphics& g)
{
    FervalineAudioProcessorEditor::paint (g);

    const auto x = centreArea.getX(), y = centreArea.getY(), w = centreArea.getWidth(), h = centreArea.getHeight();

    g.setColour (findColour (PluginLookAndFeel::lineColourId, true));
    g.fillRect (x, y, 1, h);
    // The column lines stop 50 pixels above the bottom, the height resized gives to the captions
    // and controls: 5 + 20 + 20 + 5. The 85 is its column width.
    g.fillRect (x + 85, y, 1, h - 50);
    g.fillRect (x + w, y, 1, h);
    g.fillRect (x + w - 85, y, 1, h - 50);
    g.fillRect (x, y + h - 50, w, 1);

    g.setColour (findColour (PluginLookAndFeel::faintLineColourId, true));
    // The same whole-pixel tenth as in layOutRow, so the separators fall on control edges and set
    // apart the filter, pitch, placement and level groups.
    const auto m = w / 10;

    for (int column : { 4, 6, 9 })
        g.fillRect (x + column * m, y + h - 50, 1, 50);
}

} // namespace fervaline
