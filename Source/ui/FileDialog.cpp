/*
 * Lets the user pick files, a save target or a folder, either in the browser's list or by typing a
 * path. Return in the path box, a double-click and the confirm button all lead to finish, mostly
 * by way of useTypedPath, which checks the path first. finish stores the results, ends a modal
 * window with 1 and calls onFinished with true; cancel clears them and reports 0 and false. The
 * browser's root is the one record of the current folder, and relative paths resolve against it.
 */
#include "FileDialog.h"

#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>
#include <fervaline_engine/utilities/fervaline_UserFolders.h>

#include <unistd.h>

namespace
{
    namespace UF = fervaline_engine::UserFolders;

    constexpr int rowHeight = 26, gap = 6, labelWidth = 44, buttonWidth = 90;

    int getBrowserFlags (FileDialog::Mode mode)
    {
        using FB = juce::FileBrowserComponent;

        switch (mode)
        {
            case FileDialog::Mode::openFile:        return FB::openMode | FB::canSelectFiles;
            case FileDialog::Mode::openFiles:       return FB::openMode | FB::canSelectFiles | FB::canSelectMultipleItems;
            case FileDialog::Mode::saveFile:        return FB::saveMode | FB::canSelectFiles;
            case FileDialog::Mode::chooseFolder:    return FB::openMode | FB::canSelectDirectories;
        }

        // Reached only for a value outside the enumerators; without it such a value would run off
        // the end of the function.
        return FB::openMode | FB::canSelectFiles;
    }

    juce::String getConfirmText (FileDialog::Mode mode)
    {
        switch (mode)
        {
            case FileDialog::Mode::saveFile:        return TRANS ("Save");
            case FileDialog::Mode::chooseFolder:    return TRANS ("Choose");
            case FileDialog::Mode::openFile:
            case FileDialog::Mode::openFiles:       break;
        }

        return TRANS ("Open");
    }

    /** The folders that stand for the user's own while FERVALINE_APPDATA is set: a dialog there
        would show a scratch folder as if it were the user's. */
    bool isStandInFolder (const juce::File& f)
    {
        if (! UF::areStandIns())
            return false;

        for (auto kind : { UF::Kind::home, UF::Kind::documents, UF::Kind::music, UF::Kind::desktop })
            if (f == UF::get (kind))
                return true;

        return false;
    }

    // Asks the system about this process's own access. A folder needs search permission as well as
    // read, since reading alone lists the names but does not let the entries be reached.
    bool canRead (const juce::File& f)
    {
        return ::access (f.getFullPathName().toRawUTF8(), f.isDirectory() ? (R_OK | X_OK) : R_OK) == 0;
    }

    // The path goes in after translation, so the text looked up stays the same for every file.
    juce::String withPath (const juce::String& text, const juce::File& f)
    {
        return text.replace ("XZZX", f.getFullPathName());
    }
}

