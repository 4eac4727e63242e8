#pragma once

#include "LightLookAndFeel.h"

//==============================================================================
/**
    The look of menus with a column for ticks and icons, over the dark or the light look-and-feel (Base). So far it draws as Base
    does. LookAndFeelInstances owns one over each. Message thread only.
*/
template <class Base>
class TickAndIconLAF  : public Base
{
public:
    TickAndIconLAF() = default;
};
