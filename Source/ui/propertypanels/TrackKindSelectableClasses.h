#pragma once

#include "TrackSelectableClass.h"

namespace fervaline_engine
{
    class AutomationTrack;
}

//==============================================================================
// The panel classes of the five track kinds. Each adds its own rows to (or in place of) the
// shared track rows, answers its own keys and hands every other key to TrackSelectableClass.
// Audio, automation and folder tracks may be selected together (the first object's class
// shows the panel); marker and tempo tracks only with their own kind. Message thread.

/** Enters the five classes, audio, automation, folder, marker and tempo, one after another. */
void registerTrackKindPanelClasses (fervaline_engine::SelectableClass::Registrations&);

/** True for the audio, automation and folder track panels, which share selections. */
bool isAudioAutomationOrFolderTrackClass (const fervaline_engine::SelectableClass&);

//==============================================================================
/** Audio tracks: the shared rows with the new-clip and comp-editor menus and "Unfolder"; a
    selection holding a group-frozen track shows only "Freeze Track". */
class AudioTrackSelectableClass  : public TrackSelectableClass
{
public:
    PropertyCompSet createPropertySet (const fervaline_engine::SelectableList&) override;
    void setProperty (const SetPropertyRequest&) override;
    bool isCompatibleWith (const fervaline_engine::SelectableClass& other) override;
};

//==============================================================================
/** Automation tracks: the parameter chooser, tags, colour and delete; mixed with audio or
    folder tracks, the shared rows. */
class AutomationTrackSelectableClass  : public TrackSelectableClass
{
public:
    PropertyCompSet createPropertySet (const fervaline_engine::SelectableList&) override;
    juce::var getProperty (const GetPropertyRequest&) override;
    void setProperty (const SetPropertyRequest&) override;
    bool isCompatibleWith (const fervaline_engine::SelectableClass& other) override;

    /** The track whose parameters the automation track may show: its parent when that is an
        audio or folder track, else the nearest audio or folder track from two places above it
        upwards, else the parent whatever it is (may be null). */
    static fervaline_engine::Track* findOwnerTrack (fervaline_engine::AutomationTrack&);
};

//==============================================================================
/** Folder tracks: the shared rows with "Unfolder" and "Open/Close"; a frozen selection shows
    only "Freeze Track". */
class FolderTrackSelectableClass  : public TrackSelectableClass
{
public:
    PropertyCompSet createPropertySet (const fervaline_engine::SelectableList&) override;
    bool isCompatibleWith (const fervaline_engine::SelectableClass& other) override;
};

//==============================================================================
/** Marker tracks: the single-track switch, height and the new-marker buttons its kind allows. */
class MarkerTrackSelectableClass  : public TrackSelectableClass
{
public:
    PropertyCompSet createPropertySet (const fervaline_engine::SelectableList&) override;
    juce::var getProperty (const GetPropertyRequest&) override;
    void setProperty (const SetPropertyRequest&) override;
};

//==============================================================================
/** The tempo track: the three insert commands and height. */
class TempoTrackSelectableClass  : public TrackSelectableClass
{
public:
    PropertyCompSet createPropertySet (const fervaline_engine::SelectableList&) override;
    void setProperty (const SetPropertyRequest&) override;
};
