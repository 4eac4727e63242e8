#include "fervaline_AudioTrackNumbers.h"
#include "fervaline_AudioTrack.h"
#include "../edit/fervaline_Edit.h"

#include <mutex>
#include <unordered_map>

namespace fervaline_engine
{

namespace
{
    struct Numbers
    {
        std::mutex lock;
        std::unordered_map<const AudioTrack*, int> byTrack;
    };

    Numbers& getNumbers()
    {
        static Numbers numbers;
        return numbers;
    }
}

int AudioTrackNumbers::find (const AudioTrack& track)
{
    auto& numbers = getNumbers();
    const std::scoped_lock sl (numbers.lock);

    if (auto found = numbers.byTrack.find (&track); found != numbers.byTrack.end())
        return found->second;

    // One walk numbers every audio track of the Edit; a track in no list is not kept, so it is
    // counted again until it is in one.
    int n = 0, result = 0;

    track.edit.forEachTrack ([&] (Track& t)
    {
        if (auto* audioTrack = dynamic_cast<AudioTrack*> (&t))
        {
            numbers.byTrack[audioTrack] = ++n;

            if (audioTrack == &track)
                result = n;
        }

        return true;
    });

    return result;
}

void AudioTrackNumbers::forgetAll()
{
    auto& numbers = getNumbers();
    const std::scoped_lock sl (numbers.lock);
    numbers.byTrack.clear();
}

} // namespace fervaline_engine
