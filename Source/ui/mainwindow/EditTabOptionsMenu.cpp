/*
 * Builds the options, retrospective-record and timecode menus and carries out the item chosen from
 * each. The create functions read the present state of the Edit, its view state, the user settings
 * and the MIDI device list, and turn it into ticks and item IDs. The handle functions take the
 * resulting ID, decode it with the same constants and write the change back, so both sides must
 * agree on each ID and on the offsets added to base IDs. The retrospective menu is a submenu of
 * the options menu, and the options handler passes on to its handler any result it has not matched
 * itself. Timecode items that have an application command go through that command, while the
 * others act on the Edit or the remap settings directly.
 */
#include "EditTabOptionsMenu.h"

#include "EditTab.h"
#include "EditTabMainMenu.h"
#include "MainWindow.h"
#include "MainWindowContent.h"
#include "WindowManager.h"
#include "../edit/StripWindow.h"
#include "../edit/TrackComponentHolder.h"
#include "../macros/PopupMenuUtilities.h"
#include "../midi/MidiToolStatus.h"
#include "../../misc/UserSettings.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tempo/fervaline_TimeText.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/playback/devices/fervaline_DeviceManager.h>
#include <fervaline_engine/playback/devices/fervaline_InputDeviceInstance.h>
#include <fervaline_engine/playback/devices/fervaline_MidiInputDevice.h>
#include <fervaline_engine/playback/devices/fervaline_MidiOutputDevice.h>
#include <fervaline_engine/playback/fervaline_EditPlaybackContext.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>
#include <fervaline_engine/utilities/fervaline_TempoRemapSettings.h>

using namespace fervaline_engine;

namespace
{
    // Option flag bytes of the user settings, by number.
    enum OptionFlags
    {
        // These numbers are the indexes handed to the flag byte functions of the user settings, so
        // renumbering one makes its menu item read and write a different flag.
        waveformsFlag = 0, hiResFlag = 1, clipNamesFlag = 2, midiCCFlag = 3, scrollMidiFlag = 4,
        scrollClipsFlag = 5, shiftWheelFlag = 6, scrubbingFlag = 7, dragScrollsFlag = 8
    };

    // An item ID must be unique across the options menu and its submenus, because a single handler
    // receives the result from all of them. The last two pairs are ranges that carry a value: 200
    // plus a number of octaves, and 1000 plus a number of seconds, so the largest buffer that can
    // be encoded is 999 seconds.
    enum OptionsMenuIDs
    {
        waveformsID = 1, audibleTrimID = 2, midiLossID = 4, endToEndID = 5, smoothScrollID = 6,
        stopMinimisedID = 7, fitClipsID = 8, resetCursorID = 9, wheelZoomsID = 10, wheelScrollsID = 11,
        bigMetersID = 13, velocityID = 14, autoToolbarID = 18, safeRecordID = 19, scrollClipsID = 20,
        scrollMidiID = 21, hiResID = 22, dragViewID = 23, dragTransportID = 24, keepCursorID = 25,
        scrollPlayingID = 26, dragZoomID = 32, dragScrollID = 33, clipNamesID = 40, midiCCID = 41,
        firstOctavesID = 200, lastOctavesID = 299, firstRetrospectiveID = 1000, lastRetrospectiveID = 1999
    };

    /** Items whose tick mirrors one option flag, and which invert it. */
    const std::pair<int, int> flagToggles[] =
    {
        { waveformsID, waveformsFlag }, { hiResID, hiResFlag }, { clipNamesID, clipNamesFlag }, { midiCCID, midiCCFlag }
    };

    /** Items that invert a bool user setting. */
    struct SettingToggle
    {
        // Compared with the menu result. The key beside it is a reference, so the entry refers to
        // the setting's own key object and holds no copy.
        int itemID;
        const UserSetting& key;
    };

    // A new on/off setting needs an entry here and an item in createOptionsMenu with the same ID;
    // the handler finds it by searching this table and needs no case of its own.
    const SettingToggle settingToggles[] =
    {
        { audibleTrimID, SettingKeys::audibleTrim },
        { midiLossID, SettingKeys::showMidiLossWarning },
        { stopMinimisedID, SettingKeys::stopPlayWhenMinimised },
        { autoToolbarID, SettingKeys::autoShowMidiToolbar },
        { safeRecordID, SettingKeys::safeRecord },
        { fitClipsID, SettingKeys::fitClipsToRegion },
        { resetCursorID, SettingKeys::resetCursorOnStop }
    };

