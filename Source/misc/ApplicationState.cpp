/*
 * Keeps three process-wide flags and builds the version texts. The flags are atomics that start as
 * false, so any thread may read or set them without a lock and sees false until a setter has run.
 */
#include "ApplicationState.h"

#include <atomic>

namespace
{
    // Each flag is atomic by itself; reading two of them gives no common snapshot.
    std::atomic<bool> childProcessFlag { false };
    std::atomic<bool> initialisingFlag { false };
    std::atomic<bool> marketplaceFlag { false };
}

bool ApplicationState::isChildProcess() noexcept               { return childProcessFlag.load(); }
void ApplicationState::setChildProcess (bool isChild) noexcept  { childProcessFlag = isChild; }
bool ApplicationState::isInitialising() noexcept                { return initialisingFlag.load(); }
void ApplicationState::setInitialising (bool b) noexcept        { initialisingFlag = b; }
bool ApplicationState::isMarketplaceEnabled() noexcept          { return marketplaceFlag.load(); }
void ApplicationState::setMarketplaceEnabled (bool b) noexcept  { marketplaceFlag = b; }

juce::String ApplicationState::getBuildDateText()
{
    auto buildDate = juce::Time::getCompilationDate();

    // The month name is translated separately, while day and year stay plain digits.
    return TRANS ("Built") + ": " + juce::String (buildDate.getDayOfMonth()) + " "
             + TRANS (buildDate.getMonthName (false)) + " " + juce::String (buildDate.getYear());
}

juce::String ApplicationState::getVersionText()
{
    return juce::String (FERVALINE_VERSION_STRING) + " (" + getBuildDateText() + ")";
}
