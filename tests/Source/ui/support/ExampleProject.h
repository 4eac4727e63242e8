#pragma once

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <functional>

// Pieces the end-to-end tests of the main window share.

namespace fervaline_test
{

class EndToEndRunner;

/** Writes the example project "Demo" with one Edit "Song" of three tracks of four wave clips
    into the program's examples folder inside an app-data root (which the program lists at its
    first start with the "findExamples" setting). Returns the Edit's file, or a non-existent
    file when something could not be written. */
juce::File writeExampleProject (const juce::File& appDataFolder);

/** The id text of the example project's Edit (as a window layout names it), or empty when the
    project written by writeExampleProject cannot be read. */
juce::String getExampleEditID (const juce::File& editFile);

/** Writes one engine setting into the app-data root's settings file (through the settings-writer
    helper program), as the program would have stored it; false when that failed. */
bool writeProgramSetting (const juce::File& appDataFolder, const juce::String& key, const juce::String& value);

/** Gives the program's main window the size and waits until the program has laid itself out for
    it (laidOut, given the window's place on the screen). A size the program lost while it still
    set its window up is given again, by way of a pixel more: the same size again would change
    nothing. The window's place, or an empty rectangle when it never got there. */
juce::Rectangle<int> sizeMainWindowUntilLaidOut (EndToEndRunner&, int width, int height,
                                                 const std::function<bool (juce::Rectangle<int>)>& laidOut);

/** The start of the tests that work in the example Edit: writes the example project, lets the
    program list it at its first start ("findExamples"), starts the program and gives its window
    1200 x 800 (the size the tests' places are measured in). The window's place, or an empty
    rectangle with a failure added to the test; the Edit's file goes into editFile. A test that
    needs more in the project changes it in prepare (false: it could not) before the start; one
    that asks gets in firstPlace where the window was before it was sized. */
juce::Rectangle<int> startOnTheExampleProject (EndToEndRunner&, juce::File& editFile,
                                               const std::function<bool (const juce::File& editFile)>& prepare = {},
                                               juce::Rectangle<int>* firstPlace = nullptr);

/** Gives every clip of the example Edit a sox-made stereo tone (a new item of the project), so
    that the Edit sounds; false when that failed. */
bool addToneToExampleProject (const juce::File& editFile);

/** Opens the example Edit as a user does, in a window that startOnTheExampleProject started: the
    project's row in the Projects tab, then a double click on its Edit, until the Edit's window
    shows its play button. Clicks a loaded server drops are given again. Empty when the Edit
    shows, else what did not happen. */
juce::String openTheExampleEdit (EndToEndRunner&, juce::Rectangle<int> window);

/** The project panel's "Import Material" button, where the example project's panel shows it in a
    main window of 1560 x 900 (relative to the window): the buttons stand in the panel's right
    half, under "Create Archive..." and "Create a New Edit". */
inline juce::Rectangle<int> getProjectPanelImportButton() { return { 1050, 762, 80, 14 }; }

/** The middle of the same panel's "Find Lost Files..." button, three rows below. */
inline juce::Point<int> getProjectPanelFindLostFilesButton() { return { 1164, 812 }; }

/** Whether any of the pixels (as EndToEndRunner::readPixels gives them) is bright: a text or an
    icon on the program's dark backgrounds. */
bool hasBrightPixel (const juce::StringArray& pixels);

/** The error lines of a program's log that are its own: on the test run's shared JACK server the
    MIDI ports of other tests' clients come and go, and the program rightly says so. */
juce::StringArray getOwnErrorLines (const juce::String& logText);

} // namespace fervaline_test
