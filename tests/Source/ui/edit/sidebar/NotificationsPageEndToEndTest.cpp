#include "support/fervaline_TestSupport.h"
#include "../../support/EndToEndRunner.h"
#include "../../support/ExampleProject.h"

namespace
{
    /** The notifications file the program reads, written by Python as another program would. */
    bool writeNotificationsWithPython (const juce::File& file)
    {
        int exitCode = -1;
        fervaline_test::runProgram ({ "python3", "-c",
                                      "import sys, xml.etree.ElementTree as E\n"
                                      "r = E.Element('NOTIFICATIONS')\n"
                                      "for n, d in (('Drum Loops', 'Downloaded 12 loops'), ('Chorus', '')):\n"
                                      "    E.SubElement(r, 'NOTIFICATION', name=n, time='1767225600000', description=d)\n"
                                      "E.ElementTree(r).write(sys.argv[1], encoding='UTF-8', xml_declaration=True)",
                                      file.getFullPathName() }, exitCode);
        return exitCode == 0 && file.existsAsFile();
    }

    int countNotificationsWithPython (const juce::File& file)
    {
        int exitCode = -1;
        auto out = fervaline_test::runProgram ({ "python3", "-c",
                                                 "import sys, xml.etree.ElementTree as E\n"
                                                 "print(len(E.parse(sys.argv[1]).getroot().findall('NOTIFICATION')))",
                                                 file.getFullPathName() }, exitCode);
        return exitCode == 0 ? out.trim().getIntValue() : -1;
    }

    // Places in the 1200 x 800 window, the side panel right of the set-up pane: the first
    // entry's name, the page below the two entries, and its "Clear All" button.
    const juce::Rectangle<int> entryNames { 240, 80, 60, 10 }, belowEntries { 240, 300, 170, 200 };
    const juce::Point<int> clearAllButton { 323, 591 };

    /** The side panel opens on the Notifications page. */
    bool showNotificationsPage (const juce::File& editFile)
    {
        auto edit = juce::XmlDocument::parse (editFile);

        if (edit == nullptr)
            return false;

        auto* view = edit->getChildByName ("VIEWSTATE");

        if (view == nullptr)
            view = edit->createNewChildElement ("VIEWSTATE");

        view->setAttribute ("sidePanelsShown", 1);
        view->setAttribute ("currentSidePanel", "Notifications");
        return edit->writeTo (editFile);
    }
}

// The stored notifications as a user meets them: listed on the Notifications page of the Edit's
// side panel, and gone from the file after "Clear All" and OK.
TEST (NotificationsPageEndToEnd, TheStoredNotificationsAreListedAndClearAllEmptiesTheFile)
{
    fervaline_test::EndToEndRunner run;
    const auto notificationsFile = run.getAppDataFolder().getChildFile ("Fervaline 4").getChildFile ("Notifications.fvlnntfcs");
    ASSERT_TRUE (notificationsFile.getParentDirectory().createDirectory());
    ASSERT_TRUE (writeNotificationsWithPython (notificationsFile));

    juce::File editFile;
    const auto window = fervaline_test::startOnTheExampleProject (run, editFile, showNotificationsPage);
    ASSERT_FALSE (window.isEmpty());
    const auto failure = fervaline_test::openTheExampleEdit (run, window);
    ASSERT_TRUE (failure.isEmpty()) << failure;
    run.takeScreenshot ("notifications-page");

    const auto at = [&] (juce::Rectangle<int> r) { return r + window.getPosition(); };
    EXPECT_TRUE (fervaline_test::hasBrightPixel (run.readPixels (at (entryNames))));
    EXPECT_FALSE (fervaline_test::hasBrightPixel (run.readPixels (at (belowEntries)))) << "control: nothing below the two entries";

    ASSERT_TRUE (run.clickAt (window.getPosition() + clearAllButton));
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return run.describeProgramWindows().contains ("Remove all notifications?"); }, 20000))
        << run.describeProgramWindows();
    run.takeScreenshot ("notifications-clear-question");
    EXPECT_EQ (2, countNotificationsWithPython (notificationsFile)) << "nothing goes before the answer";

    ASSERT_TRUE (run.xdotool ({ "key", "Return" }));
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return countNotificationsWithPython (notificationsFile) == 0; }, 20000));
    run.takeScreenshot ("notifications-cleared");
    EXPECT_EQ (run.quit(), 0);
}
