/*
 * Covers the project manager: the stored list, finding projects and items by number or file,
 * creating projects by name or from a template, and use from several threads. A fake host holds
 * the settings and answers the questions a user would be asked, so a test sets the answer, calls
 * the manager and then reads the list or the disk. Resetting the manager between steps imitates a
 * restart, after which it has only the settings and the saved files to go by. Pointers to the
 * manager have to be fetched again after such a reset.
 */
#include "fervaline_ProjectTestFixture.h"

#include <fervaline_engine/project/fervaline_SearchOperation.h>
#include <fervaline_engine/audio_files/fervaline_AudioFile.h>
#include <fervaline_engine/control_surfaces/fervaline_ExternalControllerManager.h>

#include <thread>

using namespace fervaline_engine;
using fervaline_test::ProjectTest;

namespace
{
    // Reads the list as it was stored, not as the manager holds it in memory. A setting that is
    // not XML gives an invalid tree instead of failing.
    juce::ValueTree readListSetting (fervaline_test::FakeProjectHost& host)
    {
        auto xml = juce::parseXML (host.getSettingValue (SettingKeys::projectList).toString());
        return xml != nullptr ? juce::ValueTree::fromXml (*xml) : juce::ValueTree();
    }

    /** A saved project file that the manager does not list. */
    juce::File makeProjectFile (const juce::File& f)
    {
        // The folder has to exist before the project is saved into it. The project needs a number
        // of its own too, since the manager tells projects apart by it.
        f.getParentDirectory().createDirectory();
        Project p (f);
        p.createNewProjectId();
        p.save();
        return f;
    }
}

TEST_F (ProjectTest, AnEmptyOrForeignListGivesTheStandardFoldersWithUids)
{
    fervaline_test::LogCapture log;
    struct Case { const char* name; juce::var setting; bool logged; };
    // A missing list is normal and logs nothing; one that is present but unusable is reported. In
    // each case the same three folders result.
    const Case cases[] = { { "missing", {}, false },
                           { "wrong root", "<PROJECTS><ACTIVE/></PROJECTS>", true },
                           { "not xml", "{{{", true } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The log is emptied for each case, so an error from the one before cannot satisfy this
        // one.
        log.clear();
        host.setSettingValue (SettingKeys::projectList, c.setting);
        auto* pm = ProjectManager::getInstance();
        pm->loadList();
        auto root = pm->getFolders();
        ASSERT_TRUE (root.hasType ("ROOT"));
        ASSERT_EQ (root.getNumChildren(), 3);
        EXPECT_EQ (root.getChild (0).getType().toString(), "ACTIVE");
        EXPECT_EQ (root.getChild (1).getType().toString(), "LIBRARY");
        EXPECT_EQ (root.getChild (2).getType().toString(), "TEMP");

        for (auto child : root)
            EXPECT_TRUE (child["uid"].toString().isNotEmpty());

        EXPECT_EQ (log.hasError(), c.logged);
        ProjectManager::resetForTests();
    }
}

TEST_F (ProjectTest, TheOlderListFormatIsTakenOverInOrder)
{
    auto a = makeProjectFile (folder.getChildFile ("a/a.fervaline"));
    auto b = makeProjectFile (folder.getChildFile ("b/b.fervaline"));
    auto c = makeProjectFile (folder.getChildFile ("c/c.fervaline"));
    // The older list sits under a setting of its own and tells its folders apart by display name,
    // where the current one uses element types such as ACTIVE and LIBRARY.
    host.setSettingValue (SettingKeys::projects,
        "<ROOT><FOLDER name=\"Active Projects\"><PROJECT file=\"" + a.getFullPathName() + "\"/><PROJECT file=\"" + b.getFullPathName() + "\"/></FOLDER>"
        "<FOLDER name=\"Library Projects\"><PROJECT file=\"" + c.getFullPathName() + "\"/></FOLDER></ROOT>");

    auto* pm = ProjectManager::getInstance();
    pm->loadList();
    auto active = pm->getActiveProjectsFolder();
    ASSERT_EQ (active.getNumChildren(), 2);
    EXPECT_EQ (active.getChild (0)["file"].toString(), a.getFullPathName());
    EXPECT_EQ (active.getChild (1)["file"].toString(), b.getFullPathName());
    EXPECT_EQ (pm->getLibraryProjectsFolder().getChild (0)["file"].toString(), c.getFullPathName());
    EXPECT_TRUE (pm->isLibraryProject (*pm->getProjectForFile (c)));
}

