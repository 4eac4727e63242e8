#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/**
    The program's file dialog: a path box over the toolkit's file list, with an optional preview
    beside it, and a line for what went wrong.

    A path typed into the box and Return goes to a folder or picks a file (absolute, "~" for the
    home folder, or relative to the folder shown); a path that does not exist, that the user may
    not read, or a file of a kind the dialog does not take is told in the dialog, and nothing is
    picked. It starts in the folder it is given, else in the user's music folder, else the home
    folder: never in the stand-in folders that stand for the user's own while FERVALINE_APPDATA
    is set. Every file dialog of the program is one of these (run modally by show).

    Message thread only.
*/
class FileDialog  : public juce::Component,
                    private juce::FileBrowserListener
{
public:
    enum class Mode
    {
        openFile,
        openFiles,
        saveFile,
        chooseFolder
    };

    /** patterns: wildcards separated by ";" ("*" or empty: any file). The preview, when not
        null, stays the caller's. */
    FileDialog (Mode, const juce::File& initialLocation, const juce::String& patterns,
                juce::FilePreviewComponent* preview = nullptr);
    ~FileDialog() override;

    /** Runs a dialog of that title modally; the chosen files, empty when cancelled. */
    static juce::Array<juce::File> show (const juce::String& title, Mode, const juce::File& initialLocation,
                                         const juce::String& patterns, juce::FilePreviewComponent* preview = nullptr);

    /** The folder a dialog starts in for that location: the folder itself, a file's folder,
        else (missing, or one of the stand-in folders) getDefaultFolder. */
    static juce::File getStartFolder (const juce::File& initialLocation);

    /** The user's music folder when it exists, else the home folder. */
    static juce::File getDefaultFolder();

    //==============================================================================
    /** What Return in the path box does with that text: goes to a folder, or picks a file and
        finishes; false, with the message set, when the path cannot be used. */
    bool useTypedPath (const juce::String& text);

    /** The "Open" (or "Save", "Choose") button: the selected files, else the typed path. */
    void confirm();
    void cancel();

    juce::TextEditor& getPathBox() noexcept                 { return pathBox; }
    juce::FileBrowserComponent& getBrowser() noexcept       { return *browser; }
    juce::TextButton& getConfirmButton() noexcept           { return confirmButton; }

    /** The folder the list shows. */
    juce::File getCurrentFolder() const                     { return browser->getRoot(); }

    /** The last complaint, empty when none. */
    juce::String getMessage() const                         { return messageLabel.getText(); }

    /** The chosen files once the dialog finished with a choice. */
    const juce::Array<juce::File>& getResults() const noexcept  { return results; }

    /** Called when the dialog finishes (true: a choice was made), after a modal window it sits
        in has been told. */
    std::function<void (bool)> onFinished;

    //==============================================================================
    /** @internal */
    void resized() override;
    /** @internal */
    void paint (juce::Graphics&) override;
    /** @internal */
    void lookAndFeelChanged() override;

private:
    //==============================================================================
    Mode mode;
    juce::String patterns;
    juce::WildcardFileFilter filter;
    std::unique_ptr<juce::FileBrowserComponent> browser;
    juce::Label pathLabel, messageLabel;
    juce::TextEditor pathBox;
    juce::TextButton confirmButton, cancelButton;
    juce::Array<juce::File> results;

    bool acceptsFile (const juce::File&) const;
    juce::File resolve (const juce::String& typed) const;
    void showMessage (const juce::String&);
    void finish (const juce::Array<juce::File>& chosen);
    void showFolder (const juce::File&);

    void selectionChanged() override;
    void fileClicked (const juce::File&, const juce::MouseEvent&) override;
    void fileDoubleClicked (const juce::File&) override;
    void browserRootChanged (const juce::File&) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FileDialog)
};