    // Goes through the global settings functions, unlike getFlag, which reads numbered bytes from
    // the settings object. A setting must be read and written by the same route.
    bool getBoolSetting (const UserSetting& key)
    {
        return (bool) GlobalFunctions::getUserSetting (key);
    }

    bool getFlag (int index)
    {
        return UserSettings::getInstance()->getFlagByte (index);
    }

    // The clip display flags belong to the user and not to one Edit, so the walk covers the Edit
    // tabs of all windows rather than just the tab whose menu was used. Tabs of another kind,
    // windows without content and Edit tabs without a strip window are skipped.
    void rebuildAllTrackComponents()
    {
        auto* windows = WindowManager::getInstance();

        // Without a window manager there is nothing on screen to update; the changed flag has been
        // stored by then.
        if (windows == nullptr)
            return;

        for (auto* w : windows->getWindows())
            if (auto* content = w->getContent())
                for (auto* tab : content->getTabs())
                    if (auto* editTab = dynamic_cast<EditTab*> (tab))
                        if (auto* view = editTab->getStripWindow())
                            view->getTrackStack().updateTracks();
    }

    // Expects an ID from the five format items. The default stands for the 30 FPS item, so any
    // other ID would also give fps30; the caller checks the range first.
    TimeDisplayFormat formatForItem (int id)
    {
        switch (id)
        {
            case EditTabOptionsMenu::barsBeatsID:   return TimeDisplayFormat::barsBeats;
            case EditTabOptionsMenu::millisecsID:   return TimeDisplayFormat::millisecs;
            case EditTabOptionsMenu::fps24ID:       return TimeDisplayFormat::fps24;
            case EditTabOptionsMenu::fps25ID:       return TimeDisplayFormat::fps25;
            default:                                return TimeDisplayFormat::fps30;
        }
    }

    // Indexed by the item's offset from firstRemapID, so the order must match the texts in
    // createTimecodeMenu: offset 2 is the text for MIDI clips and must stay midiClips here.
    const TempoRemapSettings::Option remapOptions[] =
    {
        TempoRemapSettings::Option::audioClips, TempoRemapSettings::Option::autoTempoClips,
        TempoRemapSettings::Option::midiClips, TempoRemapSettings::Option::pluginAutomation
    };

    // The brackets are added after translation, so the translation key is the bare text, such as
    // None. They set placeholder entries apart from device names in the same list.
    juce::String inAngles (const char* word)
    {
        return "<" + TRANS (word) + ">";
    }
}

//==============================================================================
int EditTabOptionsMenu::getMidiEditorOctaves()
{
    // Text that is not purely digits gives 3: "-4", "4.5" and "six" all do, while " 6 " is trimmed
    // and gives 6. The separate test for empty text is needed because containsOnly is true for an
    // empty string.
    auto text = GlobalFunctions::getUserSetting (SettingKeys::midiEditorOctaves).toString().trim();
    return text.containsOnly ("0123456789") && text.isNotEmpty() ? text.getIntValue() : 3;
}