//==============================================================================
FileDialog::FileDialog (Mode m, const juce::File& initialLocation, const juce::String& wildcards,
                        juce::FilePreviewComponent* preview)
    : mode (m),
      patterns (wildcards.trim().isEmpty() ? juce::String ("*") : wildcards.trim()),
      filter (patterns, "*", {}),
      confirmButton (getConfirmText (m)),
      cancelButton (TRANS ("Cancel"))
{
    // filter is built from patterns, so patterns must stay declared before it in the class.
    auto start = getStartFolder (initialLocation);

    // A file name offered for saving is kept when its folder is where the dialog starts.
    if (mode == Mode::saveFile && ! initialLocation.isDirectory() && initialLocation.getParentDirectory() == start
         && initialLocation.getFileName().isNotEmpty())
        start = initialLocation;

    // The browser keeps a pointer to filter, which is declared before it and so is destroyed after
    // it. When start is a file offered for saving, the browser opens its folder and fills in the
    // name.
    browser = std::make_unique<juce::FileBrowserComponent> (getBrowserFlags (mode), start, &filter, preview);
    browser->addListener (this);
    addAndMakeVisible (*browser);

    pathLabel.setText (TRANS ("Path"), juce::dontSendNotification);
    // An attached label places itself to the left of the box and moves with it, which is why
    // resized gives it no bounds.
    pathLabel.attachToComponent (&pathBox, true);
    addAndMakeVisible (pathLabel);

    pathBox.setMultiLine (false);
    pathBox.setSelectAllWhenFocused (true);
    pathBox.setTextToShowWhenEmpty (TRANS ("Type a folder or a file and press Return"), juce::Colours::grey);
    pathBox.onReturnKey = [this] { useTypedPath (pathBox.getText()); };
    addAndMakeVisible (pathBox);

    addAndMakeVisible (messageLabel);

    confirmButton.onClick = [this] { confirm(); };
    cancelButton.onClick = [this] { cancel(); };
    addAndMakeVisible (confirmButton);
    addAndMakeVisible (cancelButton);

    // Reads the root back from the browser because start may be a file, while the path box should
    // show a folder.
    showFolder (browser->getRoot());
    // Must come after the browser is made: setting the size calls resized, which dereferences it.
    setSize (720, 520);
}

FileDialog::~FileDialog()
{
    browser->removeListener (this);
}

juce::Array<juce::File> FileDialog::show (const juce::String& title, Mode mode, const juce::File& initialLocation,
                                          const juce::String& patterns, juce::FilePreviewComponent* preview)
{
    // Lives on the stack for the whole modal run, so the window is given it as non-owned content
    // and must not delete it.
    FileDialog dialog (mode, initialLocation, patterns, preview);

   #if JUCE_MODAL_LOOPS_PERMITTED
    juce::DialogWindow::LaunchOptions options;
    options.dialogTitle = title;
    options.content.setNonOwned (&dialog);
    options.useNativeTitleBar = true;
    options.resizable = true;
    options.escapeKeyTriggersCloseButton = true;
    options.dialogBackgroundColour = dialog.findColour (juce::ResizableWindow::backgroundColourId);

    // finish ends the loop with 1 and cancel with 0. The results are copied out here, before the
    // dialog goes out of scope.
    if (options.runModal() != 0)
        return dialog.getResults();
   #else
    juce::ignoreUnused (title);
   #endif

    // Also the only outcome where modal loops are not permitted, as nothing can wait for a choice
    // there.
    return {};
}

juce::File FileDialog::getStartFolder (const juce::File& initialLocation)
{
    // For /projects/song/take.wav this gives /projects/song. If that folder is missing the default
    // folder is used; the search does not climb to /projects.
    auto folder = initialLocation.isDirectory() ? initialLocation : initialLocation.getParentDirectory();

    if (initialLocation == juce::File() || ! folder.isDirectory() || isStandInFolder (folder))
        return getDefaultFolder();

    return folder;
}

juce::File FileDialog::getDefaultFolder()
{
    // The user's own folders, whatever FERVALINE_APPDATA says: that variable moves only the
    // program's settings.
    auto music = juce::File::getSpecialLocation (juce::File::userMusicDirectory);

    if (music.isDirectory())
        return music;

    return juce::File::getSpecialLocation (juce::File::userHomeDirectory);
}

//==============================================================================
juce::File FileDialog::resolve (const juce::String& typed) const
{
    auto text = typed.trim().unquoted();

    // "~/Loops/a.wav" becomes "Loops/a.wav" below the home folder. The leading slash has to go, or
    // getChildFile would take "/Loops/a.wav" as an absolute path. Text such as "~name" is not
    // expanded and counts as a relative name.
    if (text == "~" || text.startsWith ("~/"))
        return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (text.substring (1).trimCharactersAtStart ("/"));

    // getChildFile takes an absolute path as it is.
    return getCurrentFolder().getChildFile (text);
}

