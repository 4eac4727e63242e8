#include "misc/FervalineServices.h"
#include "ui/mainwindow/EditOpsMenu.h"
#include "ui/mainwindow/EditTab.h"
#include "ui/mainwindow/ProjectTab.h"
#include "ui/edit/StripWindow.h"
#include "ui/edit/StripWindowSidePanel.h"
#include "ui/edit/StripWindowTreeWatcher.h"
#include "ui/edit/TrackComponent.h"
#include "ui/edit/TrackComponentHolder.h"
#include "ui/edit/TrackItemHolder.h"
#include "ui/edit/trackitems/TrackItemComponent.h"
#include "ui/edit/trackitems/TrackItemComponentManager.h"
#include "../support/MouseDriver.h"
#include "ui/edit/trackitems/MidiStrip.h"
#include "ui/edit/sidebar/ClipboardPanel.h"
#include "ui/macros/BuiltInCommandTable.h"
#include "ui/macros/FervalineCommandManager.h"
#include "ui/midi/MidiToolStatus.h"
#include "ui/propertypanels/ClipSelectableClass.h"
#include "MainWindowTest.h"

#include <fervaline_engine/midi/fervaline_MidiList.h>
#include <fervaline_engine/model/clips/fervaline_Clip.h>
#include <fervaline_engine/model/clips/fervaline_MidiClip.h>
#include <fervaline_engine/model/tracks/fervaline_ClipTrack.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/selection/fervaline_Clipboard.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

#include <gtest/gtest.h>

using namespace fervaline_engine;
using State = EditOpsMenu::State;

namespace
{
    /** The menu as "id" per item ("id-" when disabled, "split" for the split command), "|" for
        a separator. */
    juce::String describe (const juce::PopupMenu& m)
    {
        const auto splitID = BuiltInCommandTable::findCommandByAcceleratorName ("split")->commandID;
        juce::StringArray s;

        for (juce::PopupMenu::MenuItemIterator it (m); it.next();)
        {
            auto& i = it.getItem();

            if (i.isSeparator)
                s.add ("|");
            else
                s.add ((i.itemID == splitID ? juce::String ("split") : juce::String (i.itemID)) + (i.isEnabled ? "" : "-"));
        }

        return s.joinIntoString (" ");
    }

    juce::String describe (const State& state)
    {
        juce::PopupMenu m;
        EditOpsMenu::fill (m, state);
        return describe (m);
    }

    juce::String textOf (const State& state, int id)
    {
        juce::PopupMenu m;
        EditOpsMenu::fill (m, state);

        for (juce::PopupMenu::MenuItemIterator it (m); it.next();)
            if (it.getItem().itemID == id)
                return it.getItem().text;

        return {};
    }

    /** An Edit tab over an Edit already loaded. */
    struct LoadedTab  : public EditTab
    {
        LoadedTab (MainWindow& w, ProjectItem::Ptr item, std::unique_ptr<Edit> e)
            : EditTab (w, std::move (item), std::move (e)) {}
    };

    // Track one holds two wave clips (1 .. 3 s and 5 .. 6 s), track two a MIDI clip (2 .. 4 s).
    const juce::String editText (
        "<EDIT>"
          "<TRACK name=\"One\" mediaId=\"1234/a1\">"
            "<CLIP type=\"wave\" name=\"w1\" start=\"1\" length=\"2\" mediaId=\"1234/c1\"/>"
            "<CLIP type=\"wave\" name=\"w2\" start=\"5\" length=\"1\" mediaId=\"1234/c2\"/>"
          "</TRACK>"
          "<TRACK name=\"Two\" mediaId=\"1234/a2\">"
            "<CLIP type=\"midi\" name=\"m1\" start=\"2\" length=\"2\" mediaId=\"1234/c3\"/>"
          "</TRACK>"
        "</EDIT>");

