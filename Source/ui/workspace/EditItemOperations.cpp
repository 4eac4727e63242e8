/*
 * Looks into an Edit's file without opening it in a tab, to list the project items it uses or to
 * bring in those from elsewhere. Each operation loads its own short-lived Edit through
 * openForInspection and does nothing when that gives null. askToImportExternalFiles is the
 * interactive way in: it asks, closes open tabs when the Edit will be rewritten, and then calls
 * importExternalFilesForEditItem.
 */
#include "EditItemOperations.h"
#include "MediaListComponent.h"
#include "../mainwindow/MainWindow.h"
#include "../mainwindow/WindowManager.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/project/fervaline_Exportable.h>
#include <fervaline_engine/project/fervaline_ProjectManager.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>

using namespace fervaline_engine;

namespace EditItemOperations
{

namespace
{
    std::unique_ptr<Edit> openForInspection (ProjectItem& editItem)
    {
        const auto file = editItem.getSourceFile();

        // A missing file would start a new, empty Edit: nothing to inspect.
        if (editItem.getType() != "edit" || file == juce::File() || ! file.existsAsFile())
            return {};

        return std::make_unique<Edit> (Edit::noPlayback | Edit::noProxies | Edit::noExternalPlugins,
                                       nullptr, 1, editItem.getID(), file);
    }
}

juce::Array<ReferencedMaterial> findMaterialReferencedByEdit (ProjectItem& editItem)
{
    juce::Array<ReferencedMaterial> list;
    auto edit = openForInspection (editItem);
    // The manager is not created just for this; without one no item could be looked up and the
    // list stays empty.
    auto* projects = ProjectManager::getInstanceWithoutCreating();

    if (edit == nullptr || projects == nullptr)
        return list;

    juce::Array<Exportable*> exportables;
    edit->collectExportables (exportables);

    for (int i = exportables.size(); --i >= 0;)
    {
        // The three arrays run in parallel: index j gives an item, where its used part starts and
        // how long that part is.
        juce::Array<ProjectItemID> items;
        juce::Array<double> starts, lengths;
        exportables.getUnchecked (i)->getReferencedItems (items, starts, lengths);

        for (int j = 0; j < items.size(); ++j)
        {
            auto item = projects->getProjectItem (items[j]);

            if (item == nullptr)
                continue;

            // A use that starts at 8 s and lasts 5 s in a 10 s item is cut to 8 .. 10.001 s. A
            // negative length counts as 0.
            const juce::Range<double> whole (0.0, item->getLength() + 0.001);
            const auto used = whole.getIntersectionWith (juce::Range<double>::withStartAndLength (starts[j], juce::jmax (0.0, lengths[j])));

            // An item met before gets a further range in its existing entry. The ranges are not
            // merged, so they may overlap or repeat.
            auto entry = std::find_if (list.begin(), list.end(), [&] (auto& m) { return m.itemID == items[j]; });

            if (entry == list.end())
                list.add ({ items[j], { used } });
            else
                entry->usedRanges.add (used);
        }
    }

    return list;
}

void showMaterialReferencedByEdit (ProjectItem& editItem)
{
    auto* mediaList = MediaListComponent::findInMainWindow();

    if (mediaList == nullptr)
        return;

    juce::Array<ProjectItemID> ids;
    juce::String editName = editItem.getName();

    // The name held in the Edit is preferred to the item's. This Edit is gone before
    // findMaterialReferencedByEdit loads its own.
    if (auto edit = openForInspection (editItem))
        editName = edit->getName();

    for (auto& m : findMaterialReferencedByEdit (editItem))
        ids.add (m.itemID);

    mediaList->clear();
    // XZZX is replaced after the translation, so a translated text has to keep that marker.
    mediaList->addItems (ids, TRANS ("All material referenced by edit 'XZZX'").replace ("XZZX", editName), nullptr);
}

int importExternalFilesForEditItem (ProjectItem& editItem, bool updateEdit)
{
    auto edit = openForInspection (editItem);

    if (edit == nullptr)
        return 0;

    const auto numFound = edit->importExternalMedia (updateEdit);

    // The file is rewritten only when the clips were to be updated and something was found.
    if (updateEdit && numFound > 0)
        edit->save ({ .showMessageOnError = true });

    return numFound;
}

bool closeEditTabsForItem (ProjectItemID id)
{
    // Windows are asked in turn; tabs closed before one refuses stay closed. Without a window
    // manager there is nothing to close and the result is true.
    if (auto* manager = WindowManager::getInstance())
        for (auto* window : manager->getWindows())
            if (! window->closeEditTabsFor (id, false, true))
                return false;

    return true;
}

void askToImportExternalFiles (ProjectItem& editItem)
{
    const auto file = editItem.getSourceFile();

    if (file == juce::File() || ! file.existsAsFile())
        return;

    auto& services = ApplicationServices::get();
    const auto title = TRANS ("Import External Files...");

    // 1 updates the Edit, 0 cancels, and any other answer imports the files and leaves the Edit as
    // it is.
    const auto answer = services.showYesNoCancelBox (title, TRANS ("Do you also want to update the clips in this edit to point at the newly imported items?"),
                                                     TRANS ("Update Edit"), TRANS ("Just Import Files"), TRANS ("Cancel"));

    if (answer == 0)
        return;

    // An open tab would write its own, older version over the updated file.
    if (answer == 1 && ! closeEditTabsForItem (editItem.getID()))
        return;

    if (importExternalFilesForEditItem (editItem, answer == 1) == 0)
        services.showWarningMessage (title, TRANS ("No external clips were found in this edit."));
}

}
