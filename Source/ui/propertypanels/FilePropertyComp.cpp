/*
 * Joins a label, a path box and a browse button in one row and splits the width between them. A
 * click opens no chooser here: it sends a marker string through setValue().
 */
#include "FilePropertyComp.h"
#include "FilePropComp.h"
#include "../StandardButton.h"

FilePropertyComp::FilePropertyComp (const PropertyId& newId, const juce::String& newTooltip,
                                    const fervaline_engine::SelectableList& newSelection, bool readOnly, float width)
    : LabeledPropertyComp (newId, newTooltip, newSelection, width),
      browseButton (std::make_unique<StandardButton> ("...", StandardButton::faintGlowButton, newTooltip))
{
    showLabel = true;
    browseButton->addListener (this);
    addAndMakeVisible (*browseButton);
    // pathBox is assigned before setEditor() runs, so a layout made from inside that call already
    // finds it.
    setEditor (pathBox = new FilePropComp (*this, ! readOnly));
}

FilePropertyComp::~FilePropertyComp()
{
    browseButton->removeListener (this);
}

juce::Button& FilePropertyComp::getBrowseButton() const noexcept
{
    return *browseButton;
}

void FilePropertyComp::resized()
{
    if (browseButton == nullptr)
        return;

    const auto h = getHeight();
    const auto left = getLabelWidthInPixels();
    // At 300 by 20 with a 100 pixel label the box is 179 wide and ends at 279, one pixel before
    // the button's square at 280.
    pathBox->setBounds (left, 0, juce::jmax (0, getWidth() - h - 1 - left), h);
    browseButton->setBounds (juce::Rectangle<int> (getWidth() - h, 0, h, h).reduced (2));
}

void FilePropertyComp::buttonClicked (juce::Button*)
{
    startUndoTimerForUserChange (*this);
    setValue (juce::String (browseValue));
}
