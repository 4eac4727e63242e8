#include "TreeViewWhichIgnoresFileDrag.h"

TreeViewWhichIgnoresFileDrag::TreeViewWhichIgnoresFileDrag() = default;
TreeViewWhichIgnoresFileDrag::~TreeViewWhichIgnoresFileDrag() = default;