    /** A window with an Edit tab over the Edit above, current, and an empty clipboard. */
    class EditOpsMenuTest  : public fervaline_test::MainWindowTest
    {
    protected:
        void SetUp() override
        {
            MainWindowTest::SetUp();

            if (IsSkipped())
                return;

            Clipboard::getInstance()->clear();
            ClipSelectableClass::registerWith (classes);
            project = fervaline_test::addListedDemoProject (appDataFolder);
            auto file = project->getDirectory().getChildFile ("Song.fervalineedit");
            file.replaceWithText (editText);
            auto item = project->createNewItem (file, "edit", "Song", {}, 1, false);
            auto e = std::make_unique<Edit> (Edit::noPlayback, nullptr, 30, item->getID(), file);
            tab = new LoadedTab (*window, item, std::move (e));
            content->addTab (tab, "Song", -1, nullptr);
            content->setCurrentTab (tab);
            services.setActiveSelectionManager (tab->getSelectionManager());
        }

        void TearDown() override
        {
            services.setActiveSelectionManager (nullptr);
            Clipboard::getInstance()->clear();
            tab = nullptr;
            manager = nullptr;
            project = nullptr;
            ProjectManager::resetForTests();
            MainWindowTest::TearDown();
        }

        Edit& getEdit() const                   { return *tab->getEdit(); }
        SelectionManager& selection() const     { return *tab->getSelectionManager(); }

        Clip* clipNamed (const juce::String& name) const
        {
            for (auto* t : getEdit().getClipTracks())
                for (auto* c : t->getClips())
                    if (c->getName() == name)
                        return c;

            return nullptr;
        }

        ClipTrack& trackOne() const
        {
            for (auto* t : getEdit().getClipTracks())
                if (t->getName() == "One")
                    return *t;

            jassertfalse;
            return *getEdit().getClipTracks().getFirst();
        }

        static void copyToClipboard (const char* tag)
        {
            juce::XmlElement e (tag);

            if (juce::String (tag) == "CLIPSET")
                e.createNewChildElement ("CLIP")->setAttribute ("name", "copied");

            Clipboard::getInstance()->addEntry (e);
        }

        juce::String menuFor (SelectionManager& sm, EditTab* editTab, bool withExternalEditor = false, bool withTools = false)
        {
            juce::PopupMenu m;
            TabWithMenu::createEditOpsMenu (sm, m, editTab, withExternalEditor, withTools);
            return describe (m);
        }

        SelectableClass::Registrations classes;
        Project::Ptr project;
        LoadedTab* tab = nullptr;
    };
}

