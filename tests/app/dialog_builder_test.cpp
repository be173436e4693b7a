// The widgets built from the dialog template: found by id, placed in dialog
// units, visited by Tab in the template's order, and behaving like the
// Windows controls the handlers were written for.
#include "app/dialog_builder.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOption>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <memory>

namespace zn84 {
namespace {

// Each test gets a fresh dialog: init() builds a new QDialog and fills it through BuildDialog(),
// and cleanup() destroys it, so focus, checks and typed text never carry over from one test to the
// next. Tests reach controls by id in two ways, through DialogControls and through the widget's
// objectName, which holds the decimal id. They then compare what Qt does against the template
// returned by Tpl(): positions from MapDialogRect, Tab stops from tab_order, and captions measured
// with the style's own geometry.
const DialogTemplate& Tpl() { return MainDialogTemplate(); }

// The caption is read as UTF-8 with its explicit length, so it needs no terminating zero; an empty
// caption gives an empty QString, which captionsFitTheirControls skips.
QString Caption(const ControlTemplate& c) {
    return QString::fromUtf8(c.caption.data(), static_cast<qsizetype>(c.caption.size()));
}

// The control that owns the focus; an editable combo box may hand it to its
// own line edit.
QString FocusedId() {
    for (QWidget* w = QApplication::focusWidget(); w != nullptr; w = w->parentWidget()) {
        bool numeric = false;
        w->objectName().toInt(&numeric);
        if (numeric) return w->objectName();
    }
    return QStringLiteral("<none>");
}

}  // namespace

// QtTest runs every private slot as a test function, with init() before each and cleanup() after
// it.
class DialogBuilderTest : public QObject {
    Q_OBJECT

  private:
    // Owns the dialog under test; controls_ is replaced by each init() from the new dialog.
    std::unique_ptr<QDialog> dialog_;
    DialogControls controls_;

    // Simulated keys and clicks land only in an active window, so any test that types or clicks
    // calls this first.
    void ShowAndActivate() {
        dialog_->show();
        QVERIFY(QTest::qWaitForWindowActive(dialog_.get()));
    }

    // Where Tab goes from the port box once round the dialog and back.
    QStringList TabRound() {
        // Starting at the port box and pressing Tab tab_order.size() times records N+1 ids; for a
        // tab order {1001, 1004, 1011} it records 1001, 1004, 1011, 1001, which equals
        // TemplateTabRound() only if 1001 is the first tab stop.
        controls_.widget(1001)->setFocus();
        QStringList visited{FocusedId()};
        for (std::size_t i = 0; i < Tpl().tab_order.size(); ++i) {
            // The key goes to whichever widget has the focus now, so each press follows the focus
            // as it moves.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited << FocusedId();
        }
        return visited;
    }

    static QStringList TemplateTabRound() {
        QStringList expected;
        for (int id : Tpl().tab_order) expected << QString::number(id);
        expected << QStringLiteral("1001");  // and round again
        return expected;
    }

  private slots:
    // Runs before every test function, so each test starts from an unshown, unfocused dialog with
    // nothing checked.
    void init() {
        dialog_ = std::make_unique<QDialog>();
        controls_ = BuildDialog(*dialog_);
    }
    void cleanup() { dialog_.reset(); }

    // Windows rounds a * b / c to the nearest integer and converts corners,
    // so a 6 x 13 font (the original's at 96 dpi) gives these pixels.
    void mapDialogRect_data() {
        QTest::addColumn<QRect>("units");
        QTest::addColumn<QRect>("pixels");
        QTest::newRow("client area") << QRect(0, 0, 681, 321) << QRect(0, 0, 1022, 522);
        QTest::newRow("port box") << QRect(7, 9, 48, 14) << QRect(11, 15, 72, 22);
        QTest::newRow("edit 1022") << QRect(317, 189, 29, 14) << QRect(476, 307, 43, 23);
    }
    void mapDialogRect() {
        QFETCH(QRect, units);
        QFETCH(QRect, pixels);
        const DialogBaseUnits base{6, 13};
        QCOMPARE(MapDialogRect(base, units.x(), units.y(), units.width(), units.height()), pixels);
        // Neighbours that touch in units still touch in pixels.
        const QRect right_neighbour =
            MapDialogRect(base, units.x() + units.width(), units.y(), 5, 5);
        QCOMPARE(right_neighbour.left(),
                 MapDialogRect(base, units.x(), units.y(), units.width(), 1).right() + 1);
    }

