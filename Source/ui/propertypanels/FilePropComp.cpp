/*
 * Builds a StringPropComp for one row, negating editable for the base class.
 */
#include "FilePropComp.h"

FilePropComp::FilePropComp (PropertyComp& row, bool editable)
    : StringPropComp (row, false, ! editable)
{
}
