#include "app/dialog_builder.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGroupBox>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyle>
#include <QTextOption>
#include <algorithm>
#include <string_view>
#include <vector>

namespace zn84 {
namespace {

QString ToQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Typing in a text field is a key press whose text is printable and carries
// no Ctrl or Meta; everything else (editing keys, Ctrl+V and the other
// shortcuts) is left to the field.
bool IsTypedNonDigit(const QKeyEvent& event) {
    if (event.modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) return false;
    const QString text = event.text();
    if (text.isEmpty()) return false;
    if (!std::all_of(text.begin(), text.end(), [](QChar c) { return c.isPrint(); })) return false;
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c < u'0' || c > u'9'; });
}

// A number as a number field may hold it: blanks, a sign, digits, blanks
// (READ shows " 1100" and "-5" as the controller sent them).
bool IsNumberText(const QString& text) {
    static const QRegularExpression number(QStringLiteral("^ *[-+]? *[0-9]* *$"));
    return number.match(text).hasMatch();
}

// A number field filters what the user types. A QValidator cannot do that:
// it also judges the text the handlers put in (" 1100", "-5" from the
// controller), and would block or flag it. So typed key presses and
// input-method commits are checked as they come, and an edit that makes the
// text something other than a number (a paste, a drop) is undone; setText
// passes untouched. The check before sending is what protects the
// controller; this keeps a stray paste out of the box in the first place.
class NumberEdit final : public QLineEdit {
  public:
    NumberEdit(const QString& text, QWidget* parent) : QLineEdit(text, parent) {
        connect(this, &QLineEdit::textEdited, this, [this](const QString& edited) {
            // Undo and redo report themselves as edits too.
            if (undoing_ || IsNumberText(edited)) return;
            undoing_ = true;
            undo();
            // A box that held no number before (an odd reply) stays editable.
            const bool wasNumber = IsNumberText(this->text());
            if (!wasNumber) redo();
            undoing_ = false;
            if (wasNumber) QApplication::beep();
        });
    }

  protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (IsTypedNonDigit(*event)) {
            event->accept();  // swallowed here, so the dialog does not see it either
            QApplication::beep();
            return;
        }
        QLineEdit::keyPressEvent(event);
    }

    void inputMethodEvent(QInputMethodEvent* event) override {
        const QString commit = event->commitString();
        if (std::any_of(commit.begin(), commit.end(),
                        [](QChar c) { return c < u'0' || c > u'9'; })) {
            event->setCommitString(QString());
            QApplication::beep();
        }
        QLineEdit::inputMethodEvent(event);
    }

  private:
    bool undoing_ = false;
};

// A multi-line edit in a dialog that does not want Return: Enter belongs to
// the dialog (whose OK command does nothing) and Ctrl+Enter starts a new line.
class DisplayEdit final : public QPlainTextEdit {
  public:
    using QPlainTextEdit::QPlainTextEdit;

  protected:
    void keyPressEvent(QKeyEvent* event) override {
        const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
        if (enter && mods == Qt::NoModifier) {
            event->ignore();
            return;
        }
        if (enter && mods == Qt::ControlModifier) {
            insertPlainText(QStringLiteral("\n"));
            return;
        }
        QPlainTextEdit::keyPressEvent(event);
    }
};

// Radio buttons are never tab stops in the template. Qt's button groups
// disagree: a button of a group that gets the focus (a click, an arrow key)
// makes itself the group's Tab stop, so once an interface was clicked Tab
// came round to it. The policy the builder gave stays.
class GroupRadioButton final : public QRadioButton {
  public:
    using QRadioButton::QRadioButton;

  protected:
    void focusInEvent(QFocusEvent* event) override {
        const Qt::FocusPolicy own = focusPolicy();
        QRadioButton::focusInEvent(event);
        setFocusPolicy(own);
    }
};

