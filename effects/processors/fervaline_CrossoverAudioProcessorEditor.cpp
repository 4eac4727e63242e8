#include "fervaline_CrossoverAudioProcessorEditor.h"

namespace fervaline
{

using XO = CrossoverAudioProcessor;

namespace
{
    juce::String idOf (XO& p, int index)     { return p.getParameterIDText (index); }

    juce::Array<MultipleFilterEditor::BandDescription> crossoverBands (XO& p)
    {
        juce::Array<MultipleFilterEditor::BandDescription> bands;

        for (int b = 0; b < XO::numBands; ++b)
        {
            MultipleFilterEditor::BandDescription d;
            d.bandIndex = b;
            d.frequencyID = idOf (p, XO::bandParameterIndex (b, XO::frequencyRole));
            d.gainID = idOf (p, XO::bandParameterIndex (b, XO::gainRole));
            d.qID = idOf (p, XO::bandParameterIndex (b, XO::qRole));
            d.enabledID = idOf (p, XO::bandParameterIndex (b, XO::stateRole));
            d.typeID = idOf (p, XO::bandParameterIndex (b, XO::shapeRole));
            d.orderID = idOf (p, XO::bandParameterIndex (b, XO::slopeRole));

            for (auto& id : p.getBandParameterIDs (b))
                d.watchedIDs.add (id);

            d.unityGainTypes = { 0, 4, 6 };
            d.fillToBottomTypes = { 3 };   // the band-pass, every band's shape
            d.offValue = bandRemoved;
            d.onValue = bandOn;
            d.thirdValue = bandOff;
            bands.add (d);
        }

        return bands;
    }
}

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

    if ((int) std::nearbyint (valueOf (b->enabled)) == bandOn)
        menu.addItem (2, juce::translate ("Disable"));
    else
        menu.addItem (1, juce::translate ("Enable"));

    const auto order = (int) std::nearbyint (valueOf (b->order));
    juce::PopupMenu slopes;

    for (int j = 0; j < getCrossoverSlopeNames().size(); ++j)
        slopes.addItem (12 + j, getCrossoverSlopeNames()[j], true, order == slopeIndexToOrder (j));

    menu.addSubMenu (juce::translate ("Slope"), slopes);
    menu.addSeparator();
    menu.addItem (3, juce::translate ("Remove"));
    return menu;
}

void CrossoverMultipleFilterEditor::handleBandMenuResult (int band, int result)
{
    auto* b = getBand (band);

    if (b == nullptr)
        return;

    if (result == 1)
        b->enabled.setValue (bandOn);
    else if (result == 2)
        b->enabled.setValue (bandOff);
    else if (result == 3)
        b->enabled.setValue (bandRemoved);
    else if (result >= 12 && result <= 16)
        b->order.setValue ((float) slopeIndexToOrder (result - 12));
}

void CrossoverMultipleFilterEditor::showBandMenu (int band)
{
    showBandPopupMenu (*this, createBandMenu (band), [this, band] (int result) { handleBandMenuResult (band, result); });
}

//==============================================================================
/** A band's floating panel: Frequency, Gain and Q knobs and the slope box of even orders. */
class CrossoverAudioProcessorEditor::BandsPopup  : public FloatingPanel,
                                                   private juce::Value::Listener,
                                                   private juce::ComboBox::Listener
{
public:
    BandsPopup (CrossoverAudioProcessorEditor& e, XO& p, int b)
        : FloatingPanel (5.0f, [&e] { e.closePanels(); }, [&e] { e.resized(); }),
          editor (e),
          slope (p.getParameterState(), p.getParameterIDText (XO::bandParameterIndex (b, XO::slopeRole)))
    {
        for (auto role : { XO::frequencyRole, XO::gainRole, XO::slopeRole })
        {
            auto* v = followed.add (new juce::Value (p.getParameterAsValue (XO::bandParameterIndex (b, role))));
            v->addListener (this);
        }

        const char* words[] = { "Frequency", "Gain", "Q" };
        int i = 0;

        for (auto role : { XO::frequencyRole, XO::gainRole, XO::qRole })
            controls.add (addPanelKnob (e, *this, XO::bandParameterIndex (b, role), juce::translate (words[i++])));

        auto* box = new juce::ComboBox ("Slope");
        box->addItemList (getCrossoverSlopeNames(), 1);
        box->setWantsKeyboardFocus (false);
        box->addListener (this);
        slopeBox = box;
        e.addParameterControlTo (*this, XO::bandParameterIndex (b, XO::slopeRole), box);

        if (auto* label = dynamic_cast<juce::Label*> (e.getLabelForControl (box)))
        {
            label->setText (juce::translate ("Slope"), juce::dontSendNotification);
            label->setJustificationType (juce::Justification::centred);
        }

        controls.add (box);
        addMouseListener (this, true);
        setName ("Band " + juce::String (b + 1) + " panel");
        synchroniseSlopeBox();
    }

    ~BandsPopup() override
    {
        slopeBox->removeListener (this);

        for (auto* v : followed)
            v->removeListener (this);
    }

    juce::ComboBox& getSlopeBox() noexcept      { return *slopeBox; }

    void resized() override     { layoutColumns (editor, controls, 4); }

private:
    CrossoverAudioProcessorEditor& editor;
    ParameterBinding slope;
    juce::OwnedArray<juce::Value> followed;
    juce::Array<juce::Component*> controls;
    juce::ComboBox* slopeBox = nullptr;   // owned by the editor base, like every control

    void valueChanged (juce::Value& v) override
    {
        editor.resized();

        if (v.refersToSameSourceAs (*followed[2]))
            synchroniseSlopeBox();
    }

    void comboBoxChanged (juce::ComboBox* box) override
    {
        const auto index = box->getSelectedItemIndex();

        if (index >= 0)
            slope.setValue ((float) ((index + 1) * 2));
    }

    // The box shows order / 2 - 1; its notice writes that item's order back (see the editor's note).
    void synchroniseSlopeBox()
    {
        const auto order = (int) std::nearbyint (valueOf (slope));
        const auto index = order / 2 - 1;

        if (juce::isPositiveAndBelow (index, slopeBox->getNumItems()))
            slopeBox->setSelectedItemIndex (index, juce::sendNotificationAsync);
        else
            slopeBox->setSelectedId (0, juce::sendNotificationAsync);
    }
};