TEST_F (ProjectTest, AddingAProjectTwiceOrACopyOfItListsItOnce)
{
    auto* pm = ProjectManager::getInstance();
    auto f = makeProjectFile (folder.getChildFile ("p/p.fervaline"));
    auto active = pm->getActiveProjectsFolder();

    auto p1 = pm->addProjectToFolder (f, true, -1, active);
    ASSERT_NE (p1, nullptr);
    // The second call returns the very object from the first, not another one opened on the same
    // file.
    EXPECT_EQ (pm->addProjectToFolder (f, true, -1, active), p1);

    auto copy = folder.getChildFile ("copy/p.fervaline");
    copy.getParentDirectory().createDirectory();
    f.copyFileTo (copy);
    // The copied file carries the same project number, so the manager answers with the project it
    // already lists and adds no entry for the copy.
    EXPECT_EQ (pm->addProjectToFolder (copy, true, -1, active), p1);
    EXPECT_EQ (active.getNumChildren(), 1);

    struct Case { const char* name; juce::File file; };
    // A refusal gives null and leaves the folder as it was. The last case has the right extension
    // but contents that are no project, so the name alone is not enough.
    const Case refused[] = { { "missing", folder.getChildFile ("none.fervaline") },
                             { "wrong extension", makeFile (folder.getChildFile ("x.txt")) },
                             { "folder", folder },
                             { "not a project", makeFile (folder.getChildFile ("junk.fervaline")) } };

    for (auto& c : refused)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (pm->addProjectToFolder (c.file, true, -1, active), nullptr);
    }

    EXPECT_EQ (active.getNumChildren(), 1);

    auto saved = readListSetting (host);
    EXPECT_EQ (saved.getChildWithName ("ACTIVE").getChild (0)["file"].toString(), f.getFullPathName());
    // The stored entry names the file but has no "project" property.
    EXPECT_FALSE (saved.getChildWithName ("ACTIVE").getChild (0).hasProperty ("project"));
}

TEST_F (ProjectTest, ItemsAreFoundByIDThroughTheirProjects)
{
    auto* pm = ProjectManager::getInstance();
    auto p = makeListedProject ("Find");
    auto item = p->createNewItem (makeFile (p->getDirectory().getChildFile ("k.wav")), "wave", "k", {}, 5, false);
    // The item must be on disk, because the manager made below has nothing else to find it in.
    ASSERT_TRUE (p->save());
    auto id = item->getID();

    // A manager that starts from the saved list opens the project lazily.
    ProjectManager::resetForTests();
    // Lets go of the objects held here, so that a hit further down means the project was opened
    // again from its file.
    item = nullptr;
    p = nullptr;
    pm = ProjectManager::getInstance();
    pm->loadList();

    auto found = pm->getProjectItem (id);
    ASSERT_NE (found, nullptr);
    EXPECT_EQ (found->getName(), "k");
    EXPECT_EQ (pm->findSourceFile (id).getFileName(), "k.wav");
    // The right item number with the wrong project number must find nothing: both halves of the ID
    // count.
    EXPECT_EQ (pm->getProjectItem (ProjectItemID (id.getItemNumber(), id.getProjectNumber() + 1)), nullptr);
    EXPECT_EQ (pm->findSourceFile (ProjectItemID (1, 1)), juce::File());

    auto project = pm->getProject (id.getProjectNumber());
    // Index 0, as it is the only project in the active folder.
    EXPECT_EQ (pm->indexOfProjectInFolder (*project), 0);
    EXPECT_EQ (pm->findFolderContaining (*project), pm->getActiveProjectsFolder());
}

TEST_F (ProjectTest, AudioFilesMadeFromItemIDsNameTheItemsSourceFile)
{
    auto p = makeListedProject ("Media");
    auto source = makeFile (p->getDirectory().getChildFile ("loop.wav"));
    auto item = p->createNewItem (source, "wave", "loop", {}, 2, false);

    EXPECT_EQ (AudioFile (item->getID()), AudioFile (source));
    EXPECT_EQ (AudioFile (item->getID()).getFile(), source);
    // An ID that leads to no project gives a null audio file, not one with a made-up path.
    EXPECT_TRUE (AudioFile (ProjectItemID (1, 1)).isNull());
}

