/*
 * Holds a plug-in editor's parameter controls and lays them out, colours them and enables them.
 * Adding a control hands its ownership to the editor and files it by parameter index; its label
 * and read-out are filed under the control's pointer, which the layout helpers later use to find
 * and place them. The helpers cut their strip from the area passed in, so successive calls fill it
 * from the left or the top. Settings changes arrive as change messages and may swap the
 * look-and-feel, while boolean values drive the enabled states through EnableManager. Null
 * controls are accepted throughout.
 */
#include "fervaline_FervalineAudioProcessorEditor.h"
#include "fervaline_ParamReadout.h"
#include "fervaline_PluginLookAndFeel.h"
#include "fervaline_PluginLookAndFeelInstances.h"

namespace fervaline
{

FervalineAudioProcessorEditor::FervalineAudioProcessorEditor (FervalineAudioProcessor& p)
    : juce::AudioProcessorEditor (p), processor (p)
{
    // Applied here so that a subclass constructor already adds its controls under the right
    // look-and-feel; the listener only covers later changes.
    followColourScheme();
    processor.getSettings().addChangeListener (this);
}

FervalineAudioProcessorEditor::~FervalineAudioProcessorEditor()
{
    // The processor holds a pointer to its active editor and must drop it while this object still
    // exists. The settings outlive the editor, so staying registered would leave them calling a
    // deleted listener.
    processor.editorBeingDeleted (this);
    processor.getSettings().removeChangeListener (this);
}

void FervalineAudioProcessorEditor::followColourScheme()
{
    auto* instances = PluginLookAndFeelInstances::getInstance();

    // Without the shared instances the editor simply keeps the look-and-feel it has.
    if (instances == nullptr)
        return;

    auto& wanted = instances->getLookAndFeel (processor.getColourScheme() == 0);

    // Only a real change, so that the toolkit's change notice runs once.
    if (&getLookAndFeel() != &wanted)
        setLookAndFeel (&wanted);
}

void FervalineAudioProcessorEditor::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // A change message carries no detail, so a change to an unrelated setting arrives here too;
    // followColourScheme then finds the same look-and-feel and does nothing.
    if (source == &processor.getSettings())
        followColourScheme();
}

//==============================================================================
void FervalineAudioProcessorEditor::createTitlebar()
{
    // The old bar leaves the child list before the assignment below deletes it.
    if (titleBar != nullptr)
        removeChildComponent (titleBar.get());

    titleBar = std::make_unique<FervalineAudioProcessorEditorTitlebar> (processor);
    addAndMakeVisible (*titleBar);
    // The new bar has no height until it is laid out. The call is virtual, so a subclass's resized
    // runs here too, possibly before its controls have been added.
    resized();
}

juce::Rectangle<int> FervalineAudioProcessorEditor::getContentArea() const
{
    // Uses the bar's actual height, which resized sets. A subclass that asks for this area before
    // calling the base resized gets the previous height, or the full bounds the first time.
    return getLocalBounds().withTrimmedTop (titleBar != nullptr ? titleBar->getHeight() : 0);
}

void FervalineAudioProcessorEditor::resized()
{
    if (titleBar != nullptr)
        titleBar->setBounds (getLocalBounds().removeFromTop (titleBar->titleBarHeight));
}

void FervalineAudioProcessorEditor::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds();
    g.setGradientFill (juce::ColourGradient (findColour (PluginLookAndFeel::backgroundTopColourId, true), 0.0f, (float) bounds.getY(),
                                             findColour (PluginLookAndFeel::backgroundBottomColourId, true), 0.0f, (float) bounds.getBottom(),
                                             false));
    g.fillRect (bounds);

    g.setColour (findColour (PluginLookAndFeel::lineColourId));

    // Dividers are filled exactly as stored, so their rectangles are in the editor's own
    // coordinates, even for controls that live inside another parent.
    for (auto& r : dividers)
        g.fillRect (r);

    g.setColour (findColour (PluginLookAndFeel::faintLineColourId));

    for (auto& r : faintDividers)
        g.fillRect (r);
}