// The ticks are a snapshot taken when the menu is built. The handler reads the state again before
// inverting it, so a value changed while the menu is open, for instance by a key command, is
// flipped from its new state.
juce::PopupMenu EditTabOptionsMenu::createOptionsMenu (Edit& edit)
{
    // The scroll items belong to this Edit's view state, and the audio engine item further down to
    // the Edit itself; the remaining items show settings shared by all Edits.
    auto& viewState = edit.getViewState();
    juce::PopupMenu m;

    {
        juce::PopupMenu scroll;
        scroll.addItem (scrollPlayingID, TRANS ("Scroll with playback"), true, viewState.scrollWhenPlaying.get());
        scroll.addItem (smoothScrollID, TRANS ("Scroll smoothly"), true, viewState.scrollSmoothly.get());
        scroll.addItem (keepCursorID, TRANS ("Keep cursor on screen"), true, viewState.keepCursorOnScreen.get());
        m.addSubMenu (TRANS ("Scroll behaviour"), scroll);
    }

    {
        juce::PopupMenu clips;
        clips.addItem (waveformsID, TRANS ("Show waveforms"), true, getFlag (waveformsFlag));
        clips.addItem (hiResID, TRANS ("Use Hi-Res Waveforms"), true, getFlag (hiResFlag));
        clips.addItem (clipNamesID, TRANS ("Show clip names"), true, getFlag (clipNamesFlag));
        clips.addItem (midiCCID, TRANS ("Show MIDI CC lines"), true, getFlag (midiCCFlag));
        m.addSubMenu (TRANS ("Clip view options"), clips);
    }

    // Items built with addPopupMenuItem also have an application command, whose ID is passed so
    // that its key can be shown beside the text. The plain addItem calls are for items without
    // one.
    addPopupMenuItem (m, TRANS ("Run audio engine when stopped"), endToEndID, EditTabMainMenu::findCommand ("toggleEtoE"),
                      true, {}, edit.endToEnd.get());
    m.addItem (audibleTrimID, TRANS ("Audible trimming"), true, getBoolSetting (SettingKeys::audibleTrim));
    m.addItem (resetCursorID, TRANS ("Return cursor to start position when play stops"), true,
               getBoolSetting (SettingKeys::resetCursorOnStop));

    {
        // The IDs are 200 plus the number of octaves, so 204 stores 4. The ticks use ranges at
        // both ends: the fallback of 3 ticks the 2 octave item, and the 20 stored by item 220
        // ticks full scale. A stored 5 ticks none of them.
        const int octaves = getMidiEditorOctaves();
        juce::PopupMenu scale;
        scale.addItem (202, TRANS ("2 octaves"), true, octaves < 4);
        scale.addItem (204, TRANS ("4 octaves"), true, octaves == 4);
        scale.addItem (206, TRANS ("6 octaves"), true, octaves == 6);
        scale.addItem (220, TRANS ("Full scale"), true, octaves > 6);
        m.addSubMenu (TRANS ("Default MIDI editor vertical scale"), scale);
    }

    m.addItem (fitClipsID, TRANS ("Make new clips the size of the marked region"), true,
               getBoolSetting (SettingKeys::fitClipsToRegion));
    m.addItem (stopMinimisedID, TRANS ("Stop all playback when application is minimised"), true,
               getBoolSetting (SettingKeys::stopPlayWhenMinimised));
    m.addItem (midiLossID, TRANS ("Warn about lost MIDI notes on MIDI inputs"), true,
               getBoolSetting (SettingKeys::showMidiLossWarning));
    addPopupMenuItem (m, TRANS ("Show big input level meters"), bigMetersID, EditTabMainMenu::findCommand ("showHideBigMeters"),
                      true, {}, GlobalFunctions::areBigInputMetersShown());

    {
        juce::PopupMenu wheel;
        // The first two items are the two states of one flag, so exactly one is ticked. The two
        // below the separator are independent switches with a flag each.
        wheel.addItem (wheelZoomsID, TRANS ("Use wheel for zooming, hold down shift to scroll"), true, getFlag (shiftWheelFlag));
        wheel.addItem (wheelScrollsID, TRANS ("Use wheel for scrolling, hold down shift to zoom"), true, ! getFlag (shiftWheelFlag));
        wheel.addSeparator();
        wheel.addItem (scrollClipsID, TRANS ("Enable vertical scrolling over clip area"), true, getFlag (scrollClipsFlag));
        wheel.addItem (scrollMidiID, TRANS ("Mouse wheel scrolls MIDI grid"), true, getFlag (scrollMidiFlag));
        m.addSubMenu (TRANS ("Mouse wheel action"), wheel);
    }

    {
        // Both submenus work as pairs on a single flag. With the flag clear, the timeline drag
        // changes the view and the track drag zooms; with it set, they position the transport and
        // scroll.
        juce::PopupMenu timeline, tracks, drag;
        timeline.addItem (dragViewID, TRANS ("Drag to change view"), true, ! getFlag (scrubbingFlag));
        timeline.addItem (dragTransportID, TRANS ("Drag to position transport"), true, getFlag (scrubbingFlag));
        tracks.addItem (dragZoomID, TRANS ("Drag tracks to zoom"), true, ! getFlag (dragScrollsFlag));
        tracks.addItem (dragScrollID, TRANS ("Drag tracks to scroll"), true, getFlag (dragScrollsFlag));
        drag.addSubMenu (TRANS ("Timeline drag action"), timeline);
        drag.addSubMenu (TRANS ("Track drag action"), tracks);
        m.addSubMenu (TRANS ("Drag behaviour"), drag);
    }

    m.addItem (velocityID, TRANS ("Use incoming velocities for MIDI step entry"), true,
               MidiToolStatus::getInstance().getUseIncomingVelocities());
    addPopupMenuItem (m, TRANS ("Auto show MIDI editor toolbar"), autoToolbarID, EditTabMainMenu::findCommand ("midiAutoShowToolbar"),
                      true, {}, getBoolSetting (SettingKeys::autoShowMidiToolbar));
    addPopupMenuItem (m, TRANS ("Safe-Record mode"), safeRecordID, EditTabMainMenu::findCommand ("toggleSafeRecord"),
                      true, {}, getBoolSetting (SettingKeys::safeRecord));

    // Its IDs start at 1000, clear of the other options, so its result can come back through the
    // options handler.
    m.addSubMenu (TRANS ("Retrospective record"), createRetrospectiveMenu());

    return m;
}