//==============================================================================
// Which items stand in the menu and which are enabled, for the situations a user meets: the
// rules of presence and enabling are each caught by one case at least.
TEST (EditOpsMenu, ItemsAndTheirEnabledStateFollowTheSelectionTheClipboardAndTheTab)
{
    State nothing;                          // an Edit tab with nothing selected, clipboard empty
    nothing.hasEditTab = nothing.hasViewState = true;

    auto projects = State();                // the Projects tab with a project selected
    projects.anythingSelected = true;
    projects.clipboardFilled = true;

    auto clip = nothing;                    // a wave clip selected in an Edit tab
    clip.anythingSelected = clip.clipsSelected = clip.selectedClipUsesSourceFile = true;

    auto clipAndNotes = clip;
    clipAndNotes.clipboardFilled = clipAndNotes.clipboardHasMidiNotes = true;

    auto clipAndClipSet = clip;
    clipAndClipSet.clipboardFilled = clipAndClipSet.clipboardHasClipSet = true;
    clipAndClipSet.markedLength = 2.0;

    auto midiClip = clipAndClipSet;         // a clip without a source file, a marked region too short
    midiClip.selectedClipUsesSourceFile = false;
    midiClip.markedLength = 1.0e-7;

    auto tools = nothing;
    tools.withTools = true;

    auto externalAndBwav = clip;
    externalAndBwav.withExternalEditor = true;
    externalAndBwav.externalEditor = juce::File ("/usr/bin/audacity");
    externalAndBwav.firstWaveClipHasBwavTime = true;

    auto editorNotAsked = externalAndBwav;
    editorNotAsked.withExternalEditor = false;

    struct Case { const char* what; State state; const char* expected; };
    const Case cases[] = {
        { "nothing selected",       nothing,            "1- 2- 3- 12 4- | 7- | 16 30-" },
        { "the Projects tab",       projects,           "1- 2 3 12- 4 | 7" },
        { "clip + MIDI notes",      clipAndNotes,       "1 2 5- 10 4 6 | 7 | split 14 | 16 30" },
        { "clip + clip set",        clipAndClipSet,     "1 2 5 10 11 12 4 6 | 7 | split 14 | 16 30" },
        { "clip, clipboard empty",  clip,               "1 2 5- 12 4 6 | 7 | split 14 | 16 30-" },
        { "MIDI clip, short marks", midiClip,           "1 2 5- 10 11 12 4 | 7 | split 14 | 16 30" },
        { "with the tools",         tools,              "20 21 22 24 | 1- 2- 3- 12 4- | 7- | 16 30-" },
        { "editor and BWAV time",   externalAndBwav,    "1 2 5- 12 4 6 | 7 | split 14 15 17 | 16 30-" },
        { "editor not asked for",   editorNotAsked,     "1 2 5- 12 4 6 | 7 | split 14 17 | 16 30-" },
    };

    FervalineCommandManager commands;   // the split item is its command's

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (describe (c.state), juce::String (c.expected));
    }

    EXPECT_EQ (textOf (externalAndBwav, EditOpsMenu::editInExternalEditor), "Edit using audacity");
    EXPECT_EQ (textOf (clipAndClipSet, EditOpsMenu::pasteAfterSelection), "Paste (after selected)");
}

TEST (EditOpsMenu, TheToolsHaveTheirIconsAndTheCommandsTheirKeys)
{
    State s;
    s.withTools = s.hasEditTab = true;
    juce::PopupMenu m;

    FervalineCommandManager commands;
    EditOpsMenu::fill (m, s);

    juce::StringArray withIcons, withKeys;

    for (juce::PopupMenu::MenuItemIterator it (m); it.next();)
    {
        if (it.getItem().image != nullptr)
            withIcons.add (juce::String (it.getItem().itemID));

        if (it.getItem().shortcutKeyDescription.isNotEmpty())
            withKeys.add (juce::String (it.getItem().itemID));
    }

    EXPECT_EQ (withIcons.joinIntoString (" "), "20 21 22 24");
    // Cut, copy, paste and delete have default keys (the control: the plain items have none).
    for (auto* id : { "1", "2", "3", "4" })
        EXPECT_TRUE (withKeys.contains (id)) << id;

    EXPECT_FALSE (withKeys.contains ("30"));
}

