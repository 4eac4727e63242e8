#pragma once

#include "fervaline_Selectable.h"

namespace fervaline_engine
{

class SelectionManager;

//==============================================================================
/**
    What a selectable class offers when its objects have a fader: the engine's volume commands
    (a fader moved on a surface, a floating volume control) act on the whole selection through
    it. Implemented by panel classes next to SelectableClass; message thread.
*/
class SelectableClassWithVolume
{
public:
    virtual ~SelectableClassWithVolume() = default;

    /** The first selected object takes the level; the others keep their offsets to it. */
    virtual void setVolumeDb (const SelectableList&, float dB, SelectionManager*) = 0;

    /** The first selected object's level (0 when it has none). */
    virtual float getVolumeDb (const SelectableList&) = 0;

    /** Every selected object to 0 dB. */
    virtual void resetVolumeToZeroDb (const SelectableList&) = 0;
};

} // namespace fervaline_engine
