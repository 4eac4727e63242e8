#include "fervaline_ParameterChangeHandler.h"

namespace fervaline_engine
{

ParameterChangeHandler::ParameterChangeHandler (Edit& e) : edit (e)
{
    juce::ignoreUnused (edit);
}

ParameterChangeHandler::~ParameterChangeHandler() = default;

void ParameterChangeHandler::parameterChanged (AutomatableParameter&, bool)
{
    // Learning the touched parameter comes with MIDI learn.
}

} // namespace fervaline_engine
