#pragma once

#include "fervaline_FervalineLogo.h"
#include "fervaline_IconButton.h"
#include "fervaline_ProgramSelector.h"

namespace fervaline
{

class FervalineAudioProcessor;

//==============================================================================
/**
    The bar across the top of every suite editor, left to right: the menu (colour scheme and
    "About..."), the effect's name, undo and redo of the parameter changes, the program selector
    in the middle third, the A and B comparison buttons and the logo. Undo and redo are enabled
    exactly when the processor's undo manager can; A and B show the state's side, whoever set it
    (a button, a host's state restore). Message thread only.
*/
class FervalineAudioProcessorEditorTitlebar  : public juce::Component,
                                               private juce::Button::Listener,
                                               private juce::ValueTree::Listener,
                                               private juce::ChangeListener
{
public:
    explicit FervalineAudioProcessorEditorTitlebar (FervalineAudioProcessor&);
    ~FervalineAudioProcessorEditorTitlebar() override;

    /** The height the editor base gives the bar. */
    const int titleBarHeight = 36;

    /** The menu button's menu (Colour Scheme: Light 3, Dark 2; About... 1). */
    juce::PopupMenu createMenu();
    /** What a chosen item does; 0 (dismissed) nothing. */
    void menuItemChosen (int result);

    enum MenuIds { aboutItemId = 1, darkItemId = 2, lightItemId = 3 };

    juce::Label& getNameLabel() noexcept                { return *nameLabel; }
    IconButton& getMenuButton() noexcept                { return *menuButton; }
    IconButton& getUndoButton() noexcept                { return *undoButton; }
    IconButton& getRedoButton() noexcept                { return *redoButton; }
    IconButton& getAButton() noexcept                   { return *aButton; }
    IconButton& getBButton() noexcept                   { return *bButton; }
    ProgramSelector& getProgramSelector() noexcept      { return *programSelector; }
    FervalineLogo& getLogo() noexcept                   { return *logo; }

    //==============================================================================
    /** @internal */
    void parentHierarchyChanged() override      { lookAndFeelChanged(); }
    /** @internal */
    void lookAndFeelChanged() override;
    /** @internal */
    void paint (juce::Graphics&) override;
    /** @internal */
    void resized() override;

private:
    FervalineAudioProcessor& processor;
    std::unique_ptr<juce::Label> nameLabel;
    std::unique_ptr<IconButton> menuButton, undoButton, redoButton;
    std::unique_ptr<ProgramSelector> programSelector;
    std::unique_ptr<IconButton> aButton, bButton;
    std::unique_ptr<FervalineLogo> logo;

    void buttonClicked (juce::Button*) override;
    void buttonStateChanged (juce::Button*) override    {}
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void valueTreeRedirected (juce::ValueTree&) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    void updateUndoButtons();
    void updateABButtons();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FervalineAudioProcessorEditorTitlebar)
};

} // namespace fervaline
