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

juce::Rectangle<int> startOnTheExampleProject (EndToEndRunner& run, juce::File& editFile)
{
    editFile = writeExampleProject (run.getAppDataFolder());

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

    auto window = run.waitForSizedMainWindow (1200, 800);

    if (window.isEmpty())
        ADD_FAILURE() << "no window of 1200 x 800: " << run.getProgramOutput();

    return window;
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
