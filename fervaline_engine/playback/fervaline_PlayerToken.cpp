/*
 * Counts tokens and suppressions in two plain ints. Each constructor and destructor changes its
 * count first and then has the priority worked out again from both, so the order in which tokens
 * and suppressions come and go does not matter.
 */
#include "fervaline_PlayerToken.h"
#include "../utilities/fervaline_GlobalFunctions.h"

namespace fervaline_engine
{

namespace
{
    int numPlayerTokens = 0, numRealtimeSuppressions = 0;    // message thread only
}

PlayerToken::PlayerToken()
{
    ++numPlayerTokens;
    updateProcessPriority();
}

PlayerToken::~PlayerToken()
{
    --numPlayerTokens;
    updateProcessPriority();
}

int PlayerToken::getNumTokens() noexcept
{
    return numPlayerTokens;
}

PlayerToken::ScopedRealtimeSuppression::ScopedRealtimeSuppression()
{
    ++numRealtimeSuppressions;
    updateProcessPriority();
}

PlayerToken::ScopedRealtimeSuppression::~ScopedRealtimeSuppression()
{
    --numRealtimeSuppressions;
    updateProcessPriority();
}

int PlayerToken::getWantedPriorityLevel()
{
    // Suppressions matter only while a token exists: one token with one suppression gives 1, no
    // token gives 0 whatever the setting.
    if (numPlayerTokens <= 0)
        return 0;

    const bool useRealtime = GlobalFunctions::getSettingValue (SettingKeys::useRealtime);
    return useRealtime && numRealtimeSuppressions == 0 ? 2 : 1;
}

void updateProcessPriority()
{
    GlobalFunctions::setProcessPriority (PlayerToken::getWantedPriorityLevel());
}

} // namespace fervaline_engine