// Looks for the result in the two toggle tables, then among the single items, then in the octave
// range, and last in the retrospective range. Each match returns, so one choice causes one change.
// A dismissed menu gives 0, which matches nowhere and changes nothing.
void EditTabOptionsMenu::handleOptionsMenuResult (Edit& edit, int result)
{
    auto& viewState = edit.getViewState();
    auto* settings = UserSettings::getInstance();

    for (auto& f : flagToggles)
    {
        if (f.first == result)
        {
            settings->toggleFlagByte (f.second);
            // Done after the flag has changed, so that the track components are updated with the
            // new value. The flags changed in the switch below do not trigger this.
            rebuildAllTrackComponents();
            return;
        }
    }

    for (auto& t : settingToggles)
    {
        if (t.itemID == result)
        {
            // Reads the setting now instead of relying on the tick the menu showed.
            GlobalFunctions::setUserSetting (t.key, ! getBoolSetting (t.key));
            return;
        }
    }

    switch (result)
    {
        case endToEndID:        edit.endToEnd = ! edit.endToEnd.get(); return;
        case smoothScrollID:    viewState.setScrollSmoothly (! viewState.scrollSmoothly.get()); return;
        case keepCursorID:      viewState.keepCursorOnScreen = ! viewState.keepCursorOnScreen.get(); return;
        case scrollPlayingID:   viewState.setScrollWhenPlaying (! viewState.scrollWhenPlaying.get()); return;
        // The paired items set a fixed value where the others invert, so choosing the item that is
        // already ticked leaves the flag as it was. Inverting here would switch to the opposite
        // mode.
        case wheelZoomsID:      settings->setFlagByte (shiftWheelFlag, true); return;
        case wheelScrollsID:    settings->setFlagByte (shiftWheelFlag, false); return;
        case dragViewID:        settings->setFlagByte (scrubbingFlag, false); return;
        case dragTransportID:   settings->setFlagByte (scrubbingFlag, true); return;
        case dragZoomID:        settings->setFlagByte (dragScrollsFlag, false); return;
        case dragScrollID:      settings->setFlagByte (dragScrollsFlag, true); return;
        case scrollClipsID:     settings->toggleFlagByte (scrollClipsFlag); return;
        case scrollMidiID:      settings->toggleFlagByte (scrollMidiFlag); return;
        case bigMetersID:       GlobalFunctions::setBigInputMetersShown (! GlobalFunctions::areBigInputMetersShown()); return;
        case velocityID:
        {
            auto& status = MidiToolStatus::getInstance();
            status.setUseIncomingVelocities (! status.getUseIncomingVelocities());
            return;
        }
        default:                break;
    }

    // The offset from 200 is the number of octaves: 206 stores "6". It is stored as text, which
    // getMidiEditorOctaves parses again.
    if (result >= firstOctavesID && result <= lastOctavesID)
    {
        GlobalFunctions::setUserSetting (SettingKeys::midiEditorOctaves, juce::String (result - firstOctavesID));

        // The new scale is a default for editors, so existing tracks are reset only while they are
        // lower than 180; a track of exactly 180 or more keeps its present range.
        for (auto* t : collectAudioTracks (edit))
            if (t->getHeight() < 180.0)
                t->resetMidiEditorRange();

        return;
    }

    // The result may still be one of the retrospective submenu's items. The returned flag is not
    // needed, as nothing is left to try after it.
    handleRetrospectiveMenuResult (&edit, result);
}

