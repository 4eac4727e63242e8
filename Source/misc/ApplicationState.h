#pragma once

#include <juce_core/juce_core.h>

//==============================================================================
/**
    Process-wide facts about how this process runs, read by the logger, the crash handler and
    (later) the settings holder: whether it serves a child role, and the version texts.
*/
struct ApplicationState
{
    /** True when the process serves a child role or is a second instance: it then saves nothing
        and its crash handler stays silent. */
    static bool isChildProcess() noexcept;
    static void setChildProcess (bool isChild) noexcept;

    /** True from the start of the application's initialise until its start-up has finished. */
    static bool isInitialising() noexcept;
    static void setInitialising (bool isInitialising) noexcept;

    /** True when a full start-up has enabled the marketplace; every marketplace entry of the
        interface is offered only then. The start-up sets it when "marketplaceURL" is configured. */
    static bool isMarketplaceEnabled() noexcept;
    static void setMarketplaceEnabled (bool enabled) noexcept;

    /** "7.2.1 (Built: <day> <month> <year>)" from the build's compilation date. */
    static juce::String getVersionText();

    /** "Built: <day> <month> <year>" */
    static juce::String getBuildDateText();
};