//==============================================================================
// The state is read from the objects: the tab's selection, the clipboard's tags, the Edit's
// marks and the editor setting.
TEST_F (EditOpsMenuTest, TheStateIsReadFromTheSelectionTheClipboardTheMarksAndTheSettings)
{
    auto* wave = clipNamed ("w1");
    auto* midi = clipNamed ("m1");
    ASSERT_NE (wave, nullptr);
    ASSERT_NE (midi, nullptr);

    auto s = State::read (selection(), tab, true, false);
    EXPECT_TRUE (s.hasEditTab && s.hasViewState);
    EXPECT_FALSE (s.anythingSelected || s.clipsSelected || s.clipboardFilled);
    EXPECT_EQ (s.externalEditor, juce::File());

    selection().selectOnly (midi);
    s = State::read (selection(), tab, true, false);
    EXPECT_TRUE (s.anythingSelected && s.clipsSelected);
    EXPECT_FALSE (s.selectedClipUsesSourceFile) << "a MIDI clip has no source file";

    selection().addToSelection (wave);
    copyToClipboard ("MIDINOTES");
    auto& view = getEdit().getViewState();
    view.markIn = 4.0;
    view.markOut = 1.5;
    auto editor = appDataFolder.getChildFile ("editor");
    editor.replaceWithText ("#!/bin/sh\n");
    GlobalFunctions::setSettingValue (SettingKeys::audioEditor, editor.getFullPathName());

    s = State::read (selection(), tab, true, false);
    EXPECT_TRUE (s.selectedClipUsesSourceFile);
    EXPECT_FALSE (s.firstWaveClipHasBwavTime) << "the clip's source file does not exist";
    EXPECT_TRUE (s.clipboardFilled && s.clipboardHasMidiNotes);
    EXPECT_FALSE (s.clipboardHasClipSet);
    EXPECT_DOUBLE_EQ (s.markedLength, 2.5);
    EXPECT_EQ (s.externalEditor, editor);

    // A setting naming a file that is not there offers no editor.
    GlobalFunctions::setSettingValue (SettingKeys::audioEditor, editor.getSiblingFile ("gone").getFullPathName());
    EXPECT_EQ (State::read (selection(), tab, true, false).externalEditor, juce::File());
    GlobalFunctions::removeSettingValue (SettingKeys::audioEditor);
}

// The Projects tab gives no Edit tab: Cut stays disabled with a selection there, and the
// inserting paste too.
TEST_F (EditOpsMenuTest, TheProjectsTabsMenuHasNoCutAndNoInsertingPaste)
{
    content->createProjectsTab();
    auto* projectsTab = content->getProjectTab();
    ASSERT_NE (projectsTab, nullptr);
    auto& sm = *projectsTab->getSelectionManager();
    sm.selectOnly (project.get());

    EXPECT_EQ (menuFor (sm, nullptr), "1- 2 3- 12- 4 | 7");
    // Control: the same selection with an Edit tab enables both.
    EXPECT_EQ (menuFor (sm, tab), "1 2 3- 12 4 | 7 | 16 30-");
}

//==============================================================================
// The Edit tab's own items change the model; a dismissed menu changes nothing.
TEST_F (EditOpsMenuTest, TheEditTabsItemsPasteShowTheClipboardSetTheToolsAndClearTheClipboard)
{
    auto* w1 = clipNamed ("w1");
    ASSERT_NE (w1, nullptr);

    // Copy w1 (a clip set of one), then paste after the selection: the copy follows w2's end.
    selection().selectOnly (w1);
    tab->handleEditOpsMenuResult (EditOpsMenu::copy);
    ASSERT_FALSE (Clipboard::getInstance()->hasContentOfType ("CLIPSET")) << "no command manager: nothing copied";

    FervalineCommandManager commands;
    tab->handleEditOpsMenuResult (EditOpsMenu::copy);
    ASSERT_TRUE (Clipboard::getInstance()->hasContentOfType ("CLIPSET")) << "the copy command did not copy";

    selection().selectOnly (clipNamed ("w2"));
    const auto before = trackOne().getClips().size();
    tab->handleEditOpsMenuResult (0);
    EXPECT_EQ (trackOne().getClips().size(), before);

    tab->handleEditOpsMenuResult (EditOpsMenu::pasteAfterSelection);
    ASSERT_EQ (trackOne().getClips().size(), before + 1);

    double latestStart = 0.0;

    for (auto* c : trackOne().getClips())
        latestStart = juce::jmax (latestStart, c->getStart());

    EXPECT_NEAR (latestStart, 6.0, 1.0e-6) << "pasted after the selected clip's end";

    // "Show clipboard contents" opens the side panels on the clipboard page.
    auto& view = getEdit().getViewState();
    view.sidePanelsShown = false;
    tab->handleEditOpsMenuResult (EditOpsMenu::showClipboard);
    EXPECT_TRUE (view.sidePanelsShown.get());
    EXPECT_EQ (view.getSidePanelPageName (0), ClipboardPanel::pageName);
    auto* panel = tab->getStripWindow()->getSidePanels()[0];
    ASSERT_NE (panel, nullptr);
    EXPECT_NE (dynamic_cast<ClipboardPanel*> (panel->getCurrentPanel()), nullptr);

    // The tools, then clearing the clipboard.
    struct ToolCase { int item; int tool; };

    for (auto c : { ToolCase { EditOpsMenu::eraserTool, 2 }, ToolCase { EditOpsMenu::selectTool, 0 },
                    ToolCase { EditOpsMenu::lineTool, 3 }, ToolCase { EditOpsMenu::pencilTool, 1 } })
    {
        tab->handleEditOpsMenuResult (c.item);
        EXPECT_EQ (MidiToolStatus::getInstance().getTool(), c.tool) << c.item;
    }

    tab->handleEditOpsMenuResult (EditOpsMenu::clearClipboard);
    EXPECT_EQ (Clipboard::getInstance()->getNumEntries(), 0);
}