TEST_F (ProjectTest, AfterTheShutDownDeletesTheManagerLateCallersFindNoProjects)
{
    auto p = makeListedProject ("Late");
    auto source = makeFile (p->getDirectory().getChildFile ("loop.wav"));
    auto item = p->createNewItem (source, "wave", "loop", {}, 2, false);
    const auto id = item->getID();
    // Shows that the lookups work beforehand, so the empty answers further down come from the
    // manager being gone.
    ASSERT_EQ (AudioFile (id).getFile(), source);
    ASSERT_EQ (item->findOwningProject(), p);

    ProjectManager::deleteInstance();   // as the shut-down does

    // Asked twice because the first call might have made a new manager, or left a state in which
    // the next one would.
    EXPECT_EQ (ProjectManager::getInstance(), nullptr);
    EXPECT_EQ (ProjectManager::getInstance(), nullptr);
    EXPECT_TRUE (AudioFile (id).isNull());
    // The item and project objects are still alive here, so code that holds them must cope with a
    // manager that is null.
    EXPECT_EQ (item->findOwningProject(), nullptr);
    EXPECT_EQ (item->getPreviewFile(), juce::File());
    { ScopedTemporaryProject stillSettingUp (*p); }

    // Control: a manager that may be made again comes back.
    ASSERT_NE (ExternalControllerManager::getInstance(), nullptr);
    ExternalControllerManager::deleteInstance();
    EXPECT_NE (ExternalControllerManager::getInstance(), nullptr);
}

TEST_F (ProjectTest, TemporaryProjectsAreFoundWhileRegistered)
{
    auto* pm = ProjectManager::getInstance();
    Project::Ptr p = new Project (folder.getChildFile ("t.fervaline"));
    p->createNewProjectId();

    {
        ScopedTemporaryProject registration (*p);
        // Registration alone makes the project findable by number and by file, although it is in
        // none of the listed folders.
        EXPECT_EQ (pm->getProject (p->getProjectId()), p);
        EXPECT_EQ (pm->getProjectForFile (p->getFile()), p);
        EXPECT_FALSE (pm->findFolderContaining (*p).isValid());
    }

    // The project still exists, but the registration ended with its scope, so the number leads
    // nowhere.
    EXPECT_EQ (pm->getProject (p->getProjectId()), nullptr);
}

TEST_F (ProjectTest, RecentProjectsSkipListedAndMissingFilesAndKeepEight)
{
    auto* pm = ProjectManager::getInstance();
    auto listed = makeListedProject ("Listed");
    juce::Array<juce::File> files;

    // Ten files, r0 to r9, are more than the eight that are reported.
    for (int i = 0; i < 10; ++i)
        files.add (makeProjectFile (folder.getChildFile ("r" + juce::String (i) + "/r" + juce::String (i) + ".fervaline")));

    for (auto& f : files)
        pm->addToRecentProjects (f);

    pm->addToRecentProjects (files[9]);            // already there
    pm->addToRecentProjects (listed->getFile());   // in the tree
    // Neither the repeated file nor the listed project was added. The setting holds the ten, so
    // the limit of eight is applied when the list is read.
    EXPECT_EQ (juce::StringArray::fromTokens (host.getSettingValue (SettingKeys::recentProjects).toString(), ";", {}).size(), 10);

    files[5].deleteFile();
    auto recent = pm->getRecentProjects (false);
    // The newest eight are r2 to r9, and r5 has been deleted, which leaves seven. The list runs
    // from the oldest to the newest, so r2 comes first.
    EXPECT_EQ (recent.size(), 7);                  // the newest eight, less the missing one
    EXPECT_EQ (recent[0], files[2].getFullPathName());
    EXPECT_FALSE (recent.contains (files[5].getFullPathName()));
    // With true the project names are returned instead of the full paths.
    EXPECT_EQ (pm->getRecentProjects (true)[0], "r2");
}

