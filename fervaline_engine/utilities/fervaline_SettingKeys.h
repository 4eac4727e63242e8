#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace fervaline_engine
{

/** The two stores a setting can live in: the engine's settings file "Fervaline.settings"
    (GlobalFunctions::PropsFileHolder) or the user's preferences (the application's user
    settings, reached through ApplicationServices). */
enum class SettingStore
{
    engine,
    user
};

//==============================================================================
/**
    One key of the settings table: its name in the store and the value it reads as when the store
    does not hold it. The store is part of the type, so the accessors of GlobalFunctions only take
    keys of their own store: EngineSetting for getSettingValue, UserSetting for getUserSetting.

    A void default means that the reader supplies one (it depends on the machine, as "cpu" does).
*/
template <SettingStore storeOfKey>
struct SettingKey
{
    static constexpr SettingStore store = storeOfKey;

    juce::String name;
    juce::var defaultValue;
};

/** A family of keys that share a prefix (and a suffix): one key per device, per kind of file... */
template <SettingStore storeOfKey>
struct SettingKeyFamily
{
    static constexpr SettingStore store = storeOfKey;

    juce::String prefix, suffix;
    juce::var defaultValue;

    /** The key of one member: prefix + member + suffix. */
    SettingKey<storeOfKey> operator() (const juce::String& member) const
    {
        return { prefix + member + suffix, defaultValue };
    }
};

using EngineSetting = SettingKey<SettingStore::engine>;
using UserSetting = SettingKey<SettingStore::user>;

//==============================================================================
/** Every settings key the program reads or writes: the store, the name in code, the key, and the
    value it reads as when absent. Code reaches a setting through these entries only (never a
    literal key), so a key lives in exactly one store. Bools are stored as "1"/"0". */
#define FERVALINE_SETTING_KEYS(X) \
    /* engine settings file: folders, files and programs */ \
    X (engine, tempDirectory,                   "tempDirectory",                    juce::String()) \
    X (engine, deadMansPedal,                   "deadMansPedal",                    juce::String()) \
    X (engine, lameEncoder,                     "lameEncoder",                      juce::String()) \
    X (engine, lameWebsite,                     "lameWebsite",                      juce::String()) \
    X (engine, audioEditor,                     "audioEditor",                      juce::String()) \
    X (engine, rexLibrary,                      "rexLibrary",                       juce::String()) \
    X (engine, reWireLibrary,                   "reWireLibrary",                    juce::String()) \
    X (engine, knownPluginList,                 "knownPluginList",                  juce::String()) \
    X (engine, projectList,                     "projectList",                      juce::String()) \
    X (engine, projects,                        "projects",                         juce::String())  /* the list's older key, read once */ \
    X (engine, recentProjects,                  "recentProjects",                   juce::String()) \
    X (engine, findExamples,                    "findExamples",                     false) \
    X (engine, projectListColumns,              "projectListColumns",               juce::String())  /* the media list's column header state */ \
    X (engine, renderRecentFilesList,           "renderRecentFilesList",            juce::String()) \
    X (engine, lastEditRender,                  "lastEditRender",                   juce::String()) \
    /* engine settings file: playback, devices and timing */ \
    X (engine, cpu,                             "cpu",                              juce::var())     /* the machine's processor count */ \
    X (engine, use64Bit,                        "use64Bit",                         false) \
    X (engine, useRealtime,                     "useRealtime",                      false) \
    X (engine, alternateTiming,                 "alternateTiming",                  false)           /* holds the inverse of the option */ \
    X (engine, lowLatencyBuffer,                "lowLatencyBuffer",                 5.8) \
    X (engine, maxLatency,                      "maxLatency",                       5.0) \
    X (engine, internalBuffer,                  "internalBuffer",                   1) \
    X (engine, showOnlyEnabledDevices,          "showOnlyEnabledDevices",           false) \
    X (engine, addAntiDenormalNoise,            "addAntiDenormalNoise",             false) \
    X (engine, defaultMidiDevice,               "defaultMidiDevice",                0) \
    X (engine, virtualMidiDevices,              "virtualmididevices",               juce::String()) \
    X (engine, hasEnabledMidiDefaultDevs,       "hasEnabledMidiDefaultDevs",        false) \
    X (engine, audioDeviceSetup,                "audio_device_setup",               juce::String()) \
    X (engine, cacheSizeSamples,                "cacheSizeSamples",                 288000) \
    X (engine, lastClickTrackLevel,             "lastClickTrackLevel",              0.6) \
    X (engine, clickTrackSampleBig,             "clickTrackSampleBig",              juce::String()) \
    X (engine, clickTrackSampleSmall,           "clickTrackSampleSmall",            juce::String()) \
    X (engine, clickTrackMidiNoteBig,           "clickTrackMidiNoteBig",            juce::String())  /* empty: the click's own note */ \
    X (engine, clickTrackMidiNoteLittle,        "clickTrackMidiNoteLittle",         juce::String()) \
    X (engine, remapAudioOnTempo,               "remapAudioOnTempo",                true) \
    X (engine, remapAutoTempoOnTempo,           "remapAutoTempoOnTempo",            true) \
    X (engine, remapMidiOnTempo,                "remapMidiOnTempo",                 true) \
    X (engine, remapPluginAutomationOnTempo,    "remapPluginAutomationOnTempo",     false) \
    /* engine settings file: the maker's web services (empty: the feature is off) */ \
    X (engine, appRequestsHost,                 "appRequestsHost",                  juce::String()) \
    X (engine, helpPageURL,                     "helpPageURL",                      juce::String()) \
    X (engine, websiteAddress,                  "websiteAddress",                   juce::String()) \
    X (engine, websiteDisplayName,              "websiteDisplayName",               juce::String()) \
    X (engine, forumURL,                        "forumURL",                         juce::String()) \
    X (engine, marketplaceURL,                  "marketplaceURL",                   juce::String()) \
    X (engine, demoDownloadHisory,              "demoDownloadHisory",               juce::String())  /* the demo songs downloaded, ids joined by "|" (the key's spelling is the file's) */ \
    X (engine, lastVersionNag,                  "lastVersionNag",                   0)               /* the newest version code the user asked not to be told about again */ \
    /* engine settings file: the interface */ \
    X (engine, longPopupDelay,                  "longPopupDelay",                   false)           /* pop-up help waits 1500 ms, not 100 */ \
    X (engine, audioFilepreviewDb,              "audioFilepreviewDb",               juce::String())  /* the preview level of each side-panel slot in dB, joined by "," */ \
    X (engine, numberOfMidiBanks,               "numberOfMidiBanks",                1)               /* banks in the program-change menu, read clamped to 1 .. 16 */ \
    /* engine settings file: the loop library */ \
    X (engine, loopPaths,                       "loopPaths",                        juce::var())     /* the loop folders, ";"-separated; absent: the music folder */ \
    X (engine, userLoopPaths,                   "userLoopPaths",                    juce::var())     /* made and imported loops; absent: "Fervaline Loops" in the music folder */ \
    /* engine settings file: the shell's windows */ \
    X (engine, askBeforeSaving,                 "askBeforeSaving",                  true) \
    X (engine, hasEverOpenedAnEdit,             "hasEverOpenedAnEdit",              false) \
    X (engine, maxUndoLevels,                   "maxUndoLevels",                    30)              /* read clamped to 5 .. 1000 */ \
    X (engine, recentEditFilesList,             "recentEditFilesList",              juce::String())  /* paths, newest first, one a line */ \
    X (engine, windowLayout,                    "windowLayout",                     juce::var())     /* a WINDOWS element */ \
    X (engine, videoX,                          "videoX",                           100)             /* the video window's place, its scale and on-top switch */ \
    X (engine, videoY,                          "videoY",                           100) \
    X (engine, videoScale,                      "videoScale",                       1.0) \
    X (engine, videoOnTop,                      "videoOnTop",                       false) \
    /* engine settings file: start-up and shut-down */ \
    X (engine, applicationFile,                 "applicationFile",                  juce::String()) \
    X (engine, applicationVersion,              "applicationVersion",               juce::String()) \
    X (engine, failedShutdownF6,                "failedShutdownF6",                 juce::var())     /* set while running; a clean shut-down removes it */ \
    X (engine, reWireEnabled,                   "ReWireEnabled",                    true) \
    X (engine, browserDirectory,                "browserDirectory",                 juce::String())  /* the Files page's folder, or its project marker */ \
    /* engine settings file: control surfaces */ \
    X (engine, xtCount,                         "xtCount",                          0)               /* Mackie extenders, read clamped to 0 .. 3 */ \
    X (engine, xtIndices,                       "xtIndices",                        "0 1 2 3") \
    X (engine, automapClientLibrary,            "automapClientLibrary",             juce::String())  /* absolute path of the Automap client library; empty: none */ \
    X (engine, automapVst,                      "AutomapVst",                       false) \
    X (engine, automapNative,                   "AutomapNative",                    false) \
    X (engine, automapGuids1,                   "AutomapGuids1",                    juce::String())  /* plug-in identities joined by ";" */ \
    X (engine, automapGuids2,                   "AutomapGuids2",                    juce::String())  /* their GUIDs, in the same order */ \
    /* user settings: the shell */ \
    X (user,   userName,                        "userName",                         juce::var())     /* the system's logon name */ \
    X (user,   language,                        "language",                         "English") \
    X (user,   minimiseOnExtEditor,             "minimiseOnExtEditor",              false) \
    X (user,   languageUpdate,                  "languageUpdate",                   0) \
    X (user,   panLaw,                          "panLaw",                           0) \
    X (user,   reloadEdits,                     "reloadEdits",                      true) \
    X (user,   appLaunchMode,                   "appLaunchMode",                    0) \
    X (user,   stopPlayWhenMinimised,           "stopPlayWhenMinimised",            true) \
    X (user,   keyMappingsDiff,                 "keyMappingsDiff",                  juce::var())     /* the user's key changes: an XML value */ \
    X (user,   completedTasks,                  "completedTasks",                   juce::String())  /* set-up task numbers, comma-separated */ \
    X (user,   middleC_Octave,                  "middleC_Octave",                   4) \
    X (user,   snapCursor,                      "snapCursor",                       false) \
    X (user,   snapToNeighbouringClips,         "snapToNeighbouringClips",          false) \
    X (user,   sidePanelPosition,               "sidePanelPosition",                0) \
    X (user,   showMidiLossWarning,             "showMidiLossWarning",              true) \
    X (user,   userMacros,                      "userMacros",                       juce::var())     /* an XML value */ \
    X (user,   autoSaveInterval,                "autoSaveInterval",                 5.0)             /* minutes; 0 or less: off; at most 60 */ \
    X (user,   renderEditPreviews,              "renderEditPreviews",               true) \
    X (user,   singleListProjects,              "singleListProjects",               false) \
    X (user,   projectTabFlags,                 "projectTabFlags",                  "111")           /* the media list's panels as base-2 digits */ \
    X (user,   newLoopMode,                     "newLoopMode",                      2)               /* loops outside the loop folders: 0 import, 1 add their folders, 2 ask */ \
    X (user,   appleLoops,                      "appleLoops",                       true)            /* the loop scan's file types */ \
    X (user,   acidLoops,                       "acidLoops",                        true) \
    X (user,   rexLoops,                        "rex",                              true) \
    X (user,   waveAiffLoops,                   "waveaiff",                         true) \
    X (user,   mp3OggEtcLoops,                  "mp3oggetc",                        false) \
    /* user settings: the look */ \
    X (user,   userFont,                        "userFont",                         juce::String())  /* empty: the look's own font */ \
    X (user,   lowContrastUI,                   "lowContrastUI",                    false) \
    X (user,   renderLowDetail,                 "renderLowDetail",                  false) \
    X (user,   popupHelpEnabled,                "popupHelpEnabled",                 true) \
    X (user,   cloudBounceEnabled,              "cloudBounceEnabled",               true)     /* the online mastering service is offered */ \
    /* user settings: the view flags, in the order of their flag numbers */ \
    X (user,   waveformsVisible,                "waveformsVisible",                 true) \
    X (user,   hiResWaveforms,                  "hiResWaveforms",                   true) \
    X (user,   clipNamesVisible,                "clipNamesVisible",                 true) \
    X (user,   midiCCVisible,                   "midiCCVisible",                    true) \
    X (user,   canScrollOverMidiClips,          "canScrollOverMidiClips",           true) \
    X (user,   canScrollOverClips,              "canScrollOverClips",               false) \
    X (user,   needShiftMouseWheelToScroll,     "needShiftMouseWheelToScroll",      true) \
    X (user,   timelineScrubbing,               "timelineScrubbing",                false) \
    X (user,   scrollTracksWhenDragging,        "scrollTracksWhenDragging",         false) \
    X (user,   autoHideNoteAutomation,          "autoHideNoteAutomation",           false) \
    X (user,   waveformMarkersVisible,          "waveformMarkersVisible",           false) \
    X (user,   firstRunVisible,                 "firstRunVisible",                  true) \
    X (user,   autoshowPanels,                  "autoshowPanels",                   true) \
    X (user,   highlightLFODestinations,        "highlightLFODestinations",         true) \
    /* user settings: editing, playing and recording */ \
    X (user,   countInMode,                     "countInMode",                      0) \
    X (user,   newMarker,                       "newMarker",                        0) \
    X (user,   trackExpansionMode,              "trackExpansionMode",               0) \
    X (user,   midiEditorOctaves,               "midiEditorOctaves",                3) \
    X (user,   playMidiGuideNotes,              "playMidiGuideNotes",               true) \
    X (user,   freezePoint,                     "freezePoint",                      1)               /* where a track freeze puts its freeze point: 0 chain start, 1 before, 2 after the first volume and pan */ \
    X (user,   autoFreeze,                      "autoFreeze",                       true) \
    X (user,   renameClipRenamesSource,         "renameClipRenamesSource",          false) \
    X (user,   crossfadeBlock,                  "crossfadeBlock",                   0.012) \
    X (user,   compCrossfadeMs,                 "compCrossfadeMs",                  20.0) \
    X (user,   xFade,                           "xFade",                            false) \
    X (user,   fitClipsToRegion,                "fitClipsToRegion",                 true) \
    X (user,   glideLength,                     "glideLength",                      0.0) \
    X (user,   simplifyAfterRecording,          "simplifyAfterRecording",           true) \
    X (user,   resetCursorOnStop,               "resetCursorOnStop",                false) \
    X (user,   audibleTrim,                     "audibleTrim",                      false) \
    X (user,   autoShowMidiToolbar,             "autoShowMidiToolbar",              true) \
    X (user,   midiPopupOnLeft,                 "midiPopupOnLeft",                  true)            /* the pop-out keyboard on the left of the track */ \
    X (user,   safeRecord,                      "safeRecord",                       false) \
    X (user,   soloBehavior,                    "soloBehavior",                     0)               /* 0: a plain click on solo toggles, Shift/Ctrl solos alone; else the other way */ \
    X (user,   retrospectiveRecord,             "retrospectiveRecord",              30) \
    X (user,   sendControllerOffMessages,       "sendControllerOffMessages",        true) \
    X (user,   meterDecaySpeed,                 "meterDecaySpeed",                  0)               /* 0: the meter's own */ \
    X (user,   peakHoldMs,                      "peakHoldMs",                       0)               /* 0: the meter's own */ \
    X (user,   useSeparateProcessForScanning,   "useSeparateProcessForScanning",    true) \
    X (user,   numThreadsForPluginScanning,     "numThreadsForPluginScanning",      1) \
    X (user,   filterGui,                       "filterGui",                        false) \
    X (user,   windowsDoubleClick,              "windowsDoubleClick",               false) \
    X (user,   renameMode,                      "renameMode",                       1) \
    X (user,   lastPath_projectfile,            "lastPath_projectfile",             juce::String()) \
    X (user,   projectImportMode,               "ProjectImportMode",                0)               /* 0 ask, 1 always copy into the project, 2 never copy */ \
    X (user,   audioPreviewAutoPlay,            "audioPreviewAutoPlay",             true) \
    X (user,   audioFileListAutoPlay,           "audioFileListAutoPlay",            true) \
    X (user,   audioFileListLoopPlay,           "audioFileListLoopPlay",            true) \
    X (user,   retriggerPreview,                "retriggerPreview",                 false) \
    X (user,   folderBookmarks,                 "folderBookmarks",                  juce::String())  /* "|" before each bookmarked folder's path */ \
    X (user,   loopPreviewMode,                 "loopPreviewMode",                  3)               /* what a file preview takes of its Edit: 0 nothing, 1 tempo, 2 key, 3 both */ \
    X (user,   loopPreviewsSynced,              "loopPreviewsSynced",               true)            /* file previews play in step with the Edit and each other */ \
    X (user,   grooveTemplates,                 "GrooveTemplates",                  juce::var())     /* an XML value */ \
    X (user,   midiProgramManager,              "MidiProgramManager",               juce::var())     /* an XML value */ \
    X (user,   filterControlMappingPresets,     "FilterControlMappingPresets",      juce::var())     /* an XML value */ \
    X (user,   customMidiControllers,           "customMidiControllers",            juce::var())     /* a MIDICUSTOMCONTROLSURFACES element */ \
    /* user settings: the render dialogue's choices, per kind of render */ \
    X (user,   editClipRenderSampRate,          "editClipRenderSampRate",           44100.0) \
    X (user,   editClipRenderBits,              "editClipRenderBits",               16) \
    X (user,   editClipRenderDither,            "editClipRenderDither",             true) \
    X (user,   editClipRealtime,                "editClipRealtime",                 false) \
    X (user,   editClipRenderStereo,            "editClipRenderStereo",             true) \
    X (user,   editClipRenderNormalise,         "editClipRenderNormalise",          false) \
    X (user,   editClipRenderRMS,               "editClipRenderRMS",                false) \
    X (user,   editClipRenderRMSLevelDb,        "editClipRenderRMSLevelDb",         -12.0) \
    X (user,   editClipRenderPeakLevelDb,       "editClipRenderPeakLevelDb",        0.0) \
    X (user,   editClipPassThroughFilters,      "editClipPassThroughFilters",       true) \
    X (user,   renderFormat,                    "renderFormat",                     0) \
    X (user,   trackRenderSampRate,             "trackRenderSampRate",              44100.0) \
    X (user,   trackRenderBits,                 "trackRenderBits",                  16) \
    X (user,   bypassFilters,                   "bypassFilters",                    true)            /* an old name: the pass-through switch */ \
    X (user,   markedRegion,                    "markedRegion",                     false) \
    X (user,   exportFormat,                    "exportFormat",                     0) \
    X (user,   renderOnlySelectedClips,         "renderOnlySelectedClips",          false) \
    X (user,   renderOnlyMarked,                "renderOnlyMarked",                 false) \
    X (user,   renderNormalise,                 "renderNormalise",                  false) \
    X (user,   renderRMS,                       "renderRMS",                        false) \
    X (user,   renderRMSLevelDb,                "renderRMSLevelDb",                 -12.0) \
    X (user,   renderPeakLevelDb,               "renderPeakLevelDb",                0.0) \
    X (user,   renderTrimSilence,               "renderTrimSilence",                false) \
    X (user,   renderSampRate,                  "renderSampRate",                   44100.0) \
    X (user,   renderStereo,                    "renderStereo",                     true) \
    X (user,   renderBits,                      "renderBits",                       16) \
    X (user,   renderDither,                    "renderDither",                     true) \
    X (user,   quality,                         "quality",                          4) \
    X (user,   addId3Info,                      "addId3Info",                       false) \
    X (user,   realtime,                        "realtime",                         false) \
    X (user,   passThroughFilters,              "passThroughFilters",               true) \
    X (user,   autoRender,                      "autoRender",                       true)            /* the render dialog's live preview */

/** The families of keys: the store, the name in code, prefix, suffix and the members' default. */
#define FERVALINE_SETTING_KEY_FAMILIES(X) \
    X (engine, lastPath,                        "lastpath_",                    "",         juce::String())  /* + the kind of file */ \
    X (engine, defaultWaveDevice,               "defaultWaveDevice_",           "",         0)               /* + the audio device type */ \
    X (engine, audioSettings,                   "audiosettings_",               "",         juce::String())  /* + the audio device type */ \
    X (engine, waveInputDevice,                 "wavein_",                      "",         juce::String())  /* + the device name */ \
    X (engine, waveOutputDevice,                "waveout_",                     "",         juce::String()) \
    X (engine, midiInputDevice,                 "midiin_",                      "",         juce::String()) \
    X (engine, midiOutputDevice,                "midiout_",                     "",         juce::String()) \
    X (engine, virtualMidiInputDevice,          "virtualmidiin_",               "",         juce::String()) \
    X (engine, deviceAlias,                     "",                             "_alias",   juce::String())  /* type + "in_"/"out_" + name */ \
    X (engine, externControlIn,                 "externControlIn_",             "",         juce::String())  /* + the surface's name */ \
    X (engine, externControlOut,                "externControlOut_",            "",         juce::String()) \
    X (engine, externControlEnable,             "externControlEnable_",         "",         false) \
    X (engine, externControlShowSelection,      "externControlShowSelection_",  "",         false) \
    X (engine, externControlSelectionColour,    "externControlSelectionColour_", "",        juce::String()) \
    X (engine, fxbPresetFile,                   "fxbDir_",                      "",         juce::String())  /* + the plug-in's name: its last bank or program file */ \
    X (engine, aupresetPresetFile,              "aupresetDir_",                 "",         juce::String())

/** The table's entries by name: SettingKeys::cpu, SettingKeys::lastPath ("userSettings"), ... */
namespace SettingKeys
{
   #define FERVALINE_DECLARE_SETTING_KEY(store, identifier, key, defaultValue) \
        inline const SettingKey<SettingStore::store> identifier { key, defaultValue };

   #define FERVALINE_DECLARE_SETTING_KEY_FAMILY(store, identifier, prefix, suffix, defaultValue) \
        inline const SettingKeyFamily<SettingStore::store> identifier { prefix, suffix, defaultValue };

    FERVALINE_SETTING_KEYS (FERVALINE_DECLARE_SETTING_KEY)
    FERVALINE_SETTING_KEY_FAMILIES (FERVALINE_DECLARE_SETTING_KEY_FAMILY)

   #undef FERVALINE_DECLARE_SETTING_KEY
   #undef FERVALINE_DECLARE_SETTING_KEY_FAMILY

    //==============================================================================
    /** One row of the table as plain data, for code that walks all of it (the settings checks). */
    struct Row
    {
        SettingStore store;
        juce::String name;          // a family's prefix
        juce::String suffix;        // families only
        juce::var defaultValue;
        bool isFamily;
    };

    /** Every row, keys first, then the families, in the table's order. */
    std::vector<Row> getAllRows();
}

} // namespace fervaline_engine
