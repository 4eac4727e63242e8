/*
 * Gives audio strip tests a saved project, listed with the project manager, and short sound files
 * generated into it by sox. A test makes its files first, names them in clip XML through
 * waveClip(), opens the rows with the base fixture and then fetches strips by clip name. The
 * project is shared by these helpers and exists from SetUp() to TearDown(), which releases window,
 * Edit and project in that order before the base fixture cleans up.
 */
#pragma once

#include "TrackItemTestFixture.h"
#include "ui/edit/trackitems/AudioStripBase.h"

#include <fervaline_engine/audio_files/fervaline_AudioFileManager.h>
#include <fervaline_engine/project/fervaline_Project.h>
#include <fervaline_engine/project/fervaline_ProjectManager.h>
#include <support/fervaline_TestSupport.h>

namespace fervaline_test
{

//==============================================================================
/** The edit window of TrackItemTest over clips that play sox-made files of a listed project. */
class AudioStripTest  : public TrackItemTest
{
protected:
    void SetUp() override
    {
        TrackItemTest::SetUp();
        auto f = appDataFolder.getChildFile ("Strips").getChildFile ("Strips.fervaline");
        f.getParentDirectory().createDirectory();
        {
            // The inner block releases this object once the file is written, so the manager below
            // opens the project from disk.
            fervaline_engine::Project::Ptr p = new fervaline_engine::Project (f);
            p->createNewProjectId();
            p->setProjectProperty ("name", "Strips");
            p->save();
        }
        auto* pm = fervaline_engine::ProjectManager::getInstance();
        project = pm->addProjectToFolder (f, true, -1, pm->getActiveProjectsFolder());
        ASSERT_NE (project, nullptr);
    }

    void TearDown() override
    {
        // The window goes before the Edit because its components refer to the Edit's clips.
        window = nullptr;
        edit = nullptr;

        // Null when SetUp() failed before the project was listed; TearDown() runs even then.
        if (project != nullptr)
            project->save();   // now, not after the scratch folder has gone

        project = nullptr;
        // Follows the release of everything that played the files and precedes the base class's
        // cleanup.
        fervaline_engine::AudioFileManager::getInstance().clearFiles();
        TrackItemTest::TearDown();
    }

    /** A 48 kHz file made by sox (stereo unless said) with the effect, listed as an item. */
    fervaline_engine::ProjectItem::Ptr makeWave (const juce::String& name, const juce::StringArray& effect, int channels = 2)
    {
        // The name is also the file name, so two calls with one name in a test write to the same
        // file.
        auto f = project->getDirectory().getChildFile (name + ".wav");
        // The "-n" stands for no input file: the sound comes from the effect, which sox expects
        // after the output file.
        juce::StringArray args { "-n", "-r", "48000", "-c", juce::String (channels), "-b", "16", f.getFullPathName() };
        args.addArray (effect);
        // EXPECT rather than ASSERT, as the function returns a value. After a failure an item is
        // still requested for the file.
        EXPECT_TRUE (runSox (args)) << args.joinIntoString (" ");
        return project->createNewItem (f, "wave", name, {}, 5, false);
    }

    /** A full-scale 100 Hz sine of 4 seconds. */
    fervaline_engine::ProjectItem::Ptr makeSine (const juce::String& name, int channels = 2)
    {
        return makeWave (name, { "synth", "4", "sine", "100" }, channels);
    }

    static juce::String waveClip (const juce::String& name, const fervaline_engine::ProjectItem::Ptr& item,
                                  double start, double length, const juce::String& attributes = {})
    {
        // The attributes are pasted into the clip's XML as they are, so callers write them
        // complete with quotes, as in fadeIn="0.5".
        return namedClip (name, start, length, "source=\"" + item->getID().toString() + "\" " + attributes);
    }

    AudioStripBase* stripNamed (const juce::String& name) const
    {
        // Null when the clip's component is not an audio strip, so check it before use.
        return dynamic_cast<AudioStripBase*> (componentOf (clipNamed (name)));
    }

    /** Waits until the strip's thumbnail holds the whole file. */
    static bool waitForWaveform (AudioStripBase& strip)
    {
        // Gives up after 10 seconds and returns false. The thumbnail is fetched anew on each try
        // since it may not exist yet, and its length is checked because an empty thumbnail also
        // counts as fully loaded.
        return pumpUntil ([&strip]
                          {
                              auto* t = strip.getThumbnail();
                              return t != nullptr && t->getTotalLength() > 0.0 && t->isFullyLoaded();
                          }, 10000);
    }

    fervaline_engine::Project::Ptr project;
};

} // namespace fervaline_test
