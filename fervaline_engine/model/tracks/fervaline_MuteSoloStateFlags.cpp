/*
 * Joins one mute bit to one solo answer, asking for the track's own switch before an inherited
 * one: muted itself, soloed through a parent gives 8 | 2 = 10.
 */
#include "fervaline_MuteSoloStateFlags.h"
#include "fervaline_Track.h"
#include "../edit/fervaline_Edit.h"

namespace fervaline_engine
{

int getMuteSoloStateFlags (const Track& t)
{
    int m = t.isMuted (false) ? 8 : (t.isMuted (true) ? 16 : 0);

    if (t.isSolo (false))           return m | 1;
    if (t.isSolo (true))            return m | 2;
    if (! t.isSoloIsolate (true))   return m;

    return (! t.isMuted (true) && t.edit.areAnyTracksSolo()) ? (m | 5) : (m | 4);
}

} // namespace fervaline_engine
