#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace fervaline_engine
{

class Edit;

//==============================================================================
/**
    What every plug-in constructor is given: the Edit, the FILTER node the plug-in views, and
    how it came to be made. The base class reads only the Edit and the node; the flags are for
    the subclasses.

    A small value passed by the plug-in manager; message thread (or the Edit's loading thread).
*/
struct FilterCreationInfo
{
    Edit& edit;
    juce::ValueTree state;

    /** True when made from a description for insertion, false when restored from a saved node. */
    bool isNewFilter = false;

    /** True in every creation path; a hosted plug-in keeps it as its load-in-process flag. */
    bool loadInProcess = true;
};

} // namespace fervaline_engine
