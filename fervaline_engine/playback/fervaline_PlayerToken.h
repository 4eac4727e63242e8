#pragma once

#include <juce_core/juce_core.h>

namespace fervaline_engine
{

//==============================================================================
/**
    Held by a playback context while it is prepared to play: the process runs at raised priority
    while any token exists (realtime when the engine setting "useRealtime" is on and nothing
    suppresses it, high otherwise) and at normal priority when the last one goes.

    Owned by an EditPlaybackContext; made and deleted on the message thread.
*/
class PlayerToken
{
public:
    PlayerToken();
    ~PlayerToken();

    /** How many tokens exist. */
    static int getNumTokens() noexcept;

    /** Keeps the process out of realtime priority while it exists (an Edit file being written,
        an import dialog open). Message thread. */
    struct ScopedRealtimeSuppression
    {
        ScopedRealtimeSuppression();
        ~ScopedRealtimeSuppression();

        JUCE_DECLARE_NON_COPYABLE (ScopedRealtimeSuppression)
    };

    /** 0 without tokens; with tokens 2 when realtime is allowed, else 1. */
    static int getWantedPriorityLevel();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlayerToken)
};

/** Hands the wanted level to GlobalFunctions::setProcessPriority; runs after every change of the
    token or suppression count. Message thread. */
void updateProcessPriority();

} // namespace fervaline_engine
