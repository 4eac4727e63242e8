#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class CommandListComponent;
class EditTab;

namespace fervaline_engine
{
    class Edit;
    class EditViewState;
    enum class TimeDisplayFormat;
}

//==============================================================================
/** Adds the Edit menu's grid to the panel, in the grid's order: undo and redo, then the buttons
    that open the save, clipboard, import, export, timecode, click-track, snapping, tracks,
    options, automation and movie menus. The Edit tab's panel and the transport bar's pop-up
    main menu both show it. */
void addEditMenuButtons (CommandListComponent& panel);

//==============================================================================
/**
    The menus behind the Edit menu's buttons. Each menu is built from the model's present state
    by a create function and carried out by a handle function (the chosen item ID; 0, a
    dismissed menu, does nothing), so that tests can do both without showing anything; the show
    functions put the menu up at the button under the mouse and hand the result on, unless the
    tab has gone meanwhile.

    Message thread only.
*/
class EditTabMainMenu
{
public:
    /** Names of the grid's buttons that open a menu or act; "Clipboard<p>" is the tab's own. */
    static bool isMainMenuButton (const juce::String& name);

    //==============================================================================
    static juce::PopupMenu createSaveMenu (const fervaline_engine::Edit&);
    static void handleSaveMenuResult (EditTab&, int result);
    static void showSaveMenu (EditTab&);

    /** The Edit's folder in the desktop's file browser, the folder as the one argument. */
    static bool openEditFolder (const fervaline_engine::Edit&);

    /** The file a template of that name goes to (EditTemplates::getTemplateFile of the trimmed
        name); an invalid file for a name that would leave the template folder. */
    static juce::File getTemplateFile (const juce::String& templateName);

    //==============================================================================
    static juce::PopupMenu createExportMenu();
    static void handleExportMenuResult (EditTab&, int result);
    static void showExportMenu (EditTab&);

    /** Imports into the Edit through its project's import command. */
    static void importIntoEdit (EditTab&, int importMode);

    //==============================================================================
    /** The count-in mode of the "countInMode" user setting (0 when it is no number). */
    static int getCountInMode();

    static juce::PopupMenu createClickTrackMenu (fervaline_engine::Edit&, bool withVolumeSlider = true);
    static void handleClickTrackMenuResult (fervaline_engine::Edit&, int result);
    static void showClickTrackMenu (EditTab&);

    enum ClickTrackMenuIDs
    {
        clickOff = 1, clickOn = 2, lowVolume = 3, mediumVolume = 4, fullVolume = 5,
        defaultAudioOutput = 6, defaultMidiOutput = 7, firstOutputDevice = 8,
        clickSettings = 120, emphasiseBars = 121, onlyRecording = 122, volumeSlider = 123,
        firstCountIn = 300
    };

    //==============================================================================
    static juce::PopupMenu createSnappingMenu (const fervaline_engine::EditViewState&);
    static void handleSnappingMenuResult (fervaline_engine::EditViewState&, int result);
    static void showSnappingMenu (EditTab&);

    //==============================================================================
    /** With mixerShown, the mixer item is ticked. */
    static juce::PopupMenu createTracksMenu (const fervaline_engine::Edit&, bool mixerShown = false);

    /** Carries out the item and restarts the Edit's undo-transaction timer whatever was chosen,
        so that every track the item inserts goes into one undo step. */
    static void handleTracksMenuResult (fervaline_engine::Edit&, int result);

    /** The tab's own items (the mixer window: opened or closed), then the Edit's. */
    static void handleTracksMenuResult (EditTab&, int result);
    static void showTracksMenu (EditTab&);

    static constexpr int firstSeveralTracksID = 12, lastSeveralTracksID = 26;

    //==============================================================================
    static juce::PopupMenu createAutomationMenu (const fervaline_engine::Edit&);
    static void handleAutomationMenuResult (fervaline_engine::Edit&, int result);
    static void showAutomationMenu (EditTab&);

    //==============================================================================
    /** True when the Edit's video item is still an item of its project. */
    static bool hasVideo (const fervaline_engine::Edit&);

    static juce::PopupMenu createMoviesMenu (const fervaline_engine::Edit&);
    static void handleMoviesMenuResult (EditTab&, int result);
    static void showMoviesMenu (EditTab&);

    /** Asks for a movie file and makes it the Edit's video, copied into the project folder
        first when the user wants that; false when nothing was chosen. */
    static bool chooseVideoFile (fervaline_engine::Edit&);

    /** The video step after a file was chosen (the copy question for a file outside the
        project's folder, the copy, the Edit's new video). */
    static void useVideoFile (fervaline_engine::Edit&, const juce::File& chosen);

    //==============================================================================
    /** Runs an application command at once, by its accelerator name ("toggleClick"). */
    static void invokeCommand (const juce::String& acceleratorName);

    /** The command ID of the accelerator name, 0 when none has it (its key is then not shown). */
    static juce::CommandID findCommand (const juce::String& acceleratorName);

    /** A time-entry dialog: the message, a TimeCodeComponent "Offset" of 300 x 25 in the
        format showing the time, OK (return key) and Cancel (escape key); calls back with the
        entered time after OK. Returns at once. */
    static void askForTime (const juce::String& title, const juce::String& message,
                            fervaline_engine::TimeDisplayFormat, fervaline_engine::Edit&, double current,
                            std::function<void (double)> onOK);

    /** Puts the menu up at the button under the mouse and calls the function with the chosen
        item once it closes, unless the tab has gone by then. */
    static void showMenuFor (EditTab&, const juce::PopupMenu&, std::function<void (EditTab&, int)>);
};
