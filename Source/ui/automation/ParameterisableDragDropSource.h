#pragma once

namespace fervaline_engine { class AutomatableParameter; }

//==============================================================================
/**
    Something the user drags onto a control to link itself to one of the control's parameters
    (an LFO onto a knob, for instance). The drop target calls these two in order.

    Implemented by draggable components; message thread.
*/
class ParameterisableDragDropSource
{
public:
    virtual ~ParameterisableDragDropSource() = default;

    /** The drop has landed; called before the target chooses its parameter (it may show a menu). */
    virtual void draggedOntoTarget() = 0;

    /** The target's chosen parameter: link to it. */
    virtual void setParameter (fervaline_engine::AutomatableParameter&) = 0;
};
