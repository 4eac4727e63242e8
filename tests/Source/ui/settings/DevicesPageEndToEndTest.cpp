#include "support/fervaline_TestSupport.h"
#include "../support/EndToEndRunner.h"

namespace
{
    /** Whether any pixel of the list is the scheme's green (the tick) or red (the cross). */
    bool showsColour (const juce::StringArray& pixels, bool green)
    {
        for (auto& p : pixels)
        {
            auto parts = juce::StringArray::fromTokens (p.removeCharacters ("()"), ",", {});
            const int r = parts[0].getIntValue(), g = parts[1].getIntValue(), b = parts[2].getIntValue();

            // On a selected row the colours sit over the selection fill.
            if (green ? (g > 170 && g - r > 60) : (r > 180 && r - g > 60 && r - b > 60))
                return true;
        }

        return false;
    }
}

//==============================================================================
// The main road of the settings: the Settings tab opens on "Audio Devices", whose channel list
// shows the JACK device's output enabled; a click on its tick disables it and the 64-bit switch
// turns on, and both are in the engine settings file after quitting.
TEST (DevicesPageEndToEnd, TheSettingsTabShowsTheAudioDevicesPageAndItsClicksAreStoredJack)
{
    if (juce::SystemStats::getEnvironmentVariable ("JACK_DEFAULT_SERVER", {}).isEmpty())
        FERVALINE_SKIP_UNLESS_PROMISED ("needs the test run's JACK server");

    fervaline_test::EndToEndRunner::Options options;
    options.ownDisplay = true;
    fervaline_test::EndToEndRunner run (options);
    ASSERT_TRUE (run.start().wasOk());

    // The places below are measured in a window of 1200 x 800.
    const auto window = run.waitForSizedMainWindow (1200, 800);
    ASSERT_FALSE (window.isEmpty()) << "no window of 1200 x 800: " << run.getProgramOutput();

    auto at = [&] (juce::Point<int> p) { return window.getPosition() + p; };
    auto click = [&] (juce::Point<int> p) { return run.clickAt (at (p)); };

    // The enable box of the channel list's first row (the output), and the 64-bit switch.
    const auto enableBox = juce::Rectangle<int> (805, 85, 50, 18);
    const juce::Point<int> settingsTab (147, 16), firstRowTick (837, 94), use64BitSwitch (1033, 501);
    auto listPixels = [&] { return run.readPixels (enableBox + window.getPosition()); };

    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { click (settingsTab); return showsColour (listPixels(), true); }, 30000))
        << "no enabled output in the channel list";
    run.takeScreenshot ("devices-page-1-shown");

    // Then the pointer leaves, so that the hover glow leaves the box.
    click (firstRowTick);
    run.moveMouseTo (at ({ 600, 700 }));
    const bool switchedOff = fervaline_test::pumpUntil ([&] { return showsColour (listPixels(), false); }, 10000);
    run.takeScreenshot ("devices-page-2-clicked");
    ASSERT_TRUE (switchedOff) << "the output did not switch off";
    click (use64BitSwitch);
    run.moveMouseTo (at ({ 600, 700 }));
    run.takeScreenshot ("devices-page-3-changed");

    EXPECT_EQ (run.quit(), 0);

    juce::PropertiesFile::Options fileOptions;
    fileOptions.storageFormat = juce::PropertiesFile::storeAsBinary;
    juce::PropertiesFile settings (run.getAppDataFolder().getChildFile ("Fervaline 4/Fervaline.settings"), fileOptions);
    EXPECT_TRUE (settings.getBoolValue ("use64Bit"));
    EXPECT_TRUE (settings.getValue ("audiosettings_JACK").contains ("outEnabled=\"0\"")) << settings.getValue ("audiosettings_JACK");
}
