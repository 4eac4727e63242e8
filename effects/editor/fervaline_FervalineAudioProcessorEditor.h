#pragma once

#include "fervaline_FervalineAudioProcessorEditorTitlebar.h"
#include "fervaline_ParamLabels.h"

#include <effects/framework/fervaline_FervalineAudioProcessor.h>

#include <map>

namespace fervaline
{

//==============================================================================
/**
    The base of every suite editor. It picks the dark or the light plug-in look-and-feel from the
    processor's `colourScheme` setting and follows that setting live, owns the title bar, keeps
    the editor's parameter controls with their name labels and read-outs, lays them out by fixed
    proportion rules, paints the background gradient and the dividers, and enables components
    from boolean values.

    An effect's editor: calls createTitlebar, adds its controls (addRotarySlider,
    addParameterControl, ...), its enableWhen rules and sets its size; in resized it calls this
    resized first, then places its controls in getContentArea with the layout helpers.
    Message thread only; the processor outlives the editor.
*/
class FervalineAudioProcessorEditor  : public juce::AudioProcessorEditor,
                                       public juce::ChangeListener
{
public:
    explicit FervalineAudioProcessorEditor (FervalineAudioProcessor&);
    ~FervalineAudioProcessorEditor() override;

    FervalineAudioProcessor& getProcessor() noexcept    { return processor; }

    //==============================================================================
    /** Makes the title bar (a second call replaces the first). */
    void createTitlebar();
    FervalineAudioProcessorEditorTitlebar* getTitlebar() const noexcept     { return titleBar.get(); }

    /** The local bounds below the title bar. */
    juce::Rectangle<int> getContentArea() const;

    //==============================================================================
    /** Takes the control (null is only recorded) and shows it; with createLabel a name label is
        made for it, attached above it when attachLabel. */
    void addParameterControl (int index, juce::Component* control, bool createLabel, bool attachLabel);
    /** The same inside parent; the label is always made and never attached. */
    void addParameterControlTo (juce::Component& parent, int index, juce::Component* control);

    void addSliderControl (int index, FervalineAudioProcessor::AttachedSlider);
    void addSliderControlTo (juce::Component& parent, int index, FervalineAudioProcessor::AttachedSlider);
    void addComboBoxControl (int index, FervalineAudioProcessor::AttachedComboBox, bool createLabel, bool attachLabel);
    void addComboBoxControlTo (juce::Component& parent, int index, FervalineAudioProcessor::AttachedComboBox);

    /** The standard knob: a rotary slider without text box, its name label and a read-out under
        it. Null when the index is no parameter. */
    juce::Slider* addRotarySlider (int index);
    /** The standard choice box with its (centred) name label. */
    juce::ComboBox* addParameterComboBox (int index, const juce::StringArray& items);

    /** Takes the component that sits under control (normally its read-out) and shows it. */
    void registerParameterComponent (juce::Component* component, juce::Component* control);
    void registerParameterComponentIn (juce::Component& parent, juce::Component* component, juce::Component* control);

    juce::Component* getLabelForControl (juce::Component* control) const;
    juce::Component* getReadoutForControl (juce::Component* control) const;
    juce::Array<juce::Component*> getParameterComponents (int index);
    juce::Component* getParameterComponent (int index) const;

    void addDivider (juce::Rectangle<int>);
    void addFaintDivider (juce::Rectangle<int>);
    void clearDividers();

    /** Keeps the component enabled exactly while the value is true. */
    void enableWhen (juce::Component* component, juce::Value value);

    //==============================================================================
    /** A knob's column: its square (returned), its label above and read-out below (placed);
        columnWidth is cut off the area's left. */
    juce::Rectangle<int> layoutParameterControl (juce::Component* control, int columnWidth, juce::Rectangle<int>& area);
    /** The same as a row of rowHeight cut off the area's top. */
    juce::Rectangle<int> layoutParameterControlCompact (juce::Component* control, int rowHeight, juce::Rectangle<int>& area);
    void setBoundsForParameterControl (juce::Component* control, int columnWidth, juce::Rectangle<int>& area);
    void setBoundsForParameterControlCompact (juce::Component* control, int rowHeight, juce::Rectangle<int>& area);
    /** A button box of at most 70 x 46 centred in a column (it may overhang a narrow one). */
    static void layoutButton (juce::Button* button, int columnWidth, juce::Rectangle<int>& area);
    static void layoutButtonCompact (juce::Button* button, int rowHeight, juce::Rectangle<int>& area);
    void layoutComboBox (juce::ComboBox* box, int columnWidth, juce::Rectangle<int>& area);
    void layoutComboBoxCompact (juce::ComboBox* box, int rowHeight, juce::Rectangle<int>& area);
    /** By type: a slider, a button or a combo box takes its column; anything else leaves the area. */
    void layoutComponent (juce::Component* control, int columnWidth, juce::Rectangle<int>& area);
    /** The control in the column's lower half, its label and read-out side by side above it. */
    void layoutControlWithLabelsAbove (juce::Component* control, int columnWidth, juce::Rectangle<int>& area);

    //==============================================================================
    /** Enables components from boolean values, forgetting components as they are deleted. */
    class EnableManager  : private juce::Value::Listener,
                           private juce::ComponentListener
    {
    public:
        EnableManager() = default;
        ~EnableManager() override;

        void addComponent (juce::Component* component, juce::Value value);
        int getNumComponents() const noexcept       { return components.size(); }

    private:
        juce::Array<juce::Component*> components;
        juce::OwnedArray<juce::Value> values;

        void valueChanged (juce::Value&) override;
        void componentBeingDeleted (juce::Component&) override;

        JUCE_DECLARE_NON_COPYABLE (EnableManager)
    };

    EnableManager& getEnableManager() noexcept      { return enableManager; }

    //==============================================================================
    /** @internal */
    void paint (juce::Graphics&) override;
    /** @internal */
    void resized() override;
    /** @internal */
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

private:
    FervalineAudioProcessor& processor;
    std::unique_ptr<FervalineAudioProcessorEditorTitlebar> titleBar;
    juce::SharedResourcePointer<juce::LookAndFeel_V3> sharedDefaultLookAndFeel;
    juce::OwnedArray<juce::Component> controls;
    std::map<int, juce::Array<juce::Component*>> controlsByParameter;
    juce::OwnedArray<juce::AudioProcessorValueTreeState::SliderAttachment> sliderAttachments;
    juce::OwnedArray<juce::AudioProcessorValueTreeState::ComboBoxAttachment> comboBoxAttachments;
    juce::OwnedArray<ParamLabel> labels;
    std::map<juce::Component*, ParamLabel*> labelForControl;
    juce::OwnedArray<juce::Component> readouts;
    std::map<juce::Component*, juce::Component*> readoutForControl;
    juce::Array<juce::Rectangle<int>> dividers, faintDividers;
    EnableManager enableManager;

    void addControlTo (juce::Component& parent, int index, juce::Component* control, bool createLabel, bool attachLabel);
    void followColourScheme();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FervalineAudioProcessorEditor)
};

/** Black for a light colour, white for a dark one, at alpha 0.3: for text and marks on fills. */
juce::Colour getContrastingOverlayColour (juce::Colour);

} // namespace fervaline