// Takes no Edit, since the buffer length is a user setting; this lets the menu be shown on its own
// as well as inside the options menu.
juce::PopupMenu EditTabOptionsMenu::createRetrospectiveMenu()
{
    // The ticks need an exact match in seconds, so a stored length that is not in the list, such
    // as 45, leaves all items without a tick.
    const int seconds = (int) GlobalFunctions::getUserSetting (SettingKeys::retrospectiveRecord);
    const std::pair<int, const char*> buffers[] =
    {
        { 0, "Disabled" }, { 30, "30 second buffer" }, { 60, "1 minute buffer" },
        { 120, "2 minute buffer" }, { 300, "5 minute buffer" }, { 600, "10 minute buffer" }
    };

    juce::PopupMenu m;

    // The length travels in the ID: the 5 minute item is 1000 + 300 = 1300, and Disabled is 1000
    // itself. The handler therefore needs no table, and a new length below 1000 seconds needs only
    // an entry above.
    for (auto& b : buffers)
        m.addItem (firstRetrospectiveID + b.first, TRANS (b.second), true, seconds == b.first);

    return m;
}

// Returns true when the result was one of this menu's items, so a caller that combines menus can
// tell whether to go on looking. The Edit may be null: the setting is then stored and no running
// input is touched.
bool EditTabOptionsMenu::handleRetrospectiveMenuResult (Edit* edit, int result)
{
    if (result < firstRetrospectiveID || result > lastRetrospectiveID)
        return false;

    // 1300 gives 300 seconds. An ID of 1000 gives 0, which is passed on to the devices like any
    // other length.
    const auto seconds = result - firstRetrospectiveID;
    GlobalFunctions::setUserSetting (SettingKeys::retrospectiveRecord, seconds);

    // The device manager is only looked up, so changing the setting does not create one. Without
    // it, or when the Edit has no playback context, the stored setting is the whole effect.
    auto* devices = DeviceManager::getInstanceWithoutCreating();
    auto* context = edit != nullptr ? edit->getCurrentPlaybackContext() : nullptr;

    if (devices != nullptr && context != nullptr)
    {
        // Held for the whole walk over the context's inputs, and taken only when there is a
        // context to walk.
        const juce::ScopedLock sl (devices->getContextLock());

        for (auto* instance : context->getAllInputs())
            instance->getInputDevice().updateRetrospectiveBufferLength ((double) seconds);
    }

    return true;
}

