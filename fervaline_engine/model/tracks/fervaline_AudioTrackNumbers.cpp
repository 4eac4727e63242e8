#include "fervaline_AudioTrackNumbers.h"
#include "fervaline_AudioTrack.h"
#include "../edit/fervaline_Edit.h"

namespace fervaline_engine
{

int AudioTrackNumbers::find (const AudioTrack& track)
{
    const std::scoped_lock sl (lock);

    if (auto found = byTrack.find (&track); found != byTrack.end())
        return found->second;

    // One walk numbers every audio track of the Edit; a track in no list is not kept, so it is
    // counted again until it is in one.
    int n = 0, result = 0;

    track.edit.forEachTrack ([&] (Track& t)
    {
        if (auto* audioTrack = dynamic_cast<AudioTrack*> (&t))
        {
            byTrack[audioTrack] = ++n;

            if (audioTrack == &track)
                result = n;
        }

        return true;
    });

    return result;
}

void AudioTrackNumbers::forgetAll()
{
    const std::scoped_lock sl (lock);
    byTrack.clear();
}

} // namespace fervaline_engine
