#pragma once

namespace fervaline_engine
{

class Track;

/** Bits of a track's mute and solo state, as the mute and solo buttons show it: 1 soloed itself,
    2 soloed only through a parent or destination, 4 solo-isolated, 8 muted itself, 16 muted only
    through a parent. An isolated track that is not muted gets 1 as well while any track of the
    Edit is soloed (5 in all). Audio and folder tracks answer alike. */
int getMuteSoloStateFlags (const Track&);

} // namespace fervaline_engine