// "Paste" with MIDI notes on the clipboard and a MIDI clip selected puts the notes into that
// clip at the edit cursor; with a wave clip selected instead nothing takes them.
TEST_F (EditOpsMenuTest, PasteOntoASelectedMidiClipPutsTheClipboardsNotesIntoIt)
{
    auto* m1 = dynamic_cast<MidiClip*> (clipNamed ("m1"));
    ASSERT_NE (m1, nullptr);
    auto& view = getEdit().getViewState();
    view.cursorPosition = 3.0;
    m1->getTrack()->setHeight (120.0);   // tall enough for its lane to show the clip
    tab->getStripWindow()->getTreeWatcher().handleUpdateNowIfNeeded();
    ASSERT_NE (MidiStrip::findStripFor (tab->getStripWindow()->getTrackStack(), *m1), nullptr);
    Clipboard::getInstance()->addEntry (*juce::parseXML ("<MIDINOTES><NOTE p=\"60\" b=\"7\" l=\"1\" v=\"100\" c=\"0\"/></MIDINOTES>"));

    selection().selectOnly (clipNamed ("w1"));
    EXPECT_FALSE (tab->pasteMidiNotesIntoSelectedClip()) << "the control: a wave clip takes no notes";

    selection().selectOnly (m1);
    tab->handleEditOpsMenuResult (EditOpsMenu::pasteOntoSelection);
    ASSERT_EQ (m1->getCurrentTakeList().getNumNotes(), 1);
    EXPECT_NEAR (m1->getCurrentTakeList().getNotes()[0]->getStartBeat(), m1->timeToBeatPosition (3.0), 1.0e-6)
        << "at the cursor, 1 s into the clip";
}

// The commands go through the command manager to the active selection: delete and deselect.
TEST_F (EditOpsMenuTest, DeleteAndDeselectAllActOnTheSelectionThroughTheirCommands)
{
    FervalineCommandManager commands;
    selection().selectOnly (clipNamed ("w2"));

    tab->handleEditOpsMenuResult (EditOpsMenu::deselectAll);
    EXPECT_EQ (selection().getNumObjectsSelected(), 0);

    selection().selectOnly (clipNamed ("w2"));
    tab->handleEditOpsMenuResult (EditOpsMenu::del);
    EXPECT_EQ (clipNamed ("w2"), nullptr);
    EXPECT_NE (clipNamed ("w1"), nullptr) << "only the selected clip goes";
}

