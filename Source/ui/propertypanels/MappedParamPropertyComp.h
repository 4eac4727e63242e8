#pragma once

#include "LabeledPropertyComp.h"
#include "Refreshable.h"
#include "ui/MidiLearnControl.h"

#include <fervaline_engine/model/automation/fervaline_AutomatableParameter.h>

//==============================================================================
/**
    A row of the "MIDI Controller Mappings" tab: a bar that shows and drags one mapped
    parameter (its name, value and unit written on it), with the parameter's controller
    assignments drawn over it while MIDI learn is on; Shift-clicking an assignment removes it.

    Made by the plug-in panels, owned by their property set; message thread.
*/
class MappedParamPropertyComp  : public LabeledPropertyComp
{
public:
    MappedParamPropertyComp (const PropertyId&, const juce::String& tooltip, const fervaline_engine::SelectableList&,
                             fervaline_engine::AutomatableParameter::Ptr parameter);
    ~MappedParamPropertyComp() override;

    //==============================================================================
    /**
        The bar itself: a drag sets the parameter to the mouse's share of the width; Shift or Ctrl
        moves it finely (a pixel a 0.5 / width² step, growing with the speed); dragging more than
        80 pixels up or down gives back the value at the press. It follows the parameter as a
        listener and, for values the parameter sets without telling (playback), a timer.
    */
    class MappedParamSlider  : public juce::Component,
                               public Refreshable,
                               public juce::TooltipClient,
                               private fervaline_engine::AutomatableParameter::Listener,
                               private juce::Timer
    {
    public:
        explicit MappedParamSlider (fervaline_engine::AutomatableParameter::Ptr);
        ~MappedParamSlider() override;

        void refresh() override;

        float getShownProportion() const noexcept       { return shownProportion; }
        const juce::String& getText() const noexcept    { return text; }

        /** The parameter's share of its range, 0..1 (0 for an empty range). */
        float getProportion() const;

        /** A drag cancels once it is this far from the press, up or down. */
        static constexpr int cancelDistance = 80;

        /** @internal */
        void paint (juce::Graphics&) override;
        /** @internal */
        void mouseDown (const juce::MouseEvent&) override;
        /** @internal */
        void mouseDrag (const juce::MouseEvent&) override;
        /** @internal */
        juce::String getTooltip() override;

    private:
        fervaline_engine::AutomatableParameter::Ptr parameter;
        float minimum = 0, maximum = 1;
        float shownProportion = -1.0f, proportionAtDragStart = 0, proportionAtMouseDown = 0;
        int lastMouseX = 0;
        juce::String text;

        void curveHasChanged() override                 { refresh(); }
        void timerCallback() override;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MappedParamSlider)
    };

    MappedParamSlider& getSlider() const noexcept       { return *slider; }
    MidiLearnControl* getMidiLearnControl() const noexcept  { return learnControl.get(); }

    //==============================================================================
    /** @internal */
    void paintOverChildren (juce::Graphics&) override;
    /** @internal */
    void mouseDown (const juce::MouseEvent&) override;

private:
    fervaline_engine::AutomatableParameter::Ptr parameter;
    std::unique_ptr<MidiLearnControl> learnControl;
    MappedParamSlider* slider = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MappedParamPropertyComp)
};