// Judges by the name against the wildcards alone; whether the file exists or can be read is
// checked by the callers.
bool FileDialog::acceptsFile (const juce::File& f) const
{
    return filter.isFileSuitable (f);
}

bool FileDialog::useTypedPath (const juce::String& text)
{
    if (text.trim().isEmpty())
        return false;

    const auto f = resolve (text);

    // A folder is only shown, in every mode, so true does not mean that the dialog has finished.
    // In chooseFolder mode the confirm button then picks it.
    if (f.isDirectory())
    {
        if (! canRead (f))
        {
            showMessage (withPath (TRANS ("You have no permission to open the folder XZZX"), f));
            return false;
        }

        showFolder (f);
        return true;
    }

    // Handled before the test for existence below, because a file to be saved need not exist yet.
    if (mode == Mode::saveFile)
    {
        if (! f.getParentDirectory().isDirectory())
        {
            showMessage (withPath (TRANS ("The folder XZZX does not exist"), f.getParentDirectory()));
            return false;
        }

        // A new file needs a writable folder; one that is already there must be writable itself
        // too.
        if (! f.getParentDirectory().hasWriteAccess() || (f.exists() && ! f.hasWriteAccess()))
        {
            showMessage (withPath (TRANS ("You have no permission to write XZZX"), f));
            return false;
        }

        // Asked last, so nobody is asked to overwrite a file that could not be written anyway.
        // Declining leaves the dialog open with no message.
        if (f.existsAsFile()
             && ! fervaline_engine::ApplicationServices::get().showOkCancelBox (TRANS ("File already exists"),
                                                                               withPath (TRANS ("There's already a file called: XZZX"), f)
                                                                                 + "\n\n" + TRANS ("Are you sure you want to overwrite it?"),
                                                                               TRANS ("Overwrite"), TRANS ("Cancel")))
            return false;

        finish ({ f });
        return true;
    }

    if (! f.exists())
    {
        showMessage (withPath (TRANS ("XZZX does not exist"), f));
        return false;
    }

    // The path exists and is not a folder by now, so it cannot answer a request for one.
    if (mode == Mode::chooseFolder)
    {
        showMessage (withPath (TRANS ("XZZX is not a folder"), f));
        return false;
    }

    if (! canRead (f))
    {
        showMessage (withPath (TRANS ("You have no permission to read XZZX"), f));
        return false;
    }

    if (! acceptsFile (f))
    {
        showMessage (TRANS ("Couldn't handle this file format") + ": " + f.getFileName());
        return false;
    }

    // A typed path yields one file, in openFiles mode too.
    finish ({ f });
    return true;
}

void FileDialog::confirm()
{
    if (mode == Mode::chooseFolder)
    {
        // A folder highlighted in the list wins over the one shown: with /loops open and
        // /loops/drums selected the result is /loops/drums, with nothing selected it is /loops.
        auto selected = browser->getNumSelectedFiles() > 0 ? browser->getSelectedFile (0) : juce::File();
        finish ({ selected.isDirectory() ? selected : getCurrentFolder() });
        return;
    }

    if (mode == Mode::saveFile)
    {
        auto target = browser->getSelectedFile (0);

        // An empty target or a folder names no file to write, so the path box decides instead.
        if (target == juce::File() || target.isDirectory())
        {
            useTypedPath (pathBox.getText());
            return;
        }

        // Takes the same route as a typed path, so the folder, permission and overwrite checks
        // hold for the browser's choice as well.
        useTypedPath (target.getFullPathName());
        return;
    }

    juce::Array<juce::File> chosen;

    // Folders and files outside the wildcards are dropped silently: with "*.wav", a selection of
    // a.wav, notes.txt and a folder gives a.wav alone.
    for (int i = 0; i < browser->getNumSelectedFiles(); ++i)
        if (auto f = browser->getSelectedFile (i); f.existsAsFile() && acceptsFile (f))
            chosen.add (f);

    // An empty path box resolves to the folder shown, so the button then does nothing.
    if (chosen.isEmpty())
    {
        // The typed path, when it is not just the folder shown.
        if (resolve (pathBox.getText()) != getCurrentFolder())
            useTypedPath (pathBox.getText());

        return;
    }

    finish (chosen);
}

