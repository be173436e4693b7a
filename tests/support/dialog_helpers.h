#pragma once
// Small steps the dialog tests share: clicking a control by its id, and the
// set of push buttons a user could press right now.
#include <QAbstractButton>
#include <QList>
#include <QtTest>
#include <algorithm>

#include "app/qt_dialog_view.h"
#include "res/dialog_template.h"

namespace zn84::test {

// Clicks control `id` as a user would; a disabled button cannot be clicked.
inline void Click(QtDialogView& dlg, int id) {
    auto* button = qobject_cast<QAbstractButton*>(dlg.GetDlgItem(id));
    QVERIFY(button);
    QVERIFY2(button->isEnabled(), qPrintable(QString::number(id)));
    button->click();
}

inline QList<int> EnabledPushButtons(const QtDialogView& dlg) {
    QList<int> ids;
    for (const auto& control : MainDialogTemplate().controls) {
        if (control.kind == ControlKind::kPushButton && dlg.GetDlgItem(control.id)->isEnabled()) {
            ids << control.id;
        }
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

}  // namespace zn84::test
