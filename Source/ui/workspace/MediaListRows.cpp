/*
 * Supplies the components that rows of the detailed media list carry in place of plainly painted
 * texts. createItemComponent picks the kind from the item's type and category, and each component
 * keeps a reference to the MediaItem that made it, through which it reads texts, colours and the
 * preview file. A button click runs in the same three steps in both: build the menu, show it and
 * wait, then hand the chosen ID to a perform method if the component still exists. The perform
 * methods act through the replaceable static functions or the export dialogue, so they can be
 * called without a menu.
 */
#include "MediaListRows.h"
#include "AudioFileThumbnailPlayer.h"
#include "ExportDialogue.h"
#include "../ColourVariables.h"
#include "../macros/PopupMenuUtilities.h"
#include "../online/MasteringComponent.h"
#include "../online/OnlineMasteringService.h"
#include "../propertypanels/PropertyPanelHelpers.h"
#include "../../misc/OpenWithSystemHandler.h"

#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>

using namespace fervaline_engine;

namespace
{
    // Rounds the text width up so that its last glyph isn't cut, then adds the caller's padding: a
    // text 31.2 wide with 6 extra gives 38.
    int getButtonWidth (const juce::String& name, const juce::Font& font, int extra)
    {
        return (int) std::ceil (font.getStringWidthFloat (name)) + extra;
    }
}

// May be cleared: performShareMenuItem tests it before the call.
std::function<bool (const juce::File&)> MediaListComponent::MediaItem::EditRowComponent::revealFile
    = [] (const juce::File& f) { return revealWithSystemHandler (f); };

// Doubles as a switch: while it is empty createItemComponent makes no ExportedRowComponent, and
// rows made earlier ignore their menu's choice.
std::function<void (ProjectItem&)> MediaListComponent::MediaItem::ExportedRowComponent::masteringWindowOpener
    = [] (ProjectItem& item) { OnlineMastering::showMasteringWindow (item); };

//==============================================================================
std::unique_ptr<juce::Component> MediaListComponent::MediaItem::createItemComponent()
{
    // A null component leaves the drawing to paintItem. The test also has to come before
    // getCategory is called on the project item below.
    if (! detailed || projectItem == nullptr)
        return {};

    const auto type = getTypeName();

    if (type == "edit")
        return std::make_unique<EditRowComponent> (*this);

    // A wave gets the button in category 3 alone; waves of other categories fall through to a
    // painted row.
    if (type == "wave" && projectItem->getCategory() == 3 && OnlineMastering::isOnlineMasteringEnabled()
         && ExportedRowComponent::masteringWindowOpener != nullptr)
        return std::make_unique<ExportedRowComponent> (*this);

    return {};
}

//==============================================================================
MediaListComponent::MediaItem::EditRowComponent::EditRowComponent (MediaItem& i)
    : item (i), shareButton (TRANS ("Share"), StandardButton::plainButton, {})
{
    addAndMakeVisible (shareButton);
    shareButton.addListener (this);

    // Looked up once, so a preview rendered later adds no player to this component, whereas
    // createShareMenu asks afresh each time.
    if (auto preview = item.getPreviewFileForEdit(); preview != juce::File())
    {
        thumbnailPlayer = std::make_unique<AudioFileThumbnailPlayer>();
        thumbnailPlayer->getThumbnail().setFile (AudioFile (preview));
        addAndMakeVisible (*thumbnailPlayer);
    }

    // False for the component itself, true for its children: without the first, the row would
    // swallow the clicks that select it in the tree.
    setInterceptsMouseClicks (false, true);
}

MediaListComponent::MediaItem::EditRowComponent::~EditRowComponent()
{
    shareButton.removeListener (this);
}

void MediaListComponent::MediaItem::EditRowComponent::paint (juce::Graphics& g)
{
    const auto colour = getMediaItemTextColour (item.getProjectItem().get(), item.isSelected());
    g.setFont (item.getList().getItemFont());

    auto r = getLocalBounds().toFloat().reduced (2.0f, 0.0f);
    g.setColour (colour);
    g.drawText (item.getColumnText (MediaListColumns::name), r.removeFromTop (18.0f), juce::Justification::centredLeft, true);

    auto line2 = r.removeFromTop (18.0f);
    g.setColour (colour.withMultipliedAlpha (0.5f));
    // removeFromLeft shortens line2 itself, so the date drawn next gets the right half. In a row
    // 200 wide, line2 is 196 wide and each half 98.
    g.drawText (item.getColumnText (MediaListColumns::length), line2.removeFromLeft (line2.getWidth() / 2.0f),
                juce::Justification::centredLeft, true);
    g.drawText (item.getColumnText (MediaListColumns::modified), line2, juce::Justification::centredRight, true);
}

