// The stored project list (the engine setting "projectList"): any text gives a list with the
// standard folders; after a save, a text that was not read whole is kept byte for byte as
// "ProjectList (unreadable).xml", and the saved list reads again with every entry read.

#include "fervaline_FuzzTarget.h"

#include <fervaline_engine/project/fervaline_ProjectHost.h>
#include <fervaline_engine/project/fervaline_ProjectManager.h>
#include <fervaline_engine/utilities/fervaline_OutsideText.h>
#include <fervaline_engine/utilities/fervaline_OutsideXml.h>
#include <fervaline_engine/utilities/fervaline_SettingKeys.h>

using namespace fervaline_engine;

namespace
{
    juce::File keptFile()   { return ProjectHost::get().getAppDataFolder().getChildFile ("ProjectList (unreadable).xml"); }

    int countNodes (const juce::ValueTree& tree)
    {
        int n = 1;

        for (auto child : tree)
            n += countNodes (child);

        return n;
    }

    std::vector<juce::MemoryBlock> makeSeeds()
    {
        juce::String list = "<ROOT><ACTIVE uid=\"1\"><PROJECT file=\"/home/someone/Songs/First.fervaline\" uid=\"11\"/>"
                            "<FOLDER name=\"Old\" uid=\"12\"><PROJECT file=\"/home/someone/Old.fervaline\" uid=\"13\"/></FOLDER></ACTIVE>"
                            "<LIBRARY uid=\"2\"/><TEMP uid=\"3\"/></ROOT>";
        return { juce::MemoryBlock (list.toRawUTF8(), list.getNumBytesAsUTF8()) };
    }

    void runOne (const std::uint8_t* data, size_t size)
    {
        ProjectManager::resetForTests();
        keptFile().deleteFile();

        auto text = OutsideText::fromBytes (data, size);
        ProjectHost::get().setSettingValue (SettingKeys::projectList, text);

        auto* pm = ProjectManager::getInstance();
        pm->loadList();
        const int numRead = countNodes (pm->getFolders());
        pm->saveList();
        ProjectManager::resetForTests();

        if (keptFile().existsAsFile())
            fervaline_fuzz::require (keptFile().loadFileAsString() == text, "the kept list differs from the stored text");

        juce::String error;
        auto saved = OutsideXml::parseTree (ProjectHost::get().getSettingValue (SettingKeys::projectList).toString(), error);
        fervaline_fuzz::require (saved.hasType ("ROOT"), "the saved list does not read again: " + error);
        fervaline_fuzz::require (countNodes (saved) >= numRead, "entries were lost over a save");

        keptFile().deleteFile();
    }
}

FERVALINE_FUZZ_TARGET ("ProjectList", makeSeeds, runOne)