// The marked section of the selected clips, cut to the marks in either order; marks that no
// clip reaches copy nothing and leave the clipboard empty.
TEST_F (EditOpsMenuTest, CopyMarkedSectionCopiesThePartsOfTheSelectedClipsBetweenTheMarks)
{
    copyToClipboard ("MIDINOTES");
    selection().selectOnly (clipNamed ("w1"));
    auto& view = getEdit().getViewState();

    struct Case { double in, out; double copiedLength; };

    for (auto c : { Case { 2.5, 1.5, 1.0 }, Case { 0.0, 10.0, 2.0 }, Case { 3.5, 4.5, 0.0 } })
    {
        SCOPED_TRACE (juce::String (c.in) + " .. " + juce::String (c.out));
        view.markIn = c.in;
        view.markOut = c.out;
        tab->handleEditOpsMenuResult (EditOpsMenu::copyMarkedSection);

        auto* clipboard = Clipboard::getInstance();
        EXPECT_FALSE (clipboard->hasContentOfType ("MIDINOTES")) << "the clipboard is cleared first";

        if (c.copiedLength == 0.0)
        {
            EXPECT_EQ (clipboard->getNumEntries(), 0) << "an empty clip set was put on the clipboard";
            continue;
        }

        ASSERT_TRUE (clipboard->hasContentOfType ("CLIPSET"));
        auto* set = clipboard->getEntry (0);
        ASSERT_NE (set->getChildByName ("CLIP"), nullptr);
        EXPECT_NEAR (set->getChildByName ("CLIP")->getDoubleAttribute ("length"), c.copiedLength, 1.0e-9);
    }
}

// The tab asks for the menu from its "Clipboard" button; a tab without an Edit answers no item.
TEST_F (EditOpsMenuTest, TheClipboardButtonShowsTheMenuAndATabWithoutAnEditIgnoresItsItems)
{
    ASSERT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    EXPECT_TRUE (tab->handleMenuButton ("Clipboard<p>"));
    EXPECT_TRUE (fervaline_test::pumpUntil ([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0; }, 5000))
        << "no menu shown";
    juce::PopupMenu::dismissAllActiveMenus();
    EXPECT_TRUE (fervaline_test::pumpUntil ([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0; }, 5000));

    copyToClipboard ("CLIPSET");
    auto* loading = new LoadedTab (*window, nullptr, nullptr);
    content->addTab (loading, "Loading", -1, nullptr);
    loading->handleEditOpsMenuResult (EditOpsMenu::clearClipboard);
    EXPECT_EQ (Clipboard::getInstance()->getNumEntries(), 1);
    // Control: the loaded tab clears it.
    tab->handleEditOpsMenuResult (EditOpsMenu::clearClipboard);
    EXPECT_EQ (Clipboard::getInstance()->getNumEntries(), 0);
}

// A menu button takes no focus and a closed menu leaves none: the program's services then give
// the current tab's selection, so that the menu's commands act where the user works.
TEST_F (EditOpsMenuTest, WithNothingFocusedTheActiveSelectionIsTheCurrentTabs)
{
    FervalineServices appServices;
    juce::Component::unfocusAllComponents();
    ASSERT_EQ (juce::Component::getCurrentlyFocusedComponent(), nullptr);
    EXPECT_EQ (appServices.getActiveSelectionManager(), tab->getSelectionManager());

    content->createProjectsTab();
    content->setCurrentTab (content->getProjectTab());
    EXPECT_EQ (appServices.getActiveSelectionManager(), content->getProjectTab()->getSelectionManager());
}

namespace
{
    /** The item texts of the menus on screen (their items speak their texts to assistive
        technology), empty when no menu is shown. */
    juce::StringArray shownMenuTexts()
    {
        juce::StringArray texts;
        std::function<void (juce::Component&)> collect = [&] (juce::Component& c)
        {
            for (auto* child : c.getChildren())
            {
                if (auto* handler = child->getAccessibilityHandler(); handler != nullptr && handler->getRole() == juce::AccessibilityRole::menuItem)
                    texts.add (handler->getTitle());

                collect (*child);
            }
        };

        auto& modal = *juce::ModalComponentManager::getInstance();

        for (int i = 0; i < modal.getNumModalComponents(); ++i)
            if (auto* menu = modal.getModalComponent (i))
                collect (*menu);

        return texts;
    }

