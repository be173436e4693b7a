#include "app/port_list.h"

#include <QSerialPortInfo>
#include <algorithm>

namespace zn84 {
namespace {

// USB descriptors are free text: a line break or tab in one would break
// the list's one-line items.
QString CleanNote(QString text) {
    for (QChar& c : text) {
        if (!c.isPrint()) c = u' ';
    }
    return text.simplified();
}

// Device names differ in their trailing numbers; compared as numbers they
// sort the way people count.
bool DeviceBefore(const QString& a, const QString& b) {
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            qsizetype ie = i;
            qsizetype je = j;
            while (ie < a.size() && a[ie].isDigit()) ++ie;
            while (je < b.size() && b[je].isDigit()) ++je;
            const qulonglong na = a.mid(i, ie - i).toULongLong();
            const qulonglong nb = b.mid(j, je - j).toULongLong();
            if (na != nb) return na < nb;
            i = ie;
            j = je;
            continue;
        }
        if (a[i] != b[j]) return a[i] < b[j];
        ++i;
        ++j;
    }
    return a.size() - i < b.size() - j;
}

}  // namespace

QString PortItemText(const PresentPort& port) {
    QStringList notes;
    for (const QString& part : {port.product, port.maker, port.serialNumber}) {
        const QString note = CleanNote(part);
        if (note.isEmpty() || notes.contains(note, Qt::CaseInsensitive)) continue;
        notes << note;
    }
    if (notes.isEmpty()) return port.device;
    return port.device + u'(' + notes.join(QStringLiteral(", ")) + u')';
}

QStringList PortItems(QList<PresentPort> ports) {
    std::sort(ports.begin(), ports.end(), [](const PresentPort& a, const PresentPort& b) {
        return DeviceBefore(a.device, b.device);
    });
    QStringList items;
    for (const PresentPort& port : ports) {
        if (port.device.isEmpty() || port.device.contains(u'(')) continue;
        items << PortItemText(port);
    }
    return items;
}

QList<PresentPort> PresentSerialPorts() {
    QList<PresentPort> ports;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
#ifdef _WIN32
        // The port box maps COMn to the device itself.
        const QString device = info.portName();
#else
        const QString device = info.systemLocation();
#endif
        ports.append({device, info.description(), info.manufacturer(), info.serialNumber()});
    }
    return ports;
}

}  // namespace zn84