Qt::Alignment LabelAlignment(const ControlTemplate& c) {
    // Static text starts at the top of its rectangle; only the side varies.
    return (c.align == TextAlign::kRight ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop;
}

QWidget* CreateControl(QWidget& dialog, const DialogTemplate& tpl, const ControlTemplate& c,
                       QButtonGroup*& radio_group) {
    const QString caption = ToQString(c.caption);
    switch (c.kind) {
        case ControlKind::kPushButton: {
            auto* button = new QPushButton(caption, &dialog);
            // No default button anywhere: Enter must not click anything.
            button->setAutoDefault(false);
            button->setDefault(false);
            return button;
        }
        case ControlKind::kNumberEdit: {
            auto* edit = new NumberEdit(caption, &dialog);
            edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            return edit;
        }
        case ControlKind::kDisplayEdit: {
            auto* edit = new DisplayEdit(caption, &dialog);
            edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            edit->setLineWrapMode(QPlainTextEdit::NoWrap);
            edit->setTabChangesFocus(true);
            QTextOption option = edit->document()->defaultTextOption();
            option.setAlignment(c.align == TextAlign::kRight ? Qt::AlignRight : Qt::AlignLeft);
            edit->document()->setDefaultTextOption(option);
            return edit;
        }
        case ControlKind::kDropDownCombo:
        case ControlKind::kDropDownList: {
            auto* combo = new DropDownCombo(&dialog);
            const bool editable = c.kind == ControlKind::kDropDownCombo;
            combo->setEditable(editable);
            if (editable) {
                // The typed text is the port name as it stands: no completion
                // rewriting it, no typed name added to the list.
                combo->setCompleter(nullptr);
                combo->setInsertPolicy(QComboBox::NoInsert);
            }
            // Like the themed Windows list: up to 30 rows before it scrolls.
            combo->setMaxVisibleItems(30);
            for (std::string_view item : FindComboItems(tpl, c.id)) {
                combo->addItem(ToQString(item));
            }
            // Nothing is chosen until the program or the user chooses.
            combo->setCurrentIndex(-1);
            return combo;
        }
        case ControlKind::kCheckBox:
            return new QCheckBox(caption, &dialog);
        case ControlKind::kRadioButton: {
            if (radio_group == nullptr) {
                radio_group = new QButtonGroup(&dialog);
                radio_group->setExclusive(true);
            }
            auto* radio = new GroupRadioButton(caption, &dialog);
            radio_group->addButton(radio);
            return radio;
        }
        case ControlKind::kGroupBox:
            return new QGroupBox(caption, &dialog);
        case ControlKind::kLabel:
        case ControlKind::kLabelRight:
        case ControlKind::kLabelSimple: {
            auto* label = new QLabel(&dialog);
            // Plain text: READ later puts controller text in 1039, which must
            // never be read as markup.
            label->setTextFormat(Qt::PlainText);
            label->setWordWrap(false);
            label->setAlignment(LabelAlignment(c));
            label->setText(caption);
            return label;
        }
    }
    return nullptr;
}

// A closed combo box is as tall as an edit; the template's height also counts
// the dropped-down list, which Qt sizes itself.
constexpr int kClosedComboHeight = 14;

// Pixels a caption needs beside its text: indicators, frames, margins.
int CaptionChrome(ControlKind kind, const QStyle& style, const DialogBaseUnits& units) {
    switch (kind) {
        case ControlKind::kPushButton:
            return style.pixelMetric(QStyle::PM_ButtonMargin) +
                   2 * style.pixelMetric(QStyle::PM_DefaultFrameWidth);
        case ControlKind::kCheckBox:
            return style.pixelMetric(QStyle::PM_IndicatorWidth) +
                   style.pixelMetric(QStyle::PM_CheckBoxLabelSpacing);
        case ControlKind::kRadioButton:
            return style.pixelMetric(QStyle::PM_ExclusiveIndicatorWidth) +
                   style.pixelMetric(QStyle::PM_RadioButtonLabelSpacing);
        case ControlKind::kGroupBox:
            return GroupBoxTitleChrome(units.char_width);
        default:
            return 0;
    }
}

// The caption-fit rule with this toolkit's measure of each caption.
DialogBaseUnits FitCaptions(const DialogTemplate& tpl, const QFont& font, const QStyle& style,
                            DialogBaseUnits units) {
    const QFontMetrics metrics(font);
    units.char_width = FittingCharWidth(tpl, units.char_width, [&](const ControlTemplate& c) {
        return metrics.horizontalAdvance(ToQString(c.caption)) +
               CaptionChrome(c.kind, style, units);
    });
    return units;
}

}  // namespace

