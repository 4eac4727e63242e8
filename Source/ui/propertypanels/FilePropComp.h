#pragma once

#include "StringPropComp.h"

//==============================================================================
/**
    The file-name box of a file row: a one-line text box that commits like a text row's and
    selects all of its text when it gains the focus. Read-only unless editable; the row adds
    the browse button.
*/
class FilePropComp  : public StringPropComp
{
public:
    FilePropComp (PropertyComp& row, bool editable);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilePropComp)
};
