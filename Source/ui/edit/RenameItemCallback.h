#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

//==============================================================================
/**
    A one-line editor shown in place, over part of a component, to rename something (a track
    in its header, an item of the settings' menu tree).

    Make it with new: it shows its editor at once, modally, and is owned from then on by the
    toolkit's modal manager, which deletes it (and with it the editor) when the edit ends.
    Return ends the edit with the typed name, which goes to the rename function once; Escape,
    a loss of keyboard focus or a click outside ends it with nothing called. A parent deleted
    while the editor is open ends the edit the same way.

    Message thread only.
*/
class RenameItemCallback  : public juce::ModalComponentManager::Callback,
                            private juce::TextEditor::Listener
{
public:
    using RenameFunction = std::function<void (const juce::String& newName)>;

    RenameItemCallback (juce::Component& parent, juce::Rectangle<int> bounds, RenameFunction onRename);
    ~RenameItemCallback() override;

    //==============================================================================
    /** The editor: a click anywhere else while it is modal ends the edit. */
    class RenameEditor  : public juce::TextEditor
    {
    public:
        RenameEditor();
        void inputAttemptWhenModal() override;
    };

    //==============================================================================
    void modalStateFinished (int returnValue) override;

private:
    //==============================================================================
    RenameEditor editor;
    RenameFunction onRename;
    bool hasEnded = false;

    void endEdit (int result);

    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;
    void textEditorFocusLost (juce::TextEditor&) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RenameItemCallback)
};
