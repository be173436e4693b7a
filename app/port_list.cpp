/*
 * Converts ports between the Qt PresentPort and platform::PresentPort field by field, so the item
 * text, order and filtering all come from the core functions; the Qt product field maps to the
 * core's description.
 */
#include "app/port_list.h"

#include <vector>

#include "link/port_items.h"
#include "platform/port_list.h"

namespace zn84 {
namespace {

platform::PresentPort ToCore(const PresentPort& port) {
    platform::PresentPort core;
    // toStdString gives UTF-8, and QString::fromStdString reads UTF-8 back, so names survive the
    // round trip.
    core.device = port.device.toStdString();
    core.description = port.product.toStdString();
    core.maker = port.maker.toStdString();
    core.serialNumber = port.serialNumber.toStdString();
    return core;
}

}  // namespace

QString PortItemText(const PresentPort& port) {
    return QString::fromStdString(zn84::PortItemText(ToCore(port)));
}

QStringList PortItems(QList<PresentPort> ports) {
    std::vector<platform::PresentPort> core;
    // The core list keeps the order of `ports`; the core decides the final order and which ports
    // drop out.
    for (const PresentPort& port : ports) core.push_back(ToCore(port));
    QStringList items;
    for (const std::string& item : zn84::PortItems(core)) items << QString::fromStdString(item);
    return items;
}

QList<PresentPort> PresentSerialPorts() {
    QList<PresentPort> ports;
    for (const platform::PresentPort& port : platform::PresentSerialPorts()) {
        ports.append({QString::fromStdString(port.device), QString::fromStdString(port.description),
                      QString::fromStdString(port.maker),
                      QString::fromStdString(port.serialNumber)});
    }
    return ports;
}

}  // namespace zn84
