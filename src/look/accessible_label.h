#pragma once

class QString;
class QWidget;

namespace quillet {

// Names a control for assistive technology with a label no one sees: its accessible name, and an
// unseen label that is its buddy, since on Linux a combo box is named by the label that points at
// it (its own name is its current entry). The label joins the control's parent, now or whenever
// the control gets one.
void setAccessibleLabel(QWidget* control, const QString& text);

} // namespace quillet
