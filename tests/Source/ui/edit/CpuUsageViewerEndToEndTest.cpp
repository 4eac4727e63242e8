#include "support/fervaline_TestSupport.h"
#include "../support/EndToEndRunner.h"
#include "../support/ExampleProject.h"

namespace fervaline_test
{

TEST (CpuUsageViewerEndToEnd, AClickOnTheCpuMeterOpensTheEditsCpuUsageWindow)
{
    EndToEndRunner::Options options;
    options.ownDisplay = true;
    EndToEndRunner run (options);
    juce::File editFile;
    const auto window = startOnTheExampleProject (run, editFile);
    ASSERT_FALSE (window.isEmpty());
    ASSERT_EQ (openTheExampleEdit (run, window), "");

    // The gauge sits at the tab row's right end, between the task display and the clock, in the
    // 1200 x 800 window.
    ASSERT_TRUE (run.clickAt (window.getPosition() + juce::Point<int> (1124, 14)));
    const auto viewer = run.waitForWindow ("CPU Usage - ", 10000);
    ASSERT_FALSE (viewer.isEmpty()) << "no CPU usage window";

    const auto place = run.waitForWindowGeometry (viewer);
    EXPECT_GE (place.getWidth(), 800);
    EXPECT_GE (place.getHeight(), 600);
    run.takeScreenshot ("cpu-usage-window");

    EXPECT_EQ (run.quit(), 0);
}

} // namespace fervaline_test
