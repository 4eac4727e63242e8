#pragma once

#include <juce_core/juce_core.h>

namespace fervaline_engine
{

class Edit;
class AutomatableParameter;

//==============================================================================
/**
    Routes parameter changes of an Edit to whatever is listening for a parameter to learn
    (MIDI learn, surfaces). The Edit's tempo remap switches it off while it moves points.

    Owned by the Edit; message thread.
*/
class ParameterChangeHandler
{
public:
    explicit ParameterChangeHandler (Edit&);
    ~ParameterChangeHandler();

    /** Told of every change of a parameter's value or curve made other than by playing its
        automation (byAutomation false). MIDI learn and surfaces take the parameter from here;
        the base only takes the call. */
    void parameterChanged (AutomatableParameter&, bool byAutomation);

    /** True after construction; false while the tempo remap moves automation points. */
    bool isEnabled() const noexcept         { return enabled; }
    void setEnabled (bool b) noexcept       { enabled = b; }

private:
    Edit& edit;
    bool enabled = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterChangeHandler)
};

} // namespace fervaline_engine
