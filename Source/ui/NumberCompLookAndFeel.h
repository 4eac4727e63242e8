#pragma once

#include "LightLookAndFeel.h"

//==============================================================================
/**
    The look of number boxes and bar sliders drawn as glowing bars, over the dark or the light look-and-feel (Base). So far it draws as Base
    does. LookAndFeelInstances owns one over each. Message thread only.
*/
template <class Base>
class NumberCompLookAndFeel  : public Base
{
public:
    NumberCompLookAndFeel() = default;
};