void MediaListComponent::MediaItem::EditRowComponent::resized()
{
    // The player takes its 24 pixels from the bottom first; the button is then cut from what
    // remains, which keeps the two apart.
    auto a = getLocalBounds().reduced (2);

    if (thumbnailPlayer != nullptr)
        thumbnailPlayer->setBounds (a.removeFromBottom (24));

    const int w = getButtonWidth (shareButton.getButtonText(), item.getList().getItemFont(), 6);
    shareButton.setBounds (a.removeFromRight (w).withHeight (18));
}

juce::PopupMenu MediaListComponent::MediaItem::EditRowComponent::createShareMenu() const
{
    juce::PopupMenu m;
    // The IDs 1 and 2 are matched in performShareMenuItem. JUCE menus report 0 when dismissed, so
    // 0 can't be used for an entry.
    addPopupMenuItem (m, TRANS ("Share an archive of this Edit"), 1, 0, true);

    // The file may have gone since the row was made.
    if (auto preview = item.getPreviewFileForEdit(); preview != juce::File() && preview.existsAsFile())
        addPopupMenuItem (m, TRANS ("Share a preview of this Edit"), 2, 0, true);

    return m;
}

void MediaListComponent::MediaItem::EditRowComponent::performShareMenuItem (int itemID)
{
    if (itemID == 1)
    {
        // Modal: the tree may drop this row meanwhile, the item stays held.
        if (auto projectItem = item.getProjectItem())
            showExportDialogueForEditItem (*projectItem);
    }
    else if (itemID == 2)
    {
        // Tested again, because the file can vanish while the menu is open. An empty File fails
        // existsAsFile too, which covers an Edit without a preview.
        if (auto preview = item.getPreviewFileForEdit(); preview.existsAsFile() && revealFile != nullptr)
            revealFile (preview);
    }
}

void MediaListComponent::MediaItem::EditRowComponent::buttonClicked (juce::Button*)
{
    // The tree may delete this row while the menu is up; the item outlives it only as an ID.
    juce::Component::SafePointer<EditRowComponent> safeThis (this);
    const int chosen = ApplicationServices::get().showMenu (createShareMenu());

    if (safeThis != nullptr)
        safeThis->performShareMenuItem (chosen);
}

//==============================================================================
MediaListComponent::MediaItem::ExportedRowComponent::ExportedRowComponent (MediaItem& i)
    : item (i), masterButton (TRANS ("Master"), StandardButton::plainButton, {})
{
    addAndMakeVisible (masterButton);
    masterButton.addListener (this);
    setInterceptsMouseClicks (false, true);
}

MediaListComponent::MediaItem::ExportedRowComponent::~ExportedRowComponent()
{
    masterButton.removeListener (this);
}

void MediaListComponent::MediaItem::ExportedRowComponent::paint (juce::Graphics& g)
{
    // The strip is 8 wider than the text and the button 6, with the button inset by 1, so one
    // pixel of the strip shows on either side of it.
    const int w = getButtonWidth (masterButton.getButtonText(), item.getList().getItemFont(), 8);
    g.setColour (containerBackground.overlaidWith (dark.withAlpha (0.48f)));
    g.fillRect (getLocalBounds().removeFromRight (w));
}

void MediaListComponent::MediaItem::ExportedRowComponent::resized()
{
    const int w = getButtonWidth (masterButton.getButtonText(), item.getList().getItemFont(), 6);
    masterButton.setBounds (getLocalBounds().reduced (1).removeFromRight (w));
}

juce::PopupMenu MediaListComponent::MediaItem::ExportedRowComponent::createMasterMenu() const
{
    juce::PopupMenu m;
    // The single entry has ID 2, the value performMasterMenuItem tests for; other IDs do nothing
    // there.
    addPopupMenuItem (m, TRANS ("Master this file online"), 2, 0, true);
    return m;
}

void MediaListComponent::MediaItem::ExportedRowComponent::performMasterMenuItem (int itemID)
{
    if (itemID == 2 && masteringWindowOpener != nullptr)
        if (auto projectItem = item.getProjectItem())
            masteringWindowOpener (*projectItem);
}

void MediaListComponent::MediaItem::ExportedRowComponent::buttonClicked (juce::Button*)
{
    juce::Component::SafePointer<ExportedRowComponent> safeThis (this);
    // Waits for the choice while the tree may delete this row, hence the same SafePointer guard as
    // for the Share button.
    const int chosen = ApplicationServices::get().showMenu (createMasterMenu());

    if (safeThis != nullptr)
        safeThis->performMasterMenuItem (chosen);
}