void DropDownCombo::showPopup() {
    emit aboutToShowPopup();
    QComboBox::showPopup();
}

QFont DialogFont(const DialogTemplate& tpl) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPointSize(tpl.font_points);
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    return font;
}

DialogBaseUnits MeasureBaseUnits(const QFont& font) {
    const QFontMetrics metrics(font);
    const int extent = metrics.horizontalAdvance(ToQString(kAverageWidthSample));
    return DialogBaseUnits{AverageCharWidth(extent), metrics.height()};
}

QRect MapDialogRect(const DialogBaseUnits& units, int x, int y, int width, int height) {
    const int left = DialogXToPixels(x, units.char_width);
    const int top = DialogYToPixels(y, units.char_height);
    const int right = DialogXToPixels(x + width, units.char_width);
    const int bottom = DialogYToPixels(y + height, units.char_height);
    return QRect(left, top, right - left, bottom - top);
}

QWidget* DialogControls::widget(int id) const {
    auto it = by_id_.find(id);
    return it == by_id_.end() ? nullptr : it->second;
}

DialogControls BuildDialog(QWidget& dialog, const DialogTemplate& tpl) {
    const QFont font = DialogFont(tpl);
    const DialogBaseUnits units = FitCaptions(tpl, font, *dialog.style(), MeasureBaseUnits(font));

    dialog.setFont(font);
    dialog.setWindowTitle(ToQString(tpl.caption));
    dialog.setFixedSize(MapDialogRect(units, 0, 0, tpl.width, tpl.height).size());

    DialogControls result;
    result.units_ = units;
    QButtonGroup* radio_group = nullptr;
    std::vector<QWidget*> group_boxes;
    for (const ControlTemplate& c : tpl.controls) {
        QWidget* w = CreateControl(dialog, tpl, c, radio_group);
        // Set on each control as well: a platform theme may give some widget
        // classes a font of their own, which would undo the inheritance.
        w->setFont(font);
        const bool combo =
            c.kind == ControlKind::kDropDownCombo || c.kind == ControlKind::kDropDownList;
        const int height = combo ? std::min(c.height, kClosedComboHeight) : c.height;
        w->setGeometry(MapDialogRect(units, c.x, c.y, c.width, height));

        const bool in_tab_order =
            std::find(tpl.tab_order.begin(), tpl.tab_order.end(), c.id) != tpl.tab_order.end();
        if (in_tab_order) {
            w->setFocusPolicy(Qt::StrongFocus);
        } else if (IsTabStopKind(c.kind) || c.kind == ControlKind::kRadioButton) {
            // Still takes the focus when clicked, as a Windows control without
            // WS_TABSTOP does, but Tab passes it by.
            w->setFocusPolicy(Qt::ClickFocus);
        } else {
            w->setFocusPolicy(Qt::NoFocus);
        }

        if (c.kind == ControlKind::kGroupBox) group_boxes.push_back(w);
        if (c.id != kNoControlId) {
            w->setObjectName(QString::number(c.id));
            result.by_id_[c.id] = w;
        }
    }

    // The controls "inside" a group box are its siblings, not its children,
    // so positions stay relative to the dialog. Underneath them, the frame
    // cannot take their clicks.
    for (QWidget* box : group_boxes) box->lower();

    QWidget* previous = nullptr;
    for (int id : tpl.tab_order) {
        QWidget* w = result.widget(id);
        if (w == nullptr) continue;
        if (previous != nullptr) QWidget::setTabOrder(previous, w);
        previous = w;
    }
    return result;
}

}  // namespace zn84