    bool closeShownMenus()
    {
        juce::PopupMenu::dismissAllActiveMenus();
        return fervaline_test::pumpUntil ([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0; }, 5000);
    }
}

// A right-click on a clip (or on its button bar) selects it alone and opens the tab's menu of
// edit operations; a left click opens none, and neither does a right-click whose clip's track
// is deleted before the menu comes up.
TEST_F (EditOpsMenuTest, ARightClickOnAClipSelectsItAndOpensTheEditOperationsMenu)
{
    tab->setBounds (0, 0, 1000, 600);
    tab->layoutComponents (1.0f);
    auto& stack = tab->getStripWindow()->getTrackStack();
    tab->getEditViewState()->viewLeft = 0.0;
    tab->getEditViewState()->viewRight = 10.0;

    // Rows tall enough that their clips are components (low rows are painted by the lane).
    for (auto* t : collectAllTracks (getEdit()))
        t->setHeight (60.0);

    tab->getStripWindow()->getTreeWatcher().handleUpdateNowIfNeeded();
    stack.resized();

    for (auto* t : collectAllTracks (getEdit()))
        if (auto* row = stack.findTrackComponentFor (t))
            row->getLane().updateClipPositions (false);

    auto stripOf = [&] (const char* name) -> TrackItemComponent*
    {
        auto* strip = stack.getItemComponentManager().getOrCreateComponentFor (clipNamed (name), &selection(), false);
        return strip != nullptr && strip->getParentComponent() != nullptr ? strip : nullptr;
    };

    ASSERT_NE (stripOf ("w1"), nullptr);
    ASSERT_NE (stripOf ("m1"), nullptr);
    const auto right = juce::ModifierKeys::rightButtonModifier;

    struct Case { const char* clip; bool onBar; juce::ModifierKeys mods; bool deleteTrackMeanwhile; bool menuShown; };
    const Case cases[] = {
        { "w1", false, right, false, true },
        { "m1", false, right, false, true },
        { "w2", true,  right, false, true },
        { "w1", false, {},    false, false },   // control: a left click only selects
        { "w1", false, right, true,  false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.clip) + (c.onBar ? " bar" : "") + (c.mods.isRightButtonDown() ? " right" : " left")
                        + (c.deleteTrackMeanwhile ? " deleted" : ""));
        auto* strip = stripOf (c.clip);
        ASSERT_NE (strip, nullptr);
        selection().selectOnly (clipNamed (c.clip == juce::String ("m1") ? "w1" : "m1"));

        juce::Component* target = strip;

        if (c.onBar)
        {
            strip->showButtons();
            target = strip->getButtons();
            ASSERT_NE (target, nullptr);
        }

        fervaline_test::MouseDriver mouse (*target, &services);
        mouse.click ({ 6.0f, 6.0f }, c.mods);
        EXPECT_EQ (selection().getNumObjectsSelected(), 1);
        EXPECT_TRUE (selection().isSelected (clipNamed (c.clip)));

        if (c.deleteTrackMeanwhile)
            getEdit().deleteTrack (clipNamed (c.clip)->getTrack());

        if (c.menuShown)
        {
            ASSERT_TRUE (fervaline_test::pumpUntil ([] { return ! shownMenuTexts().isEmpty(); }, 5000)) << "no menu shown";
            const auto texts = shownMenuTexts();

            for (auto* item : { "Cut", "Copy", "Delete", "Deselect All", "Bring obscured clips to front", "Show clipboard contents" })
                EXPECT_TRUE (texts.contains (item)) << item << " missing from " << texts.joinIntoString (", ");

            ASSERT_TRUE (closeShownMenus());
        }
        else
        {
            // Messages run in order: once this one has, a menu posted by the click would be up.
            bool reached = false;
            juce::MessageManager::callAsync ([&reached] { reached = true; });
            ASSERT_TRUE (fervaline_test::pumpUntil ([&reached] { return reached; }, 5000));
            EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
            ASSERT_TRUE (closeShownMenus());
        }
    }
}
