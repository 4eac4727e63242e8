#include "fervaline_ParameterChangeHandler.h"

namespace fervaline_engine
{

ParameterChangeHandler::ParameterChangeHandler (Edit& e) : edit (e)
{
    juce::ignoreUnused (edit);
}

ParameterChangeHandler::~ParameterChangeHandler() = default;

} // namespace fervaline_engine
