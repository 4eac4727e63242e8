#pragma once

#include "../OkCancelDialogBox.h"

//==============================================================================
/**
    The "New Project" dialog: asks for a project's name, its folder and, optionally, a template
    (an Edit archive in the application-data folder's "Templates"), and lets the user delete
    templates. It edits three values of its caller and creates nothing itself: "Create Project"
    closes it only with a name and an existing folder, "Cancel" empties the name.

    The caller owns it, launches it and runs its modal loop, then reads the values
    (TabWithMenu::createNewProject). Message thread only.
*/
class NewProjectDialog  : public OkCancelDialogBox,
                          private juce::AsyncUpdater
{
public:
    NewProjectDialog (juce::String& name, juce::File& location, juce::String& templateName);
    ~NewProjectDialog() override;

    /** The template list's entry for no template. */
    static juce::String getNoTemplateEntry()                { return "<none>"; }

    /** The folder the templates are kept in. */
    static juce::File getTemplatesFolder();

    /** "<none>" and then the names of the templates. */
    static juce::StringArray getTemplateList();

    /** One item per template (ids from 1), or one disabled "<none>" when there are none. */
    static juce::PopupMenu createDeleteTemplateMenu (const juce::StringArray& templateNames);

    /** Clears the rows and makes them again (the template list may have changed). */
    void createPropertyRows();

    //==============================================================================
    void setProperty (const juce::String& propertyName, const juce::var& newValue) override;
    juce::var getProperty (const juce::String& propertyName) override;
    void okButtonPressed() override;
    void closeButtonPressed() override;

private:
    juce::String& name;
    juce::File& location;
    const juce::File initialLocation;
    juce::String& templateName;

    void handleAsyncUpdate() override;
    void setLocationFromText (const juce::String&);
    void showDeleteTemplateMenu();
    void commitTyping();
    void close (int result);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NewProjectDialog)
};