//==============================================================================
void FervalineAudioProcessorEditor::addControlTo (juce::Component& parent, int index, juce::Component* control,
                                                  bool createLabel, bool attachLabel)
{
    // From here the array owns the control, so it must be heap-allocated and added only once. A
    // null is stored as well, and getParameterComponent may then return null for that index.
    controls.add (control);
    controlsByParameter[index].add (control);

    if (control != nullptr)
        parent.addAndMakeVisible (control);

    if (! createLabel)
        return;

    juce::String name;

    // An index outside the parameter list yields null here, and the label is then made with an
    // empty name.
    if (auto* parameter = processor.getParameters()[index])
        name = juce::translate (parameter->getName (1024));

    auto* label = labels.add (new ParamLabel ({}, name));
    // A null control is a valid key: its label is still found by getLabelForControl (nullptr), but
    // a second null control takes over the entry.
    labelForControl[control] = label;
    parent.addAndMakeVisible (label);

    // An attached label repositions itself whenever its control moves, overriding bounds set by
    // the layout helpers. Controls placed by those helpers are therefore added unattached.
    if (attachLabel && control != nullptr)
        label->attachToComponent (control, false);
}

void FervalineAudioProcessorEditor::addParameterControl (int index, juce::Component* control, bool createLabel, bool attachLabel)
{
    addControlTo (*this, index, control, createLabel, attachLabel);
}

void FervalineAudioProcessorEditor::addParameterControlTo (juce::Component& parent, int index, juce::Component* control)
{
    addControlTo (parent, index, control, true, false);
}

void FervalineAudioProcessorEditor::addSliderControl (int index, FervalineAudioProcessor::AttachedSlider attached)
{
    addParameterControl (index, attached.first.release(), true, false);
    // The attachment refers to the slider now owned by controls. Its array is declared after
    // controls and so is destroyed first, which lets the attachment unregister from a live slider;
    // keep that member order.
    sliderAttachments.add (attached.second.release());
}

void FervalineAudioProcessorEditor::addSliderControlTo (juce::Component& parent, int index, FervalineAudioProcessor::AttachedSlider attached)
{
    addParameterControlTo (parent, index, attached.first.release());
    sliderAttachments.add (attached.second.release());
}

void FervalineAudioProcessorEditor::addComboBoxControl (int index, FervalineAudioProcessor::AttachedComboBox attached,
                                                        bool createLabel, bool attachLabel)
{
    addParameterControl (index, attached.first.release(), createLabel, attachLabel);
    comboBoxAttachments.add (attached.second.release());
}

void FervalineAudioProcessorEditor::addComboBoxControlTo (juce::Component& parent, int index, FervalineAudioProcessor::AttachedComboBox attached)
{
    addParameterControlTo (parent, index, attached.first.release());
    comboBoxAttachments.add (attached.second.release());
}

juce::Slider* FervalineAudioProcessorEditor::addRotarySlider (int index)
{
    auto attached = processor.createAttachedSlider (index);
    // Taken before the pair is moved away; the pointer stays valid because the editor keeps the
    // slider in controls.
    auto* slider = attached.first.get();

    if (slider != nullptr)
    {
        slider->setTextBoxStyle (juce::Slider::NoTextBox, false, 60, 18);

        if (slider->getSliderStyle() != juce::Slider::RotaryHorizontalVerticalDrag)
            slider->setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    }

    // The label is made in this call, so it can only be looked up and centred afterwards.
    addSliderControl (index, std::move (attached));

    if (auto* label = dynamic_cast<juce::Label*> (getLabelForControl (slider)))
        label->setJustificationType (juce::Justification::centred);

    if (slider != nullptr)
        registerParameterComponent (new ParamReadout (processor, index, juce::Justification::centred), slider);

    return slider;
}

