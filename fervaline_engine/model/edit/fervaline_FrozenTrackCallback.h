#pragma once

#include "fervaline_Edit.h"

namespace fervaline_engine
{

//==============================================================================
/**
    Makes the freeze files anew on the message thread once the freeze state of tracks changed;
    a burst of changes gives one update.

    Owned by the Edit; message thread.
*/
class Edit::FrozenTrackCallback  : public juce::AsyncUpdater
{
public:
    explicit FrozenTrackCallback (Edit& e) : edit (e)   {}
    ~FrozenTrackCallback() override                     { cancelPendingUpdate(); }

    void handleAsyncUpdate() override                   { edit.updateFrozenTracks(); }

private:
    Edit& edit;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FrozenTrackCallback)
};

} // namespace fervaline_engine