void FileDialog::cancel()
{
    // Cleared first, so whoever is told next finds no earlier choice in getResults.
    results.clear();

    if (auto* window = findParentComponentOfClass<juce::DialogWindow>())
        window->exitModalState (0);

    if (onFinished != nullptr)
        onFinished (false);
}

void FileDialog::finish (const juce::Array<juce::File>& chosen)
{
    // Stored before the window and onFinished are told, since both show and a callback may read
    // getResults straight away.
    results = chosen;
    showMessage ({});

    if (auto* window = findParentComponentOfClass<juce::DialogWindow>())
        window->exitModalState (1);

    if (onFinished != nullptr)
        onFinished (true);
}

void FileDialog::showMessage (const juce::String& text)
{
    messageLabel.setText (text, juce::dontSendNotification);
}

void FileDialog::showFolder (const juce::File& folder)
{
    // Setting a new root also calls browserRootChanged. The text is still set below for an
    // unchanged root, where no such call comes: typing "~" while the home folder is shown must
    // turn into its full path.
    if (browser->getRoot() != folder)
        browser->setRoot (folder);

    pathBox.setText (folder.getFullPathName(), false);
    showMessage ({});
}

//==============================================================================
void FileDialog::selectionChanged()
{
    // Several selected files have no single path to show, and in save mode the path box is left
    // alone.
    if (mode == Mode::saveFile || browser->getNumSelectedFiles() != 1)
        return;

    auto selected = browser->getSelectedFile (0);

    if (selected.existsAsFile())
        pathBox.setText (selected.getFullPathName(), false);
}

// The listener interface requires this; selectionChanged already deals with clicks.
void FileDialog::fileClicked (const juce::File&, const juce::MouseEvent&) {}

void FileDialog::fileDoubleClicked (const juce::File& f)
{
    // In save mode confirm reads the target from the browser. Stepping into a folder is the
    // browser's own work and arrives through browserRootChanged.
    if (mode == Mode::saveFile)
        confirm();
    else if (f.existsAsFile())
        useTypedPath (f.getFullPathName());
}

// Covers moves made inside the browser, so that the box names the folder relative paths start
// from.
void FileDialog::browserRootChanged (const juce::File& newRoot)
{
    pathBox.setText (newRoot.getFullPathName(), false);
}

//==============================================================================
void FileDialog::paint (juce::Graphics& g)
{
    g.fillAll (findColour (juce::ResizableWindow::backgroundColourId));
}

void FileDialog::lookAndFeelChanged()
{
    // The box keeps the colour its text was typed in: a new look recolours it, or light text
    // would stay on a light box.
    pathBox.applyColourToAllText (pathBox.findColour (juce::TextEditor::textColourId), true);
}

void FileDialog::resized()
{
    // Strips are cut from the edges and the browser gets the rest, so the order of the cuts is the
    // layout. At 720 by 520 the reduced area is 708 by 508; rows and gaps take 26 + 2 + 22 + 26 +
    // 6, leaving the browser 426 high.
    auto area = getLocalBounds().reduced (gap);

    auto top = area.removeFromTop (rowHeight);
    // Left free for the attached label.
    top.removeFromLeft (labelWidth);
    pathBox.setBounds (top);

    area.removeFromTop (2);
    messageLabel.setBounds (area.removeFromTop (rowHeight - 4));

    auto buttons = area.removeFromBottom (rowHeight);
    cancelButton.setBounds (buttons.removeFromRight (buttonWidth));
    buttons.removeFromRight (gap);
    confirmButton.setBounds (buttons.removeFromRight (buttonWidth));
    area.removeFromBottom (gap);

    browser->setBounds (area);
}