    void dialogHasTheTemplatesFixedSizeFontAndTitle() {
        // The base height must equal the measured font, while the width may run from the measured
        // width up to half again (measured 6 allows 6 to 9, by integer division).
        const DialogBaseUnits units = controls_.units();
        const DialogBaseUnits measured = MeasureBaseUnits(DialogFont(Tpl()));
        QCOMPARE(units.char_height, measured.char_height);
        QVERIFY(units.char_width >= measured.char_width);
        QVERIFY(units.char_width <= measured.char_width * 3 / 2);

        // Equal minimum and maximum sizes leave the dialog unable to be resized.
        const QSize expected = MapDialogRect(units, 0, 0, 681, 321).size();
        QCOMPARE(dialog_->size(), expected);
        QCOMPARE(dialog_->minimumSize(), expected);
        QCOMPARE(dialog_->maximumSize(), expected);
        QCOMPARE(dialog_->windowTitle(), QStringLiteral("ZN84-DUZE 1.0"));
        QCOMPARE(dialog_->font().pointSize(), 8);
    }

    // Controls with kNoControlId are skipped; each of the others must be found by objectName and
    // be the same pointer that controls_ returns for its id.
    void everyControlIsFoundByIdAsItsKindAndPlaced() {
        int addressed = 0;
        for (const ControlTemplate& c : Tpl().controls) {
            if (c.id == kNoControlId) continue;
            ++addressed;
            const QString name = QString::number(c.id);
            auto* w = dialog_->findChild<QWidget*>(name);
            QVERIFY2(w != nullptr, qPrintable(name));
            QCOMPARE(controls_.widget(c.id), w);

            bool right_class = false;
            // The two combo kinds share QComboBox and the three label kinds share QLabel; a kind
            // with no case leaves right_class false and fails the check below.
            switch (c.kind) {
                case ControlKind::kPushButton:
                    right_class = qobject_cast<QPushButton*>(w);
                    break;
                case ControlKind::kNumberEdit:
                    right_class = qobject_cast<QLineEdit*>(w);
                    break;
                case ControlKind::kDisplayEdit:
                    right_class = qobject_cast<QPlainTextEdit*>(w);
                    break;
                case ControlKind::kDropDownCombo:
                case ControlKind::kDropDownList:
                    right_class = qobject_cast<QComboBox*>(w);
                    break;
                case ControlKind::kCheckBox:
                    right_class = qobject_cast<QCheckBox*>(w);
                    break;
                case ControlKind::kRadioButton:
                    right_class = qobject_cast<QRadioButton*>(w);
                    break;
                case ControlKind::kGroupBox:
                    right_class = qobject_cast<QGroupBox*>(w);
                    break;
                case ControlKind::kLabel:
                case ControlKind::kLabelRight:
                case ControlKind::kLabelSimple:
                    right_class = qobject_cast<QLabel*>(w);
                    break;
            }
            QVERIFY2(right_class, qPrintable(name));

            const QRect expected = MapDialogRect(controls_.units(), c.x, c.y, c.width, c.height);
            // Position and width must match the mapped rectangle exactly; only the height is
            // relaxed, and only for combo boxes.
            QCOMPARE(w->pos(), expected.topLeft());
            QCOMPARE(w->width(), expected.width());
            // A closed combo box is shorter than its template height, which counts the list.
            if (qobject_cast<QComboBox*>(w)) {
                QVERIFY(w->height() < expected.height());
            } else {
                QCOMPARE(w->height(), expected.height());
            }
            QVERIFY(w->isEnabled());
        }
        // Matching counts show that DialogControls holds every addressed control and nothing more.
        QCOMPARE(int(controls_.all().size()), addressed);
    }

    // Group boxes are frames stacked underneath: a click anywhere on a
    // control reaches that control, never the frame or a neighbour.
    void clicksReachTheControlUnderThePointer() {
        for (const auto& [id, w] : controls_.all()) {
            // geometry() is in the parent's coordinates and is passed to the dialog's childAt(),
            // so this relies on each control being a direct child of the dialog; a hit on a child
            // of the control, such as a combo box's line edit, also counts.
            const QPoint centre = w->geometry().center();
            QWidget* hit = dialog_->childAt(centre);
            QVERIFY2(hit == w || w->isAncestorOf(hit), qPrintable(QString::number(id)));
        }
    }

