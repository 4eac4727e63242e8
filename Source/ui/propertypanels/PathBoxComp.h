#pragma once

#include "FilePathEditorComponent.h"
#include "Refreshable.h"

//==============================================================================
/**
    The folder list of a path-box row. The row's value is one text in search-path form: folders
    separated by ";", a folder holding ";" written in double quotes. A change of the list is sent
    to the row when its text differs from the row's value.

    Lives in its row (the parent). Message thread only.
*/
class PathBoxComp  : public FilePathEditorComponent,
                     public Refreshable,
                     private juce::ChangeListener
{
public:
    PathBoxComp();
    ~PathBoxComp() override;

    void refresh() override;

    /** The folders of a search-path text: split at ";" outside quotes, trimmed, no empty ones. */
    static juce::StringArray parseSearchPath (const juce::String&);

    /** The search-path text of the folders. */
    static juce::String toSearchPath (const juce::StringArray&);

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PathBoxComp)
};
