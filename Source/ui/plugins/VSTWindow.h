#pragma once

#include <fervaline_engine/plugins/fervaline_PluginWindowState.h>

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/**
    The window around a plug-in's editor. It belongs to its plug-in's window state (through the
    state's connection), remembers where the user put it and, when the user closes it, tells the
    state so that nothing reopens it by itself.
*/
class PluginEditorWindow  : public juce::DocumentWindow
{
public:
    PluginEditorWindow (fervaline_engine::PluginWindowState&, std::unique_ptr<juce::Component> editor);

    fervaline_engine::PluginWindowConnection::Slave& getSlave() noexcept   { return slave; }

    void closeButtonPressed() override;
    void moved() override;
    void resized() override;

    /** Where a window with nothing remembered goes: 80 pixels right of and below the window
        that has the keyboard focus, else at (100, 100). */
    void moveToDefaultPosition();

    /** Whether a remembered place is still usable: the window's middle third below its title
        bar lies on the displays. */
    static bool isOnScreen (juce::Rectangle<int> bounds);
    static juce::Point<int> chooseWindowPosition (juce::Rectangle<int> remembered);

private:
    juce::WeakReference<fervaline_engine::PluginWindowState> state;
    fervaline_engine::PluginWindowConnection::Slave slave { *this };
    juce::Point<int> placeAt;
    bool placed = false;

    void rememberBounds();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginEditorWindow)
};

//==============================================================================
/** Opens plug-in windows for the engine's window states; installed by the application. */
class PluginEditorWindowOpener  : public fervaline_engine::PluginWindowState::WindowOpener
{
public:
    std::unique_ptr<fervaline_engine::PluginWindowConnection::Master> createWindow (fervaline_engine::PluginWindowState&) override;
    void resetWindowPosition (fervaline_engine::PluginWindowState&) override;
};