//==============================================================================
juce::PopupMenu EditTabOptionsMenu::createTimecodeMenu (Edit& edit, bool withSync, bool withZoom)
{
    // Read once, so the five format items are ticked against the same value and at most one of
    // them has a tick.
    const auto format = edit.getTimecodeFormat();
    juce::PopupMenu m;
    // Only this common part is translated; the frame rate is appended as fixed text, so the three
    // items share one translation key.
    const auto frames = TRANS ("Show seconds/frames");

    m.addItem (barsBeatsID, TRANS ("Show bars/beats"), true, format == TimeDisplayFormat::barsBeats);
    m.addItem (millisecsID, TRANS ("Show seconds/millisecs"), true, format == TimeDisplayFormat::millisecs);
    m.addItem (fps24ID, frames + " (24 FPS)", true, format == TimeDisplayFormat::fps24);
    m.addItem (fps25ID, frames + " (25 FPS)", true, format == TimeDisplayFormat::fps25);
    m.addItem (fps30ID, frames + " (30 FPS)", true, format == TimeDisplayFormat::fps30);

    if (withSync)
    {
        // Building the menu must not create the device manager. Without one both counts are 0, so
        // the loops below never use the null pointer and the placeholder entries appear instead.
        auto* devices = DeviceManager::getInstanceWithoutCreating();
        const int numIns = devices != nullptr ? devices->getNumMidiInputDevices() : 0;
        const int numOuts = devices != nullptr ? devices->getNumMidiOutputDevices() : 0;

        m.addSeparator();
        m.addItem (ignoreHoursID, TRANS ("Ignore hours from incoming timecode"), true, edit.midiTimecodeIgnoringHours.get());
        m.addItem (offsetID, TRANS ("Change timecode offset") + "...");

        {
            juce::PopupMenu source;
            auto* current = edit.getMidiTimecodeSourceDevice();

            // The ID holds the device's index in the list, not its position in the menu. An index
            // without a device is left out and the later ones keep their IDs, so the handler can
            // look the device up by the same index.
            for (int i = 0; i < numIns; ++i)
                if (auto* d = devices->getMidiInputDevice (i))
                    source.addItem (firstTimecodeSourceID + i, d->getAlias(), true, d == current);

            // The placeholder is disabled and cannot be chosen; it keeps the submenu from being
            // empty.
            if (numIns == 0)
                source.addItem (noMidiInputsID, inAngles ("No MIDI inputs found"), false, false);

            m.addSubMenu (TRANS ("MIDI timecode input device"), source);
        }

        {
            juce::PopupMenu mmcIn;
            auto* current = edit.getMidiMachineControlSourceDevice();
            // The base ID itself means no device, which is why the devices start one above it:
            // index 0 is base + 1 and index 1 is base + 2. The handler takes the extra 1 off
            // again.
            mmcIn.addItem (noMachineControlSourceID, inAngles ("None"), true, current == nullptr);
            mmcIn.addSeparator();

            for (int i = 0; i < numIns; ++i)
                if (auto* d = devices->getMidiInputDevice (i))
                    mmcIn.addItem (noMachineControlSourceID + 1 + i, d->getAlias(), true, d == current);

            if (numIns == 0)
                mmcIn.addItem (noMidiOutputsID, inAngles ("No MIDI inputs found"), false, false);

            m.addSubMenu (TRANS ("Respond to MIDI machine control from device"), mmcIn);
        }

        {
            juce::PopupMenu mmcOut;
            auto* current = edit.getMidiMachineControlDestDevice();
            mmcOut.addItem (noMachineControlDestID, inAngles ("None"), true, current == nullptr);
            mmcOut.addSeparator();

            // The same numbering as for the machine control input, but counted over the output
            // devices; the two lists have separate indexes.
            for (int i = 0; i < numOuts; ++i)
                if (auto* d = devices->getMidiOutputDevice (i))
                    mmcOut.addItem (noMachineControlDestID + 1 + i, d->getAlias(), true, d == current);

            if (numOuts == 0)
                mmcOut.addItem (noMidiOutputsID, inAngles ("No MIDI outputs found"), false, false);

            m.addSubMenu (TRANS ("Send MIDI machine control to device"), mmcOut);
        }

        m.addSeparator();
        addPopupMenuItem (m, TRANS ("Insert tempo change at cursor"), insertTempoID,
                          EditTabMainMenu::findCommand ("insertTempoChange"), true);

        {
            auto& remap = getTempoRemapSettings();
            // These texts are matched with remapOptions by position, so an entry added or moved in
            // one must be added or moved in the other, and the count of 4 here and in the handler
            // changed with it.
            const char* texts[] = { "Remap audio clips", "Remap auto-tempo audio clips", "Remap MIDI clips", "Remap plugin automation" };
            juce::PopupMenu defaults;

            for (int i = 0; i < 4; ++i)
                defaults.addItem (firstRemapID + i, TRANS (texts[i]), true, remap.get (remapOptions[i]));

            m.addSubMenu (TRANS ("Default remapping options"), defaults);
        }
    }

    if (withZoom)
    {
        m.addSeparator();
        // Pairs each item ID with its command name, and shares its index with the texts below; a
        // reordered entry in just one of the arrays would put a text on the wrong zoom.
        const std::pair<int, const char*> zooms[] =
        {
            { zoomToFitID, "zoomToFit" }, { zoomToFewSecsID, "zoomToFewSecs" },
            { zoomToRegionID, "zoomToRegion" }, { zoomToSelectionID, "zoomToSelection" }
        };
        const char* texts[] =
        {
            "Zoom to show the entire length of the edit on-screen", "Zoom to show a few seconds around the cursor",
            "Zoom to show the marked region", "Zoom to show the currently selected clips"
        };

        for (int i = 0; i < 4; ++i)
            addPopupMenuItem (m, TRANS (texts[i]), zooms[i].first, EditTabMainMenu::findCommand (zooms[i].second), true);
    }

    return m;
}

