#include "fervaline_ApplicationServices.h"
#include "fervaline_HeadlessApplicationServices.h"
#include "../plugins/fervaline_AudioFilter.h"

#include <atomic>

namespace fervaline_engine
{

namespace
{
    std::atomic<ApplicationServices*> installedServices { nullptr };

    ApplicationServices& getHeadlessDefault() noexcept
    {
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
    return installedServices.exchange (newServices, std::memory_order_acq_rel);
}

void ApplicationServices::showBubbleMessageAt (const juce::String& text, juce::Component*,
                                               juce::Rectangle<int>, int)
{
    showBubbleMessage (text);
}

juce::StringArray ApplicationServices::getKeyPressesForCommand (const juce::String&)
{
    return {};
}

juce::ReferenceCountedObjectPtr<AudioFilter> ApplicationServices::createFallbackFilter (const FilterCreationInfo&)
{
    return {};
}

bool ApplicationServices::openWebsite (const juce::String&)
{
    return false;
}

} // namespace fervaline_engine
