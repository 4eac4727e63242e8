#include "fervaline_SuiteServices.h"

#include <fervaline_engine/project/fervaline_DesktopTrash.h>
#include <fervaline_engine/utilities/fervaline_SystemHandler.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace fervaline
{

namespace
{
    std::atomic<SuiteServices*> installed { nullptr };

    SuiteServices& getDesktopServices()
    {
        static DesktopSuiteServices desktop;
        return desktop;
    }
}

SuiteServices& SuiteServices::get() noexcept
{
    if (auto* s = installed.load())
        return *s;

    return getDesktopServices();
}

SuiteServices* SuiteServices::install (SuiteServices* s) noexcept
{
    return installed.exchange (s);
}

//==============================================================================
juce::uint32 DesktopSuiteServices::getMillisecondCounter()
{
    // The exact counter: the approximate one lags behind the timers' own clock, so an undo step
    // would wait a second period now and then.
    return juce::Time::getMillisecondCounter();
}

bool DesktopSuiteServices::isMouseButtonDown()
{
    // The buttons as the program has handled its mouse events, not the pointer's state now: a
    // drag whose release is still queued is still a drag.
    return juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown();
}

bool DesktopSuiteServices::revealInFileBrowser (const juce::File& f)
{
    return fervaline_engine::revealWithSystemHandler (f);
}

bool DesktopSuiteServices::moveToTrash (const juce::File& f)
{
    return fervaline_engine::DesktopTrash::moveToTrash (f);
}

} // namespace fervaline
