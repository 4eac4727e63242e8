#pragma once

#include "support/fervaline_LogCapture.h"

#include <fervaline_engine/project/fervaline_ProjectManager.h>
#include <fervaline_engine/project/fervaline_ProjectHost.h>
#include <support/fervaline_TestSupport.h>

namespace fervaline_test
{

//==============================================================================
/** A host that keeps settings in memory, answers boxes as scripted and counts notices. */
struct FakeProjectHost  : public fervaline_engine::ProjectHost
{
    // Must be set before the host is installed, since both folder getters derive their result from
    // it.
    juce::File appData;
    juce::StringArray questionsAsked, warnings, bubbles;
    bool okAnswer = false;
    int threeButtonAnswer = 0;
    bool allowOutsideDeletes = false;
    int sourceFileNotices = 0, refreshes = 0;
    // Keyed by the full path of the edit file. A test fills in the item IDs that the edit should
    // appear to use.
    std::map<juce::String, juce::Array<fervaline_engine::ProjectItemID>> editUses;

    juce::File getAppDataFolder() override                     { return appData; }
    juce::File getTemporaryFolder() override                   { return appData.getChildFile ("temp"); }

    bool askOkCancel (const juce::String&, const juce::String& m, const juce::String&, const juce::String&) override
    {
        questionsAsked.add (m);
        return okAnswer;
    }

    int askYesNoCancel (const juce::String&, const juce::String& m, const juce::String&, const juce::String&, const juce::String&) override
    {
        questionsAsked.add (m);
        return threeButtonAnswer;
    }

    void showWarning (const juce::String&, const juce::String& m) override     { warnings.add (m); }
    void showBubbleMessage (const juce::String& m) override                    { bubbles.add (m); }
    bool confirmDeletingOutsideFile (const juce::File&) override               { return allowOutsideDeletes; }
    void sourceFilesChanged() override                                         { ++sourceFileNotices; }
    void refreshProjectViews() override                                        { ++refreshes; }

    juce::Array<fervaline_engine::ProjectItemID> getItemIDsUsedByEdit (const juce::File& f) override
    {
        // A path that was never scripted gets a new empty list through operator[], so such an edit
        // uses no items.
        return editUses[f.getFullPathName()];
    }
};

//==============================================================================
/** A scratch folder, a fake host and a fresh project manager (and trash) per test. */
class ProjectTest  : public ScratchAppDataTest
{
protected:
    void SetUp() override
    {
        ScratchAppDataTest::SetUp();
        host.appData = appDataFolder;
        fervaline_engine::ProjectHost::setInstance (&host);
        folder = appDataFolder.getChildFile ("work");
        folder.createDirectory();
        // The old value is read before it is replaced. On Linux this variable sets the base folder
        // for user data, which includes the trash, so trashed files land in the scratch folder and
        // not in the user's own trash.
        previousDataHome = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});
        ::setenv ("XDG_DATA_HOME", appDataFolder.getChildFile ("share").getFullPathName().toRawUTF8(), 1);
    }

    void TearDown() override
    {
        // The manager is reset while the host is still installed. The host pointer is cleared
        // next, because host is a member of this fixture and dies with it.
        fervaline_engine::ProjectManager::resetForTests();
        fervaline_engine::ProjectHost::setInstance (nullptr);

        // An empty string stands for a variable that was not set, so in that case it is removed
        // and not set to an empty value.
        if (previousDataHome.isNotEmpty())
            ::setenv ("XDG_DATA_HOME", previousDataHome.toRawUTF8(), 1);
        else
            ::unsetenv ("XDG_DATA_HOME");

        ScratchAppDataTest::TearDown();
    }

    /** A saved, valid project in its own folder, listed in the active folder. */
    fervaline_engine::Project::Ptr makeListedProject (const juce::String& name = "Demo")
    {
        // With the default name the file is work/Demo/Demo.fervaline inside the scratch folder.
        auto f = folder.getChildFile (name).getChildFile (name + ".fervaline");
        f.getParentDirectory().createDirectory();
        {
            // The inner block releases this reference before the file is listed, so the project
            // returned below is the one the manager hands out. ID and name must be set before
            // save, or the file would lack them.
            fervaline_engine::Project::Ptr p = new fervaline_engine::Project (f);
            p->createNewProjectId();
            p->setProjectProperty ("name", name);
            p->save();
        }
        auto* pm = fervaline_engine::ProjectManager::getInstance();
        // Can be null if the manager doesn't accept the file, so callers test the result before
        // using it.
        return pm->addProjectToFolder (f, true, -1, pm->getActiveProjectsFolder());
    }

    /** A file of some bytes (not audio) inside the folder. */
    static juce::File makeFile (const juce::File& f, const juce::String& content = "data")
    {
        // Creates missing parent folders first and returns the file, so that a call can be passed
        // straight on as an argument.
        f.getParentDirectory().createDirectory();
        f.replaceWithText (content);
        return f;
    }

    FakeProjectHost host;
    juce::File folder;
    juce::String previousDataHome;
};

} // namespace fervaline_test
