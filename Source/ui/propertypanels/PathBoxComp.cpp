/*
 * Keeps a folder list and its row's text value in step: refresh() parses the text into folders,
 * and the listener callback joins changed folders back into text.
 */
#include "PathBoxComp.h"
#include "PropertyComp.h"

PathBoxComp::PathBoxComp()
{
    addChangeListener (this);
}

PathBoxComp::~PathBoxComp()
{
    removeChangeListener (this);
}

juce::StringArray PathBoxComp::parseSearchPath (const juce::String& text)
{
    juce::StringArray folders;
    folders.addTokens (text, ";", "\"");
    folders.trim();
    folders.removeEmptyStrings();

    for (auto& f : folders)
        f = f.unquoted();

    return folders;
}

juce::String PathBoxComp::toSearchPath (const juce::StringArray& folders)
{
    auto quoted = folders;

    // Only a folder holding ";" is quoted: the folders a and b;c become a;"b;c", which
    // parseSearchPath() splits back into the same two.
    for (auto& f : quoted)
        if (f.containsChar (';'))
            f = f.quoted();

    return quoted.joinIntoString (";");
}

void PathBoxComp::refresh()
{
    auto* row = dynamic_cast<PropertyComp*> (getParentComponent());
    const auto folders = parseSearchPath (row != nullptr ? row->getValue().toString() : juce::String());

    if (folders != getPaths())
    {
        setPaths (folders);
        sendChangeMessage();
    }
}

void PathBoxComp::changeListenerCallback (juce::ChangeBroadcaster*)
{
    if (auto* row = dynamic_cast<PropertyComp*> (getParentComponent()))
    {
        const auto text = toSearchPath (getPaths());

        // The message sent by refresh() arrives here too; when the text already matches, no undo
        // timer starts and nothing is written.
        if (text != row->getValue().toString())
        {
            PropertyComp::startUndoTimerForUserChange (*this);
            row->setValue (text);
        }
    }
}
