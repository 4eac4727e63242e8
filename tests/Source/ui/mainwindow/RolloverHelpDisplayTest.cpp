#include "support/fervaline_TestSupport.h"

#include "ui/mainwindow/RolloverHelpDisplay.h"

// The strip shows the part of a tooltip before its help id, with the platform sections of the
// help-text format applied; the id itself never shows.
TEST (RolloverHelpDisplay, ShowsTheDisplayPartOfATooltip)
{
    struct Case { const char* tooltip; const char* shown; };
    const Case cases[] = {
        { "Creates a new project$createnewproject", "Creates a new project" },
        { "Plain text without an id", "Plain text without an id" },
        { "$onlyanid", "" },
        { "Two ids$first$second", "Two ids" },
        { "Drag <pc>with Ctrl</pc><mac>with Cmd</mac> to copy$clip", "Drag with Ctrl to copy" },
        { "", "" },
    };

    for (auto& c : cases)
        EXPECT_EQ (RolloverHelpDisplay::getDisplayText (c.tooltip), juce::String (c.shown)) << c.tooltip;
}