    void tabVisitsTheTemplateOrderAndSkipsRadioButtons() {
        ShowAndActivate();
        QCOMPARE(TabRound(), TemplateTabRound());

        // A click still focuses a radio button, as on Windows, but Tab never does.
        for (int id : {1086, 1087, 1088, 1089}) {
            // The four radio buttons keep ClickFocus, which lets a click focus them while Tab
            // passes over them.
            QCOMPARE(controls_.widget(id)->focusPolicy(), Qt::ClickFocus);
        }
    }

    // Qt's button group makes a radio button that gets the focus the group's
    // Tab stop; the template never has one, however the button got checked.
    void checkedRadioButtonStaysOutOfTheTabOrder_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("clicked") << QStringLiteral("click");
        QTest::newRow("arrow key from a clicked one") << QStringLiteral("arrow");
        QTest::newRow("checked by the program, as READ does") << QStringLiteral("program");
    }
    void checkedRadioButtonStaysOutOfTheTabOrder() {
        QFETCH(QString, how);
        ShowAndActivate();
        auto* sbus = controls_.get<QRadioButton>(1087);
        // The "program" row checks 1087 without giving it the focus; the other rows click it and
        // confirm that the click focused it.
        if (how == QLatin1String("program")) {
            sbus->setChecked(true);
        } else {
            QTest::mouseClick(sbus, Qt::LeftButton);
            QCOMPARE(FocusedId(), QStringLiteral("1087"));  // a click still focuses it
        }
        if (how == QLatin1String("arrow")) {
            // Down from 1087 moves both the check and the focus to 1088.
            QTest::keyClick(sbus, Qt::Key_Down);
            QCOMPARE(FocusedId(), QStringLiteral("1088"));
        }
        QCOMPARE(TabRound(), TemplateTabRound());
        for (int id : {1086, 1087, 1088, 1089}) {
            QCOMPARE(controls_.widget(id)->focusPolicy(), Qt::ClickFocus);
        }
        // Tab from the last tab stop wraps straight to the port box.
        controls_.widget(Tpl().tab_order.back())->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(FocusedId(), QStringLiteral("1001"));
    }

    void radioButtonsAreOneGroupStartingUnchecked() {
        QList<QRadioButton*> radios;
        // The list order is 1086, 1089, 1087, 1088, so radios[2] is 1087 and radios[0] is 1086;
        // after clicking both, only 1086 is checked, and that includes 1089, which was never
        // clicked, so all four form one exclusive group.
        for (int id : {1086, 1089, 1087, 1088}) radios << controls_.get<QRadioButton>(id);
        for (auto* r : radios) QVERIFY(!r->isChecked());
        ShowAndActivate();
        QTest::mouseClick(radios[2], Qt::LeftButton);
        QTest::mouseClick(radios[0], Qt::LeftButton);
        QVERIFY(radios[0]->isChecked());
        QVERIFY(!radios[1]->isChecked() && !radios[2]->isChecked() && !radios[3]->isChecked());
    }

    void comboBoxesHoldTheirItemsAndStartWithoutSelection() {
        // The four lists hold "1" to "24", are not editable and start with index -1, which shows
        // as empty text.
        for (int id : {1068, 1069, 1070, 1071}) {
            auto* list = controls_.get<QComboBox>(id);
            QVERIFY(!list->isEditable());
            QCOMPARE(list->count(), 24);
            QCOMPARE(list->itemText(0), QStringLiteral("1"));
            QCOMPARE(list->itemText(23), QStringLiteral("24"));
            QCOMPARE(list->currentIndex(), -1);
            QCOMPARE(list->currentText(), QString());
        }
        auto* port = controls_.get<QComboBox>(1001);
        QVERIFY(port->isEditable());
        QCOMPARE(port->count(), 20);
        QCOMPARE(port->itemText(0), QStringLiteral("COM1"));
        QCOMPARE(port->itemText(19), QStringLiteral("COM20"));
    }

    // Any port name may be typed; it stays as typed and joins no list.
    void portBoxKeepsTypedTextAsIs() {
        ShowAndActivate();
        auto* port = controls_.get<QComboBox>(1001);
        // Starting from item 2 with the whole text selected, the typing replaces it; Return must
        // then keep the typed text and add no item, so the count stays 20.
        port->setCurrentIndex(2);
        port->setFocus();
        port->lineEdit()->selectAll();
        QTest::keyClicks(port->lineEdit(), QStringLiteral("COM"));
        QCOMPARE(port->currentText(), QStringLiteral("COM"));  // not completed to "COM1"
        QTest::keyClicks(port->lineEdit(), QStringLiteral("7x"));
        QTest::keyClick(port->lineEdit(), Qt::Key_Return);
        QCOMPARE(port->currentText(), QStringLiteral("COM7x"));
        QCOMPARE(port->count(), 20);
    }

