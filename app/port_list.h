#pragma once
// The port box's list in Qt's types: a thin wrapper over the core's one
// port list (platform/port_list.h) and its item format (link/port_items.h),
// so that the dialog and zn84ctl list the same ports with the same notes.
#include <QList>
#include <QString>
#include <QStringList>

namespace zn84 {

// What the system tells about one port; empty where it knows nothing.
struct PresentPort {
    QString device;  // what the port box needs to open it: /dev/ttyUSB0, or COM5 on Windows
    QString product;
    QString maker;
    QString serialNumber;
};

// The list item for `port` (see link/port_items.h).
QString PortItemText(const PresentPort& port);

// The items for `ports`, in device order; a port the port box could not
// name is left out.
QStringList PortItems(QList<PresentPort> ports);

// The serial ports on this machine right now.
QList<PresentPort> PresentSerialPorts();

}  // namespace zn84
