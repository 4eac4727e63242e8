#pragma once

#include "ui/automation/AutomationDragDropTarget.h"
#include "ui/edit/DragFocusKeeper.h"
#include "ui/edit/trackitems/SelectableComponent.h"

#include <fervaline_engine/model/edit/fervaline_LFO.h>

namespace fervaline_engine { class SelectionManager; }

//==============================================================================
/**
    The small square block of one LFO in a track row's LFO strip: the wave's icon on the LFO's
    colour, crossed out while the LFO is disabled, outlined while selected. A click selects the
    LFO; the right button also offers Enable/Disable and Delete. Dragged 5 pixels it carries
    "automatableParamDrag": dropped on a parameter's control the LFO modulates that parameter.
    Dropped on, it offers the LFO's own parameters.

    Made by the track row, one per LFO; keeps its LFO alive. Message thread only.
*/
class LFOComponent  : public juce::Component,
                      public AutomationDragDropTarget,
                      public ParameterisableDragDropSource,
                      public SelectableComponent,
                      public juce::TooltipClient
{
public:
    LFOComponent (fervaline_engine::LFO&, fervaline_engine::SelectionManager&);
    ~LFOComponent() override;

    fervaline_engine::LFO* getLFO() const noexcept          { return lfo.get(); }

    static constexpr int dragThreshold = 5;

    enum MenuItemID { enableID = 1, deleteID = 2 };

    /** The right-click menu as it stands (Enable or Disable, then Delete). */
    juce::PopupMenu createMenu() const;

    /** Carries out a menu item; 0 (dismissed) does nothing. */
    void performMenuItem (int itemID);

    /** The icon of a wave in the LFO's wave order (0 to 8); empty for any other value. */
    static juce::Path getWavePath (float wave);

    /** The body of a block (and of the item panel's new-LFO button) in colour pc. */
    static void paintButtonBackground (juce::Graphics&, juce::Rectangle<float> bounds, juce::Colour pc);

    /** The item ids of the plug-ins whose parameters this LFO modulates, each once, in the
        Edit's parameter order. */
    juce::Array<fervaline_engine::ProjectItemID> getModulatedPluginIds() const;

    /** Tells the blocks of the plug-ins this LFO modulates to show it again. */
    void refreshConnectedPlugins();

    //==============================================================================
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;
    juce::String getTooltip() override;

    bool hasAnAutomatableParameter() override               { return true; }

    void draggedOntoTarget() override  {}
    void setParameter (fervaline_engine::AutomatableParameter&) override;

    void selectionStatusChanged() override;
    void objectChanged() override;

private:
    fervaline_engine::LFO::Ptr lfo;
    bool dragStarted = false;
    DragFocusKeeper focusKeeper;
    juce::Path crossPath;
    juce::Colour colour;
    float wave = 0.0f, enabled = 1.0f;
    juce::Array<fervaline_engine::ProjectItemID> modulatedPluginIds;

    fervaline_engine::AutomatableParameter::Ptr chooseDropParameter() override;
    void readLFO();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LFOComponent)
};