juce::ComboBox* FervalineAudioProcessorEditor::addParameterComboBox (int index, const juce::StringArray& items)
{
    auto attached = processor.createAttachedComboBox (index, items);
    auto* box = attached.first.get();
    addComboBoxControl (index, std::move (attached), true, false);

    if (auto* label = dynamic_cast<juce::Label*> (getLabelForControl (box)))
        label->setJustificationType (juce::Justification::centred);

    return box;
}

void FervalineAudioProcessorEditor::registerParameterComponent (juce::Component* component, juce::Component* control)
{
    registerParameterComponentIn (*this, component, control);
}

void FervalineAudioProcessorEditor::registerParameterComponentIn (juce::Component& parent, juce::Component* component,
                                                                  juce::Component* control)
{
    // Takes ownership. Registering a second component for the same control redirects the lookup to
    // the new one, but the first stays owned and visible.
    readouts.add (component);
    readoutForControl[control] = component;

    if (component != nullptr)
        parent.addAndMakeVisible (component);
}

juce::Component* FervalineAudioProcessorEditor::getLabelForControl (juce::Component* control) const
{
    auto found = labelForControl.find (control);
    return found != labelForControl.end() ? found->second : nullptr;
}

juce::Component* FervalineAudioProcessorEditor::getReadoutForControl (juce::Component* control) const
{
    auto found = readoutForControl.find (control);
    return found != readoutForControl.end() ? found->second : nullptr;
}

juce::Array<juce::Component*> FervalineAudioProcessorEditor::getParameterComponents (int index)
{
    // Indexing the map adds an empty entry for an unknown index, which is why this method is not
    // const while getParameterComponent, using find, is.
    return controlsByParameter[index];
}

juce::Component* FervalineAudioProcessorEditor::getParameterComponent (int index) const
{
    auto found = controlsByParameter.find (index);
    return found != controlsByParameter.end() && ! found->second.isEmpty() ? found->second.getFirst() : nullptr;
}

// Only stores the rectangle, without a repaint. A subclass that adds dividers in resized has to
// call clearDividers first, or the old ones are drawn too.
void FervalineAudioProcessorEditor::addDivider (juce::Rectangle<int> r)         { dividers.add (r); }
void FervalineAudioProcessorEditor::addFaintDivider (juce::Rectangle<int> r)    { faintDividers.add (r); }

void FervalineAudioProcessorEditor::clearDividers()
{
    dividers.clearQuick();
    dividers.minimiseStorageOverheads();
    faintDividers.clearQuick();
    faintDividers.minimiseStorageOverheads();
}

void FervalineAudioProcessorEditor::enableWhen (juce::Component* component, juce::Value value)
{
    enableManager.addComponent (component, value);
}

//==============================================================================
namespace
{
    /** 80 % of the column, never above 70. */
    int knobSide (int columnWidth)
    {
        // A column of 80 gives 64, one of 87 gives 69 (69.6 truncated), and from 88 on the result
        // is 70.
        const auto side = (int) ((double) columnWidth * 0.8);
        return side >= 70 ? 70 : side;
    }

    int labelHeightFor (int length)
    {
        // Scales with the length up to 20 at 110: a length of 55 gives 10. Two labels thus take at
        // most about 36 % of the length, leaving the rest for the knob.
        return juce::jmin (20, (int) ((float) length / 110.0f * 20.0f));
    }

    void setBoundsOf (juce::Component* c, juce::Rectangle<int> r)
    {
        if (c != nullptr)
            c->setBounds (r);
    }
}

