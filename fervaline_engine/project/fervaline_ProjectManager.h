#pragma once

#include "fervaline_Project.h"
#include "../utilities/fervaline_SingletonHolder.h"
#include "../utilities/fervaline_UnreadableFiles.h"

namespace fervaline_engine
{

//==============================================================================
/**
    The process-wide registry of projects: the user's tree of project folders (active, library,
    temporary and their sub-folders, stored as XML in the engine settings), the recently opened
    projects outside it, and the lookup of any ProjectItemID to its project and item.

    Listed projects are opened on first lookup and then held by their tree nodes.

    A singleton, made on first use and deleted at shut-down (never made again). Any thread: every lookup and
    change of the tree takes the (recursive) list lock, which is always taken before a
    project's own locks.
*/
class ProjectManager  : public juce::DeletedAtShutdown
{
public:
    ProjectManager();
    ~ProjectManager() override;

    // Made once per process: after the shut-down has deleted it getInstance() gives null, and
    // callers do without projects. Tests start afresh with resetForTests().
    FERVALINE_DECLARE_SINGLETON (ProjectManager, SingletonPolicy::createdOnce)

    //==============================================================================
    Project::Ptr getProject (int projectNumber);
    Project::Ptr getProjectForFile (const juce::File&);
    ProjectItem::Ptr getProjectItem (ProjectItemID);
    juce::File findSourceFile (ProjectItemID);

    /** Every project under the node, depth first (opening them). */
    juce::Array<Project::Ptr> getAllProjects (const juce::ValueTree& folder);

    juce::ValueTree getFolders() const                    { return folders; }
    juce::ValueTree getActiveProjectsFolder() const;
    juce::ValueTree getLibraryProjectsFolder() const;
    juce::ValueTree getTempProjectsFolder() const;

    juce::ValueTree findFolderContaining (const Project&) const;
    int indexOfProjectInFolder (const Project&) const;
    bool isLibraryProject (const Project&) const;

    /** The node's open project, opening it on first use; nullptr for other nodes or bad files. */
    Project::Ptr getProjectForNode (juce::ValueTree node);

    //==============================================================================
    /** A stored list that does not read starts an empty one; its text is first kept as
        "ProjectList (unreadable).xml" in the application-data folder, and nothing is saved over
        it while that copy cannot be made. */
    void loadList();
    void saveList();

    /** The name the kept text of a damaged list is given (with " (unreadable)" added). */
    static juce::File getDamagedListFileName();

    void createFolder (juce::ValueTree parent, const juce::String& name);

    /** Lists a project file (or returns the project already known for it or its number). */
    Project::Ptr addProjectToFolder (const juce::File&, bool saveListAfterwards, int index, juce::ValueTree folder);

    /** Takes a project off the list, when its Edit tabs agree to close. */
    void removeProject (const juce::File&);

    void updateProjectFile (const Project&, const juce::String& newPath);
    void saveAllProjects();

    //==============================================================================
    void addToRecentProjects (const juce::File&);
    juce::StringArray getRecentProjects (bool namesOnly);

    static constexpr int maxRecentProjects = 8;

    //==============================================================================
    /** Makes a project in the file (with a new number and a first Edit) and lists it. */
    Project::Ptr createProjectFile (const juce::File&, juce::ValueTree folder);

    /** Makes a project named so in its own folder under parentFolder, asking the user where
        needed (all boxes are titled "Create project"). */
    Project::Ptr createNewProject (const juce::String& name, const juce::File& parentFolder, juce::ValueTree folder);

    /** Unpacks a template archive into a new folder under parentFolder and lists the project
        found in it, renumbered and named; nullptr when that fails or was aborted. */
    Project::Ptr createNewProjectFromTemplate (const juce::String& name, const juce::File& parentFolder,
                                               const juce::File& templateArchive, juce::ValueTree folder);

    /** Unpacks an Edit archive into a new folder inside one the user chooses and lists every
        project found in it in the given folder node. Message thread. */
    void unpackArchiveFile (const juce::File& archive, juce::ValueTree folder);

    /** Loads the list and, once, adds the example projects. */
    void initialise();

    /** Example projects whose file name holds this go first. */
    static constexpr const char* firstExampleName = "Welcome";

private:
    friend class ScopedTemporaryProject;

    //==============================================================================
    juce::ValueTree folders;
    juce::CriticalSection listLock, temporaryProjectLock;   // any thread: the list lock, then the temporary list's, then a project's
    juce::Array<Project*> temporaryProjects;
    UnreadableFiles::PendingCopy damagedList;       // guarded by listLock

    template <typename Predicate>
    Project::Ptr findProject (const juce::ValueTree& node, Predicate&&);

    juce::ValueTree findNodeFor (const Project&) const;
    void giveUids (juce::ValueTree);
    void addStandardFolders();
    bool isInTree (const juce::File&);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProjectManager)
};

//==============================================================================
/**
    Registers a project that is being set up, so that lookups by number and file find it
    before it is listed. Lives on the stack of the code setting the project up.
*/
class ScopedTemporaryProject
{
public:
    explicit ScopedTemporaryProject (Project&);
    ~ScopedTemporaryProject();

private:
    Project& project;

    JUCE_DECLARE_NON_COPYABLE (ScopedTemporaryProject)
};

} // namespace fervaline_engine
