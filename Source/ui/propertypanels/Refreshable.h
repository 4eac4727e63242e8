#pragma once

//==============================================================================
/**
    The editor side of a property row: the row calls refresh when its value may have changed,
    and the editor reads the value again through the row (PropertyComp::getValue) and repaints
    only what changed. Editors write through PropertyComp::setValue.
*/
class Refreshable
{
public:
    virtual ~Refreshable() = default;

    /** Reads the row's value again and shows it. */
    virtual void refresh() = 0;
};
