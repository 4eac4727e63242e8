#pragma once

#include "CurveToolGesture.h"
#include "SelectableClassWithPropertyPanel.h"

#include <fervaline_engine/model/tempo/fervaline_TempoSequence.h>

//==============================================================================
/**
    The panel of the whole tempo curve (the Edit's TempoSequence, selected by clicking the
    tempo lane between points): displace or scale every point or those of the marked region
    (previewed while dragging), delete points (all, the marked region, or the region closing
    the gap), copy the marked region and paste curve sections at the cursor or fitted between
    the marks. Also the curve's clipboard copy and paste.

    The marked-region switch and the drag in progress are process-wide and kept here, apart
    from the tempo point panel's. Message thread only.
*/
class TempoSequenceSelectableClass  : public SelectableClassWithPropertyPanel
{
public:
    static void registerWith (fervaline_engine::SelectableClass::Registrations&);

    /** Whether Displace and Scale act only on the marked region (initially off, not saved). */
    static bool markedRegionOnly;

    /** Points a pasted section may hold; a larger one is refused. */
    static constexpr int maxPastedPoints = 100000;

    /** Whether a clipboard element is a tempo curve section that can be pasted: the tag, beats
        that are finite, not negative and in order, and at most maxPastedPoints points. */
    static bool isPastableSection (const juce::XmlElement&);

    /** Pastes every tempo curve section on the clipboard into the first selected sequence, at
        the cursor or stretched between the marks; false when none was pasted. */
    static bool pasteTempoCurveSections (const fervaline_engine::SelectableList&, fervaline_engine::EditViewState*, bool fit);

    enum DeleteMenuItem { deleteAllPoints = 1, deletePointsInRegion = 2, deleteRegionClosingGap = 3 };

    /** Carries out a choice of the delete menu on the sequence. */
    static void deletePoints (fervaline_engine::TempoSequence&, fervaline_engine::EditViewState&, int choice);

    //==============================================================================
    void addClipboardEntriesFor (AddClipboardEntryParams&) override;
    void deleteSelected (const fervaline_engine::SelectableList&, bool) override                 {}
    bool pasteClipboard (const fervaline_engine::SelectableList&, fervaline_engine::EditViewState*) override;
    void selectOtherObjects (const SelectOtherObjectsParams&) override                          {}
    void keepSelectedObjectOnScreen (const fervaline_engine::SelectableList&) override           {}

    PropertyCompSet createPropertySet (const fervaline_engine::SelectableList&) override;
    void setProperty (const SetPropertyRequest&) override;
    juce::var getProperty (const GetPropertyRequest&) override;

    static CurveToolGesture& getCurveToolGesture();

private:
    void displaceOrScaleTempoCurve (fervaline_engine::TempoSequence&, fervaline_engine::EditViewState&,
                                    const juce::var& value, bool isScale);
    void showPasteMenu (const SetPropertyRequest&);
};
