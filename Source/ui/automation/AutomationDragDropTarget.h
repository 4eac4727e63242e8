#pragma once

#include "ParameterisableDragDropSource.h"
#include <fervaline_engine/model/automation/fervaline_AutomatableParameter.h>
#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/**
    Mixed into a control (property rows, EQ points, the master volume, the LFO panel) so that a
    ParameterisableDragDropSource dragged onto it links itself to the control's parameter.

    Only drags described as "automatableParamDrag" are of interest; while one is over the control
    isAutoParamCurrentlyOver is set and the control repaints to show it.

    Part of its control; message thread.
*/
class AutomationDragDropTarget  : public juce::DragAndDropTarget
{
public:
    AutomationDragDropTarget() = default;
    ~AutomationDragDropTarget() override = default;

    /** The description a drag must have to be taken. */
    static constexpr const char* dragDescription = "automatableParamDrag";

    //==============================================================================
    bool isInterestedInDragSource (const SourceDetails&) override;
    void itemDragEnter (const SourceDetails&) override;
    void itemDragExit (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override;

    /** Whether the control has a parameter a drop could link to now. */
    virtual bool hasAnAutomatableParameter() = 0;

    /** The parameter a drop links to (the LFO panel asks the user which). */
    fervaline_engine::AutomatableParameter::Ptr getDropParameter()   { return chooseDropParameter(); }

    /** Read by the control when it paints. */
    bool isAutoParamCurrentlyOver = false;

protected:
    /** The parameter a drop links to, or null for none. */
    virtual fervaline_engine::AutomatableParameter::Ptr chooseDropParameter() = 0;

    /** Told of the source before anything else happens on a drop. */
    virtual void startParameterDrop (ParameterisableDragDropSource&)    {}

private:
    void repaintTarget();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AutomationDragDropTarget)
};
