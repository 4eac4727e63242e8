/*
 * Builds the options menu and carries out the choice made in it. Auto-play and loop are kept as
 * members and written through to the user settings, while re-trigger has no member and is read
 * from the settings whenever it is needed.
 */
#include "PreviewPlaybackOptions.h"

#include "ui/FilePreviewPlayer.h"
#include "ui/edit/FilePreviewSet.h"

#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>
#include <fervaline_engine/utilities/fervaline_SettingKeys.h>

using namespace fervaline_engine;

PreviewPlaybackOptions::PreviewPlaybackOptions()
    : autoPlay (GlobalFunctions::getUserSetting (SettingKeys::audioFileListAutoPlay)),
      loop (GlobalFunctions::getUserSetting (SettingKeys::audioFileListLoopPlay))
{
}

juce::PopupMenu PreviewPlaybackOptions::createMenu() const
{
    juce::PopupMenu m;
    m.addItem (playAllItem, TRANS ("Play all"));
    m.addItem (stopAllItem, TRANS ("Stop all"));
    m.addSeparator();
    // Read as the menu is built, so the tick also shows a change made from another preview's menu.
    m.addItem (retriggerItem, TRANS ("Re-trigger on play"), true, (bool) GlobalFunctions::getUserSetting (SettingKeys::retriggerPreview));
    m.addSeparator();
    m.addItem (autoPlayItem, TRANS ("Auto-play"), true, autoPlay);
    m.addItem (loopItem, TRANS ("Loop"), true, loop);
    return m;
}

void PreviewPlaybackOptions::apply (int item, FilePreviewSet& previewSet, FilePreviewPlayer& player)
{
    switch (item)
    {
        case playAllItem:   previewSet.restartAllPreviews(); break;
        case stopAllItem:   previewSet.stopAllPreviews(); break;

        case retriggerItem:
            GlobalFunctions::setUserSetting (SettingKeys::retriggerPreview, ! (bool) GlobalFunctions::getUserSetting (SettingKeys::retriggerPreview));
            break;

        case autoPlayItem:
            player.unloadFile();
            autoPlay = ! autoPlay;
            GlobalFunctions::setUserSetting (SettingKeys::audioFileListAutoPlay, autoPlay);
            break;

        case loopItem:
            // Flipped first, so that the setting and the player both receive the new value.
            loop = ! loop;
            GlobalFunctions::setUserSetting (SettingKeys::audioFileListLoopPlay, loop);
            player.setLooping (loop);
            break;

        // Takes in 0, the result of a menu closed without a choice; the item ids start at 1 to
        // leave it free.
        default:
            break;
    }
}
