// Runs a step of the test inside the next modal window that opens (fill its fields, press its
// buttons), so a handler that shows a dialog can be driven to its end without blocking.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <functional>

class ModalAction
{
public:
    // With `className`, only a modal window of that class counts: a window that processes
    // events while it works is already modal when its own step is set up.
    explicit ModalAction(std::function<void(QDialog *)> step, const char *className = nullptr) : m_step(std::move(step))
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this, className] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!dialog || m_done || (className && !dialog->inherits(className)))
                return;
            m_done = true;
            m_timer.stop();
            m_step(dialog);
            // A step that left the dialog open closes it as a cancel.
            if (dialog->isVisible())
                dialog->reject();
        });
        m_timer.start();
    }
    bool ran() const { return m_done; }

private:
    std::function<void(QDialog *)> m_step;
    QTimer m_timer;
    bool m_done = false;
};
