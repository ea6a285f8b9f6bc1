// Shared fixtures of the tests.
#include "TestSupport.h"
#include "prompt/Prompt.h"

#include <QtGlobal>

TestHome::TestHome()
{
    qputenv("TALLBOOK_HOME", m_home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
    Prompt::startRecording();
}

TestHome::~TestHome()
{
    Prompt::stopRecording();
    qunsetenv("TALLBOOK_HOME");
}

#include <QApplication>
#include <QDialog>
#include <QTimer>

ModalAnswerer::ModalAnswerer(int result) : m_timer(new QTimer)
{
    m_timer->setInterval(20);
    QObject::connect(m_timer, &QTimer::timeout, [this, result] {
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            ++m_count;
            dialog->done(result);
        }
    });
    m_timer->start();
}

ModalAnswerer::~ModalAnswerer()
{
    delete m_timer;
}
