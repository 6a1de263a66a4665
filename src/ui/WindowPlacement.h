#pragma once

class QWidget;

// Moves `window` so that its middle lies over the middle of `over`, frames
// included: left = over's left + over's width div 2 - own width div 2, and
// the same for top and height. Nothing when `over` is null.
void CentreOver(QWidget *window, const QWidget *over);
