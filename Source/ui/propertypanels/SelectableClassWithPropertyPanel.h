#pragma once

#include "PropertyCompSet.h"
#include "PropertyRequests.h"

#include <fervaline_engine/selection/fervaline_SelectableClass.h>

//==============================================================================
/**
    A selectable class that fills the properties panel: it makes the rows for a selection and
    answers the rows' reads and writes, keyed by PropertyId. Registered like any selectable
    class; message thread.
*/
class SelectableClassWithPropertyPanel  : public fervaline_engine::SelectableClass
{
public:
    /** The rows for the selection; an empty set over it by default. */
    virtual PropertyCompSet createPropertySet (const fervaline_engine::SelectableList& selection);

    /** Applies a row's new value; keys the class does not handle are ignored. */
    virtual void setProperty (const SetPropertyRequest&)        {}

    /** The value a row shows; void for keys the class does not handle. */
    virtual juce::var getProperty (const GetPropertyRequest&)   { return {}; }
};
