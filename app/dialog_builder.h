#pragma once
// Turns a dialog template (res/dialog_template.h) into Qt widgets: one widget
// per control, placed at its template position converted from dialog units to
// pixels, with the template's tab order. Each control's object name is its
// decimal identifier ("1004"), so code and tests reach it the way a Windows
// dialog does, by id.
#include <QComboBox>
#include <QFont>
#include <QRect>
#include <QSize>
#include <QWidget>
#include <map>

#include "res/dialog_template.h"
#include "res/dialog_units.h"

namespace zn84 {

// The template's font for this system: the desktop's general user-interface
// font at the template's point size. The template's face ("MS Shell Dlg") is
// itself only an alias for the system dialog font, so this is its equivalent.
QFont DialogFont(const DialogTemplate& tpl);

// Base units of `font`, measured the way Windows measures a dialog font: the
// width of "A".."Z" "a".."z" divided by 52 and rounded, and the font's height.
DialogBaseUnits MeasureBaseUnits(const QFont& font);

// A rectangle in dialog units (non-negative) to pixels, rounded to the
// nearest pixel. Corners are converted, not sizes, so controls that touch in
// the template still touch.
QRect MapDialogRect(const DialogBaseUnits& units, int x, int y, int width, int height);

// The class of both combo-box kinds. It says when its list is about to drop
// down, so the list can be brought up to date first (the port box adds the
// ports present at that moment).
class DropDownCombo final : public QComboBox {
    Q_OBJECT

  public:
    using QComboBox::QComboBox;

    void showPopup() override;

  signals:
    void aboutToShowPopup();
};

// The widgets created by BuildDialog, by identifier. They belong to the
// dialog; this only points at them.
class DialogControls {
  public:
    // The control `id`, or nullptr if the template has none.
    QWidget* widget(int id) const;

    // The control `id` as a W, or nullptr if it is absent or of another class.
    // Kinds map to: push button QPushButton, number edit QLineEdit, display
    // edit QPlainTextEdit, both combo kinds QComboBox (DropDownCombo), check box QCheckBox,
    // radio button QRadioButton, labels QLabel, group box QGroupBox.
    template <class W>
    W* get(int id) const {
        return qobject_cast<W*>(widget(id));
    }

    const std::map<int, QWidget*>& all() const { return by_id_; }

    // The base units the controls were placed with (see BuildDialog).
    const DialogBaseUnits& units() const { return units_; }

  private:
    friend DialogControls BuildDialog(QWidget& dialog, const DialogTemplate& tpl);
    std::map<int, QWidget*> by_id_;
    DialogBaseUnits units_{};
};

// Creates every control of `tpl` as a child of `dialog`, sets the dialog's
// font and title, fixes its size to the template's client area and sets the
// tab order. Call once, on an empty dialog. Labels and group boxes without an
// identifier get an empty object name and are not in the result.
//
// Units are MeasureBaseUnits(DialogFont(tpl)), except that the horizontal unit
// grows by the caption-fit rule (res/dialog_units.h) if some caption would
// otherwise be clipped with the local font and style. Window flags are left
// to the caller.
DialogControls BuildDialog(QWidget& dialog, const DialogTemplate& tpl = MainDialogTemplate());

}  // namespace zn84
