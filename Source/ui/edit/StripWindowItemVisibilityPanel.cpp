#include "StripWindowItemVisibilityPanel.h"

StripWindow::ItemVisibilityPanel::ItemVisibilityPanel() = default;
StripWindow::ItemVisibilityPanel::~ItemVisibilityPanel() = default;
