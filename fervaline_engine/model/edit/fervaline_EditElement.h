#pragma once

#include "../../project/fervaline_ProjectItemID.h"
#include "../../selection/fervaline_Selectable.h"

namespace fervaline_engine
{

class Edit;

//==============================================================================
/**
    The base of everything that belongs to an Edit and can be found by its id: tracks, clips,
    tempo settings, markers. The element enters the Edit's register when it is made (when its id
    is valid) and leaves it when it is destroyed; the register never owns it.

    Reference counted; message thread (or the thread that loads the Edit, before the Edit is
    handed to the message thread).
*/
class EditElement  : public Selectable,
                     public juce::ReferenceCountedObject
{
public:
    EditElement (Edit&, ProjectItemID);
    ~EditElement() override;

    //==============================================================================
    virtual juce::String getName() = 0;

    /** Sets the change mark (cleared after loading), then tells the listeners. */
    void markChanged() override;

    bool hasChanged() const noexcept        { return changedFlag; }
    void clearChangedFlag() noexcept        { changedFlag = false; }

    ProjectItemID itemID;
    Edit& edit;

private:
    bool changedFlag = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditElement)
};

} // namespace fervaline_engine
