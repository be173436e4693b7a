#include "app/monitor_box.h"

#include <QFontMetricsF>
#include <QPlainTextEdit>
#include <QStringList>
#include <QTextDocument>
#include <algorithm>
#include <bitset>
#include <cmath>

#include "app/dialog_builder.h"
#include "monitor/monitor_record.h"

namespace zn84 {
namespace {

// A sample whose every line is as long as that field's value can get: the
// most digits and a sign (-32768, -3276.8), the largest 32-bit count
// (4294967295) and the longest running time (1193046 : 28 : 15). Digits of
// a user-interface font all have one width, so the longest text is the
// widest.
MonitorRecord WidestRecord() {
    MonitorRecord record;
    for (std::size_t i = 0; i < kMonitorFieldCount; ++i) {
        record.values[i] = kMonitorFields[i].digits == 4 ? 0x8000u : 0xFFFFFFFFu;
    }
    record.complete = true;
    return record;
}

}  // namespace

void FitMonitorTabStop(QPlainTextEdit& box) {
    const int w = MeasureBaseUnits(box.font()).char_width;
    const qreal rule = 5.0 * w * w;

    std::bitset<kSensorCount> everySensor;
    everySensor.set();
    const MonitorView view = RenderMonitorRecord(WidestRecord(), everySensor, 0);
    const QFontMetricsF metrics(box.font());
    qreal label = 0;
    qreal value = 0;
    const QStringList lines = QString::fromLatin1(view.monitorText).split(QStringLiteral("\r\n"));
    for (const QString& line : lines) {
        const qsizetype tab = line.indexOf(u'\t');
        if (tab < 0) continue;
        label = std::max(label, metrics.horizontalAdvance(line.left(tab)));
        value = std::max(value, metrics.horizontalAdvance(line.mid(tab + 1)));
    }

    // The text's room: inside the frame (the box has no scroll bars) less the
    // document's margin on each side, and a pixel for the cursor at the end
    // of a line. The frame is known before the box is first shown; the
    // viewport's size is not.
    const qreal room = box.contentsRect().width() - 2 * box.document()->documentMargin() - 1;
    const qreal gap = metrics.horizontalAdvance(u' ');
    const qreal latest = std::floor(room - value);
    const qreal earliest = std::ceil(label + gap);
    box.setTabStopDistance(std::max(std::min(rule, latest), earliest));
}

}  // namespace zn84
