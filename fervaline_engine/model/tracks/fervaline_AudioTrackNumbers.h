#pragma once

namespace fervaline_engine
{

class AudioTrack;

//==============================================================================
/**
    The numbers of audio tracks in their Edit's visit order (1 for the first), kept between
    changes of any track list: a default track name asks for its number, and counting from the
    top on every call made a window of N tracks cost N^2.

    Every track list calls forgetAll() when its tracks are added, removed or reordered, and when
    it is made or freed. Any thread (a lock guards the numbers).
*/
struct AudioTrackNumbers
{
    /** The track's number, or 0 while it is in no track list of its Edit. */
    static int find (const AudioTrack&);

    static void forgetAll();
};

} // namespace fervaline_engine
