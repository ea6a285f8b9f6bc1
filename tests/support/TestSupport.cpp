// Shared fixtures of the tests.
#include "TestSupport.h"
#include "prompt/Prompt.h"

#include <QtGlobal>

TestHome::TestHome()
{
    // The variables are set before any code reads them, so the program folder and its settings
    // resolve to these empty temporary folders for the whole test.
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
    // Each 20 ms tick closes whatever modal dialog is active with the given result, so dialogs
    // opening one after another are each answered and counted.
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
    // The timer has no parent, so it is deleted here, which also stops the ticks that use this
    // object.
    delete m_timer;
}

#include "report/Report.h"
#include "report/ReportPreview.h"

PreviewReader::PreviewReader() : m_timer(new QTimer)
{
    m_timer->setInterval(20);
    QObject::connect(m_timer, &QTimer::timeout, [this] {
        auto *preview = qobject_cast<ReportPreview *>(QApplication::activeModalWidget());
        // A preview whose report is not yet prepared stays open; the next tick looks again.
        if (!preview || !preview->report().prepared())
            return;
        ++m_count;
        // Both lists are rebuilt on each preview, so only the last one remains: m_texts holds
        // every page's texts in one list, m_pages one list per page.
        m_texts.clear();
        m_pages.clear();
        for (int p = 0; p < preview->report().pageCount(); ++p) {
            QStringList page;
            for (const TextBox &b : preview->report().textBoxes(p))
                page << b.text;
            m_pages << page;
            m_texts << page;
        }
        preview->done(0);
    });
    m_timer->start();
}

PreviewReader::~PreviewReader()
{
    delete m_timer;
}

#include <QFile>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
bool setImmutable(const QByteArray &path, bool on)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        // Only the immutable bit changes; the other flags read from the file are written back as
        // they were.
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
}
}

Unwritable::Unwritable(const QString &path) : m_path(path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat st;
    if (::stat(native.constData(), &st) != 0)
        return;
    // Only the permission bits are kept for restoring; for example, 0644 becomes 0444 once the
    // three write bits are cleared.
    m_mode = st.st_mode & 07777;
    ::chmod(native.constData(), m_mode & ~0222u);
    // When the cleared bits already stop writes for this process, that is enough; otherwise the
    // immutable flag is tried, and active() stays false if that fails too.
    if (::access(native.constData(), W_OK) != 0) {
        m_active = true;
        return;
    }
    m_immutable = setImmutable(native, true);
    m_active = m_immutable;
}

Unwritable::~Unwritable()
{
    const QByteArray native = QFile::encodeName(m_path);
    // The immutable flag is removed before the mode is restored, because Linux refuses chmod on an
    // immutable file; m_mode stays zero when stat failed.
    if (m_immutable)
        setImmutable(native, false);
    if (m_mode)
        ::chmod(native.constData(), m_mode);
}
