// Automatic sizing of labels, as the platform's labels have it: a label whose automatic
// sizing is on fits its text in its font, when the sizing is switched on and whenever
// its text is set through SetCaption. It keeps its left and top edges.
#pragma once

#include <QString>
#include <string>

class QLabel;

namespace ui {

void SetAutoSize(QLabel* label, bool on);
bool AutoSize(const QLabel* label);

// Sets the label's text (UTF-8, plain); a label with automatic sizing on fits it.
void SetCaption(QLabel* label, const std::string& utf8);

}  // namespace ui
