#include "ExampleProject.h"
#include "EndToEndRunner.h"
#include "support/fervaline_TestSupport.h"

#include <fervaline_engine/project/fervaline_Project.h>

namespace fervaline_test
{

juce::File writeExampleProject (const juce::File& appData)
{
    // The program's own folder inside the app-data root it is given.
    auto folder = appData.getChildFile ("Fervaline 4").getChildFile ("examples").getChildFile ("Demo");

    if (! folder.createDirectory())
        return {};

    juce::String text ("<EDIT>");

    for (int t = 0; t < 3; ++t)
    {
        text << "<TRACK name=\"Drums " << (t + 1) << "\" mediaId=\"1234/" << juce::String::toHexString (t + 10) << "\">";

        for (int c = 0; c < 4; ++c)
            text << "<CLIP type=\"wave\" name=\"Clip " << (c + 1) << "\" start=\"" << (c * 4.0 + t) << "\" length=\"3\""
                 << " mediaId=\"1234/" << juce::String::toHexString (100 + t * 10 + c) << "\"/>";

        text << "</TRACK>";
    }

    auto editFile = folder.getChildFile ("Song.fervalineedit");

    if (! editFile.replaceWithText (text + "</EDIT>"))
        return {};

    fervaline_engine::Project::Ptr project = new fervaline_engine::Project (folder.getChildFile ("Demo.fervaline"));
    project->createNewProjectId();
    project->setProjectProperty ("name", "Demo");

    if (project->createNewItem (editFile, "edit", "Song", {}, 1, false) == nullptr || ! project->save())
        return {};

    return editFile;
}

juce::String getExampleEditID (const juce::File& editFile)
{
    fervaline_engine::Project::Ptr project = new fervaline_engine::Project (editFile.getParentDirectory().getChildFile ("Demo.fervaline"));

    if (! project->loadAllProjectItems())
        return {};

    auto item = project->getProjectItemAt (0);
    return item != nullptr ? item->getID().toString() : juce::String();
}

bool writeProgramSetting (const juce::File& appData, const juce::String& key, const juce::String& value)
{
    int exitCode = -1;
    runProgram ({ "/usr/bin/env", "FERVALINE_APPDATA=" + appData.getFullPathName(),
                  getHelperProgram ("fervaline_settings_writer").getFullPathName(), "normal", key, value }, exitCode);
    return exitCode == 0;
}

bool addToneToExampleProject (const juce::File& editFile)
{
    auto folder = editFile.getParentDirectory();
    auto tone = folder.getChildFile ("tone.wav");
    int exitCode = -1;
    runProgram ({ "sox", "-n", "-r", "44100", "-c", "2", "-b", "16", tone.getFullPathName(), "synth", "4", "sine", "440", "vol", "0.3" },
                exitCode, 20000);

    if (exitCode != 0)
        return false;

    fervaline_engine::Project::Ptr project = new fervaline_engine::Project (folder.getChildFile ("Demo.fervaline"));

    if (! project->loadAllProjectItems())
        return false;

    auto item = project->createNewItem (tone, "wave", "Tone", {}, 5, false);

    if (item == nullptr || ! project->save())
        return false;

    auto text = editFile.loadFileAsString().replace ("<CLIP type=\"wave\"", "<CLIP type=\"wave\" source=\"" + item->getID().toString() + "\"");
    return editFile.replaceWithText (text);
}

juce::Rectangle<int> sizeMainWindowUntilLaidOut (EndToEndRunner& run, int width, int height,
                                                 const std::function<bool (juce::Rectangle<int>)>& laidOut)
{
    auto id = run.waitForWindow ("Fervaline");

    if (id.isEmpty())
        return {};

    juce::Rectangle<int> window;
    int attempt = 0;

    pumpUntil ([&]
    {
        if (attempt++ > 0)
            run.setWindowSize (id, width + 1, height + 1);

        window = run.setWindowSize (id, width, height);
        return ! window.isEmpty() && pumpUntil ([&] { return laidOut (window); }, 3000);
    }, 40000);

    return window.getWidth() == width && laidOut (window) ? window : juce::Rectangle<int>();
}

juce::Rectangle<int> startOnTheExampleProject (EndToEndRunner& run, juce::File& editFile,
                                               const std::function<bool (const juce::File&)>& prepare,
                                               juce::Rectangle<int>* firstPlace)
{
    editFile = writeExampleProject (run.getAppDataFolder());

    if (editFile.existsAsFile() && prepare && ! prepare (editFile))
    {
        ADD_FAILURE() << "the example project could not be prepared";
        return {};
    }

    if (! editFile.existsAsFile() || ! writeProgramSetting (run.getAppDataFolder(), "findExamples", "1"))
    {
        ADD_FAILURE() << "the example project could not be written";
        return {};
    }

    if (auto started = run.start(); started.failed())
    {
        ADD_FAILURE() << started.getErrorMessage();
        return {};
    }

    if (firstPlace != nullptr)
    {
        auto id = run.waitForWindow ("Fervaline");
        *firstPlace = id.isEmpty() ? juce::Rectangle<int>() : run.waitForWindowGeometry (id);
    }

    // Laid out for the size: the Projects tab's tree and the menu panel's first button stand at
    // their places. Both are asked: a window not yet painted is black, unlike the panel too.
    const juce::String containerBackground ("(38,44,61)");
    auto window = sizeMainWindowUntilLaidOut (run, 1200, 800, [&] (juce::Rectangle<int> w)
    {
        auto p = run.readPixel (w.getPosition() + juce::Point<int> (277, 646));
        return p.isNotEmpty() && p != containerBackground
                && run.readPixel (w.getPosition() + juce::Point<int> (400, 44)) == containerBackground;
    });

    if (window.isEmpty())
        ADD_FAILURE() << "no window of 1200 x 800: " << run.getProgramOutput();

    return window;
}

juce::String openTheExampleEdit (EndToEndRunner& run, juce::Rectangle<int> window)
{
    // The tabs start right of the first-run panel (225 pixels) under the 30-pixel strip. The
    // project tree's first row is "Active Projects" (opened with the Right key), the project is
    // the row under it; selecting it lists its items on the right: the Edit is the row under the
    // Edits panel's heading.
    const juce::String containerBackground ("(38,44,61)");
    const juce::Point<int> activeRow (280, 52), projectRow (300, 72), editRow (500, 113), panelCorner (277, 646);
    const auto editRowText = juce::Rectangle<int> (468, 106, 40, 12) + window.getPosition();
    auto at = [&] (juce::Point<int> p) { return window.getPosition() + p; };
    auto click = [&] (juce::Point<int> p, int clicks)
    {
        auto q = at (p);
        return run.xdotool ({ "mousemove", juce::String (q.x), juce::String (q.y), "click", "--repeat", juce::String (clicks), "1" });
    };

    if (! pumpUntil ([&] { return run.readPixel (at ({ 400, 44 })) == containerBackground; }, 20000))
    {
        auto shot = run.takeScreenshot ("example-edit-no-projects-tab");
        return "the Projects tab did not show: " + run.readPixel (at ({ 400, 44 })) + " (screenshot " + shot.getFullPathName()
                 + ")\nthe program's log:\n" + run.readLog().getLastCharacters (4000);
    }

    if (! pumpUntil ([&] { auto p = run.readPixel (at (panelCorner)); return p.isNotEmpty() && p != containerBackground; }, 20000))
        return "the first-run panel did not settle";

    auto editRowShown = [&] { return hasBrightPixel (run.readPixels (editRowText)); };

    // The panel may still be sliding the tabs at the first tries.
    if (! pumpUntil ([&] { click (activeRow, 1); run.xdotool ({ "key", "Right" }); click (projectRow, 1); return editRowShown(); }, 20000))
        return "the project's items do not show";

    // A loaded machine can part the two clicks of a double click: it is given again until a third
    // tab button shows (a second opening of an open Edit only brings its tab forward).
    auto hasEditTab = [&] { return run.readPixel (at ({ 200, 15 })) != run.readPixel (at ({ 500, 15 })); };

    if (! pumpUntil ([&] { click (editRow, 2); return pumpUntil (hasEditTab, 3000); }, 30000))
        return "no Edit tab";

    // The Edit row lies where the Edit's tracks come: a pointer left resting there would bring
    // the tracks' pop-up help over them. The first-run panel's empty column has none.
    run.moveMouseTo (at ({ 100, 500 }));

    // The Edit's window over the controls strip, whose transport panel (bottom right) holds the play button.
    const auto playButton = juce::Point<int> (1101, 645);

    if (! pumpUntil ([&] { auto p = run.readPixel (at (playButton)); return p.isNotEmpty() && p != containerBackground; }, 30000))
        return "the Edit did not load into its window";

    return {};
}

bool hasBrightPixel (const juce::StringArray& pixels)
{
    for (auto& p : pixels)
    {
        auto channels = juce::StringArray::fromTokens (p.removeCharacters ("()"), ",", {});

        if (channels.size() == 3 && channels[0].getIntValue() > 100 && channels[1].getIntValue() > 100
             && channels[2].getIntValue() > 100)
            return true;
    }

    return false;
}

juce::StringArray getOwnErrorLines (const juce::String& logText)
{
    juce::StringArray lines, errors;
    lines.addLines (logText);

    for (auto& line : lines)
        if (line.contains ("*** ERROR") && ! (line.contains ("The MIDI port ") && line.endsWith (" has gone away")))
            errors.add (line);

    return errors;
}

} // namespace fervaline_test