// Handles the items of both optional parts, whether or not the menu was built with them, since the
// ID alone decides what happens.
void EditTabOptionsMenu::handleTimecodeMenuResult (EditTab& tab, int result)
{
    auto* edit = tab.getEdit();

    // The tab may have no Edit, and 0 is a dismissed menu; neither leaves anything to do.
    if (edit == nullptr || result == 0)
        return;

    auto* devices = DeviceManager::getInstanceWithoutCreating();

    // Relies on the five format IDs being consecutive, with barsBeatsID the lowest and fps30ID the
    // highest.
    if (result >= barsBeatsID && result <= fps30ID)
    {
        // The format is changed first, so that the refreshes after it work with the new one.
        edit->setTimecodeFormat (formatForItem (result));
        edit->refreshSelectionsForTimeFormat();
        edit->updateMidiSyncDevices();
        tab.refreshTransportDisplays();
        return;
    }

    switch (result)
    {
        case ignoreHoursID:     edit->setMidiTimecodeIgnoringHours (! edit->midiTimecodeIgnoringHours.get()); return;
        case insertTempoID:     EditTabMainMenu::invokeCommand ("insertTempoChange"); return;
        case zoomToFitID:       EditTabMainMenu::invokeCommand ("zoomToFit"); return;
        case zoomToFewSecsID:   EditTabMainMenu::invokeCommand ("zoomToFewSecs"); return;
        case zoomToRegionID:    EditTabMainMenu::invokeCommand ("zoomToRegion"); return;
        case zoomToSelectionID: EditTabMainMenu::invokeCommand ("zoomToSelection"); return;

        case offsetID:
        {
            // The offset is entered as a time, so bars and beats is replaced by milliseconds for
            // the dialog. Only this local copy changes; the Edit goes on showing bars and beats.
            auto format = edit->getTimecodeFormat();

            if (format == TimeDisplayFormat::barsBeats)
                format = TimeDisplayFormat::millisecs;

            // The dialog returns at once and calls back later, when the tab may have been deleted,
            // so the callback holds a safe pointer instead of the reference. It also asks the tab
            // for its Edit again, because the pointer obtained above may be out of date by then.
            juce::Component::SafePointer<EditTab> safeTab (&tab);
            EditTabMainMenu::askForTime (TRANS ("Change MIDI timecode offset"), TRANS ("Please set the new timecode offset below") + ":",
                                         format, *edit, edit->midiTimecodeOffset.get(), [safeTab] (double t)
                                         {
                                             if (safeTab != nullptr)
                                                 if (auto* e = safeTab->getEdit())
                                                     e->setMidiTimecodeOffset (t);
                                         });
            return;
        }

        default:
            break;
    }

    // Offsets 0 to 3 are the four remapping items. The option is inverted in the shared defaults,
    // so nothing is changed in the Edit here.
    if (result >= firstRemapID && result < firstRemapID + 4)
    {
        auto option = remapOptions[result - firstRemapID];
        auto& remap = getTempoRemapSettings();
        remap.set (option, ! remap.get (option));
        return;
    }

    // A device index beyond the present list (it changed while the menu was open) stores nothing.
    if (result >= firstTimecodeSourceID && result < noMachineControlSourceID)
    {
        // Inverse of the menu's numbering: base + 2 is input index 2, with nothing to subtract,
        // because this submenu has no entry for no device.
        if (auto* d = devices != nullptr ? devices->getMidiInputDevice (result - firstTimecodeSourceID) : nullptr)
            edit->setMidiTimecodeSourceDevice (d);
    }
    else if (result == noMachineControlSourceID)
    {
        edit->setMidiMachineControlSourceDevice (nullptr);
    }
    else if (result > noMachineControlSourceID && result < noMachineControlDestID)
    {
        // One more is taken off than for the timecode source, as the base is the None entry: base
        // + 1 is input index 0. The range ends where the output IDs begin, so the distance between
        // the two bases limits how many inputs can be told apart.
        if (auto* d = devices != nullptr ? devices->getMidiInputDevice (result - noMachineControlSourceID - 1) : nullptr)
            edit->setMidiMachineControlSourceDevice (d);
    }
    else if (result == noMachineControlDestID)
    {
        edit->setMidiMachineControlDestDevice (nullptr);
    }
    else if (result > noMachineControlDestID && result < noMachineControlDestID + 999)
    {
        // Looks in the output list, unlike the two branches above. The highest result let through
        // is base + 998, which is output index 997.
        if (auto* d = devices != nullptr ? devices->getMidiOutputDevice (result - noMachineControlDestID - 1) : nullptr)
            edit->setMidiMachineControlDestDevice (d);
    }
}
