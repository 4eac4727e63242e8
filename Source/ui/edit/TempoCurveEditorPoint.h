#pragma once

#include <fervaline_engine/model/tempo/fervaline_TempoSetting.h>
#include <fervaline_engine/utilities/fervaline_CurveEditorPoint.h>

//==============================================================================
/**
    A selected point of the tempo curve: the tempo change at an index of the tempo editor. Made
    by the editor for one selection; it deletes itself once it is deselected.

    Message thread only.
*/
class TempoCurveEditorPoint  : public fervaline_engine::CurveEditorPoint
{
public:
    TempoCurveEditorPoint (int index, fervaline_engine::CurveEditor*, fervaline_engine::TempoSetting*);
    ~TempoCurveEditorPoint() override;

    /** "Tempo", translated. */
    juce::String getDescription() override;

    /** The tempo change, while it lives. */
    fervaline_engine::TempoSetting* getTempoSetting() const     { return setting.get(); }

    void selectedStateChanged (bool isNowSelected) override;

private:
    fervaline_engine::SafeSelectable<fervaline_engine::TempoSetting> setting;
    bool deleting = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TempoCurveEditorPoint)
};
