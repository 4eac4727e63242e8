/*
 * Keeps a list of folder paths in one string array and shows it in a list box that reads the array
 * through the model callbacks. Edits by button or double click change the array first, then send a
 * change message, whereas setPaths() refreshes the list without one. Row layout, row painting and
 * the reordering of entries are left to StringListRows.
 */
#include "FilePathEditorComponent.h"
#include "StringListRows.h"

#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>

FilePathEditorComponent::FilePathEditorComponent()
    : removeButton (TRANS ("Remove Path"), StandardButton::plainButton, {}),
      addButton (TRANS ("Add Path") + "...", StandardButton::plainButton, {}),
      upButton (TRANS ("Move Up"), StandardButton::plainButton, {}),
      downButton (TRANS ("Move Down"), StandardButton::plainButton, {})
{
    list.setRowHeight (StringListRows::rowHeight);
    addAndMakeVisible (list);

    for (auto* b : { &removeButton, &addButton, &upButton, &downButton })
    {
        b->addListener (this);
        addAndMakeVisible (*b);
    }
}

FilePathEditorComponent::~FilePathEditorComponent() = default;

void FilePathEditorComponent::setPaths (const juce::StringArray& newPaths)
{
    paths = newPaths;
    list.updateContent();
    list.repaint();
}

void FilePathEditorComponent::resized()
{
    StringListRows::layOut (getLocalBounds(), list, { &removeButton, &addButton, &upButton, &downButton });
}

void FilePathEditorComponent::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    StringListRows::paintRow (g, list, paths[row], width, height, selected);
}

void FilePathEditorComponent::listBoxItemDoubleClicked (int row, const juce::MouseEvent&)
{
    const auto chosen = fervaline_engine::ApplicationServices::get().browseForFolder (TRANS ("Choose directory"),
                                                                                       juce::File (paths[row]));

    // Only a folder that exists replaces the row; anything else is dropped without a word.
    if (chosen.isDirectory() && juce::isPositiveAndBelow (row, paths.size()))
    {
        // The range test ran after the chooser returned, because StringArray::set() appends when
        // the index is past the end, so a list that had shrunk meanwhile would gain an entry.
        paths.set (row, chosen.getFullPathName());
        changed();
    }
}

void FilePathEditorComponent::buttonClicked (juce::Button* b)
{
    if (b == &addButton)
    {
        addFolder();
    }
    else if (b == &removeButton)
    {
        // With nothing selected the row is -1, which fails the range test, so the click changes
        // nothing and sends no message.
        if (juce::isPositiveAndBelow (list.getSelectedRow(), paths.size()))
        {
            paths.remove (list.getSelectedRow());
            changed();
        }
    }
    else if (StringListRows::moveSelectedEntry (paths, list, b == &upButton ? -1 : 1))
    {
        sendChangeMessage();
    }
}

void FilePathEditorComponent::addFolder()
{
    auto& services = fervaline_engine::ApplicationServices::get();
    const auto chosen = services.browseForFolder (TRANS ("Add directory to path"),
                                                  juce::File::getCurrentWorkingDirectory());

    // An empty result stops here, before the question below could ask about a folder with no name.
    if (chosen == juce::File())
        return;

    if (! chosen.isDirectory()
         && ! services.showOkCancelBox (TRANS ("Not a valid path"),
                                        TRANS ("The directory XDRX does not exist. Do you still want to add it to the path?")
                                            .replace ("XDRX", chosen.getFullPathName()),
                                        TRANS ("OK"), TRANS ("Cancel")))
        return;

    const auto selected = list.getSelectedRow();
    // The new path goes in front of the selected row, and -1 makes insert() append. With three
    // paths and row 1 selected it becomes row 1 and the old row 1 becomes row 2.
    paths.insert (juce::isPositiveAndBelow (selected, paths.size()) ? selected : -1, chosen.getFullPathName());
    changed();
}

void FilePathEditorComponent::changed()
{
    // updateContent() makes the list box ask for the row count again; the repaint covers a path
    // that was replaced while the count stayed the same.
    list.updateContent();
    list.repaint();
    sendChangeMessage();
}
