#pragma once

#include "RackConnections.h"

#include <fervaline_engine/model/automation/fervaline_AutomatableParameter.h>
#include <fervaline_engine/selection/fervaline_SelectableListener.h>

namespace fervaline_engine
{
    class RackFilter;
    class RackFilterType;
    class SelectionManager;
    class Track;
}

class FloatingComponent;

namespace RackEditorClasses
{

//==============================================================================
/**
    The box of one rack plug-in in a side panel of the rack window: a body showing the owner
    track's name and colour with two level bars, and the instance's Left and Right pins on the
    side facing the rack. Only its children take the mouse. It places itself at its yFraction
    of the panel's height.

    Owned by its RackInputOutputEditor. Message thread only.
*/
class TrackInputOutputComp  : public juce::Component,
                              public juce::TooltipClient
{
public:
    TrackInputOutputComp (fervaline_engine::RackFilterType&, fervaline_engine::SelectionManager&, bool outputSide,
                          float yFraction, fervaline_engine::ProjectItemID instanceID);
    ~TrackInputOutputComp() override;

    /** The Left pin for "leftTo"/"leftFrom", the Right pin for "rightTo"/"rightFrom", else null. */
    ConnectionNodule* findNoduleForChannel (const juce::Identifier& channelProperty) const;

    //==============================================================================
    /**
        The body of a box: an arrow towards the rack (inputs side) or a notched block (outputs
        side), tinted with the owner track's colour, with its name and the instance's two level
        bars for this side. A click on the name selects the instance in the window's selection;
        a click on a bar opens a floating control of that level (the left one while linked).
    */
    class InputOutputComponent  : public juce::Component,
                                  public fervaline_engine::SelectableListener,
                                  private juce::ChangeListener
    {
    public:
        InputOutputComponent (fervaline_engine::RackFilterType&, fervaline_engine::SelectionManager&, bool outputSide,
                              fervaline_engine::ProjectItemID instanceID);
        ~InputOutputComponent() override;

        /** 0 on the top (left) bar, 1 on the bottom (right) bar, -1 elsewhere or when the body is
            too low for bars. */
        int getLevelAreaAt (int x, int y) const;

        /** The bars' area: the bottom of the body; empty when it is 35 pixels high or less. */
        juce::Rectangle<int> getLevelArea() const;

        /** The owner track's name, or "(Master)" for the master chain or a gone instance. */
        juce::String getOwnerName() const;
        juce::Colour getOwnerColour() const;

        fervaline_engine::RackFilter* getInstance() const noexcept      { return instance; }
        bool isInstanceSelected() const;

        //==============================================================================
        void resized() override;
        void paint (juce::Graphics&) override;
        void paintOverChildren (juce::Graphics&) override;
        void mouseDown (const juce::MouseEvent&) override;

        void selectableObjectChanged (fervaline_engine::Selectable*) override;
        void selectableObjectAboutToBeDeleted (fervaline_engine::Selectable*) override;

        //==============================================================================
        fervaline_engine::RackFilterType& rack;
        fervaline_engine::SelectionManager& selectionManager;
        const fervaline_engine::ProjectItemID instanceID;
        fervaline_engine::RackFilter* instance = nullptr;
        const bool outputSide;
        fervaline_engine::AutomatableParameter::Ptr leftLevel, rightLevel;
        bool levelsLinked = false, selected = false;
        juce::Path shapePath, outlinePath;
        juce::Component::SafePointer<FloatingComponent> floatingControl;

    private:
        fervaline_engine::Track* findOwnerTrack() const;
        void changeListenerCallback (juce::ChangeBroadcaster*) override;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InputOutputComponent)
    };

    //==============================================================================
    void parentSizeChanged() override;
    void parentHierarchyChanged() override                      { parentSizeChanged(); }
    void resized() override;
    juce::String getTooltip() override                          { return TRANS ("Track Inputs"); }

    fervaline_engine::RackFilterType& rack;
    const fervaline_engine::ProjectItemID instanceID;
    const bool outputSide;
    float yFraction;
    InputOutputComponent body;
    juce::OwnedArray<ConnectionNodule> pins;
    static constexpr int bodyInset = 6, pinMargin = 4;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TrackInputOutputComp)
};

} // namespace RackEditorClasses
