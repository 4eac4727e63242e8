#include "support/fervaline_TestSupport.h"
#include "../support/EndToEndRunner.h"

namespace
{
    const char* const fixtureText =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<MIDICUSTOMCONTROLSURFACE name=\"Elsewhere\" eatsMidi=\"1\" channels=\"4\" parameters=\"6\">\n"
        "  <MAPPING id=\"2\" channel=\"1\" function=\"7\" note=\"-1\"/>\n"
        "  <MAPPING id=\"5\" channel=\"3\" function=\"-1\" note=\"60\"/>\n"
        "</MIDICUSTOMCONTROLSURFACE>\n";

    /** The MAPPING rows of a surface file as "id/channel/function/note" texts, in file order. */
    juce::StringArray mappingRows (const juce::XmlElement& xml)
    {
        juce::StringArray rows;

        for (auto* row : xml.getChildWithTagNameIterator ("MAPPING"))
            rows.add (row->getStringAttribute ("id") + "/" + row->getStringAttribute ("channel") + "/"
                      + row->getStringAttribute ("function") + "/" + row->getStringAttribute ("note"));

        return rows;
    }
}

//==============================================================================
// A user makes a custom surface on the Control Surfaces page, imports another desk's file into
// it, types 16 into Channels and exports it: the export is well-formed XML (xmllint), keeps the
// surface's own name, the typed count and the imported mappings, and imports again unchanged.
TEST (CustomSurfacePanelEndToEnd, ASurfaceMadeOnThePageImportsTakesSixteenChannelsAndExportsJack)
{
    if (juce::SystemStats::getEnvironmentVariable ("JACK_DEFAULT_SERVER", {}).isEmpty())
        FERVALINE_SKIP_UNLESS_PROMISED ("needs the test run's JACK server");

    // The name box of the new-surface question takes typed keys once the window manager has
    // given its window the focus.
    fervaline_test::EndToEndRunner::Options options;
    options.withWindowManager = true;
    fervaline_test::EndToEndRunner run (options);
    ASSERT_TRUE (run.start().wasOk());

    const auto window = run.waitForSizedMainWindow (1200, 800);
    ASSERT_FALSE (window.isEmpty()) << "no window of 1200 x 800: " << run.getProgramOutput();

    juce::TemporaryFile scratch;
    const auto folder = scratch.getFile();
    ASSERT_TRUE (folder.createDirectory());
    const auto fixture = folder.getChildFile ("elsewhere.fvlnctrlr"), exported = folder.getChildFile ("desk.fvlnctrlr");
    ASSERT_TRUE (fixture.replaceWithText (fixtureText));

    auto at = [&] (juce::Point<int> p) { return window.getPosition() + p; };
    auto click = [&] (juce::Point<int> p) { return run.clickAt (at (p)); };
    auto highlighted = [&] (juce::Point<int> p)
    {
        auto v = juce::StringArray::fromTokens (run.readPixel (at (p)).removeCharacters ("()"), ",", {});
        return v[1].getIntValue() - v[0].getIntValue() > 40;
    };

    // Measured in a window of 1200 x 800: the Settings tab, its "Control Surfaces" page, the
    // page's create button; the new surface's row (the seventh, under the six built-in ones)
    // and its panel's Channels box, Import and Export buttons.
    const juce::Point<int> settingsTab (147, 16), surfacesPage (296, 235), createButton (589, 584), newRow (700, 189),
                           channelsBox (930, 638), importButton (909, 692), exportButton (909, 710);

    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { click (settingsTab); click (surfacesPage);
                                                  return fervaline_test::pumpUntil ([&] { return highlighted ({ 400, 235 }); }, 2000); }, 30000))
        << "the Control Surfaces page did not open";

    // "Create New Custom Control Surface...": the name typed into its question, Return.
    juce::String question;
    ASSERT_TRUE (fervaline_test::pumpUntil ([&]
    {
        const auto p = at (createButton);
        run.xdotool ({ "mousemove", juce::String (p.x), juce::String (p.y), "click", "1" });
        question = run.waitForWindow ("New Custom Control Surface", 3000);
        return question.isNotEmpty();
    }, 30000)) << "the new-surface question did not open";

    const auto box = run.waitForWindowGeometry (question);
    ASSERT_FALSE (box.isEmpty());
    run.clickAt (box.getPosition() + juce::Point<int> (box.getWidth() / 2, 114));    // its name box
    run.xdotool ({ "type", "--delay", "40", "Desk" });
    run.takeScreenshot ("custom-surface-1-named");
    run.xdotool ({ "key", "Return" });
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return highlighted (newRow); }, 10000))
        << "the new surface's row was not selected: " << run.describeProgramWindows();

    // A chooser of the program's own: the file's full path typed into its file box, then the
    // button left of "Cancel" (Open or Save).
    auto chooseFile = [&] (juce::Point<int> button, const juce::String& title, const juce::File& file)
    {
        juce::String chooser;

        if (! fervaline_test::pumpUntil ([&]
            {
                const auto p = at (button);
                run.xdotool ({ "mousemove", juce::String (p.x), juce::String (p.y), "click", "1" });
                chooser = run.waitForWindow (title, 3000);
                return chooser.isNotEmpty();
            }, 30000))
            return false;

        const auto dialog = run.waitForWindowGeometry (chooser);

        if (dialog.isEmpty())
            return false;

        run.clickAt (dialog.getPosition() + juce::Point<int> (dialog.getWidth() / 2, dialog.getHeight() - 55));
        run.xdotool ({ "key", "ctrl+a" });
        run.xdotool ({ "type", "--delay", "20", file.getFullPathName() });
        run.clickAt (dialog.getPosition() + juce::Point<int> (dialog.getWidth() - 149, dialog.getHeight() - 20));
        return fervaline_test::pumpUntil ([&] { return run.waitForWindow (title, 200).isEmpty(); }, 10000);
    };

    ASSERT_TRUE (chooseFile (importButton, "Select a file to import", fixture)) << "the import chooser";
    fervaline_test::pumpFor (500);

    // Channels: the box takes the keys with its text selected; Return sets the count.
    click (channelsBox);
    fervaline_test::pumpFor (300);
    run.xdotool ({ "key", "ctrl+a" });
    run.xdotool ({ "type", "--delay", "40", "16" });
    run.xdotool ({ "key", "Return" });
    fervaline_test::pumpFor (300);
    run.takeScreenshot ("custom-surface-2-sixteen");

    // Exported without an extension: the program adds it.
    ASSERT_TRUE (chooseFile (exportButton, "Select a file to export", folder.getChildFile ("desk"))) << "the export chooser";
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return exported.existsAsFile(); }, 10000)) << "nothing exported";
    run.takeScreenshot ("custom-surface-3-exported");

    int exitCode = -1;
    const auto lint = fervaline_test::runProgram ({ "xmllint", "--noout", exported.getFullPathName() }, exitCode);
    EXPECT_EQ (exitCode, 0) << lint;

    auto xml = juce::XmlDocument::parse (exported);
    auto fixtureXml = juce::XmlDocument::parse (fixture);
    ASSERT_NE (xml, nullptr);
    ASSERT_NE (fixtureXml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("name"), "Desk");
    EXPECT_EQ (xml->getIntAttribute ("channels"), 16);
    EXPECT_EQ (xml->getIntAttribute ("parameters"), 6);
    EXPECT_EQ (mappingRows (*xml), mappingRows (*fixtureXml));
    EXPECT_EQ (mappingRows (*xml).size(), 2);

    // Imported again over itself, then exported: the same file.
    const auto again = folder.getChildFile ("again.fvlnctrlr");
    ASSERT_TRUE (chooseFile (importButton, "Select a file to import", exported)) << "the second import";
    fervaline_test::pumpFor (500);
    ASSERT_TRUE (chooseFile (exportButton, "Select a file to export", again)) << "the second export";
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return again.existsAsFile(); }, 10000));
    EXPECT_EQ (again.loadFileAsString(), exported.loadFileAsString());

    EXPECT_EQ (run.quit(), 0);
}
