#pragma once

#include "ui/MidiLearnOverlay.h"
#include "ui/automation/AutomationDragDropTarget.h"
#include "ui/plugins/VolumeControlComponent.h"

#include <fervaline_engine/selection/fervaline_Selectable.h>

namespace fervaline_engine
{
    class Edit;
    class VolumeAndPanFilter;
}

//==============================================================================
/**
    The master volume and pan of the transport panel and bar: a volume control on the two
    parameters of the Edit's master volume-and-pan plug-in, selectable (a click shows the master
    level options in the properties panel) and a drop target for parameter-modifier drags,
    which are offered the volume or the pan.

    Owned by its TransportComponent. Message thread only.
*/
class MasterVolumeHolder  : public juce::Component,
                            public fervaline_engine::Selectable,
                            public juce::TooltipClient,
                            public AutomationDragDropTarget,
                            private fervaline_engine::SelectableListener
{
public:
    explicit MasterVolumeHolder (fervaline_engine::Edit&);
    ~MasterVolumeHolder() override;

    //==============================================================================
    /** The control: fader position and pan of the master parameters. */
    class MasterVolume  : public VolumeControlComponent,
                          public MidiLearnOverlay
    {
    public:
        explicit MasterVolume (fervaline_engine::Edit&);

        void setFaderPosition (float) override;
        float getFaderPosition (bool throughSelection) override;
        void resetToDefault() override;
        juce::String getValueText() override;
        void setPan (float) override;
        float getPan (bool throughSelection) override;
        juce::String getVolumeTooltip() override;
        juce::String getPanTooltip() override;
        bool canBeChanged() override           { return true; }
        juce::Colour getBackgroundColour() override;
        void selectOwner (const juce::MouseEvent&) override;

        /** @internal */
        void paintOverChildren (juce::Graphics&) override;

    private:
        fervaline_engine::Edit& edit;

        void applyVolume (float position);
        void applyPan (float pan);
        void repaintHolder();

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MasterVolume)
    };

    //==============================================================================
    fervaline_engine::Edit& getEdit() const noexcept        { return edit; }
    MasterVolume& getControl() const noexcept               { return *control; }
    bool isSelected() const noexcept                        { return selected; }

    /** The Edit's master volume-and-pan plug-in, or null. */
    fervaline_engine::VolumeAndPanFilter* getMasterVolumeFilter() const;

    //==============================================================================
    juce::String getTooltip() override;
    juce::String getDescription() override;
    void selectedStateChanged (bool isNowSelected) override;
    void mouseDown (const juce::MouseEvent&) override;
    void resized() override;
    void paintOverChildren (juce::Graphics&) override;

    bool hasAnAutomatableParameter() override;

protected:
    fervaline_engine::AutomatableParameter::Ptr chooseDropParameter() override;

private:
    std::unique_ptr<MasterVolume> control;
    fervaline_engine::Edit& edit;
    bool selected = false;
    fervaline_engine::SafeSelectable<fervaline_engine::VolumeAndPanFilter> listenedFilter;

    void selectableObjectChanged (fervaline_engine::Selectable*) override;
    void selectableObjectAboutToBeDeleted (fervaline_engine::Selectable*) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MasterVolumeHolder)
};
