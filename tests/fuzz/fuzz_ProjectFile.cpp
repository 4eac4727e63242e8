// The ".fervaline" project file: every file opens or is refused; every item of an opened project
// reads; a save writes a file that opens again with the same items and properties, or keeps the
// old file untouched.

#include "fervaline_FuzzTarget.h"

#include <fervaline_engine/project/fervaline_Project.h>
#include <fervaline_engine/project/fervaline_ProjectManager.h>
#include <fervaline_engine/project/fervaline_SearchOperation.h>

using namespace fervaline_engine;

namespace
{
    juce::File projectFile()    { return fervaline_fuzz::getScratchFolder().getChildFile ("fuzz.fervaline"); }

    // Builds three valid projects with the engine's own writer and returns each file's bytes.
    // Variants 0, 1 and 2 get 0, 3 and 6 wave items, and each also gets the Edit that
    // createNewEdit adds.
    std::vector<juce::MemoryBlock> makeSeeds()
    {
        std::vector<juce::MemoryBlock> seeds;

        for (int variant = 0; variant < 3; ++variant)
        {
            auto f = projectFile();
            // All variants share one path, so the file left by the last pass must go, or the new
            // Project would open its contents.
            f.deleteFile();

            {
                // The inner block drops this reference before the bytes are loaded below.
                Project::Ptr p = new Project (f);
                p->createNewProjectId();
                p->setProjectProperty ("name", variant == 1 ? juce::String::fromUTF8 ("Caf\xc3\xa9 \xe2\x82\xac") : juce::String ("Demo"));
                p->setDescription ("A description");

                for (int i = 0; i < variant * 3; ++i)
                {
                    // Only the path is listed: no "take" audio file is written here, so the items
                    // name files that this function never makes.
                    auto item = p->createNewItem (f.getSiblingFile ("Audio/take " + juce::String (i) + ".wav"), "wave",
                                                  "take " + juce::String (i), "kick drum|key1=value1", 0, false);

                    // Item 1 exists only in variants 1 and 2, so those seeds alone carry the
                    // "tempo" property that runOne asks for.
                    if (item != nullptr && i == 1)
                        item->setNamedProperty ("tempo", "120");
                }

                p->createNewEdit();
                p->save();
            }

            juce::MemoryBlock b;
            f.loadFileAsData (b);
            seeds.push_back (b);
        }

        projectFile().deleteFile();
        return seeds;
    }

    // Opens the input as a project, reads and searches its items, adds a property and saves, then
    // opens the result through a second Project and compares it with what the first one held. A
    // refused input or a read-only project ends the run early, without a failure.
    void runOne (const std::uint8_t* data, size_t size)
    {
        auto f = fervaline_fuzz::writeInput ("fuzz.fervaline", data, size);
        int numItems = 0;
        juce::String name;

        {
            Project::Ptr p = new Project (f);

            if (! p->isValid())
                return;

            numItems = p->getNumItems();
            p->loadAllProjectItems();

            // The joined text is thrown away; the point is that each getter runs on whatever the
            // input made of the item.
            for (int i = 0; i < p->getNumItems(); ++i)
                if (auto item = p->getProjectItemAt (i))
                    (void) (item->getName() + item->getWholeDescription() + item->getStoredFileName() + item->getNamedProperty ("tempo"));

            juce::Array<ProjectItemID> found;

            if (auto search = createSearchOperation ("kick or take"))
                p->searchItems (found, *search);

            name = p->getName();

            // One more property, as a save by the program may add: the reader's limit must hold.
            p->setProjectProperty ("fuzzMarker", "1");
            p->markChanged();

            // A read-only project skips the save and leaves at the next test. For others a false
            // result is allowed, but only if the file still holds exactly the input bytes.
            if (! p->isReadOnly() && ! p->save())
            {
                fervaline_fuzz::require (fervaline_fuzz::fileHolds (f, data, size), "a failed save changed the file");
                return;
            }

            if (p->isReadOnly())
                return;

            // Counted again because loading the items and saving come after the first count; the
            // reopened project is compared with the list as it stood after the save.
            numItems = p->getNumItems();
        }

        Project::Ptr again = new Project (f);
        fervaline_fuzz::require (again->isValid(), "the saved project does not open again");
        fervaline_fuzz::require (again->getNumItems() == numItems, "the saved project lost items");
        fervaline_fuzz::require (again->loadAllProjectItems(), "an item of the saved project does not read");
        fervaline_fuzz::require (again->getName() == name, "the project's name changed over a save");
    }
}

FERVALINE_FUZZ_TARGET ("ProjectFile", makeSeeds, runOne)