TEST_F (ProjectTest, RemovingAProjectTakesItOffTheListIntoTheRecentOnes)
{
    auto* pm = ProjectManager::getInstance();
    auto p = makeListedProject ("Gone");
    auto f = p->getFile();
    pm->removeProject (f);
    EXPECT_EQ (pm->getActiveProjectsFolder().getNumChildren(), 0);
    EXPECT_EQ (pm->getRecentProjects (false), juce::StringArray (f.getFullPathName()));
    // Removing a project only changes the lists; its file stays on disk.
    EXPECT_TRUE (f.existsAsFile());
}

TEST_F (ProjectTest, NewProjectsGetTheirOwnFolderAndADefaultEdit)
{
    auto* pm = ProjectManager::getInstance();
    auto p = pm->createNewProject ("My: Song", folder, pm->getActiveProjectsFolder());
    ASSERT_NE (p, nullptr);
    // The colon is dropped because it is not allowed in file names, and the cleaned name serves
    // for the folder, the file and the project alike.
    EXPECT_EQ (p->getFile(), folder.getChildFile ("My Song/My Song.fervaline"));
    EXPECT_EQ (p->getName(), "My Song");
    EXPECT_TRUE (p->getProjectDescription().startsWith ("Created: "));
    ASSERT_EQ (p->getNumItems(), 1);
    EXPECT_EQ (p->getProjectItemAt (0)->getName(), "My Song Edit 1");
    EXPECT_EQ (p->getProjectItemAt (0)->getItemDescription(), "(Created as the default edit for this project)");
    EXPECT_TRUE (p->getDirectory().getChildFile ("Recorded").isDirectory());
    EXPECT_EQ (pm->getActiveProjectsFolder().getNumChildren(), 1);

    // Asking again offers to open the existing file; "Open" lists it unchanged.
    auto number = p->getProjectId();
    // The project is taken off the list but its file stays, so asking for the same name again runs
    // into the existing file.
    pm->removeProject (p->getFile());
    host.okAnswer = true;
    auto again = pm->createNewProject ("My: Song", folder, pm->getActiveProjectsFolder());
    ASSERT_NE (again, nullptr);
    // The same number shows that the existing project was opened and not replaced by a new one.
    EXPECT_EQ (again->getProjectId(), number);
    EXPECT_EQ (host.questionsAsked[0], "This file already exists - do you want to open it?");

    // Declining to open the existing file creates nothing, and neither does an empty name.
    host.okAnswer = false;
    EXPECT_EQ (pm->createNewProject ("My: Song", folder, pm->getActiveProjectsFolder()), nullptr);
    EXPECT_EQ (pm->createNewProject ("", folder, pm->getActiveProjectsFolder()), nullptr);
}

TEST_F (ProjectTest, ANonEmptyProjectFolderAsksWhereToGo)
{
    auto* pm = ProjectManager::getInstance();
    auto target = folder.getChildFile ("Busy");
    makeFile (target.getChildFile ("other.txt"));

    struct Case { int answer; bool created; const char* expectedFile; };
    // Answer 0 cancels, 1 makes a further folder inside the busy one, and 2 uses the busy folder
    // itself. Case 1 leaves only the subfolder behind, so "Busy/Busy.fervaline" is still free for
    // case 2.
    const Case cases[] = { { 0, false, "" },
                           { 1, true,  "Busy/Busy/Busy.fervaline" },
                           { 2, true,  "Busy/Busy.fervaline" } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.answer);
        host.threeButtonAnswer = c.answer;
        auto p = pm->createNewProject ("Busy", folder, pm->getActiveProjectsFolder());
        EXPECT_EQ (p != nullptr, c.created);

        if (p != nullptr)
        {
            EXPECT_EQ (p->getFile(), folder.getChildFile (c.expectedFile));
        }
    }

    EXPECT_TRUE (host.questionsAsked[0].startsWith ("The directory in which you're trying to create this project is not empty."));
    EXPECT_TRUE (host.questionsAsked[0].contains ("called \"Busy\"?"));
}

TEST_F (ProjectTest, NamesCannotLeadProjectsOutOfTheirParentFolder)
{
    auto* pm = ProjectManager::getInstance();

    // One name is nothing but the parent folder, one climbs, and one is absolute.
    // juce::File::getChildFile would follow all three out of the folder, so the name has to be
    // cleaned before a path is built from it.
    for (auto* name : { "..", "../../escape", "/etc/x" })
    {
        SCOPED_TRACE (name);
        auto p = pm->createNewProject (name, folder, pm->getActiveProjectsFolder());
        ASSERT_NE (p, nullptr);
        EXPECT_TRUE (p->getFile().isAChildOf (folder));
    }
}

