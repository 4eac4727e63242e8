/*
 * Keeps a tree of folders whose PROJECT nodes carry a file path and, once opened, the Project
 * object itself as a property. Lookups by number or file walk this tree, opening projects on the
 * way through getProjectForNode(), and then try the list of temporary projects. The tree is stored
 * as XML in an engine setting, and the object properties are stripped from it on loading and on
 * saving. Creating a project, plain or from a template, ends in addProjectToFolder(), which
 * returns the known project instead of listing a file or number twice. Locks are taken in one
 * order: the list lock, then the temporary one.
 */
#include "fervaline_ProjectManager.h"
#include "../selection/fervaline_Clipboard.h"
#include "fervaline_ProjectHost.h"
#include "fervaline_ProjectFiles.h"
#include "../utilities/fervaline_Identifiers.h"
#include "../utilities/fervaline_CrashTracer.h"
#include "../utilities/fervaline_OutsideXml.h"
#include "../utilities/fervaline_ErrorLog.h"
#include "../utilities/fervaline_ApplicationServices.h"

namespace fervaline_engine
{

static const char* const projectExtension = ".fervaline";

ProjectManager::ProjectManager()
{
    // The standard folders are made here so that the folder getters give valid nodes even before
    // loadList() has run.
    const juce::ScopedLock sl (listLock);
    folders = juce::ValueTree (IDs::ROOT);
    addStandardFolders();
}

ProjectManager::~ProjectManager()
{
    // Has to come first: once the tree is cleared below, saveList() returns without writing.
    saveList();

    {
        const juce::ScopedLock sl (listLock);
        // Lets go of the projects that the nodes keep open, before the singleton pointer is
        // cleared.
        folders = {};
    }

    clearSingletonInstance();
}

//==============================================================================
template <typename Predicate>
Project::Ptr ProjectManager::findProject (const juce::ValueTree& node, Predicate&& matches)
{
    // Depth first, and the first match wins. Each project met on the way is opened to be tested,
    // so a search without a match opens every listed file that can be opened. The callers hold
    // listLock.
    for (auto child : node)
    {
        if (child.hasType (IDs::PROJECT))
        {
            if (auto p = getProjectForNode (child))
                if (matches (*p))
                    return p;
        }
        else if (auto p = findProject (child, matches))
        {
            return p;
        }
    }

    return {};
}

Project::Ptr ProjectManager::getProjectForNode (juce::ValueTree node)
{
    const juce::ScopedLock sl (listLock);

    // The cast gives null when the property is missing or, as with a string from XML, holds no
    // object; the file is then opened below.
    if (auto* existing = dynamic_cast<Project*> (node[IDs::project].getObject()))
        return existing;

    if (! node.hasType (IDs::PROJECT))
        return {};

    auto path = node[IDs::file].toString();

    // A juce::File may only be made from an absolute path, so the text is tested before it is used
    // as one.
    if (! juce::File::isAbsolutePath (path) || ! juce::File (path).existsAsFile())
        return {};

    juce::File f (path);

    Project::Ptr p = new Project (f);

    // Nothing is stored in the node for a file that doesn't read as a project, so the next lookup
    // tries it again.
    if (! p->isValid())
        return {};

    // A ValueTree is a handle to shared data, so setting this on the by-value parameter changes
    // the listed node. The var holds a reference, which keeps the project open for as long as the
    // node has the property.
    node.setProperty (IDs::project, juce::var (p.get()), nullptr);
    return p;
}

Project::Ptr ProjectManager::getProject (int projectNumber)
{
    const juce::ScopedLock sl (listLock);

    // A listed project wins over a temporary one with the same number.
    if (auto p = findProject (folders, [projectNumber] (Project& pr) { return pr.getProjectId() == projectNumber; }))
        return p;

    const juce::ScopedLock tl (temporaryProjectLock);

    for (auto* p : temporaryProjects)
        if (p->getProjectId() == projectNumber)
            return p;

    return {};
}

Project::Ptr ProjectManager::getProjectForFile (const juce::File& f)
{
    const juce::ScopedLock sl (listLock);

    if (auto p = findProject (folders, [&f] (Project& pr) { return pr.getFile() == f; }))
        return p;

    const juce::ScopedLock tl (temporaryProjectLock);

    for (auto* p : temporaryProjects)
        if (p->getFile() == f)
            return p;

    return {};
}

ProjectItem::Ptr ProjectManager::getProjectItem (ProjectItemID id)
{
    // Held over both steps, so the project can't be taken off the list between finding it and
    // asking it for the item. getProject() takes the same lock again, which works because it is
    // recursive.
    const juce::ScopedLock sl (listLock);

    if (auto p = getProject (id.getProjectNumber()))
        return p->getProjectItemForID (id);

    return {};
}

juce::File ProjectManager::findSourceFile (ProjectItemID id)
{
    if (auto item = getProjectItem (id))
        return item->getSourceFile();

    return {};
}

// Nodes whose file is missing or doesn't read are left out, so the result can be shorter than the
// number of PROJECT nodes.
juce::Array<Project::Ptr> ProjectManager::getAllProjects (const juce::ValueTree& folder)
{
    const juce::ScopedLock sl (listLock);
    juce::Array<Project::Ptr> result;

    for (auto child : folder)
    {
        if (child.hasType (IDs::PROJECT))
        {
            if (auto p = getProjectForNode (child))
                result.add (p);
        }
        else
        {
            result.addArray (getAllProjects (child));
        }
    }

    return result;
}

juce::ValueTree ProjectManager::getActiveProjectsFolder() const   { return folders.getChildWithName (IDs::ACTIVE); }
juce::ValueTree ProjectManager::getLibraryProjectsFolder() const  { return folders.getChildWithName (IDs::LIBRARY); }
juce::ValueTree ProjectManager::getTempProjectsFolder() const     { return folders.getChildWithName (IDs::TEMP); }

// Compares object addresses and opens nothing: a node is found only if this very Project object is
// stored in it. Another object made from the same file gives an invalid tree.
static juce::ValueTree findNodeForProject (const juce::ValueTree& node, const Project& p)
{
    for (auto child : node)
    {
        if (child.hasType (IDs::PROJECT))
        {
            if (child[IDs::project].getObject() == &p)
                return child;
        }
        else if (auto found = findNodeForProject (child, p); found.isValid())
        {
            return found;
        }
    }

    return {};
}

juce::ValueTree ProjectManager::findNodeFor (const Project& p) const
{
    const juce::ScopedLock sl (listLock);
    return findNodeForProject (folders, p);
}

juce::ValueTree ProjectManager::findFolderContaining (const Project& p) const
{
    // The parent of an invalid tree is invalid too, so a project that isn't listed gives an
    // invalid folder rather than an error.
    return findNodeFor (p).getParent();
}

int ProjectManager::indexOfProjectInFolder (const Project& p) const
{
    auto node = findNodeFor (p);
    return node.isValid() ? node.getParent().indexOf (node) : -1;
}

bool ProjectManager::isLibraryProject (const Project& p) const
{
    return findFolderContaining (p).hasType (IDs::LIBRARY);
}

//==============================================================================
void ProjectManager::giveUids (juce::ValueTree node)
{
    // Existing uids are kept, so this can be run over the whole tree after every addition and
    // changes just the nodes that have none.
    if (! node.hasProperty (IDs::uid))
        node.setProperty (IDs::uid, juce::String::toHexString (juce::Random().nextInt()), nullptr);

    for (auto child : node)
        giveUids (child);
}

void ProjectManager::addStandardFolders()
{
    // Folders already present stay where they are. In an empty root, LIBRARY is appended, ACTIVE
    // goes in front of it and TEMP to the end, which gives ACTIVE, LIBRARY, TEMP.
    if (! folders.getChildWithName (IDs::LIBRARY).isValid())
        folders.appendChild (juce::ValueTree (IDs::LIBRARY), nullptr);

    if (! folders.getChildWithName (IDs::ACTIVE).isValid())
        folders.addChild (juce::ValueTree (IDs::ACTIVE), 0, nullptr);

    if (! folders.getChildWithName (IDs::TEMP).isValid())
        folders.appendChild (juce::ValueTree (IDs::TEMP), nullptr);
}

static juce::ValueTree readTreeSetting (const EngineSetting& key)
{
    // A setting that was never made, or is empty, gives an invalid tree silently; text that can't
    // be parsed gives one too, but is logged.
    auto value = ProjectHost::get().getSettingValue (key);

    if (value.isVoid() || value.toString().isEmpty())
        return {};

    juce::String error;

    if (auto tree = OutsideXml::parseTree (value.toString(), error); tree.isValid())
        return tree;

    logError ("the setting \"" + key.name + "\" holds no readable XML (" + error + ")");
    return {};
}

void ProjectManager::loadList()
{
    FERVALINE_CRASH_TRACER
    const juce::ScopedLock sl (listLock);

    // The raw text is kept beside the parsed tree: its bytes are needed if the list proves
    // damaged, and hadList tells a list that was never stored from one that couldn't be read.
    const auto storedList = ProjectHost::get().getSettingValue (SettingKeys::projectList).toString();
    const bool hadList = storedList.isNotEmpty();
    folders = readTreeSetting (SettingKeys::projectList);

    if (folders.hasType (IDs::ROOT)
         && UnreadableFiles::wasReadInPart (storedList.toRawUTF8(), storedList.getNumBytesAsUTF8(), "ROOT", folders.getNumChildren() > 0))
    {
        // The projects before the cut are listed; the rest is only in the stored text.
        logError ("the stored project list ends before its last entry");

        // Hands over the full text. saveList() asks damagedList before it writes, so the stored
        // setting isn't replaced until the copy has been dealt with.
        if (! ApplicationServices::get().isChildProcessOrSecondInstance())
            damagedList.bytesWereDamaged (getDamagedListFileName(),
                                          juce::MemoryBlock (storedList.toRawUTF8(), storedList.getNumBytesAsUTF8()),
                                          TRANS ("The project list"));
    }

    // An invalid tree has no type, so this covers an empty setting and unreadable text as well as
    // XML with another root.
    if (! folders.hasType (IDs::ROOT))
    {
        if (folders.isValid())
            logError ("the project list starts with " + folders.getType().toString().quoted()
                        + " instead of \"ROOT\"; starting an empty list");

        // The user's list may still be in the text: kept as a file before the new list is saved.
        if (hadList && ! ApplicationServices::get().isChildProcessOrSecondInstance())
            damagedList.bytesWereDamaged (getDamagedListFileName(),
                                          juce::MemoryBlock (storedList.toRawUTF8(), storedList.getNumBytesAsUTF8()),
                                          TRANS ("The project list"));

        folders = juce::ValueTree (IDs::ROOT);
    }

    // Outside data must not smuggle in open projects.
    std::function<void (juce::ValueTree)> dropObjects = [&] (juce::ValueTree node)
    {
        node.removeProperty (IDs::project, nullptr);

        for (auto child : node)
            dropObjects (child);
    };

    dropObjects (folders);
    addStandardFolders();

    // The older setting is looked at only if no list was stored at all. A list that was stored but
    // unreadable doesn't bring the old folders back.
    if (! hadList)
    {
        auto old = readTreeSetting (SettingKeys::projects);

        auto moveChildren = [&old] (const juce::String& title, juce::ValueTree target)
        {
            for (auto oldFolder : old)
            {
                if (oldFolder[IDs::name].toString() == title)
                {
                    // Going backwards and inserting each child at the front keeps the order: of A,
                    // B, C, first C is moved, then B before it, then A before both. A child has to
                    // leave its old parent before it is added to another.
                    for (int i = oldFolder.getNumChildren(); --i >= 0;)
                    {
                        auto child = oldFolder.getChild (i);
                        oldFolder.removeChild (i, nullptr);
                        target.addChild (child, 0, nullptr);
                    }

                    return;
                }
            }
        };

        if (old.isValid())
        {
            moveChildren ("Library Projects", getLibraryProjectsFolder());
            moveChildren ("Active Projects", getActiveProjectsFolder());
        }
    }

    // Comes last, so that the standard folders and the nodes moved over from the older setting get
    // their uids too.
    giveUids (folders);
}

juce::File ProjectManager::getDamagedListFileName()
{
    return ProjectHost::get().getAppDataFolder().getChildFile ("ProjectList.xml");
}

void ProjectManager::saveList()
{
    FERVALINE_CRASH_TRACER
    juce::String xmlText;

    {
        const juce::ScopedLock sl (listLock);

        // Leaves the stored setting untouched when there is no tree, as after the destructor has
        // cleared it, or while the copy of a damaged list can't be made.
        if (! folders.isValid() || ! damagedList.keepBeforeWriting())
            return;

        // Stripping works on a deep copy: done on the live tree, it would drop the nodes' hold on
        // their open projects.
        auto copy = folders.createCopy();

        std::function<void (juce::ValueTree)> strip = [&] (juce::ValueTree node)
        {
            node.removeProperty (IDs::project, nullptr);

            for (auto child : node)
                strip (child);
        };

        strip (copy);

        if (auto xml = copy.createXml())
            xmlText = xml->toString();
    }

    // Written after this function's own lock has been released, though a caller such as
    // removeProject() may still hold it.
    ProjectHost::get().setSettingValue (SettingKeys::projectList, xmlText);
}

void ProjectManager::createFolder (juce::ValueTree parent, const juce::String& name)
{
    if (! parent.isValid())
        return;

    {
        // The new folder becomes the first child of its parent. The lock covers the change of the
        // tree alone; saving and refreshing the views follow outside it.
        const juce::ScopedLock sl (listLock);
        juce::ValueTree folder (IDs::FOLDER);
        folder.setProperty (IDs::name, name, nullptr);
        parent.addChild (folder, 0, nullptr);
        giveUids (folders);
    }

    saveList();
    ProjectHost::get().refreshProjectViews();
}

Project::Ptr ProjectManager::addProjectToFolder (const juce::File& f, bool saveListAfterwards, int index, juce::ValueTree folder)
{
    FERVALINE_CRASH_TRACER

    if (f == juce::File() || ! f.existsAsFile() || ! f.hasFileExtension (projectExtension) || ! folder.isValid())
        return {};

    Project::Ptr result;

    {
        // Held from the checks to the insertion, so that two threads adding the same file can't
        // both list it.
        const juce::ScopedLock sl (listLock);

        if (auto known = getProjectForFile (f))
            return known;

        Project::Ptr p = new Project (f);

        if (! p->isValid())
            return {};

        // The number is known only once the file has been opened, hence this second check. A copy
        // of a listed project in another folder passes the check by file but has the same number:
        // the listed project is returned and the copy isn't added.
        if (auto sameNumber = getProject (p->getProjectId()))
            return sameNumber;

        juce::ValueTree node (IDs::PROJECT);
        node.setProperty (IDs::file, f.getFullPathName(), nullptr);
        // An index of -1 appends the node; 0 puts it first.
        folder.addChild (node, index, nullptr);
        giveUids (folders);

        // The node holds this very object, so that nothing reads the file twice.
        node.setProperty (IDs::project, juce::var (p.get()), nullptr);
        result = getProjectForFile (f);
    }

    // A caller adding several files passes false and saves once at the end, as initialise() does.
    if (saveListAfterwards)
        saveList();

    return result;
}

void ProjectManager::removeProject (const juce::File& f)
{
    FERVALINE_CRASH_TRACER
    const juce::ScopedLock sl (listLock);

    // This reference keeps the project alive after its node is gone, since the host is still told
    // about it below.
    auto p = getProjectForFile (f);

    if (p == nullptr)
        return;

    auto& host = ProjectHost::get();

    // When the tabs don't close, nothing has been changed yet and the project stays listed.
    if (! host.closeEditTabsForProject (*p))
        return;

    auto node = findNodeFor (*p);

    // A project known only from the temporary list has no node to remove.
    if (node.isValid())
        node.getParent().removeChild (node, nullptr);

    saveList();
    host.projectRemoved (*p);
    Clipboard::removeClipsWithMissingSourcesFromAnyThread();
    host.refreshProjectViews();
    // Has to follow the removal from the tree: addToRecentProjects() ignores a file that is still
    // listed.
    addToRecentProjects (f);
}

void ProjectManager::updateProjectFile (const Project& p, const juce::String& newPath)
{
    const juce::ScopedLock sl (listLock);
    auto node = findNodeFor (p);

    // Changes the tree only. The new path reaches the settings with the next saveList().
    if (node.isValid())
        node.setProperty (IDs::file, newPath, nullptr);
}

void ProjectManager::saveAllProjects()
{
    const juce::ScopedLock sl (listLock);

    // getAllProjects() opens listed projects that weren't open yet, so they are saved as well, all
    // under the list lock.
    for (auto& p : getAllProjects (folders))
        p->save();
}

//==============================================================================
bool ProjectManager::isInTree (const juce::File& f)
{
    // The lookup finds temporary projects too, so a result alone doesn't mean the file is listed;
    // having a parent folder does.
    if (auto p = getProjectForFile (f))
        return findFolderContaining (*p).isValid();

    return false;
}

static juce::StringArray readRecentPaths()
{
    juce::StringArray paths;
    // Entries are separated by semicolons, and blank ones are dropped: "/a; ;/b" gives "/a" and
    // "/b".
    paths.addTokens (ProjectHost::get().getSettingValue (SettingKeys::recentProjects).toString(), ";", {});
    paths.trim();
    paths.removeEmptyStrings();
    return paths;
}

juce::StringArray ProjectManager::getRecentProjects (bool namesOnly)
{
    const juce::ScopedLock sl (listLock);
    auto paths = readRecentPaths();

    // New paths are appended, so the oldest are at the front: of ten, the first two go. This
    // happens before the filter below, so fewer than maxRecentProjects may remain. The stored
    // setting isn't changed.
    while (paths.size() > maxRecentProjects)
        paths.remove (0);

    // Backwards, so that removing a path doesn't shift those still to be tested.
    for (int i = paths.size(); --i >= 0;)
    {
        if (! juce::File::isAbsolutePath (paths[i]) || ! juce::File (paths[i]).existsAsFile() || isInTree (juce::File (paths[i])))
            paths.remove (i);
    }

    if (namesOnly)
        for (auto& p : paths)
            p = juce::File (p).getFileNameWithoutExtension();

    return paths;
}

void ProjectManager::addToRecentProjects (const juce::File& f)
{
    const juce::ScopedLock sl (listLock);
    auto paths = readRecentPaths();

    // A path already in the list keeps its place instead of moving to the end.
    if (paths.contains (f.getFullPathName()) || isInTree (f))
        return;

    paths.add (f.getFullPathName());
    ProjectHost::get().setSettingValue (SettingKeys::recentProjects, paths.joinIntoString (";"));
}

//==============================================================================
Project::Ptr ProjectManager::createProjectFile (const juce::File& f, juce::ValueTree folder)
{
    FERVALINE_CRASH_TRACER
    const juce::ScopedLock sl (listLock);
    auto& host = ProjectHost::get();

    Project::Ptr p = new Project (f);
    p->createNewProjectId();
    // Cut at the last dot, so "Song.1.fervaline" is named "Song.1".
    p->setName (f.getFileName().upToLastOccurrenceOf (".", false, false));
    p->setDescription (TRANS ("Created") + ": " + juce::Time::getCurrentTime().toString (true, true));

    // The project is returned even though it is neither saved nor listed, so a result that isn't
    // null doesn't prove that it is in the tree.
    if (! p->save())
        return p;

    // Needs the saved file, since addProjectToFolder() opens it afresh. The object it returns is
    // the one the tree holds, so the work below is done on that one, and it replaces p as the
    // result.
    if (auto listed = addProjectToFolder (f, true, -1, folder))
    {
        // The project returned may be one already known, with items of its own; the default Edit
        // is made only for an empty one.
        if (listed->getNumItems() == 0)
        {
            if (auto edit = listed->createNewEdit())
                edit->setDescription ("(" + TRANS ("Created as the default edit for this project") + ")");

            listed->save();
        }

        listed->createDefaultMediaFolders();
        listed->sortMediaIntoFolders();
        host.showProjectInProjectsTab (*listed);
        p = listed;
    }

    host.refreshProjectViews();
    saveList();
    return p;
}

Project::Ptr ProjectManager::createNewProject (const juce::String& name, const juce::File& parentFolder, juce::ValueTree folder)
{
    FERVALINE_CRASH_TRACER

    if (name.isEmpty())
        return {};

    auto& host = ProjectHost::get();
    const auto title = TRANS ("Create project");
    const auto legalName = makeLegalFileName (name);
    // The project gets a folder of its own name: "Song" in "/Music" becomes
    // "/Music/Song/Song.fervaline".
    auto projectFile = parentFolder.getChildFile (legalName).getChildFile (legalName + projectExtension);

    if (projectFile.exists())
    {
        if (! host.askOkCancel (title, TRANS ("This file already exists - do you want to open it?"), TRANS ("Open"), TRANS ("Cancel")))
            return {};

        return addProjectToFolder (projectFile, true, -1, folder);
    }

    auto projectFolder = projectFile.getParentDirectory();
    projectFolder.createDirectory();

    // A folder just made has no children, so the question comes up only for one that was there
    // before and holds something.
    if (projectFolder.getNumberOfChildFiles (juce::File::findFilesAndDirectories) > 0)
    {
        auto answer = host.askYesNoCancel (title,
                                           TRANS ("The directory in which you're trying to create this project is not empty.") + "\n\n"
                                             + TRANS ("It's sensible to keep each project in its own directory, so would you like to create a new subdirectory for it called \"XZZX\"?")
                                                 .replace ("XZZX", legalName),
                                           TRANS ("Create a new subdirectory"), TRANS ("Use this directory anyway"), TRANS ("Cancel"));

        // 0 cancels and 1 makes the subfolder; another answer leaves projectFile where it is, in
        // the folder that isn't empty.
        if (answer == 0)
            return {};

        if (answer == 1)
        {
            auto sub = projectFolder.getChildFile (legalName);

            // A subfolder that exists but is empty is used as it is. "Song" then ends up as
            // "/Music/Song/Song/Song.fervaline".
            if (sub.isDirectory() && sub.getNumberOfChildFiles (juce::File::findFilesAndDirectories) > 0)
            {
                host.showWarning (title, TRANS ("The directory already existed and wasn't empty, so the project couldn't be created."));
                return {};
            }

            if (! sub.isDirectory() && ! sub.createDirectory())
            {
                host.showWarning (title, TRANS ("Couldn't create the new directory") + ":\n\n" + sub.getFullPathName());
                return {};
            }

            projectFile = sub.getChildFile (projectFile.getFileName());
        }
    }

    // Making the empty file first finds a place that can't be written to while there is still a
    // message to show; createProjectFile() shows none when its save fails.
    if (! projectFile.create().wasOk())
    {
        host.showWarning (title, TRANS ("Couldn't write to the file") + ":\n\n" + projectFile.getFullPathName());
        return {};
    }

    return createProjectFile (projectFile, folder);
}

Project::Ptr ProjectManager::createNewProjectFromTemplate (const juce::String& name, const juce::File& parentFolder,
                                                           const juce::File& templateArchive, juce::ValueTree folder)
{
    FERVALINE_CRASH_TRACER
    auto& host = ProjectHost::get();
    // Never unpacks into an existing folder: if "Song" is there, "Song (2)" is used.
    auto target = parentFolder.getNonexistentChildFile (makeLegalFileName (name), {}, true);

    if (! target.createDirectory())
        return {};

    juce::StringArray written;

    if (! host.unpackArchive (templateArchive, target, written))
        return {};

    juce::File projectFile;

    // The first project file that qualifies is taken; further ones stay on disk without being
    // listed.
    for (auto& path : written)
    {
        // Only what landed inside the new folder counts.
        if (juce::File::isAbsolutePath (path))
        {
            juce::File f (path);

            if (f.hasFileExtension (projectExtension) && isInsideFolder (f, target) && f.existsAsFile())
            {
                projectFile = f;
                break;
            }
        }
    }

    if (projectFile == juce::File())
        return {};

    {
        const juce::ScopedLock sl (listLock);
        // Opened directly instead of through addProjectToFolder(), because it still has the
        // template's number. If a listed project has that number too, addProjectToFolder() would
        // return that project and leave this one out.
        Project::Ptr unpacked = new Project (projectFile);

        if (! unpacked->isValid() || unpacked->isReadOnly())
            return {};

        // Read before createNewProjectId() replaces it, as the redirection needs both numbers.
        auto oldNumber = unpacked->getProjectId();
        unpacked->createNewProjectId();

        {
            // Lets lookups by the new number find the project while its references are redirected.
            // The scope has to end before addProjectToFolder() is called: that would otherwise
            // find the temporary project by its file, return it as known and never list it.
            ScopedTemporaryProject registration (*unpacked);
            unpacked->redirectReferences (oldNumber, unpacked->getProjectId());
            unpacked->setName (name);
            unpacked->save();
        }

        // Asked of the project again, so that the listing uses the path it has after being renamed
        // and saved.
        projectFile = unpacked->getFile();
    }

    auto p = addProjectToFolder (projectFile, true, -1, folder);

    if (p == nullptr)
        return {};

    host.showProjectInProjectsTab (*p);
    // Counts Edits only, from 1: "Song Edit 1", "Song Edit 2". Items of other types don't use up a
    // number.
    int counter = 0;

    for (int i = 0; i < p->getNumItems(); ++i)
        if (auto item = p->getProjectItemAt (i))
            if (item->getType() == "edit")
                item->setName (name + " " + TRANS ("Edit") + " " + juce::String (++counter), ProjectItem::renameFileToo);

    p->createDefaultMediaFolders();
    p->sortMediaIntoFolders();
    saveList();
    return p;
}

void ProjectManager::initialise()
{
    FERVALINE_CRASH_TRACER
    loadList();

    auto& host = ProjectHost::get();

    if (! (bool) host.getSettingValue (SettingKeys::findExamples))
        return;

    // Cleared before the search, so the examples are offered once, even if none is found or can be
    // added.
    host.setSettingValue (SettingKeys::findExamples, false);

    auto examples = host.getAppDataFolder().getChildFile ("examples")
                        .findChildFiles (juce::File::findFiles, true, juce::String ("*") + projectExtension);
    // Sorted so that the appended ones come in a fixed order. With "Arp", "Beat" and "Welcome" and
    // an empty folder, the first two are appended and "Welcome" is then put at index 0: Welcome,
    // Arp, Beat.
    examples.sort();

    for (auto& f : examples)
        addProjectToFolder (f, false, f.getFileName().containsIgnoreCase (firstExampleName) ? 0 : -1,
                            getActiveProjectsFolder());

    saveList();
}

//==============================================================================
ScopedTemporaryProject::ScopedTemporaryProject (Project& p)  : project (p)
{
    // With the manager gone (late in the shut-down) there is nothing to register with.
    if (auto* manager = ProjectManager::getInstance())
    {
        const juce::ScopedLock tl (manager->temporaryProjectLock);
        manager->temporaryProjects.add (&project);
    }
}

ScopedTemporaryProject::~ScopedTemporaryProject()
{
    // Asks without creating, so that unregistering can't bring a manager into being.
    if (auto* manager = ProjectManager::getInstanceWithoutCreating())
    {
        const juce::ScopedLock tl (manager->temporaryProjectLock);
        // Removes one registration only, so a project registered by two nested objects stays
        // findable until the outer one ends.
        manager->temporaryProjects.removeFirstMatchingValue (&project);
    }
}

} // namespace fervaline_engine
