#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/**
    The hidden root of a list of notifications (the notifications page's and the pop-up's): one
    entry per notification of the owner's list, each with its picture, bold name, time and up
    to two lines of description, and a delete and an action button over it.

    The list is the owner's snapshot; refresh rebuilds the entries from it. Message thread.
*/
class NotificationCentre;

class NotificationsTree  : public juce::TreeViewItem
{
public:
    /** The entries' delete buttons, shown when a centre is given, take them out of it. */
    NotificationsTree (const juce::Array<juce::ValueTree>& notificationList, NotificationCentre* centreForDeletes);

    /** Makes one entry per notification of the list, in order. */
    void refresh();

    bool mightContainSubItems() override                    { return ! notificationList.isEmpty(); }
    int getItemHeight() const override                      { return 18; }
    bool canBeSelected() const override                     { return false; }

    /** A tree view set up to show such a list: root hidden, no open buttons, a thin scroll bar. */
    static void setUpTreeView (juce::TreeView&);

    //==============================================================================
    /** One notification of the list. */
    class NotificationItemTree  : public juce::TreeViewItem
    {
    public:
        NotificationItemTree (const juce::ValueTree& notification, const juce::Font&, NotificationCentre* centreForDeletes);

        bool mightContainSubItems() override                { return false; }
        bool canBeSelected() const override                 { return false; }
        int getItemWidth() const override                   { return -1; }
        int getItemHeight() const override;
        std::unique_ptr<juce::Component> createItemComponent() override;
        void paintItem (juce::Graphics&, int width, int height) override;

        /** A file drag for an audio file, a new plug-in for a plug-in; void for anything else. */
        juce::var getDragSourceDescription() override;

        /** The symbol of the content type, dimmed, in a 128 x 128 picture: a marker for an audio
            file, the format's icon for a plug-in; none for the other types. */
        static juce::Image createThumbnailImage (int contentType, const juce::String& text);

        const juce::ValueTree notification;
        const juce::String name, timeText, description;
        const juce::Image picture;

        //==============================================================================
        /** The buttons drawn over an entry: delete, and the action of its content type. */
        class OverlayComponent  : public juce::Component,
                                  private juce::Button::Listener
        {
        public:
            OverlayComponent (const juce::ValueTree& notification, NotificationCentre* centreForDeletes);
            ~OverlayComponent() override;

            /** Whether the content type has an action (an installer only when its file is there). */
            static bool hasAction (int contentType, const juce::String& file);

            void resized() override;

            juce::DrawableButton deleteButton, actionButton;

        private:
            const juce::ValueTree notification;
            NotificationCentre* const centre;
            const int contentType;

            void buttonClicked (juce::Button*) override;
            void runAction();

            JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OverlayComponent)
        };

    private:
        const juce::Font font;
        NotificationCentre* const centre;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NotificationItemTree)
    };

private:
    const juce::Array<juce::ValueTree>& notificationList;
    const juce::Font font { 14.0f, juce::Font::plain };
    NotificationCentre* const centre;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NotificationsTree)
};