TEST_F (ProjectTest, ExamplesAreAddedOnceWithTheWelcomeProjectFirst)
{
    auto examples = appDataFolder.getChildFile ("examples");
    makeProjectFile (examples.getChildFile ("A/Alpha.fervaline"));
    makeProjectFile (examples.getChildFile ("W/Welcome Tour.fervaline"));
    // Starts again so that initialise runs on a manager that has not yet seen the examples or the
    // setting below.
    ProjectManager::resetForTests();
    host.setSettingValue (SettingKeys::findExamples, true);

    auto* pm = ProjectManager::getInstance();
    pm->initialise();
    auto active = pm->getActiveProjectsFolder();
    ASSERT_EQ (active.getNumChildren(), 2);
    // "Alpha" would come first by name, so the welcome project is put ahead on purpose.
    EXPECT_TRUE (active.getChild (0)["file"].toString().endsWith ("Welcome Tour.fervaline"));
    // The flag is cleared once the examples have been added, so the next start does not search
    // again.
    EXPECT_FALSE ((bool) host.getSettingValue (SettingKeys::findExamples));

    ProjectManager::resetForTests();
    ProjectManager::getInstance()->initialise();
    // After the restart the two entries come from the saved list and are not added a second time.
    EXPECT_EQ (ProjectManager::getInstance()->getActiveProjectsFolder().getNumChildren(), 2);
}

TEST_F (ProjectTest, BackgroundLookupsAndSearchesRunWhileTheMessageThreadChangesTheProject)
{
    auto* pm = ProjectManager::getInstance();
    auto p = makeListedProject ("Busy");
    auto first = p->createNewItem (makeFile (p->getDirectory().getChildFile ("first.wav")), "wave", "First take", {}, 5, false);
    ASSERT_TRUE (p->save());
    const auto id = first->getID();

    // Shared between the threads, hence atomic. The workers only count wrong answers, and the main
    // thread checks the totals at the end.
    std::atomic<bool> stop { false };
    std::atomic<int> wrongAnswers { 0 }, lookups { 0 };

    // Looks up one item that stays unchanged while the list around it grows. It must be found each
    // time, both by ID and by search, so any miss is counted as wrong.
    auto worker = [&]
    {
        auto op = createSearchOperation ("first");

        while (! stop)
        {
            auto item = pm->getProjectItem (id);

            if (item == nullptr || item->getName() != "First take")
                ++wrongAnswers;

            juce::Array<ProjectItemID> found;
            p->searchItems (found, *op);

            if (! found.contains (id))
                ++wrongAnswers;

            ++lookups;
        }
    };

    std::thread a (worker), b (worker);

    for (int i = 0; i < 100; ++i)
    {
        // Adds 100 items numbered 1000 to 1099 while both workers read. Each new item may move the
        // list that the workers are going through.
        p->createItemWithID ("x" + juce::String (i) + ".wav", "wave", "Take " + juce::String (i), {}, 5,
                             ProjectItemID (1000 + i, p->getProjectId()));

        if (i % 10 == 0)
            fervaline_test::pumpFor (1);   // lets the asynchronous saves run amid the changes (fixed)
    }

    p->save();
    // Keeps the workers going until they have done more than 20 rounds, so the result does not
    // rest on threads that hardly ran. The limit of five seconds prevents an endless wait.
    fervaline_test::pumpUntil ([&] { return lookups.load() > 20; }, 5000);
    stop = true;
    // Both threads must have ended before the counters are read and before the locals they use by
    // reference go out of scope.
    a.join();
    b.join();

    EXPECT_EQ (wrongAnswers.load(), 0);
    // Reads the saved file anew: the first item plus the 100 added ones.
    EXPECT_EQ (Project (p->getFile()).getNumItems(), 101);
}

namespace
{
    /** Unpacks a "template" by copying a prepared folder. */
    struct TemplateHost  : public fervaline_test::FakeProjectHost
    {
        juce::File templateFolder;
        bool abort = false;
        // One entry per call: the edit's file name with the old and the new project number.
        juce::Array<std::pair<juce::String, std::pair<int, int>>> redirects;

