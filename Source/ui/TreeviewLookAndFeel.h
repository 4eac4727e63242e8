#pragma once

#include "LightLookAndFeel.h"

//==============================================================================
/**
    The look of tree views whose open/close marker is a triangle, over the dark or the light look-and-feel (Base). So far it draws as Base
    does. LookAndFeelInstances owns one over each. Message thread only.
*/
template <class Base>
class TreeviewLookAndFeel  : public Base
{
public:
    TreeviewLookAndFeel() = default;
};
