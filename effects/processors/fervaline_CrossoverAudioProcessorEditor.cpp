/*
 * Assembles the crossover's window: band curves, one panel per band, a global panel and level
 * meters. The curve editor draws from the filter collection and shares its selected band with the
 * base editor, which reports a change through selectedBandChanged to the processor's post
 * spectrum. A band's slope can be set from the curve's popup menu or from the panel's box; both
 * write the same order parameter, and the panel follows that parameter to keep its box current.
 * Construction ends with setSize, and destruction takes the parts down in a fixed order.
 */
#include "fervaline_CrossoverAudioProcessorEditor.h"

namespace fervaline
{

using XO = CrossoverAudioProcessor;

//==============================================================================
CrossoverMultipleFilterEditor::CrossoverMultipleFilterEditor (XO& p, FilterCollectionBase& c, const juce::Array<BandDescription>& bands)
    : MultipleFilterEditor (p, c, bands, false),
      crossover (p)
{
    for (auto& d : bands)
        stateIDs.add (d.enabledID);
}

juce::PopupMenu CrossoverMultipleFilterEditor::createBandMenu (int band) const
{
    juce::PopupMenu menu;
    auto* b = getBand (band);

    if (b == nullptr)
        return menu;

    addBandStateItem (menu, *b);
    // The parameter is a float, so it is rounded before comparing. An odd order such as 5 ticks no
    // slope, because the entries stand for even orders only.
    const auto order = (int) std::nearbyint (valueOf (b->order));
    juce::PopupMenu slopes;

    // Slope entry j gets id 12 + j, giving 12 to 16 for the five slopes; handleBandMenuResult
    // subtracts the 12 again, so the two must change together.
    for (int j = 0; j < getCrossoverSlopeNames().size(); ++j)
        slopes.addItem (12 + j, getCrossoverSlopeNames()[j], true, order == slopeIndexToOrder (j));

    menu.addSubMenu (juce::translate ("Slope"), slopes);
    addBandRemoveItem (menu);
    return menu;
}

void CrossoverMultipleFilterEditor::handleBandMenuResult (int band, int result)
{
    auto* b = getBand (band);

    if (b == nullptr || applyBandStateResult (*b, result))
        return;

    // Choosing the third slope returns 14, which becomes index 2 and order 6. A dismissed menu
    // returns 0 and so writes no order.
    if (result >= 12 && result <= 16)
        b->order.setValue ((float) slopeIndexToOrder (result - 12));
}

void CrossoverMultipleFilterEditor::showBandMenu (int band)
{
    // The callback keeps the band number, not the band pointer, so the band is looked up again
    // when the choice arrives and a null result is ignored.
    showBandPopupMenu (*this, createBandMenu (band), [this, band] (int result) { handleBandMenuResult (band, result); });
}

//==============================================================================
/** A band's floating panel, its box the slope of even orders. */
class CrossoverAudioProcessorEditor::BandsPopup  : public BandPanel,
                                                   private juce::ComboBox::Listener
{
public:
    BandsPopup (CrossoverAudioProcessorEditor& e, XO& p, int b)
        : BandPanel (e, p, b,
                     { XO::bandParameterIndex (b, XO::frequencyRole), XO::bandParameterIndex (b, XO::gainRole), XO::bandParameterIndex (b, XO::slopeRole) },
                     { XO::bandParameterIndex (b, XO::frequencyRole), XO::bandParameterIndex (b, XO::gainRole), XO::bandParameterIndex (b, XO::qRole) }),
          slope (p.getParameterState(), p.getParameterIDText (XO::bandParameterIndex (b, XO::slopeRole)))
    {
        auto* box = new juce::ComboBox ("Slope");
        // Ids start at 1 because a ComboBox reserves id 0 for "nothing selected", which
        // synchroniseSlopeBox uses to clear the box.
        box->addItemList (getCrossoverSlopeNames(), 1);
        box->setWantsKeyboardFocus (false);
        box->addListener (this);
        slopeBox = box;
        e.addParameterControlTo (*this, XO::bandParameterIndex (b, XO::slopeRole), box);
        addBox (*box, juce::translate ("Slope"));
        synchroniseSlopeBox();
    }

    ~BandsPopup() override
    {
        // The box belongs to the editor base, not to this panel, so it must still exist here.
        // Without this call it would keep a pointer to a destroyed listener.
        slopeBox->removeListener (this);
    }

    juce::ComboBox& getSlopeBox() noexcept      { return *slopeBox; }

private:
    ParameterBinding slope;
    juce::ComboBox* slopeBox = nullptr;   // owned by the editor base, like every control

    void valueChanged (juce::Value& v) override
    {
        editor.resized();

        // This expects the slope to be the third followed value, so the order of the index lists
        // given to BandPanel matters.
        if (v.refersToSameSourceAs (*followed[2]))
            synchroniseSlopeBox();
    }
    void comboBoxChanged (juce::ComboBox* box) override
    {
        // The index is -1 when the box has been cleared; the test below then keeps an order of 0
        // from being written. Index 2 writes order 6.
        const auto index = box->getSelectedItemIndex();

        if (index >= 0)
            slope.setValue ((float) ((index + 1) * 2));
    }

    // The box shows order / 2 - 1; its notice writes that item's order back (see the editor's note).
    void synchroniseSlopeBox()
    {
        const auto order = (int) std::nearbyint (valueOf (slope));
        // Integer division rounds odd orders down: 5 gives index 1, the entry for order 4. Order 1
        // gives -1, so the box is cleared and the parameter stays as it is. Even orders map back
        // to themselves, so the exchange between box and parameter settles.
        const auto index = order / 2 - 1;

        if (juce::isPositiveAndBelow (index, slopeBox->getNumItems()))
            slopeBox->setSelectedItemIndex (index, juce::sendNotificationAsync);
        else
            slopeBox->setSelectedId (0, juce::sendNotificationAsync);
    }
};

//==============================================================================
CrossoverAudioProcessorEditor::CrossoverAudioProcessorEditor (XO& p)
    : BandDisplayEditor (p, p.preAnalyser, p.postAnalyser, XO::analyserModeIndex),
      crossover (p),
      filterCollection (p)
{
    curveEditor = std::make_unique<CrossoverMultipleFilterEditor> (p, filterCollection, describeBands (p, { 0, 4, 6 }, { 3 }));   // every band's shape is the band-pass
    setCurveEditor (*curveEditor, curveEditor->selectedBand, p.getSampleRate());
    curveEditor->newBandType = 2.0f;

    // The limits match the sizes of the processor's meter arrays, 2 and 6, so a larger channel
    // count cannot index past them.
    addMeters (getMeterLevels (p.inputMeters, juce::jlimit (0, 2, p.getTotalNumInputChannels())),
               getMeterLevels (p.outputMeters, juce::jlimit (0, 6, p.getTotalNumOutputChannels())));

    // The input marks are added before the output ones; resized relies on them being first in
    // gainMarks.
    if (auto* last = inputGainMeters.getLast())
        addGainMarks (*last);

    if (! outputGainMeters.isEmpty())
        for (auto i : { 0, (outputGainMeters.size() - 1) / 2, outputGainMeters.size() - 1 })
            addGainMarks (*outputGainMeters[i], { -10.0f, -30.0f, -50.0f });

    p.addSampleRateListener (this);

    juce::StringArray stateIDs;

    for (int b = 0; b < XO::numBands; ++b)
        stateIDs.add (p.getParameterIDText (XO::bandParameterIndex (b, XO::stateRole)));

    addButtonsAndPanels (stateIDs, [] (int state) { return state == bandOff ? bandOn : bandOff; },
                         [this, &p] (int b) { return new BandsPopup (*this, p, b); },
                         [this, &p] { return new GlobalPopup (*this, p, { XO::outputGainIndex }, XO::analyserModeIndex); });
    // Must stay last, since setting the size triggers resized, which lays out the meters, marks
    // and panels created above.
    setSize (1000, 600);
}

CrossoverAudioProcessorEditor::~CrossoverAudioProcessorEditor()
{
    // The listener goes first, so that a sample-rate change cannot reach a half-destroyed editor.
    // The base then lets go of the curve editor before it is deleted, and filterCollection,
    // declared earlier, outlives it.
    crossover.removeSampleRateListener (this);
    releasePanelsAndCurveEditor();
    curveEditor.reset();
}

juce::ComboBox& CrossoverAudioProcessorEditor::getSlopeBox (int band)
{
    // The cast holds because the factory lambda in the constructor makes every band panel a
    // BandsPopup.
    return static_cast<BandsPopup&> (getBandPanel (band)).getSlopeBox();
}

void CrossoverAudioProcessorEditor::selectedBandChanged (int band)
{
    // The post spectrum stays on the last band selected when the selection is cleared.
    if (band >= 0)
        crossover.analysedBand = band;
}

void CrossoverAudioProcessorEditor::resized()
{
    FervalineAudioProcessorEditor::resized();

    if (! isReadyForLayout())
        return;   // a layout while still being built (the title bar's)

    auto area = getContentArea();
    area.removeFromRight (5);

    auto rows = [] (juce::Rectangle<int> strip, juce::Array<GainMeter*> meters)
    {
        const auto h = strip.getHeight() / 3;

        for (int r = 0; r < meters.size(); ++r)
            meters[r]->setBounds (juce::Rectangle<int> (strip.getX(), strip.getY() + r * h, strip.getWidth(), h).reduced (2));
    };

    if (outputGainMeters.size() == 6)
    {
        // Output channels run band by band, so odd indices are the right channels and even ones
        // the left. The right column is cut off first because the area is consumed from its outer
        // edge inwards.
        rows (area.removeFromRight (14).reduced (0, 8), { outputGainMeters[1], outputGainMeters[3], outputGainMeters[5] });
        rows (area.removeFromRight (14).reduced (0, 8), { outputGainMeters[0], outputGainMeters[2], outputGainMeters[4] });
    }
    else
    {
        juce::Array<GainMeter*> meters;

        for (int i = 0; i < juce::jmin (3, outputGainMeters.size()); ++i)
            meters.add (outputGainMeters[i]);

        rows (area.removeFromRight (14).reduced (0, 8), meters);
    }

    const auto marks = area.removeFromRight (25);

    // With input meters present, entry 0 holds their marks, so this loop over the output marks
    // starts at 1.
    for (int i = inputGainMeters.isEmpty() ? 0 : 1; i < gainMarks.size(); ++i)
        gainMarks[i]->setBounds (marks);

    layoutInputMeters (area);
    layoutDisplay (area, 104, { 200, 90 }, false);
}

} // namespace fervaline
