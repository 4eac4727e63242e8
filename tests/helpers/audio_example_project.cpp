// Writes an example project that the program lists at its first start (the "findExamples"
// setting): an Edit "Song" with one audio track per given audio file, each holding one clip of
// its file from 0 s for the file's length. For checking the lanes in the running program:
//
//   audio_example_project <app-data folder> a.wav b.wav
//   FERVALINE_APPDATA=<app-data folder> scripts/run
//
// Prints the Edit file's path. The files are listed where they are (not copied).

#include <fervaline_engine/audio_files/fervaline_AudioFile.h>
#include <fervaline_engine/project/fervaline_Project.h>
#include <fervaline_engine/project/fervaline_ProjectManager.h>

#include <juce_events/juce_events.h>

#include <iostream>

int main (int argc, char* argv[])
{
    if (argc < 3)
    {
        std::cerr << "usage: audio_example_project <app-data folder> <audio file>..." << std::endl;
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    auto folder = juce::File (argv[1]).getChildFile ("Fervaline 4").getChildFile ("examples").getChildFile ("Audio");

    if (! folder.createDirectory())
    {
        std::cerr << "*** ERROR: cannot make " << folder.getFullPathName() << std::endl;
        return 1;
    }

    auto projectFile = folder.getChildFile ("Audio.fervaline");
    {
        fervaline_engine::Project::Ptr p = new fervaline_engine::Project (projectFile);
        p->createNewProjectId();
        p->setProjectProperty ("name", "Audio");
        p->save();
    }

    // Items keep their files' paths only in a project the manager knows.
    auto* manager = fervaline_engine::ProjectManager::getInstance();
    auto project = manager->addProjectToFolder (projectFile, true, -1, manager->getActiveProjectsFolder());

    if (project == nullptr)
    {
        std::cerr << "*** ERROR: cannot open the project " << projectFile.getFullPathName() << std::endl;
        return 1;
    }

    juce::String text ("<EDIT>");

    for (int i = 2; i < argc; ++i)
    {
        juce::File wav (juce::File::getCurrentWorkingDirectory().getChildFile (argv[i]));
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (wav));

        if (reader == nullptr || reader->sampleRate <= 0)
        {
            std::cerr << "*** ERROR: not an audio file: " << wav.getFullPathName() << std::endl;
            return 1;
        }

        const double seconds = (double) reader->lengthInSamples / reader->sampleRate;
        auto item = project->createNewItem (wav, "wave", wav.getFileNameWithoutExtension(), {}, 5, false);

        if (item == nullptr)
        {
            std::cerr << "*** ERROR: cannot list " << wav.getFullPathName() << std::endl;
            return 1;
        }

        text << "<TRACK name=\"Audio " << (i - 1) << "\" mediaId=\"1234/" << juce::String::toHexString (i + 10) << "\">"
             << "<CLIP type=\"wave\" name=\"" << wav.getFileNameWithoutExtension() << "\" start=\"0\" length=\""
             << seconds << "\" source=\"" << item->getID().toString() << "\" mediaId=\"1234/"
             << juce::String::toHexString (100 + i) << "\"/></TRACK>";
    }

    auto editFile = folder.getChildFile ("Song.fervalineedit");

    if (! editFile.replaceWithText (text + "</EDIT>")
         || project->createNewItem (editFile, "edit", "Song", {}, 1, false) == nullptr
         || ! project->save())
    {
        std::cerr << "*** ERROR: cannot write the project in " << folder.getFullPathName() << std::endl;
        return 1;
    }

    std::cout << editFile.getFullPathName() << std::endl;
    return 0;
}
