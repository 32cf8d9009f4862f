/*
 * Makes Return and Enter confirm a dialog through an event filter on the dialog itself. A key
 * press gets here when the focus widget ignores it and Qt passes it up; the filter then asks
 * keeps_return about the focus widget and runs confirm if the answer is no.
 */
#include "ui/return_key.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace orvane {
namespace {

// Sees the keys that reach the dialog, those its focus widget left alone.
class ReturnConfirms : public QObject {
public:
    ReturnConfirms(QDialog* dialog, std::function<void()> confirm, std::function<bool(const QWidget*)> keeps_return)
        : QObject(dialog), confirm_(std::move(confirm)), keeps_return_(std::move(keeps_return)) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Key_Enter is the one on the keypad.
        if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
        if (!keeps_return_(QApplication::focusWidget())) confirm_();
        // Swallowed even when confirm_ did not run, since QDialog would otherwise click its
        // default button.
        return true;
    }

private:
    std::function<void()> confirm_;
    std::function<bool(const QWidget*)> keeps_return_;
};

}  // namespace

bool wants_return_key(const QWidget* w) {
    // A null w fails every cast, which gives the false promised for no focus widget.
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
           qobject_cast<const QTextEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           qobject_cast<const QComboBox*>(w);
}

void confirm_on_return(QDialog* dialog, std::function<void()> confirm,
                       std::function<bool(const QWidget* focus)> keeps_return) {
    // The dialog is the filter's parent and deletes it.
    dialog->installEventFilter(new ReturnConfirms(dialog, std::move(confirm), std::move(keeps_return)));
}

}  // namespace orvane
