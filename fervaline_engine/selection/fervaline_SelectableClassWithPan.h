#pragma once

#include "fervaline_Selectable.h"

namespace fervaline_engine
{

class SelectionManager;

//==============================================================================
/**
    What a selectable class offers when its objects have a pan position (-1 left .. 1 right):
    the engine's pan commands act on the whole selection through it. Message thread.
*/
class SelectableClassWithPan
{
public:
    virtual ~SelectableClassWithPan() = default;

    /** The first selected object takes the position; the others keep their offsets to it. */
    virtual void setPan (const SelectableList&, float pan, SelectionManager*) = 0;

    /** The first selected object's position (0 when it has none). */
    virtual float getPan (const SelectableList&) = 0;

    /** Every selected object to the centre. */
    virtual void centrePan (const SelectableList&) = 0;
};

} // namespace fervaline_engine