    void numberEditFiltersTypingOnly_data() {
        QTest::addColumn<QString>("initial");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        QTest::newRow("digits") << QString() << QStringLiteral("1234") << QStringLiteral("1234");
        // From "1a-2 .3+e" only the digits 1, 2 and 3 survive.
        QTest::newRow("letters and signs dropped")
            << QString() << QStringLiteral("1a-2 .3+e") << QStringLiteral("123");
        // Text set by the program, here with a leading blank, is kept, and hasAcceptableInput() is
        // checked straight after setText for every row.
        QTest::newRow("programmatic text kept")
            << QStringLiteral(" 1100") << QString() << QStringLiteral(" 1100");
        // Typing "x0" after "-5" drops the x and appends the 0, giving "-50".
        QTest::newRow("negative kept, digit appended")
            << QStringLiteral("-5") << QStringLiteral("x0") << QStringLiteral("-50");
    }
    void numberEditFiltersTypingOnly() {
        QFETCH(QString, initial);
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        ShowAndActivate();
        auto* edit = controls_.get<QLineEdit>(1004);
        edit->setText(initial);
        QVERIFY(edit->hasAcceptableInput());
        edit->setFocus();
        // end(false) puts the cursor at the end without selecting, so typed keys append instead of
        // replacing.
        edit->end(false);
        QTest::keyClicks(edit, typed);
        QCOMPARE(edit->text(), expected);
        QVERIFY(edit->alignment() & Qt::AlignRight);
    }

    // A paste goes in whole when the result is a number, and is undone when
    // it is not: "80ă5" pasted into Max Speed must not stay in the box.
    void numberEditRefusesAPasteThatIsNoNumber_data() {
        QTest::addColumn<QString>("initial");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("expected");
        QTest::newRow("number") << QString() << QStringLiteral(" -1250")
                                << QStringLiteral(" -1250");
        QTest::newRow("appended digits")
            << QStringLiteral("12") << QStringLiteral("34") << QStringLiteral("1234");
        QTest::newRow("non-Latin letter")
            << QStringLiteral("7500") << QStringLiteral("80\u01035") << QStringLiteral("7500");
        // A pasted unit into an empty box is refused whole, so the box stays empty.
        QTest::newRow("unit") << QString() << QStringLiteral("-5 ml") << QString();
        // The pasted text holds a control character between 2 and 3, so the paste is undone and
        // "1" remains.
        QTest::newRow("control character")
            << QStringLiteral("1") << QStringLiteral("2\u00033") << QStringLiteral("1");
        // A box that holds no number already (an odd reply) is not locked.
        QTest::newRow("odd text stays editable")
            << QStringLiteral("12a") << QStringLiteral("b") << QStringLiteral("12ab");
    }
    void numberEditRefusesAPasteThatIsNoNumber() {
        QFETCH(QString, initial);
        QFETCH(QString, pasted);
        QFETCH(QString, expected);
        ShowAndActivate();
        auto* edit = controls_.get<QLineEdit>(1083);
        edit->setText(initial);
        edit->setFocus();
        edit->end(false);
        QApplication::clipboard()->setText(pasted);
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(edit->text(), expected);
        // In the empty row, left(-1) returns the whole (empty) string, so Backspace is expected to
        // leave the box empty.
        QTest::keyClick(edit, Qt::Key_Backspace);  // editing keys still work
        QCOMPARE(edit->text(), expected.left(expected.size() - 1));
    }

