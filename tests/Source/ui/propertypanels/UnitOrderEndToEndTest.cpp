#include "support/fervaline_TestSupport.h"
#include "../support/EndToEndRunner.h"
#include "../support/ExampleProject.h"

namespace
{
    /** The "xtIndices" the program stored in its settings file under the app-data folder, or
        empty when none is stored. The file holds each key followed by its value text. */
    juce::String storedUnitOrder (const juce::File& appData)
    {
        for (auto& f : appData.findChildFiles (juce::File::findFiles, true, "Fervaline.settings"))
        {
            juce::MemoryBlock data;

            if (! f.loadFileAsData (data))
                continue;

            const std::string bytes ((const char*) data.getData(), data.getSize());
            const auto at = bytes.find ("xtIndices");

            if (at == std::string::npos)
                continue;

            // The value: the first run of digits and blanks after the key.
            juce::String value;

            for (auto i = at + 9; i < bytes.size() && value.length() < 7; ++i)
            {
                const char c = bytes[i];

                if ((c >= '0' && c <= '9') || (c == ' ' && value.isNotEmpty()))
                    value << juce::String::charToString ((juce::juce_wchar) (juce::uint8) c);
                else if (value.isNotEmpty())
                    break;
            }

            return value.trim();
        }

        return {};
    }
}

//==============================================================================
// With one extender, the MCU's "Set extender order..." on the Control Surfaces page opens
// "Unit Order"; the extender dragged above the main unit and OK store "1 0 2 3".
TEST (UnitOrderEndToEnd, TheExtenderDraggedAboveTheMainUnitIsStoredFirstJack)
{
    if (juce::SystemStats::getEnvironmentVariable ("JACK_DEFAULT_SERVER", {}).isEmpty())
        FERVALINE_SKIP_UNLESS_PROMISED ("needs the test run's JACK server");

    fervaline_test::EndToEndRunner::Options options;
    options.ownDisplay = true;
    fervaline_test::EndToEndRunner run (options);
    ASSERT_TRUE (fervaline_test::writeProgramSetting (run.getAppDataFolder(), "xtCount", "1"));
    ASSERT_TRUE (run.start().wasOk());

    const auto window = run.waitForSizedMainWindow (1200, 800);
    ASSERT_FALSE (window.isEmpty()) << "no window of 1200 x 800: " << run.getProgramOutput();

    auto at = [&] (juce::Point<int> p) { return window.getPosition() + p; };
    auto click = [&] (juce::Point<int> p) { return run.clickAt (at (p)); };
    auto highlighted = [&] (juce::Point<int> p)
    {
        auto v = juce::StringArray::fromTokens (run.readPixel (at (p)).removeCharacters ("()"), ",", {});
        return v[1].getIntValue() - v[0].getIntValue() > 40;
    };

    // Measured in a window of 1200 x 800: the Settings tab, its "Control Surfaces" page (the
    // list's seventh row), the surface list's first row (the MCU) and its panel's order button.
    const juce::Point<int> settingsTab (147, 16), surfacesPage (296, 235), mcuRow (510, 56), orderButton (955, 661);

    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { click (settingsTab); click (surfacesPage);
                                                  return fervaline_test::pumpUntil ([&] { return highlighted ({ 400, 235 }); }, 2000); }, 30000))
        << "the Control Surfaces page did not open";
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { click (mcuRow);
                                                  return fervaline_test::pumpUntil ([&] { return highlighted ({ 700, 56 }); }, 2000); }, 30000))
        << "the MCU's row was not selected";
    run.takeScreenshot ("unit-order-1-panel");

    juce::String dialog;
    ASSERT_TRUE (fervaline_test::pumpUntil ([&]
    {
        // The click runs the dialog modally: xdotool is not kept waiting for it.
        const auto p = at (orderButton);
        run.xdotool ({ "mousemove", juce::String (p.x), juce::String (p.y), "click", "1" });
        dialog = run.waitForWindow ("Unit Order", 3000);
        return dialog.isNotEmpty();
    }, 30000)) << "the Unit Order dialog did not open";

    const auto box = run.waitForWindowGeometry (dialog);
    ASSERT_FALSE (box.isEmpty());

    // In the dialog: the main unit's row, the extender's below it, and OK.
    const auto mainRow = box.getPosition() + juce::Point<int> (33, 65), extenderRow = box.getPosition() + juce::Point<int> (33, 83),
               okButton = box.getPosition() + juce::Point<int> (87, 262);
    run.xdotool ({ "mousemove", juce::String (extenderRow.x), juce::String (extenderRow.y), "mousedown", "1" });

    for (int y = extenderRow.y - 4; y >= mainRow.y; y -= 4)
    {
        run.xdotool ({ "mousemove", juce::String (mainRow.x + 2), juce::String (y) });
        juce::Thread::sleep (100);
    }

    juce::Thread::sleep (300);
    run.xdotool ({ "mouseup", "1" });
    juce::Thread::sleep (500);
    run.takeScreenshot ("unit-order-2-dragged");
    run.clickAt (okButton);

    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return run.waitForWindow ("Unit Order", 200).isEmpty(); }, 10000))
        << "OK did not close the dialog";
    EXPECT_EQ (run.quit(), 0);
    EXPECT_EQ (storedUnitOrder (run.getAppDataFolder()), "1 0 2 3");
}
