#include "app/monitor_box.h"

#include <QFontMetricsF>
#include <QPlainTextEdit>
#include <QString>
#include <QTextDocument>

#include "app/dialog_builder.h"
#include "dialog/monitor_tab_stop.h"

namespace zn84 {

void FitMonitorTabStop(QPlainTextEdit& box) {
    const QFontMetricsF metrics(box.font());
    MonitorBoxMetrics measured;
    measured.charWidth = MeasureBaseUnits(box.font()).char_width;
    // The text's room: inside the frame (the box has no scroll bars) less the
    // document's margin on each side, and a pixel for the cursor at the end
    // of a line. The frame is known before the box is first shown; the
    // viewport's size is not.
    measured.room = box.contentsRect().width() - 2 * box.document()->documentMargin() - 1;
    measured.tabUnit = 1;  // Qt takes the stop in pixels
    measured.textWidth = [&metrics](std::string_view latin1) {
        return metrics.horizontalAdvance(
            QString::fromLatin1(latin1.data(), static_cast<qsizetype>(latin1.size())));
    };
    box.setTabStopDistance(MonitorTabStop(measured));
}

}  // namespace zn84
