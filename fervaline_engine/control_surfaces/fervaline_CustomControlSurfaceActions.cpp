// The action table of the custom control surface: every action a row can drive, with its
// stored id, its name and group, and the menu the mappings editor offers them in.

#include "fervaline_CustomControlSurface.h"
#include "fervaline_ExternalController.h"
#include "fervaline_ExternalControllerManager.h"
#include "../playback/fervaline_TransportControl.h"

namespace fervaline_engine
{

namespace
{
    using Surface = CustomControlSurface;
    using Handler = std::function<void (Surface&, float, int)>;

    // Values reach the handlers scaled to 0 to 1, as the multiplication by 127 in jog shows. The
    // smallest non-zero controller value, 1/127 or about 0.0079, is therefore a press, and 0, a
    // release, is not.
    constexpr float buttonThreshold = 0.001f;

    /** A button acts on a press only: any value above the threshold. */
    Handler button (void (ControlSurface::*action)())
    {
        return [action] (Surface& s, float v, int)
        {
            if (v > buttonThreshold)
                (s.*action)();
        };
    }

    // Adapts an action that needs a channel: the table entry's param, which addTrackFunctions sets
    // to the 0-based channel, arrives as the third argument. A release is ignored as in button.
    Handler buttonOnChannel (std::function<void (Surface&, int channel)> action)
    {
        return [action = std::move (action)] (Surface& s, float v, int channel)
        {
            if (v > buttonThreshold)
                action (s, channel);
        };
    }

    Handler bankMove (int delta)
    {
        return [delta] (Surface& s, float v, int)
        {
            if (v > buttonThreshold)
                s.changeFaderBank (delta);
        };
    }

    // Moves by a whole bank. The width is read when the button is pressed and not when the table
    // is built: with eight fader channels, direction -1 gives a move of -8.
    Handler bankPage (int direction)
    {
        return [direction] (Surface& s, float v, int)
        {
            if (v > buttonThreshold)
                s.changeFaderBank (direction * s.numFaderChannels);
        };
    }

    // Passes on the direction code that build sets: 0 for up, 1 for down, 2 for left and 3 for
    // right. The selection mode is read at the press, so a toggle takes effect on the next step
    // without a new table.
    Handler selectStep (int direction)
    {
        return [direction] (Surface& s, float v, int)
        {
            if (v > buttonThreshold)
                s.selectOtherObjects (direction, s.isSelectionModeOn());
        };
    }

    /** CC 1-64 scrub forwards by half a step each, 65-127 backwards. */
    void jog (Surface& s, float v, int)
    {
        auto k = juce::roundToInt (v * 127.0f);

        // Values above 64 are taken as negative 7-bit numbers: 127 becomes -1 and scrubs by -0.5,
        // 65 becomes -63 and scrubs by -31.5, while 64 stays positive and scrubs by 32.
        if (k > 64)
            k -= 128;

        s.userScrubbed ((float) k * 0.5f);
    }
}

//==============================================================================
/** Builds the table and the menu in one pass: each group opens with its "Add all commands"
    item, and its id set is stored once its actions are in. */
class CustomControlSurface::ActionTableBuilder
{
public:
    explicit ActionTableBuilder (Surface& s) : surface (s) {}

    // One menu level with its own bulk-add item. The ids collected here become the stored set only
    // in closeGroup, while the menu can still take sub-menus afterwards.
    struct Group
    {
        MenuModel menu;
        std::set<int> ids;
        juce::String name;
        int menuId = 0;
    };

    // Takes the next free group id without using it up; closeGroup advances the counter. A group
    // must therefore be closed before another is opened, or both would share one id and the second
    // would overwrite the first one's set.
    Group openGroup (const juce::String& name)
    {
        Group g;
        g.name = TRANS (name);
        g.menuId = surface.nextCommandGroupId;
        g.menu.addItem (g.menuId, TRANS ("Add all commands"));

        if (! g.menu.endsWithSeparator())
            g.menu.addSeparator();

        return g;
    }

