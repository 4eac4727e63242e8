/*
 * Builds Edits from small XML strings and drives the property pane over a selection of their
 * tracks, so that tests can check both the rows on show and the values behind them. A test calls
 * open() first, since the other helpers use the Edit, manager and holder that it sets up. From
 * there two paths lead to the panel classes: select() changes the manager's selection and lets the
 * pane follow, after which rowNamed() picks a row out of it, while set() and get() hand a list
 * from selectionOf() straight to the class without touching the pane. Tracks are named by strings
 * throughout, and an unknown name throws.
 */
#pragma once

#include "../support/ComponentTestHelpers.h"
#include "../support/MouseDriver.h"
#include "../support/WindowTest.h"
#include "support/fervaline_TestSupport.h"

#include "ui/ColourScheme.h"
#include "ui/propertypanels/ButtonComp.h"
#include "ui/propertypanels/ButtonPropertyComp.h"
#include "ui/propertypanels/DetailComponentHolder.h"
#include "ui/propertypanels/HueComp.h"
#include "ui/propertypanels/HuePropertyComp.h"
#include "ui/propertypanels/PropertyPanelClasses.h"
#include "ui/propertypanels/SelectedObjects.h"
#include "ui/propertypanels/StringPropComp.h"
#include "ui/propertypanels/StringPropertyComp.h"
#include "ui/propertypanels/TrackSelectableClass.h"
#include "projects/TrackPresets.h"

#include <fervaline_engine/model/automation/fervaline_AutomatableParameter.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/edit/fervaline_LFO.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/model/tracks/fervaline_FolderTrack.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>

namespace fervaline_test
{

using namespace fervaline_engine;

/** Edit XML for the track panel tests, and reading their results. */
namespace trackpanels
{
    // The name also forms the mediaId, so track ("A") gives mediaId "1234/A" and names should
    // differ within one Edit. It goes into the XML as it stands, so it must hold no quotes,
    // ampersands or angle brackets.
    inline juce::String track (const juce::String& name, const juce::String& inside = {})
    {
        return "<TRACK name=\"" + name + "\" mediaId=\"1234/" + name + "\">" + inside + "</TRACK>";
    }

    // Nests through its second argument: in folder ("F", track ("A")) the inner track has depth 1
    // and userTracks() lists it as ">A".
    inline juce::String folder (const juce::String& name, const juce::String& inside)
    {
        return "<FOLDERTRACK name=\"" + name + "\" mediaId=\"1234/" + name + "\">" + inside + "</FOLDERTRACK>";
    }

    /** The Edit's audio and folder tracks (not the marker and tempo tracks every Edit has), each
        marked with one ">" per folder above it. */
    inline juce::String userTracks (const Edit& e)
    {
        juce::StringArray names;

        for (auto* t : collectAllTracks (e))
            if (t->isAudioOrFolderTrack())
                names.add (juce::String::repeatedString (">", t->getTrackDepth()) + t->getName());

        return names.joinIntoString (",");
    }

    template <typename RowType>
    RowType& rowNamed (DetailComponentHolder& holder, const juce::String& name)
    {
        auto* panel = holder.getPanel();
        auto* row = panel != nullptr ? panel->getPropertySet().findComponent (name) : nullptr;
        auto* typed = dynamic_cast<RowType*> (row);

        // A missing panel, a missing row and a row of another type all end up as null here, and so
        // give the same message.
        if (typed == nullptr)
            throw std::runtime_error (("no row " + name).toStdString());

        return *typed;
    }
}

//==============================================================================
/** The panel classes as the program registers them, an Edit, and a pane over its selection. */
class TrackPanelTest  : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        applyColourScheme (ColourScheme());
        registerPropertyPanelClasses (registrations);
    }

    void TearDown() override
    {
        // The holder was built on the manager and goes first. The selection is emptied before the
        // base class's TearDown, while the tracks it points to are still there. The manager is
        // null if the test never called open().
        holder = nullptr;

        if (manager != nullptr)
            manager->deselectAll();

        manager = nullptr;
        WindowTest::TearDown();
    }

    Edit& open (const juce::String& tracksXml)
    {
        auto& e = openEditFromXml ("<EDIT>" + tracksXml + "</EDIT>");
        manager = std::make_unique<SelectionManager>();
        manager->setEditViewState (&e.getViewState(), &e);
        holder = std::make_unique<DetailComponentHolder> (*manager);
        holder->setBounds (0, 0, 1000, 200);
        services.setActiveEdit (&e);
        return e;
    }

    // The first match wins when names repeat. It throws instead of returning null, so callers can
    // take the address unchecked.
    Track& trackNamed (const juce::String& name) const
    {
        // An automation lane is named after its parameter: its stored name finds it too.
        for (auto* t : collectAllTracks (*edit))
            if (t->getName() == name || t->state["name"].toString() == name)
                return *t;

        throw std::runtime_error (("no track " + name).toStdString());
    }

    void select (std::initializer_list<const char*> names)
    {
        manager->deselectAll();

        for (auto* n : names)
            manager->addToSelection (&trackNamed (n));

        // Handles the messages queued by the change, so a test can look at the pane as soon as
        // this returns.
        EXPECT_TRUE (deliverPendingMessages());
    }

    SelectableList selectionOf (std::initializer_list<const char*> names) const
    {
        SelectableList list;

        for (auto* n : names)
            list.add (&trackNamed (n));

        return list;
    }

    /** The panel class the pane would use for the selection: that of its first object, or the
        audio tracks' for anything that is not a track. */
    TrackSelectableClass& trackClass (const SelectableList& selection = {}) const
    {
        auto* first = selection.isEmpty() ? nullptr : dynamic_cast<Track*> (selection.getFirst());

        // An empty selection needs an Edit with at least one audio track. The last one found is
        // used, which is enough because only its class is looked up.
        if (first == nullptr)
            for (auto* t : collectAllTracks (*edit))
                if (dynamic_cast<AudioTrack*> (t) != nullptr)
                    first = t;

        auto* c = dynamic_cast<TrackSelectableClass*> (SelectableClass::findClassFor (first));
        EXPECT_NE (c, nullptr);
        return *c;
    }

    void set (const SelectableList& selection, const PropertyId& id, const juce::var& value, bool withContext = true)
    {
        SetPropertyRequest r { selection, id, value, {} };

        // Without this the request keeps an empty context, for testing a change made with neither
        // Edit nor view state.
        if (withContext)
            r.context = { edit.get(), &edit->getViewState() };

        trackClass (selection).setProperty (r);
    }

    juce::var get (const SelectableList& selection, const PropertyId& id)
    {
        return trackClass (selection).getProperty ({ selection, id, { edit.get(), &edit->getViewState() } });
    }

    /** Waits for the change in progress to close into an undo step. */
    void closeUndoStep()
    {
        // Until the transaction is empty, a following change could join it, and one undo would
        // then take back both.
        EXPECT_TRUE (pumpUntil ([this] { return edit->getUndoManager().getNumActionsInCurrentTransaction() == 0; }));
    }

    SelectableClass::Registrations registrations;
    std::unique_ptr<SelectionManager> manager;
    // Declared after the manager so that it is destroyed before it, even if TearDown has not reset
    // either.
    std::unique_ptr<DetailComponentHolder> holder;
};

using namespace trackpanels;

} // namespace fervaline_test
