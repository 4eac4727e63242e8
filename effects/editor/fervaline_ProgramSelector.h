#pragma once

#include "fervaline_IconButton.h"

namespace fervaline
{

class FervalineAudioProcessor;

//==============================================================================
/**
    The middle of an editor's title bar: the current program's name (with " *" once a parameter
    moved since it was chosen), previous and next arrows that wrap around, and, on a click, a menu
    of the programs (factory, then the user's presets) with Save, Save as..., Delete and Show
    presets folder. Save and Delete act on user presets only; "Save as..." asks for a name in an
    asynchronous dialog, and an empty or blank name saves nothing. Message thread only.
*/
class ProgramSelector  : public juce::Component,
                         private juce::Button::Listener,
                         private juce::ValueTree::Listener
{
public:
    explicit ProgramSelector (FervalineAudioProcessor&);
    ~ProgramSelector() override;

    /** The menu's item ids besides the programs' (1000 + index). */
    enum MenuIds { saveItemId = 1, saveAsItemId = 2, deleteItemId = 3, showFolderItemId = 4, firstProgramItemId = 1000 };

    /** The text shown: the program's name, " *" when changed since. */
    juce::String getDisplayText();

    /** The menu a click opens. */
    juce::PopupMenu createMenu();
    /** What a chosen item does; 0 (dismissed) nothing. */
    void menuItemChosen (int result);
    /** Opens the "New Preset" dialog. */
    void showPresetNameDialog();

    IconButton& getPreviousButton() noexcept    { return *previousButton; }
    IconButton& getNextButton() noexcept        { return *nextButton; }

    //==============================================================================
    /** @internal */
    void paint (juce::Graphics&) override;
    /** @internal */
    void resized() override;
    /** @internal */
    void mouseDown (const juce::MouseEvent&) override;

private:
    FervalineAudioProcessor& processor;
    std::unique_ptr<IconButton> previousButton, nextButton;

    void buttonClicked (juce::Button*) override;
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void valueTreeRedirected (juce::ValueTree&) override        { repaint(); }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProgramSelector)
};

} // namespace fervaline
