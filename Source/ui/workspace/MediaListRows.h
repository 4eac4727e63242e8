#pragma once

#include "MediaListItems.h"
#include "../StandardButton.h"

class AudioFileThumbnailPlayer;

//==============================================================================
/**
    The row of an Edit in the media list's detailed view: its name, length and modification
    date, a "Share" button (an archive of the Edit, or its rendered preview shown in the file
    browser) and, when the Edit has a rendered preview, the preview's waveform with a play
    button. Clicks outside the buttons and the player reach the tree (they select the row).

    Made by the row's createItemComponent, owned by the tree. Message thread only.
*/
class MediaListComponent::MediaItem::EditRowComponent  : public juce::Component,
                                                         private juce::Button::Listener
{
public:
    explicit EditRowComponent (MediaItem&);
    ~EditRowComponent() override;

    StandardButton& getShareButton() noexcept                   { return shareButton; }
    AudioFileThumbnailPlayer* getThumbnailPlayer() const noexcept   { return thumbnailPlayer.get(); }

    /** The Share menu as it stands now: item 1 always, item 2 while the preview file exists. */
    juce::PopupMenu createShareMenu() const;
    void performShareMenuItem (int itemID);

    /** Shows a file in the desktop's file browser (a seam for tests). */
    static std::function<bool (const juce::File&)> revealFile;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    MediaItem& item;
    StandardButton shareButton;
    std::unique_ptr<AudioFileThumbnailPlayer> thumbnailPlayer;

    void buttonClicked (juce::Button*) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditRowComponent)
};

//==============================================================================
/**
    The row of an exported audio file in the detailed view while online mastering is offered:
    a "Master" button at its right whose menu opens the mastering window for the file.
    Owned by the tree. Message thread only.
*/
class MediaListComponent::MediaItem::ExportedRowComponent  : public juce::Component,
                                                             private juce::Button::Listener
{
public:
    explicit ExportedRowComponent (MediaItem&);
    ~ExportedRowComponent() override;

    StandardButton& getMasterButton() noexcept      { return masterButton; }

    juce::PopupMenu createMasterMenu() const;
    void performMasterMenuItem (int itemID);

    /** Opens the mastering window for an item; rows are only made while one is set. */
    static std::function<void (fervaline_engine::ProjectItem&)> masteringWindowOpener;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    MediaItem& item;
    StandardButton masterButton;

    void buttonClicked (juce::Button*) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ExportedRowComponent)
};
