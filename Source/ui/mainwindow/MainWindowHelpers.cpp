#include "MainWindowHelpers.h"
#include "MainWindow.h"
#include "MainWindowContent.h"
#include "TabBase.h"
#include "WindowManager.h"
#include "../LookAndFeelInstances.h"
#include "../../misc/ApplicationHelpers.h"

#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>
#include <fervaline_engine/utilities/fervaline_OutsideXml.h>

namespace
{
    void rebuildWindows()
    {
        // Every tab builds its content again, so that texts and sizes follow the change.
        if (auto* manager = WindowManager::getInstance())
        {
            for (auto* window : manager->getWindows())
            {
                if (auto* content = window->getContent())
                {
                    for (auto* tab : content->getTabs())
                        tab->createContent();

                    content->refreshTabButtons();
                }
            }
        }

        auto& desktop = juce::Desktop::getInstance();

        for (int i = desktop.getNumComponents(); --i >= 0;)
        {
            if (auto* c = desktop.getComponent (i))
            {
                c->repaint();
                c->sendLookAndFeelChange();
                refreshPropertyComps (*c);
            }
        }
    }
}

void refreshUserInterface()
{
    if (auto* lookAndFeels = LookAndFeelInstances::getInstanceWithoutCreating())
        lookAndFeels->updateFonts();

    // The windows on the next turn of the message loop: the change often comes from a widget of
    // a tab that they build again, which must not go while its own callback runs.
    juce::MessageManager::callAsync (rebuildWindows);
}

bool getAskBeforeSaving()
{
    return (bool) fervaline_engine::GlobalFunctions::getSettingValue (fervaline_engine::SettingKeys::askBeforeSaving);
}

void setAskBeforeSaving (bool shouldAsk)
{
    fervaline_engine::GlobalFunctions::setSettingValue (fervaline_engine::SettingKeys::askBeforeSaving, shouldAsk);
}

juce::ValueTree findTreeChildWithProperty (const juce::ValueTree& tree, const juce::Identifier& property,
                                           const juce::var& value)
{
    // An explicit stack: trees from files may be deep.
    juce::Array<juce::ValueTree> pending;

    for (int i = tree.getNumChildren(); --i >= 0;)
        pending.add (tree.getChild (i));

    while (! pending.isEmpty())
    {
        auto node = pending.removeAndReturn (pending.size() - 1);

        if (node.hasProperty (property) && node[property] == value)
            return node;

        for (int i = node.getNumChildren(); --i >= 0;)
            pending.add (node.getChild (i));
    }

    return {};
}

void setNameIfMissing (juce::ValueTree& tree, const juce::var& name)
{
    static const juce::Identifier nameProperty ("name");

    if (! tree.hasProperty (nameProperty))
        tree.setProperty (nameProperty, name, nullptr);
}

bool saveTreeToXmlFile (const juce::File& file, const juce::ValueTree& tree)
{
    return writeValueTreeToXmlFile (file, tree);
}

juce::ValueTree loadXmlDocument (const juce::String& text)
{
    juce::String error;
    return fervaline_engine::OutsideXml::parseTree (text, error);
}
