#pragma once

#include <fervaline_engine/selection/fervaline_Selectable.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace fervaline_engine
{
    class AudioClipBase;
    class Clip;
    class Edit;
    class EditViewState;
    class SelectionManager;
    class Track;
    class TransportControl;
}

class EditTab;
class MainWindow;
class StripWindow;

//==============================================================================
/**
    What a named action acts on, looked up anew each time it runs: the window manager's current
    Edit, the active main window, the Edit tab that shows the current Edit, and the selection
    manager of the window holding the keyboard focus. Every look-up answers null (or an empty
    list) when its target is not there, for instance while the Edit's tab is closing.

    Message thread only.
*/
namespace ActionContext
{
    /** The window manager's current Edit, the one last worked on. */
    fervaline_engine::Edit* getCurrentEdit();

    /** The active main window, else the first (right after start-up none may be active yet). */
    MainWindow* getMainWindow();

    /** The first Edit tab, in the window manager's window order, that shows the current Edit. */
    EditTab* getActiveEditTab();
    fervaline_engine::EditViewState* getActiveEditViewState();
    fervaline_engine::TransportControl* getActiveTransport();

    /** The active main window's current tab when it is an Edit tab, and that tab's edit window. */
    EditTab* getCurrentEditTabOfMainWindow();
    StripWindow* getActiveEditWindow();

    /** The manager of the first showing ComponentWithSelectionManager inside the window that
        holds the keyboard focus, else the manager of the active main window's current tab. */
    fervaline_engine::SelectionManager* getCurrentSelectionManager();
    fervaline_engine::SelectableList getCurrentlySelectedObjects();

    /** The active Edit tab's selection of one kind; each starts the current Edit's undo
        timer first, so that what the action does next is one undo step. */
    juce::Array<fervaline_engine::AudioClipBase*> getSelectedAudioClipsInActiveEditTab();
    juce::Array<fervaline_engine::Track*> getSelectedTracksInActiveEditTab();
    juce::Array<fervaline_engine::Clip*> getSelectedClipsInActiveEditTab();

    /** Calls the function with the active Edit tab's view state; nothing without one. */
    template <typename Function>
    void withActiveEditViewState (Function&& f)
    {
        if (auto* vs = getActiveEditViewState())
            f (*vs);
    }

    /** Restarts the current Edit's undo-transaction timer (nothing without an Edit). */
    void restartUndoTimer();

    /** Shows the text, translated, as a bubble message. */
    void showTranslatedBubble (const juce::String& untranslatedText);

    /** The height of the track area of the active main window's current Edit tab; 0 without one. */
    int getTrackAreaHeight();
}
