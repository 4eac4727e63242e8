#pragma once

#include <mutex>
#include <unordered_map>

namespace fervaline_engine
{

class AudioTrack;

//==============================================================================
/**
    The numbers of an Edit's audio tracks in its visit order (1 for the first), kept between
    changes of its track lists: a default track name asks for its number, and counting from the
    top on every call made a window of N tracks cost N^2.

    Owned by the Edit; each of its track lists calls forgetAll() when its tracks are added,
    removed or reordered, and when it is made or freed. Any thread (a lock guards the numbers).
*/
class AudioTrackNumbers
{
public:
    /** The track's number, or 0 while it is in no track list of its Edit. */
    int find (const AudioTrack&);

    void forgetAll();

private:
    std::mutex lock;
    std::unordered_map<const AudioTrack*, int> byTrack;
};

} // namespace fervaline_engine
