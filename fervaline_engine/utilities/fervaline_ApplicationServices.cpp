/*
 * Keeps the process-wide pointer to the installed services and supplies the base behaviour that
 * implementations share. get reads the pointer and falls back to a headless object when it is
 * null. The short message forms all build a Notice and pass it to the virtual showNotice, so an
 * implementation handles them in one place.
 */
#include "fervaline_ApplicationServices.h"
#include "fervaline_HeadlessApplicationServices.h"
#include "fervaline_ThreadPoolJobWithProgress.h"
#include "../plugins/fervaline_AudioFilter.h"

#include <atomic>

namespace fervaline_engine
{

namespace
{
    // Not owned. The release in setInstance pairs with the acquire in get, so a thread that sees
    // the pointer also sees the object as it was set up before installation.
    std::atomic<ApplicationServices*> installedServices { nullptr };

    ApplicationServices& getHeadlessDefault() noexcept
    {
        // Built on first use, which the language makes thread-safe, so get works before anything
        // is installed.
        static HeadlessApplicationServices headless;
        return headless;
    }
}

ApplicationServices& ApplicationServices::get() noexcept
{
    if (auto* services = installedServices.load (std::memory_order_acquire))
        return *services;

    return getHeadlessDefault();
}

ApplicationServices* ApplicationServices::setInstance (ApplicationServices* newServices) noexcept
{
    // The previous pointer is returned so that a temporary installer can put it back.
    return installedServices.exchange (newServices, std::memory_order_acq_rel);
}

void ApplicationServices::showBubbleMessage (const juce::String& text)
{
    showNotice ({ .kind = Notice::Kind::bubble, .text = text });
}

void ApplicationServices::showBubbleMessageInActiveEditWindow (const juce::String& text)
{
    showNotice ({ .kind = Notice::Kind::editWindowBubble, .text = text });
}

void ApplicationServices::showBubbleMessageAt (const juce::String& text, juce::Component* targetComponent,
                                               juce::Rectangle<int> area, int placementFlags)
{
    showNotice ({ .kind = Notice::Kind::bubble, .text = text, .targetComponent = targetComponent,
                  .area = area, .placementFlags = placementFlags });
}

void ApplicationServices::showMessageBox (BoxType type, const juce::String& title, const juce::String& message)
{
    showNotice ({ .kind = type == BoxType::warning ? Notice::Kind::warningBox : Notice::Kind::infoBox,
                  .title = title, .text = message, .waitForUser = true });
}

void ApplicationServices::showWarningMessage (const juce::String& title, const juce::String& message)
{
    // waitForUser stays false here, which is what lets this form return at once, unlike
    // showMessageBox.
    showNotice ({ .kind = Notice::Kind::warningBox, .title = title, .text = message });
}

void ApplicationServices::runJobToItsEnd (ThreadPoolJobWithProgress& job, const std::function<void()>& beforeEachCall)
{
    for (;;)
    {
        if (beforeEachCall != nullptr)
            beforeEachCall();

        // Read after beforeEachCall, which may pass on a cancel, and before runJob. A request
        // arriving during the third call leaves stopAsked false there, so the job gets a fourth
        // call in which to notice it, and the loop ends after that one whatever it returns.
        const bool stopAsked = job.shouldExit();

        if (job.runJob() != juce::ThreadPoolJob::jobNeedsRunningAgain || stopAsked)
            return;
    }
}

juce::StringArray ApplicationServices::getKeyPressesForCommand (const juce::String&)
{
    return {};
}

// Defined here because the returned pointer type needs the complete AudioFilter, which the header
// only declares.
juce::ReferenceCountedObjectPtr<AudioFilter> ApplicationServices::createFallbackFilter (const FilterCreationInfo&)
{
    return {};
}

bool ApplicationServices::openWebsite (const juce::String&)
{
    return false;
}

} // namespace fervaline_engine
