#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

namespace fervaline_engine
{

//==============================================================================
/**
    Held by a transport while it plays: the process-wide count of these tokens tells background
    work (the audio-file cache's page refresher) whether anything is playing.

    Owned by the TransportControl that plays; made and dropped on the message thread, counted with
    an atomic that any thread reads.
*/
class PlayingTransportToken
{
public:
    PlayingTransportToken() noexcept            { ++count(); }
    ~PlayingTransportToken() noexcept           { --count(); }

    /** How many transports play right now. */
    static int getNumPlayingTransports() noexcept   { return count().load (std::memory_order_relaxed); }

private:
    static std::atomic<int>& count() noexcept
    {
        static std::atomic<int> numPlaying { 0 };   // counted by the message thread as transports start and stop
        return numPlaying;
    }

    JUCE_DECLARE_NON_COPYABLE (PlayingTransportToken)
};

} // namespace fervaline_engine