juce::Rectangle<int> FervalineAudioProcessorEditor::layoutParameterControl (juce::Component* control, int columnWidth,
                                                                            juce::Rectangle<int>& area)
{
    const auto labelHeight = labelHeightFor (area.getHeight());
    const auto height = area.getHeight();
    const auto column = area.removeFromLeft (columnWidth);
    // With columnWidth 80 and a height of 110, the label height is 20 and the side is min (70, 64)
    // = 64. In a column starting at y 0, the label covers 3 to 23, the square 23 to 87 and the
    // read-out 87 to 107.
    const auto side = juce::jmin (height - 2 * labelHeight, knobSide (columnWidth));

    setBoundsOf (getLabelForControl (control), { column.getX(), column.getY() + column.getHeight() / 2 - side / 2 - labelHeight,
                                                 column.getWidth(), labelHeight });
    setBoundsOf (getReadoutForControl (control), { column.getX(), column.getY() + column.getHeight() / 2 + side / 2,
                                                   column.getWidth(), labelHeight });
    return column.withSizeKeepingCentre (side, side);
}

juce::Rectangle<int> FervalineAudioProcessorEditor::layoutParameterControlCompact (juce::Component* control, int rowHeight,
                                                                                   juce::Rectangle<int>& area)
{
    // The last row may find less height than asked for; its label and knob then shrink to what is
    // left.
    const auto rowLength = juce::jmin (area.getHeight(), rowHeight);
    const auto labelHeight = labelHeightFor (rowLength);
    const auto width = area.getWidth();
    const auto row = area.removeFromTop (rowLength);
    const auto side = juce::jmin (rowLength - 2 * labelHeight, knobSide (width));

    setBoundsOf (getLabelForControl (control), { row.getX(), row.getY() + row.getHeight() / 2 - side / 2 - labelHeight,
                                                 row.getWidth(), labelHeight });
    setBoundsOf (getReadoutForControl (control), { row.getX(), row.getY() + row.getHeight() / 2 + side / 2,
                                                   row.getWidth(), labelHeight });
    return row.withSizeKeepingCentre (side, side);
}

void FervalineAudioProcessorEditor::setBoundsForParameterControl (juce::Component* control, int columnWidth, juce::Rectangle<int>& area)
{
    // The label and read-out are placed inside the layout call, even when the control itself is
    // null.
    setBoundsOf (control, layoutParameterControl (control, columnWidth, area));
}

void FervalineAudioProcessorEditor::setBoundsForParameterControlCompact (juce::Component* control, int rowHeight, juce::Rectangle<int>& area)
{
    setBoundsOf (control, layoutParameterControlCompact (control, rowHeight, area));
}

void FervalineAudioProcessorEditor::layoutButton (juce::Button* button, int columnWidth, juce::Rectangle<int>& area)
{
    // Measured on the whole area before the cut, not on the column: a column of 50 in a wide area
    // still gets a box of 70, overhanging by 10 on both sides.
    const auto boxW = juce::jmin (area.getWidth(), 70), boxH = juce::jmin (area.getHeight(), 46);
    setBoundsOf (button, area.removeFromLeft (columnWidth).withSizeKeepingCentre (boxW, boxH));
}

void FervalineAudioProcessorEditor::layoutButtonCompact (juce::Button* button, int rowHeight, juce::Rectangle<int>& area)
{
    const auto boxW = juce::jmin (area.getWidth(), 70), boxH = juce::jmin (area.getHeight(), 46);
    setBoundsOf (button, area.removeFromTop (rowHeight).withSizeKeepingCentre (boxW, boxH));
}

void FervalineAudioProcessorEditor::layoutComboBox (juce::ComboBox* box, int columnWidth, juce::Rectangle<int>& area)
{
    const auto r = layoutParameterControl (box, columnWidth, area);
    // Placing the box inside the knob's square keeps its label level with those of neighbouring
    // knobs. For a column of 80 by 110 the box is 72 x 20, centred on the 64 square.
    setBoundsOf (box, r.withSizeKeepingCentre (columnWidth - 8, juce::jmin (r.getHeight(), 20)));
}

void FervalineAudioProcessorEditor::layoutComboBoxCompact (juce::ComboBox* box, int rowHeight, juce::Rectangle<int>& area)
{
    const auto r = layoutParameterControlCompact (box, rowHeight, area);
    // The width comes from the square here, not from the row: a square of 64 gives a box 56 wide.
    setBoundsOf (box, r.withSizeKeepingCentre (r.getWidth() - 8, juce::jmin (r.getHeight(), 20)));
}

