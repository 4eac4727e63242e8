#pragma once

#include "LabeledPropertyComp.h"

class FilePropComp;
class StandardButton;

//==============================================================================
/**
    A labelled row with a file or folder path and a "..." button at its right. The button sends
    "$browse": choosing the file is the panel class's business, as is what a typed path means.
*/
class FilePropertyComp  : public LabeledPropertyComp,
                          private juce::Button::Listener
{
public:
    /** The value the browse button sends. */
    static constexpr const char* browseValue = "$browse";

    FilePropertyComp (const PropertyId& id, const juce::String& tooltip, const fervaline_engine::SelectableList& selection,
                      bool readOnly, float labelWidth);
    ~FilePropertyComp() override;

    FilePropComp& getPathBox() const noexcept               { return *pathBox; }
    juce::Button& getBrowseButton() const noexcept;

    /** @internal */
    void resized() override;

private:
    FilePropComp* pathBox;
    std::unique_ptr<StandardButton> browseButton;

    void buttonClicked (juce::Button*) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilePropertyComp)
};