    void closeGroup (Group& g)
    {
        // The set is copied, so an id added to the group after this is in the menu but not in what
        // the bulk-add item writes. The set also orders the ids, which is why a bulk add follows
        // the numbers and not the menu order.
        surface.commandGroups[g.menuId] = g.ids;
        ++surface.nextCommandGroupId;
    }

    // Enters one action in three places that must agree: the table that runs it, the menu that
    // offers its id and the group's id set. A name that is already translated, such as the
    // numbered bank moves, passes through TRANS again, which returns text it has no entry for
    // unchanged.
    void add (Group& g, const juce::String& name, int id, Handler handler, int param = 0)
    {
        surface.actionFunctions.push_back ({ TRANS (name), g.name, id, param, std::move (handler) });
        g.menu.addItem (id, TRANS (name));
        g.ids.insert (id);
    }

    /** A sub-menu "Track #n" per fader channel, in a group of its own. */
    void addTrackFunctions (MenuModel& parent, const juce::String& name, int baseId, Handler handler)
    {
        auto g = openGroup (name);

        for (int n = 1; n <= surface.numFaderChannels; ++n)
        {
            // The families' bases lie 100 apart, so ids stay distinct for up to 100 fader
            // channels. The number in the name counts from 1 and the stored param from 0: for
            // Volume, track 3 gets id 1802 and param 2.
            auto id = baseId + n - 1;
            // The handler is copied for each channel and not moved, because the next pass needs it
            // again.
            surface.actionFunctions.push_back ({ TRANS (name) + " " + TRANS ("Track") + " #" + juce::String (n),
                                                 g.name, id, n - 1, handler });
            g.menu.addItem (id, TRANS ("Track") + " #" + juce::String (n));
            g.ids.insert (id);
        }

        closeGroup (g);
        parent.addSubMenu (g.name, g.menu);
    }

    /** Always sixteen parameter slots, whatever the surface's count. */
    void addParameterFunctions (MenuModel& parent, const juce::String& name, Handler handler)
    {
        auto g = openGroup (name);

        for (int n = 1; n <= 16; ++n)
        {
            // Slot 1 gets id 1600 and param 0, slot 16 gets id 1615 and param 15. The ids do not
            // depend on the surface's parameter count, so a stored row keeps its meaning when that
            // count changes.
            auto id = Surface::paramTrack + n - 1;
            surface.actionFunctions.push_back ({ TRANS (name) + " " + TRANS ("Parameter") + " #" + juce::String (n),
                                                 g.name, id, n - 1, handler });
            g.menu.addItem (id, TRANS ("Parameter") + " #" + juce::String (n));
            g.ids.insert (id);
        }

        closeGroup (g);
        parent.addSubMenu (g.name, g.menu);
    }