void FervalineAudioProcessorEditor::layoutComponent (juce::Component* control, int columnWidth, juce::Rectangle<int>& area)
{
    // A null control fails every cast, so it takes no column and its label and read-out are not
    // moved.
    if (dynamic_cast<juce::Slider*> (control) != nullptr)
        setBoundsForParameterControl (control, columnWidth, area);
    else if (auto* button = dynamic_cast<juce::Button*> (control))
        layoutButton (button, columnWidth, area);
    else if (auto* box = dynamic_cast<juce::ComboBox*> (control))
        layoutComboBox (box, columnWidth, area);
}

void FervalineAudioProcessorEditor::layoutControlWithLabelsAbove (juce::Component* control, int columnWidth, juce::Rectangle<int>& area)
{
    auto column = area.removeFromLeft (columnWidth);
    // For a column of 100 x 120 at the origin, the control gets x 3, y 63, 94 x 54. Label and
    // read-out are both 42 wide at y 38, starting at x 8 and x 50, which leaves a gap of 5 above
    // the control.
    const auto r = column.removeFromBottom (column.getHeight() / 2).reduced (3);
    setBoundsOf (control, r);

    setBoundsOf (getLabelForControl (control), { r.getX() + 5, r.getY() - 25, r.getWidth() / 2 - 5, 20 });
    setBoundsOf (getReadoutForControl (control), { r.getX() + r.getWidth() / 2, r.getY() - 25, r.getWidth() / 2 - 5, 20 });
}

//==============================================================================
FervalineAudioProcessorEditor::EnableManager::~EnableManager()
{
    // Needs the components alive. The manager is the editor's last member, so it is destroyed
    // before the arrays that own the controls, labels and read-outs.
    for (auto* c : components)
        c->removeComponentListener (this);

    values.clear();
}

void FervalineAudioProcessorEditor::EnableManager::addComponent (juce::Component* component, juce::Value value)
{
    if (component == nullptr)
        return;

    components.add (component);
    // Listeners belong to a Value object, not to the source it shares, and the parameter dies on
    // return; a lasting Value is therefore kept for the rule. It sits at the same index as its
    // component, and the two arrays must stay in step.
    auto* own = values.add (new juce::Value());
    own->referTo (value);
    own->addListener (this);
    // The listener reports only later changes, so the present state is applied by hand.
    component->setEnabled ((bool) own->getValue());
    component->addComponentListener (this);
}

void FervalineAudioProcessorEditor::EnableManager::valueChanged (juce::Value& changed)
{
    // The toolkit passes a temporary copy of the Value, so rules are matched by source, not by
    // address. The loop runs to the end because one value may drive several components. Several
    // rules on one component are not combined: the latest change decides.
    for (int i = 0; i < components.size(); ++i)
        if (values.getUnchecked (i)->refersToSameSourceAs (changed))
            components.getUnchecked (i)->setEnabled ((bool) values.getUnchecked (i)->getValue());
}

void FervalineAudioProcessorEditor::EnableManager::componentBeingDeleted (juce::Component& c)
{
    // A component may have several rules: each goes.
    for (int i = components.size(); --i >= 0;)
    {
        // Walking backwards keeps the remaining indices valid while entries are removed. Both
        // arrays lose the same index, and deleting the Value also ends its listening, so no later
        // change reaches the dead component.
        if (components.getUnchecked (i) == &c)
        {
            components.remove (i);
            values.remove (i);
        }
    }
}

//==============================================================================
juce::Colour getContrastingOverlayColour (juce::Colour c)
{
    // The result is translucent, so its final look depends on what is painted beneath it.
    return PluginLookAndFeel::contrastingColour (c, 0.3f);
}

} // namespace fervaline