        // Copies the prepared folder with its subfolders and lists every file it places. An abort
        // is reported only after the copying, so the caller is left with files already on disk, as
        // when a user stops halfway.
        bool unpackArchive (const juce::File&, const juce::File& target, juce::StringArray& written) override
        {
            for (auto& f : templateFolder.findChildFiles (juce::File::findFiles, true))
            {
                auto dest = target.getChildFile (f.getRelativePathFrom (templateFolder));
                dest.getParentDirectory().createDirectory();
                f.copyFileTo (dest);
                written.add (dest.getFullPathName());
            }

            return ! abort;
        }

        bool redirectEditReferences (const juce::File& f, int oldNumber, int newNumber) override
        {
            redirects.add ({ f.getFileName(), { oldNumber, newNumber } });
            return true;
        }
    };
}

TEST_F (ProjectTest, TemplatesBecomeRenumberedNamedProjects)
{
    TemplateHost templateHost;
    templateHost.appData = appDataFolder;
    // The template host takes over from the fixture's; it shares the same application data folder.
    ProjectHost::setInstance (&templateHost);

    templateHost.templateFolder = folder.getChildFile ("template");
    auto templateFile = templateHost.templateFolder.getChildFile ("Template.fervaline");
    int oldNumber = 0;

    {
        templateFile.getParentDirectory().createDirectory();
        Project::Ptr t = new Project (templateFile);
        t->createNewProjectId();
        oldNumber = t->getProjectId();
        // Registering lets the template's items find their project by number while it is filled,
        // without putting it on the list. Being declared after the project, the registration ends
        // before the project is released.
        ScopedTemporaryProject registration (*t);
        t->setProjectProperty ("name", "Template");
        t->createNewEdit();
        t->createNewItem (makeFile (templateHost.templateFolder.getChildFile ("rec.wav")), "wave", "rec", {}, 2, false);
        ASSERT_TRUE (t->save());
    }

    ProjectManager::resetForTests();
    auto* pm = ProjectManager::getInstance();
    auto archive = makeFile (folder.getChildFile ("template.archive"));
    auto p = pm->createNewProjectFromTemplate ("Song", folder, archive, pm->getActiveProjectsFolder());
    ASSERT_NE (p, nullptr);
    // A project made from a template needs its own number, otherwise its item IDs would match
    // those of any other project made from it.
    EXPECT_NE (p->getProjectId(), oldNumber);
    EXPECT_EQ (p->getFile(), folder.getChildFile ("Song/Song.fervaline"));
    EXPECT_EQ (p->getName(), "Song");
    // Only the edit is redirected; the audio item holds no references to other items.
    ASSERT_EQ (templateHost.redirects.size(), 1);
    EXPECT_EQ (templateHost.redirects[0].second, std::make_pair (oldNumber, p->getProjectId()));

    auto edit = p->getProjectItemAt (0);
    EXPECT_EQ (edit->getName(), "Song Edit 1");
    // The edit already has its new name, but its file is renamed later through the message loop.
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return ! edit->isRenamePending(); }));
    EXPECT_EQ (edit->getSourceFile().getFileName(), "Song Edit 1.fervalineedit");
    // The template kept "rec.wav" beside the project file. Its category is 2, so it is sorted into
    // "Recorded" on creation.
    EXPECT_EQ (p->getProjectItemAt (1)->getSourceFile(), p->getDirectory().getChildFile ("Recorded/rec.wav"));

    // A second project from it gets its own folder; an aborted unpack gives nothing.
    auto again = pm->createNewProjectFromTemplate ("Song", folder, archive, pm->getActiveProjectsFolder());
    ASSERT_NE (again, nullptr);
    EXPECT_EQ (again->getDirectory(), folder.getChildFile ("Song(2)"));

    // Files have been unpacked by the time the host reports the abort, yet no project may be
    // returned.
    templateHost.abort = true;
    EXPECT_EQ (pm->createNewProjectFromTemplate ("Other", folder, archive, pm->getActiveProjectsFolder()), nullptr);
    // The manager is taken down while the template host still exists, and then the fixture's host
    // is put back, because the template host is a local object that ends with this test.
    ProjectManager::resetForTests();
    ProjectHost::setInstance (&host);
}
