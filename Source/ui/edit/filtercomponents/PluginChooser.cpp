/*
 * Asks the user for a plug-in and makes the one chosen. The settings decide which tree of known
 * plug-ins is built and whether it is shown as a menu or as a tree pop-up; either way the answer
 * is a FilterType inside that tree, and createFilter() must run before the tree goes. The
 * text-only kind skips the tree and has a menu of its own.
 */
#include "PluginChooser.h"
#include "FilterPopup.h"
#include "PluginChooserMenus.h"
#include "PluginChooserSettings.h"

#include "ui/plugins/PluginLibrary.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/plugins/fervaline_AudioFilterCache.h>
#include <fervaline_engine/plugins/fervaline_FilterManager.h>
#include <fervaline_engine/plugins/fervaline_TextFilter.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>

using namespace fervaline_engine;

namespace
{
    // The values are those stored in the "filterSelection" setting, so renumbering them would
    // change what a saved setting means.
    enum Presentation
    {
        popupMenu = 0,
        popupTree = 1,
        customPopupMenu = 2,
        customPopupTree = 3,
        tagMenu = 4
    };

    AudioFilter::Ptr chooseFromTree (std::unique_ptr<FilterSubset> root, Edit& edit)
    {
        FilterPopup popup (std::move (root));
        popup.show();
        popup.enterModalState (true);
        popup.runModalLoop();

        // The pop-up owns the tree, so the plug-in is made while it is still there.
        auto* chosen = popup.getChosenType();
        return chosen != nullptr ? chosen->createFilter (edit) : nullptr;
    }
}

std::unique_ptr<FilterSubset> createPluginChooserRoot (int kind, Edit& edit)
{
    const auto selection = PluginChooserSettings::getFilterSelection();
    std::unique_ptr<juce::KnownPluginList::PluginTree> tree;

    // The tag menu takes the ordinary tree below: it arranges entries by tag itself and uses the
    // tree only to look up types and racks.
    if (selection == customPopupMenu || selection == customPopupTree)
    {
        juce::SharedResourcePointer<PluginLibrary> library;
        tree = library->createCustomPluginTree();
    }
    else
    {
        tree = juce::KnownPluginList::createTree (FilterManager::getInstance()->getKnownPluginList().getTypes(),
                                                  PluginChooserSettings::getFilterSortMethod());
    }

    if (tree == nullptr)
        return {};

    // Instruments go before the FilterSubset is built, so no folder or item is made for them.
    if (kind == 2)
        removeInstrumentsFromTree (*tree);

    return std::make_unique<FilterSubset> (edit, *tree, kind);
}

AudioFilter::Ptr showPluginChooser (int kind, Edit& edit)
{
    auto& services = ApplicationServices::get();

    if (kind == 1)
    {
        // 1 is the id createTextPluginMenu() gives its single item; any other result counts as no
        // choice.
        if (services.showMenu (createTextPluginMenu()) != 1)
            return {};

        return edit.getPluginCache().getOrCreateFilterFor (TextFilter::createState());
    }

    auto root = createPluginChooserRoot (kind, edit);

    if (root == nullptr)
        return {};

    const auto selection = PluginChooserSettings::getFilterSelection();

    if (selection == popupMenu || selection == customPopupMenu || selection == tagMenu)
    {
        // The table holds plain pointers into root, so root must stay alive until the chosen type
        // has made its plug-in.
        PluginMenuTable table;
        juce::PopupMenu menu;

        if (selection == tagMenu)
        {
            juce::SharedResourcePointer<PluginLibrary> library;
            menu = createPluginTagMenu (*root, *library, PluginChooserSettings::showsAllPlugins(), table);
        }
        else
        {
            menu = createPluginMenu (*root, table);
        }

        auto* chosen = table.getTypeForResult (services.showMenu (menu));
        return chosen != nullptr ? chosen->createFilter (edit) : nullptr;
    }

    // Every other setting value, unknown numbers included, gets the tree pop-up. It takes over
    // root, which is empty from here on.
    return chooseFromTree (std::move (root), edit);
}
