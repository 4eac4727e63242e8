#include "ActionContext.h"

#include "../edit/StripWindow.h"
#include "../edit/TrackComponentHolder.h"
#include "../mainwindow/EditTab.h"
#include "../mainwindow/MainWindow.h"
#include "../mainwindow/MainWindowContent.h"
#include "../mainwindow/TabBase.h"
#include "../mainwindow/WindowManager.h"

#include <fervaline_engine/model/clips/fervaline_AudioClipBase.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tracks/fervaline_Track.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>

using namespace fervaline_engine;

namespace ActionContext
{

Edit* getCurrentEdit()
{
    if (auto* manager = WindowManager::getInstance())
        return manager->getCurrentEdit();

    return nullptr;
}

MainWindow* getMainWindow()
{
    if (auto* manager = WindowManager::getInstance())
        return manager->getActiveOrFirstMainWindow();

    return nullptr;
}

EditTab* getActiveEditTab()
{
    auto* manager = WindowManager::getInstance();
    auto* edit = getCurrentEdit();

    if (manager == nullptr || edit == nullptr)
        return nullptr;

    for (auto* window : manager->getWindows())
        if (auto* content = window->getContent())
            if (auto* tab = content->getEditTabFor (*edit))
                return tab;

    return nullptr;
}

EditViewState* getActiveEditViewState()
{
    if (auto* tab = getActiveEditTab())
        return tab->getEditViewState();

    return nullptr;
}

TransportControl* getActiveTransport()
{
    if (auto* tab = getActiveEditTab())
        return tab->getTransport();

    return nullptr;
}

EditTab* getCurrentEditTabOfMainWindow()
{
    if (auto* window = getMainWindow())
        if (auto* content = window->getContent())
            return dynamic_cast<EditTab*> (content->getCurrentTab());

    return nullptr;
}

StripWindow* getActiveEditWindow()
{
    if (auto* tab = getCurrentEditTabOfMainWindow())
        return tab->getStripWindow();

    return nullptr;
}

//==============================================================================
namespace
{
    // Components in tree order stand for the order in which they were made.
    SelectionManager* findManagerBelow (juce::Component& c)
    {
        if (c.isShowing())
        {
            if (auto* holder = dynamic_cast<SelectionManager::ComponentWithSelectionManager*> (&c))
                if (auto* sm = holder->getSelectionManager())
                    return sm;

            if (auto* tab = dynamic_cast<TabBase*> (&c))
                if (auto* sm = tab->getSelectionManager())
                    return sm;
        }

        for (auto* child : c.getChildren())
            if (auto* sm = findManagerBelow (*child))
                return sm;

        return nullptr;
    }

    template <typename Type>
    juce::Array<Type*> getSelectedInActiveEditTab()
    {
        auto* tab = getActiveEditTab();

        if (tab == nullptr || tab->getEdit() == nullptr)
            return {};

        tab->getEdit()->startUndoTransactionTimer();

        if (auto* sm = tab->getSelectionManager())
            return sm->getSelectedObjectsOf<Type>();

        return {};
    }
}

SelectionManager* getCurrentSelectionManager()
{
    if (auto* focused = juce::Component::getCurrentlyFocusedComponent())
        if (auto* sm = findManagerBelow (*focused->getTopLevelComponent()))
            return sm;

    if (auto* window = getMainWindow())
        if (auto* content = window->getContent())
            if (auto* tab = content->getCurrentTab())
                return tab->getSelectionManager();

    return nullptr;
}

SelectableList getCurrentlySelectedObjects()
{
    if (auto* sm = getCurrentSelectionManager())
    {
        const juce::ScopedLock sl (sm->getLock());
        return sm->getSelectedObjects();
    }

    return {};
}

juce::Array<AudioClipBase*> getSelectedAudioClipsInActiveEditTab()  { return getSelectedInActiveEditTab<AudioClipBase>(); }
juce::Array<Track*> getSelectedTracksInActiveEditTab()              { return getSelectedInActiveEditTab<Track>(); }
juce::Array<Clip*> getSelectedClipsInActiveEditTab()                { return getSelectedInActiveEditTab<Clip>(); }

void restartUndoTimer()
{
    if (auto* edit = getCurrentEdit())
        edit->startUndoTransactionTimer();
}

void showTranslatedBubble (const juce::String& untranslatedText)
{
    ApplicationServices::get().showBubbleMessage (TRANS (untranslatedText));
}

int getTrackAreaHeight()
{
    if (auto* window = getActiveEditWindow())
        return window->getTrackStack().getHeight();

    return 0;
}

}