/** The global panel: the Output Gain knob and the Analyser Mode box. */
class CrossoverAudioProcessorEditor::GlobalPopup  : public FloatingPanel
{
public:
    GlobalPopup (CrossoverAudioProcessorEditor& e, XO& p)
        : FloatingPanel (7.0f, [&e] { e.closePanels(); }, [] {}),
          editor (e)
    {
        controls.add (addPanelKnob (e, *this, XO::outputGainIndex, juce::translate (p.getParameters()[XO::outputGainIndex]->getName (1024))));

        auto attached = p.createAttachedComboBox (XO::analyserModeIndex, { "Off", "Pre", "Post", "Pre & Post" });
        auto* box = attached.first.get();
        e.addComboBoxControlTo (*this, XO::analyserModeIndex, std::move (attached));

        if (auto* label = dynamic_cast<juce::Label*> (e.getLabelForControl (box)))
            label->setJustificationType (juce::Justification::centred);

        controls.add (box);
        setName ("Global panel");
    }

    void resized() override     { layoutColumns (editor, controls, 2); }

private:
    CrossoverAudioProcessorEditor& editor;
    juce::Array<juce::Component*> controls;
};

//==============================================================================
CrossoverAudioProcessorEditor::CrossoverAudioProcessorEditor (XO& p)
    : BandDisplayEditor (p, p.preAnalyser, p.postAnalyser, XO::analyserModeIndex),
      crossover (p),
      filterCollection (p)
{
    curveEditor = std::make_unique<CrossoverMultipleFilterEditor> (p, filterCollection, crossoverBands (p));
    setCurveEditor (*curveEditor, curveEditor->selectedBand, p.getSampleRate());
    curveEditor->newBandType = 2.0f;

    juce::Array<std::function<float()>> inputs, outputs;

    for (int i = 0; i < juce::jlimit (0, 2, p.getTotalNumInputChannels()); ++i)
        inputs.add ([&p, i] { return p.inputMeters[i].getLevel(); });

    for (int i = 0; i < juce::jlimit (0, 6, p.getTotalNumOutputChannels()); ++i)
        outputs.add ([&p, i] { return p.outputMeters[i].getLevel(); });

    addMeters (inputs, outputs);

    if (auto* last = inputGainMeters.getLast())
        addGainMarks (*last);

    if (! outputGainMeters.isEmpty())
        for (auto i : { 0, (outputGainMeters.size() - 1) / 2, outputGainMeters.size() - 1 })
            addGainMarks (*outputGainMeters[i], { -10.0f, -30.0f, -50.0f });

    p.addSampleRateListener (this);

    juce::OwnedArray<BandButton> buttons;
    juce::OwnedArray<FloatingPanel> panels;

    for (int b = 0; b < XO::numBands; ++b)
    {
        buttons.add (new BandEnableButton (p, p.getParameterIDText (XO::bandParameterIndex (b, XO::stateRole)), b + 1,
                                           getBandColour (b, XO::numBands), selectedBand,
                                           [] (int state) { return state == bandOff ? bandOn : bandOff; }));
        panels.add (new BandsPopup (*this, p, b));
    }

    addButtonsAndPanels (std::make_unique<GlobalPopup> (*this, p), buttons, panels);
    setSize (1000, 600);
}

CrossoverAudioProcessorEditor::~CrossoverAudioProcessorEditor()
{
    crossover.removeSampleRateListener (this);
    bandPanels.clear();
    globalPanel.reset();
    releaseCurveEditor();
    curveEditor.reset();
}

juce::ComboBox& CrossoverAudioProcessorEditor::getSlopeBox (int band)
{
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

    for (int i = inputGainMeters.isEmpty() ? 0 : 1; i < gainMarks.size(); ++i)
        gainMarks[i]->setBounds (marks);

    area.removeFromRight (5);
    area.removeFromLeft (5);

    for (auto* m : inputGainMeters)
        m->setBounds (area.removeFromLeft (14).reduced (2, 10));

    if (! inputGainMeters.isEmpty() && ! gainMarks.isEmpty())
        gainMarks[0]->setBounds (area.removeFromLeft (25));

    area.removeFromLeft (5);
    layoutDisplay (area, 104, { 200, 90 }, false);
}

} // namespace fervaline
