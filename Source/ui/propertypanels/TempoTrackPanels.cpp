/*
 * Gives the panels of the tempo track stateless helpers that reach from a model object to the user
 * interface around it. The window lookups walk a chain from the window manager through the edit
 * tab, and quietly stop when a link is missing. Finding the curve editor has a second route as
 * well, a search through the windows on the desktop.
 */
#include "TempoTrackPanels.h"
#include "PluginRowSetters.h"
#include "../macros/FervalineCommandManager.h"
#include "../edit/StripWindow.h"
#include "../edit/TempoCurveEditor.h"
#include "../edit/TrackComponent.h"
#include "../edit/TrackComponentHolder.h"
#include "../edit/TrackItemHolder.h"
#include "../mainwindow/EditTab.h"
#include "../mainwindow/WindowManager.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tempo/fervaline_TempoSequence.h>
#include <fervaline_engine/model/tracks/fervaline_TempoTrack.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>

namespace
{
    // Searches depth first, testing a component before its children, so the first match in child
    // order wins. Comparing the sequence's address keeps an editor of another sequence from
    // matching.
    TempoCurveEditor* findEditorIn (juce::Component& c, fervaline_engine::TempoSequence& sequence)
    {
        if (auto* e = dynamic_cast<TempoCurveEditor*> (&c); e != nullptr && &e->getTempoSequence() == &sequence)
            return e;

        for (auto* child : c.getChildren())
            if (auto* e = findEditorIn (*child, sequence))
                return e;

        return nullptr;
    }
}

namespace TempoTrackPanels
{

void invokeCommand (juce::CommandID id)
{
    if (auto* commands = FervalineCommandManager::getInstance())
        commands->invokeCommand (id, false);
}

std::optional<double> readNumber (const juce::var& value)
{
    if (auto n = PluginRowSetters::readFiniteNumber (value))
        return (double) *n;

    return std::nullopt;
}

void showTimeRange (fervaline_engine::Edit& edit, double start, double end)
{
    if (auto* windows = WindowManager::getInstance())
        if (auto* tab = windows->findEditTabFor (edit))
            if (auto* viewState = tab->getEditViewState())
                viewState->setVisibleTimeRange (start, end, false);
}

TempoCurveEditor* findTempoCurveEditor (fervaline_engine::TempoSequence& sequence)
{
    // Any null link, or a lane whose curve editor is of another type, falls through to the desktop
    // search instead of returning null at once.
    if (auto* edit = sequence.getEdit())
        if (auto* windows = WindowManager::getInstance())
            if (auto* tab = windows->findEditTabFor (*edit))
                if (auto* strip = tab->getStripWindow())
                    if (auto* track = strip->getTrackStack().findTrackComponentFor (edit->getTempoTrack()))
                        if (auto* e = dynamic_cast<TempoCurveEditor*> (track->getLane().getCurveEditor()))
                            return e;

    // Edit windows outside a main window (and tests) show theirs too.
    auto& desktop = juce::Desktop::getInstance();

    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* e = findEditorIn (*desktop.getComponent (i), sequence))
            return e;

    return nullptr;
}

void deselectEverywhere (const fervaline_engine::SelectableList& objects)
{
    // Deselecting can shrink the list passed in, so the loop runs over a temporary copy, which the
    // range-for keeps alive until it ends.
    for (auto* s : fervaline_engine::SelectableList (objects))
        fervaline_engine::SelectionManager::deselectFromAllManagers (s);
}

}