    // The order of the groups matters in two ways. Plugin and Navigation are closed before their
    // nested families open, as each family takes a group id of its own, and the finished menus are
    // hung into the action menu last, once the nested sub-menus are in them.
    void build()
    {
        auto transport = openGroup ("Transport");
        add (transport, "Play", play, button (&ControlSurface::play));
        add (transport, "Stop", stop, button (&ControlSurface::userPressedStop));
        add (transport, "Record", record, button (&ControlSurface::record));
        add (transport, "Home", home, button (&ControlSurface::jumpToSelectionStart));
        add (transport, "End", end, button (&ControlSurface::jumpToSelectionEnd));
        // Rewind and fast forward get the release as well as the press, as false and true, so that
        // holding the button can be told from letting it go.
        add (transport, "Rewind", rewind, [] (Surface& s, float v, int) { s.userPressedRewind (v > buttonThreshold); });
        add (transport, "Fast Forward", fastForward, [] (Surface& s, float v, int) { s.userPressedFastForward (v > buttonThreshold); });
        add (transport, "Mark-In", markIn, button (&ControlSurface::setMarkIn));
        add (transport, "Mark-Out", markOut, button (&ControlSurface::setMarkOut));
        add (transport, "Automation Read", automationRead, button (&ControlSurface::toggleAutomationReading));
        add (transport, "Automation Record", automationRecord, button (&ControlSurface::toggleAutomationWriting));
        // Guarded and only on the application's current Edit, as the base's insertMarker.
        add (transport, "Add Marker", addMarker, button (&ControlSurface::insertMarker));
        add (transport, "Next Marker", nextMarker, button (&ControlSurface::jumpToNextMarker));
        add (transport, "Previous Marker", previousMarker, button (&ControlSurface::jumpToPreviousMarker));
        add (transport, "Nudge Left", nudgeLeft, button (&ControlSurface::nudgeLeft));
        add (transport, "Nudge Right", nudgeRight, button (&ControlSurface::nudgeRight));
        add (transport, "Abort", abort, button (&ControlSurface::stop));
        add (transport, "Abort & Restart", abortAndRestart, button (&ControlSurface::stopAndRestartRecording));
        // The qualified name is needed: inside this class plain jog is the action id 20 and would
        // hide the function.
        add (transport, "Jog", jog, ::fervaline_engine::jog);
        add (transport, "Jump to the Mark-In Point", jumpToMarkIn, button (&ControlSurface::jumpToMarkIn));
        add (transport, "Jump to the Mark-Out Point", jumpToMarkOut, button (&ControlSurface::jumpToMarkOut));
        closeGroup (transport);

        auto options = openGroup ("Options");
        add (options, "Toggle beats/seconds mode", toggleBeatsSecondsMode, button (&ControlSurface::cycleTimecodeFormat));
        add (options, "Toggle loop", toggleLoop, button (&ControlSurface::toggleLoop));
        add (options, "Toggle punch", togglePunch, button (&ControlSurface::togglePunch));
        add (options, "Toggle click", toggleClick, button (&ControlSurface::toggleClick));
        add (options, "Toggle snap", toggleSnap, button (&ControlSurface::toggleSnap));
        add (options, "Toggle slave", toggleSlave, button (&ControlSurface::toggleMidiTimecodeSync));
        add (options, "Toggle E-to-E", toggleEtoE, button (&ControlSurface::toggleEndToEnd));
        add (options, "Toggle scroll", toggleScroll, button (&ControlSurface::toggleScrollWhenPlaying));
        closeGroup (options);

        auto plugin = openGroup ("Plugin");
        add (plugin, "Master volume", masterVolume, [] (Surface& s, float v, int) { s.userMovedMasterLevelFader (v); });
        add (plugin, "Master pan", masterPan, [] (Surface& s, float v, int) { s.userMovedMasterPanPot (v); });
        add (plugin, "Quick control parameter", quickParam, [] (Surface& s, float v, int) { s.userMovedQuickParam (v); });
        closeGroup (plugin);

        // The parameter list starts with the two name slots.
        addParameterFunctions (plugin.menu, "Automatable parameters", [] (Surface& s, float v, int slot)
        {
            s.performIfNotSafeRecording ([&]
            {
                // Slot 0 of the action stands for entry 2 of the controller's list, after the
                // track and plug-in name slots. An entry that does not exist comes back as null
                // and the move is ignored.
                if (s.controller != nullptr)
                    if (auto* p = s.controller->getParameterAtSlot (slot + 2))
                        p->setNormalisedParameter (v);
            });
        });

        MenuModel track;
        addTrackFunctions (track, "Volume", volTrack, [] (Surface& s, float v, int c) { s.userMovedFader (c, v); });
        // Maps 0 to 1 onto the pan range of -1 to 1: 0 gives -1, 0.5 gives 0 and 1 gives 1. A
        // 7-bit value of 64 gives about 0.008, just off the centre.
        addTrackFunctions (track, "Pan", panTrack, [] (Surface& s, float v, int c) { s.userMovedPanPot (c, v * 2.0f - 1.0f); });
        addTrackFunctions (track, "Mute", muteTrack, buttonOnChannel ([] (Surface& s, int c) { s.userPressedMute (c, false); }));
        addTrackFunctions (track, "Solo", soloTrack, buttonOnChannel ([] (Surface& s, int c) { s.userPressedSolo (c); }));
        addTrackFunctions (track, "Arm", armTrack, buttonOnChannel ([] (Surface& s, int c) { s.userPressedRecordArm (c, false); }));
        addTrackFunctions (track, "Select", selectTrack, buttonOnChannel ([] (Surface& s, int c) { s.toggleTrackSelection (c); }));
        addTrackFunctions (track, "Aux", auxTrack, [] (Surface& s, float v, int c) { s.userMovedAux (c, v); });

        auto navigation = openGroup ("Navigation");
        add (navigation, "Zoom in", zoomIn, button (&ControlSurface::zoomIn));
        add (navigation, "Zoom out", zoomOut, button (&ControlSurface::zoomOut));
        add (navigation, "Scroll tracks up", scrollTracksUp, button (&ControlSurface::scrollTracksDown));
        add (navigation, "Scroll tracks down", scrollTracksDown, button (&ControlSurface::scrollTracksUp));
        add (navigation, "Scroll tracks left", scrollTracksLeft, button (&ControlSurface::scrollLeft));
        add (navigation, "Scroll tracks right", scrollTracksRight, button (&ControlSurface::scrollRight));
        add (navigation, "Zoom tracks in", zoomTracksIn, button (&ControlSurface::enlargeTracks));
        add (navigation, "Zoom tracks out", zoomTracksOut, button (&ControlSurface::shrinkTracks));
        add (navigation, "Toggle selection mode", toggleSelectionMode, [] (Surface& s, float v, int)
        {
            if (v > buttonThreshold)
                s.selectionMode = ! s.selectionMode;
        });
        add (navigation, "Select left", selectLeft, selectStep (2));
        add (navigation, "Select right", selectRight, selectStep (3));
        add (navigation, "Select up", selectUp, selectStep (0));
        add (navigation, "Select down", selectDown, selectStep (1));
        closeGroup (navigation);

        addTrackFunctions (navigation.menu, "Select clip in track", selectClipInTrack,
                           buttonOnChannel ([] (Surface& s, int c) { s.selectFirstClipOnChannel (c); }));
        addTrackFunctions (navigation.menu, "Select filter in track", selectFilterInTrack,
                           buttonOnChannel ([] (Surface& s, int c) { s.selectFirstPluginOnChannel (c); }));

        auto bank = openGroup ("Switch fader bank");
        add (bank, "Left", bankLeft, bankPage (-1));
        add (bank, TRANS ("Left") + " 1", bankLeft1, bankMove (-1));
        add (bank, TRANS ("Left") + " 4", bankLeft4, bankMove (-4));
        add (bank, TRANS ("Left") + " 8", bankLeft8, bankMove (-8));
        add (bank, TRANS ("Left") + " 16", bankLeft16, bankMove (-16));
        add (bank, "Right", bankRight, bankPage (1));
        add (bank, TRANS ("Right") + " 1", bankRight1, bankMove (1));
        add (bank, TRANS ("Right") + " 4", bankRight4, bankMove (4));
        add (bank, TRANS ("Right") + " 8", bankRight8, bankMove (8));
        add (bank, TRANS ("Right") + " 16", bankRight16, bankMove (16));
        closeGroup (bank);

        auto& menu = surface.actionMenu;
        menu.addSubMenu (transport.name, transport.menu);
        menu.addSubMenu (options.name, options.menu);
        menu.addSubMenu (plugin.name, plugin.menu);
        menu.addSubMenu (TRANS ("Track"), track);
        menu.addSubMenu (navigation.name, navigation.menu);
        menu.addSubMenu (bank.name, bank.menu);
    }

private:
    Surface& surface;
};

//==============================================================================
void CustomControlSurface::loadFunctions()
{
    // The builder only appends, so all three are emptied first, or each action would appear twice
    // after a change of the channel count. The group counter is left alone: the new groups get ids
    // that earlier menus never used, and a choice from an old menu finds no group instead of a
    // different one.
    commandGroups.clear();
    actionMenu = {};
    actionFunctions.clear();
    ActionTableBuilder (*this).build();
}

} // namespace fervaline_engine
