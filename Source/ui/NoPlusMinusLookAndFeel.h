#pragma once

#include "LightLookAndFeel.h"

//==============================================================================
/**
    The look of tree views whose items show no open/close marker, over the dark or the light look-and-feel (Base). So far it draws as Base
    does. LookAndFeelInstances owns one over each. Message thread only.
*/
template <class Base>
class NoPlusMinusLookAndFeel  : public Base
{
public:
    NoPlusMinusLookAndFeel() = default;
};