    void displayEditsAreBareMultiLineBoxes() {
        ShowAndActivate();
        // Each of the four display boxes must be editable, unwrapped, without scroll bars, and let
        // Tab move the focus.
        for (int id : {1040, 1065, 1066, 1067}) {
            auto* edit = controls_.get<QPlainTextEdit>(id);
            QVERIFY(!edit->isReadOnly());
            QCOMPARE(edit->lineWrapMode(), QPlainTextEdit::NoWrap);
            QCOMPARE(edit->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
            QCOMPARE(edit->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
            QVERIFY(edit->tabChangesFocus());

            // Where the text actually starts shows the alignment.
            edit->setPlainText(QStringLiteral("1234"));
            // Processing events first lets the text be laid out before the x of its first
            // character is read; a start past half the viewport width means right-aligned, which
            // every box except 1040 must be.
            QApplication::processEvents();
            const QTextLine line = edit->document()->firstBlock().layout()->lineAt(0);
            const bool starts_right = line.cursorToX(0) > edit->viewport()->width() / 2;
            QCOMPARE(starts_right, id != 1040);
        }

        // Enter belongs to the dialog; Ctrl+Enter breaks the line.
        auto* monitor = controls_.get<QPlainTextEdit>(1040);
        monitor->setFocus();
        monitor->moveCursor(QTextCursor::End);
        // A plain Return inserts nothing into the monitor, while Ctrl+Return breaks the line.
        QTest::keyClick(monitor, Qt::Key_Return);
        QCOMPARE(monitor->toPlainText(), QStringLiteral("1234"));
        QTest::keyClick(monitor, Qt::Key_Return, Qt::ControlModifier);
        QTest::keyClicks(monitor, QStringLiteral("5"));
        QCOMPARE(monitor->toPlainText(), QStringLiteral("1234\n5"));
    }

    void enterClicksNoButton() {
        ShowAndActivate();
        // Neither Return on the focused READ button nor keypad Enter in edit 1004 may click it,
        // and no button may be default or autoDefault, since a QDialog clicks such a button on
        // Enter.
        auto* read = controls_.get<QPushButton>(1011);
        QSignalSpy clicked(read, &QPushButton::clicked);
        read->setFocus();
        QTest::keyClick(read, Qt::Key_Return);
        QTest::keyClick(controls_.widget(1004), Qt::Key_Enter);
        QCOMPARE(clicked.count(), 0);
        for (QPushButton* b : dialog_->findChildren<QPushButton*>()) {
            QVERIFY2(!b->isDefault() && !b->autoDefault(), qPrintable(b->objectName()));
        }
        QTest::keyClick(read, Qt::Key_Space);  // the keyboard click of a focused button
        QCOMPARE(clicked.count(), 1);
    }

    // Measured with the style's own geometry for each kind of caption.
    void captionsFitTheirControls() {
        for (const ControlTemplate& c : Tpl().controls) {
            const QString caption = Caption(c);
            if (caption.isEmpty()) continue;
            QWidget* w = controls_.widget(c.id);
            // A control with no id is found by its caption among labels and group boxes; when two
            // captions match, the later child in the list is used.
            if (w == nullptr) {  // unnamed labels and group boxes
                for (QWidget* candidate : dialog_->findChildren<QWidget*>()) {
                    auto* label = qobject_cast<QLabel*>(candidate);
                    auto* box = qobject_cast<QGroupBox*>(candidate);
                    if ((label && label->text() == caption) || (box && box->title() == caption)) {
                        w = candidate;
                    }
                }
            }
            QVERIFY2(w != nullptr, qPrintable(caption));
            const QFontMetrics metrics(w->font());
            const int text = metrics.horizontalAdvance(caption);
            QStyle* style = w->style();

            int room = 0;
            // For each kind of button the room is the width of the style's contents rectangle,
            // which excludes the frame or the indicator.
            if (auto* button = qobject_cast<QPushButton*>(w)) {
                QStyleOptionButton opt;
                opt.initFrom(button);
                room = style->subElementRect(QStyle::SE_PushButtonContents, &opt, button).width();
            } else if (auto* check = qobject_cast<QCheckBox*>(w)) {
                QStyleOptionButton opt;
                opt.initFrom(check);
                room = style->subElementRect(QStyle::SE_CheckBoxContents, &opt, check).width();
            } else if (auto* radio = qobject_cast<QRadioButton*>(w)) {
                QStyleOptionButton opt;
                opt.initFrom(radio);
                room = style->subElementRect(QStyle::SE_RadioButtonContents, &opt, radio).width();
            } else if (auto* box = qobject_cast<QGroupBox*>(w)) {
                QStyleOptionGroupBox opt;
                opt.initFrom(box);
                opt.text = box->title();
                opt.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
                const QRect label =
                    style->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, box);
                // A group box title may run from where the style places the label to the box's
                // right edge.
                room = box->width() - label.left();
            } else {
                // Other captions, on labels, get the contents width and must also have the height
                // of one text line.
                room = w->contentsRect().width();
                QVERIFY2(w->height() >= metrics.height(), qPrintable(caption));
            }
            QVERIFY2(
                text <= room,
                qPrintable(QStringLiteral("%1: %2 px in %3").arg(caption).arg(text).arg(room)));
        }
    }
};

}  // namespace zn84

// Creates the application object and runs every private slot; because the Q_OBJECT class is
// declared in this file, its moc output is included after it.
QTEST_MAIN(zn84::DialogBuilderTest)
#include "dialog_builder_test.moc"
