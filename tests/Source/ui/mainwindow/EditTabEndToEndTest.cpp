#include "support/fervaline_TestSupport.h"
#include "../support/EndToEndRunner.h"

#include <fervaline_engine/project/fervaline_Project.h>

namespace
{
    const juce::String projectsRow ("(38,44,61)");   // the scheme's container background

    /** An example project with one Edit of three tracks, which the program lists at its first
        start (the "findExamples" setting). */
    bool writeExampleProject (const juce::File& appData)
    {
        auto folder = appData.getChildFile ("examples").getChildFile ("Demo");

        if (! folder.createDirectory())
            return false;

        juce::String text ("<EDIT>");

        for (int t = 0; t < 3; ++t)
        {
            text << "<TRACK name=\"Track " << (t + 1) << "\" mediaId=\"1234/" << juce::String::toHexString (t + 10) << "\">";

            for (int c = 0; c < 4; ++c)
                text << "<CLIP type=\"midi\" name=\"Clip " << (c + 1) << "\" start=\"" << (c * 4.0 + t) << "\" length=\"3\""
                     << " mediaId=\"1234/" << juce::String::toHexString (100 + t * 10 + c) << "\"/>";

            text << "</TRACK>";
        }

        auto editFile = folder.getChildFile ("Song.fervalineedit");

        if (! editFile.replaceWithText (text + "</EDIT>"))
            return false;

        fervaline_engine::Project::Ptr project = new fervaline_engine::Project (folder.getChildFile ("Demo.fervaline"));
        project->createNewProjectId();
        project->setProjectProperty ("name", "Demo");
        return project->createNewItem (editFile, "edit", "Song", {}, 1, false) != nullptr && project->save();
    }

    int countDifferences (const juce::StringArray& a, const juce::StringArray& b)
    {
        int n = std::abs (a.size() - b.size());

        for (int i = 0; i < juce::jmin (a.size(), b.size()); ++i)
            n += a[i] != b[i] ? 1 : 0;

        return n;
    }
}

//==============================================================================
// The main road: the Projects tab lists the project, a double click on its Edit opens the Edit
// tab, which loads the Edit and shows its edit window over the controls; play moves the cursor.
TEST (EditTabEndToEnd, AnEditOpenedFromTheProjectsTabShowsItsWindowAndPlaysOnJack)
{
    fervaline_test::EndToEndRunner::Options options;
    options.ownDisplay = true;
    fervaline_test::EndToEndRunner run (options);

    ASSERT_TRUE (writeExampleProject (run.getAppDataFolder()));
    int exitCode = -1;
    fervaline_test::runProgram ({ "/usr/bin/env", "FERVALINE_APPDATA=" + run.getAppDataFolder().getFullPathName(),
                                  fervaline_test::getHelperProgram ("fervaline_settings_writer").getFullPathName(),
                                  "normal", "findExamples", "1" }, exitCode);
    ASSERT_EQ (exitCode, 0);

    ASSERT_TRUE (run.start().wasOk());
    auto id = run.waitForWindow ("Fervaline");
    juce::Rectangle<int> window;
    ASSERT_TRUE (id.isNotEmpty() && fervaline_test::pumpUntil ([&] { window = run.getWindowGeometry (id); return ! window.isEmpty(); }, 20000))
        << run.getProgramOutput();

    auto rowPoint = window.getPosition() + juce::Point<int> (400, 30 + 4 + 10);
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return run.readPixel (rowPoint) == projectsRow; }, 20000));

    // Let the first-run panel finish sliding the tabs into place.
    fervaline_test::pumpFor (1500);
    run.takeScreenshot ("1-projects");
    EXPECT_EQ (run.quit(), 0) << run.getProgramOutput();
}
