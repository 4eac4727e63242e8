#pragma once

//==============================================================================
/**
    Marks a component inside a clip that a press should reach even where a mark line stands over
    it (the handles of a tall clip): the mark lines let such presses through.
*/
class TransparentToMouseInTrackItemComp
{
public:
    virtual ~TransparentToMouseInTrackItemComp() = default;
};
