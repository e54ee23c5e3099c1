#pragma once

class QScrollArea;
class QWidget;

// The scrolling list of cards the managers and the empty explorer pane show: `content`
// scrolls up and down only, without frame, and the cards stand on the ground of whatever
// holds the list (nothing of the scroll area is painted).
QScrollArea *cardScroll(QWidget *content, QWidget *parent = nullptr);
