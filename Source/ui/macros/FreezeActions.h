#pragma once

namespace fervaline_engine { class Edit; }

//==============================================================================
/**
    The named actions that freeze tracks. Message thread only.
*/
namespace NamedActions
{
    /** In the current Edit: every audio track with no input recording into it and no other
        track feeding it is frozen with the Edit-wide freeze; every other one is unfrozen. */
    void freezeAllTracksWithoutInputs();

    /** The same for the given Edit. */
    void freezeAllTracksWithoutInputs (fervaline_engine::Edit&);
}
