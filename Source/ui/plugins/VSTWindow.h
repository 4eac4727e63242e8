#pragma once

#include "PluginWindowBase.h"
#include "../StandardButton.h"

#include <fervaline_engine/plugins/fervaline_PluginWindowState.h>

namespace fervaline_engine { class VSTPlugin; }

//==============================================================================
/**
    The window around a hosted plug-in's editor (or the toolkit's parameter list for a module
    without one). It belongs to its plug-in's window state (through the state's connection),
    remembers where the user put it and, when the user closes it, tells the state so that nothing
    reopens it by itself. Its size follows the editor's.

    Message thread only.
*/
class VSTWindow  : public PluginWindowBase,
                   private juce::ValueTree::Listener
{
public:
    VSTWindow (fervaline_engine::PluginWindowState&, std::unique_ptr<juce::Component> editor);
    ~VSTWindow() override;

    /** "<track>: <plug-in>" (or the clip's or rack's name in front), just the plug-in's name
        when nothing holds it. */
    juce::String getWindowTitle() const override;
    void userTriedToCloseWindow() override;

    /** Whether the user can resize the window: only one vendor's VST3 editors expect it. */
    static bool shouldBeResizable (const juce::String& formatName, const juce::String& vendor);

    /** Where a window with nothing remembered goes: 80 pixels right of and below the window
        that has the keyboard focus, else at (100, 100); the remembered size becomes 600 x 500. */
    static void pickDefaultWindowBounds (fervaline_engine::PluginWindowState&);

    /** Whether a remembered place is still usable: the window's middle third below its title
        bar lies on the displays. */
    static bool isOnScreen (juce::Rectangle<int> bounds);

    void moveToDefaultPosition();

    /** The plug-in the state shows, when it is a hosted one. */
    fervaline_engine::VSTPlugin* getPlugin() const;

    juce::Component* getEditor() const;

    //==============================================================================
    /** For a plug-in that takes a side-chain: the button that picks the source track (its
        caption "Sidechain: <source>") and the one that opens the side-chain editor; null for
        others. */
    StandardButton* getSidechainSourceButton() const noexcept   { return sidechainSourceButton.get(); }
    StandardButton* getSidechainEditorButton() const noexcept   { return sidechainEditorButton.get(); }

    void updateSidechainButton();

    /** Stores a picture of the window (less its title bar and border) as the plug-in's
        thumbnail; the file's path, or empty when there was nothing to store. */
    juce::String saveThumbnailSnapshot();

    /** Two seconds after opening: a plug-in without a stored picture gets one. */
    void createThumbnailIfMissing();

    juce::ShapeButton& getSnapshotButton() noexcept     { return snapshotButton; }

    /** The source menu's answer: item n picks the n-th of a fresh list; 0 (dismissed) nothing. */
    void sidechainSourceChosen (int menuResult);

    //==============================================================================
    void moved() override;
    void resized() override;
    void visibilityChanged() override;
    juce::BorderSize<int> getBorderThickness() override;
    juce::BorderSize<int> getContentComponentBorder() override;
    void buttonClicked (juce::Button*) override;
    void lookAndFeelChanged() override;

private:
    class ContentComp;

    juce::WeakReference<fervaline_engine::PluginWindowState> state;
    bool placed = false;
    juce::ShapeButton snapshotButton { {}, juce::Colours::black, juce::Colours::black, juce::Colours::black };
    std::unique_ptr<StandardButton> sidechainSourceButton, sidechainEditorButton;
    juce::ValueTree listenedState;

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;

    void rememberBounds();
    static juce::Point<int> choosePosition (fervaline_engine::PluginWindowState&);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VSTWindow)
};

/** A new connection holding a window for the state's editor; null when the state has nothing
    to show. While the editor is built, input elsewhere in the program is swallowed; a build
    that takes longer than editorBuildWarningMs is logged as an error. */
std::unique_ptr<fervaline_engine::PluginWindowConnection::Master> createVSTPluginConnection (fervaline_engine::PluginWindowState&);

constexpr int editorBuildWarningMs = 5000;

//==============================================================================
/** Opens plug-in windows for the engine's window states; installed by the application. */
class VSTWindowOpener  : public fervaline_engine::PluginWindowState::WindowOpener
{
public:
    std::unique_ptr<fervaline_engine::PluginWindowConnection::Master> createWindow (fervaline_engine::PluginWindowState&) override;
    void resetWindowPosition (fervaline_engine::PluginWindowState&) override;
};
