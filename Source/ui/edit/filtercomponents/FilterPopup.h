#pragma once

#include "FilterSubset.h"

#include "ui/StandardButton.h"

#include <functional>

//==============================================================================
/**
    The chooser's tree in a window of its own: the tree of plug-in types and an "Open/close all
    folders" button. A click on a type chooses it and ends the modal state with 1; a click outside,
    a key the tree does not use, or the program losing the foreground (checked every 800 ms) ends
    it with 0 and no choice.

    Owns the root. Shown by showPluginChooser, message thread only.
*/
class FilterPopup  : public juce::Component,
                     private juce::Button::Listener,
                     private juce::Timer
{
public:
    explicit FilterPopup (std::unique_ptr<FilterSubset> root);
    ~FilterPopup() override;

    /** Puts the pop-up on the desktop near the mouse and starts the foreground checks. */
    void show();

    /** The type the user chose, or null. */
    FilterType* getChosenType() const noexcept              { return chosen; }

    /** Chooses the type, ends the modal state with 1 and hides. */
    void choose (FilterType*);

    /** Clears the choice, ends the modal state with 0 and hides. */
    void dismiss();

    juce::TreeView& getTreeView() noexcept                  { return tree; }
    juce::Button& getOpenCloseButton() noexcept             { return openCloseButton; }

    /** The pop-up's place: 30 % of the area's width and 80 % of its height, three quarters of it
        left of the mouse and a quarter above, kept 8 pixels inside the area. */
    static juce::Rectangle<int> getPopupBounds (juce::Rectangle<int> area, juce::Point<int> mouse);

    /** Whether pop-ups open with every folder open (toggled by the button; for the process's
        life). Trees of fewer than 50 items open fully whatever it says. */
    static inline bool openAllFolders = true;

    /** What the 800 ms check asks; the process's foreground state unless a test replaces it. */
    static inline std::function<bool()> isForegroundProcess = [] { return juce::Process::isForegroundProcess(); };

    static constexpr int foregroundCheckIntervalMs = 800;

    //==============================================================================
    void paint (juce::Graphics&) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress&) override;
    void inputAttemptWhenModal() override;

private:
    //==============================================================================
    std::unique_ptr<FilterSubset> root;
    juce::TreeView tree;
    StandardButton openCloseButton;
    FilterType* chosen = nullptr;

    void buttonClicked (juce::Button*) override;
    void timerCallback() override;
    void endWith (int result);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilterPopup)
};

//==============================================================================
/** The openness (and scroll position) of the last tree pop-up, restored by the next one, for the
    process's life. */
class LastTreeOpenness  : private juce::DeletedAtShutdown
{
public:
    static LastTreeOpenness& getInstance();

    std::unique_ptr<juce::XmlElement> state;

private:
    LastTreeOpenness() = default;
    ~LastTreeOpenness() override;

    static inline LastTreeOpenness* instance = nullptr;
};
