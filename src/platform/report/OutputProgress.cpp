// The progress notice of printing and exporting pages: a modal progress window after a short
// delay, and the event loop turned meanwhile so the windows behind it repaint.
#include "report/OutputProgress.h"

#include "Errors.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProgressDialog>

namespace {

// Work shorter than this shows nothing; a frozen window would be noticed not much later.
constexpr int ShowAfterMs = 400;
constexpr int EventsEveryMs = 30;

OutputProgress::Hook &testHook()
{
    static OutputProgress::Hook hook;
    return hook;
}

} // namespace

OutputProgress::OutputProgress(const QString &task, QWidget *parent, const QString &unit)
    : m_task(task), m_unit(unit), m_parent(parent)
{
    m_clock.start();
    m_sinceEvents.start();
}

OutputProgress::~OutputProgress() = default;

QString OutputProgress::text(const QString &task, int done, int total, const QString &unit)
{
    return QStringLiteral("%1：第 %2 / %3 %4").arg(task).arg(done).arg(total).arg(unit);
}

void OutputProgress::setHook(Hook hook)
{
    testHook() = std::move(hook);
}

bool OutputProgress::step(int done, int total)
{
    if (m_stopped)
        return false;
    if (testHook()) {
        if (!testHook()(text(m_task, done, total, m_unit), done, total))
            m_stopped = true;
        return !m_stopped;
    }
    if (m_sinceEvents.elapsed() < EventsEveryMs)
        return true;
    if (!m_dialog && done < total && m_clock.elapsed() >= ShowAfterMs) {
        m_dialog = std::make_unique<QProgressDialog>(text(m_task, done, total, m_unit), QStringLiteral("取消"), 0, total, m_parent);
        m_dialog->setObjectName(QStringLiteral("OutputProgress"));
        m_dialog->setWindowTitle(m_task);
        // Modal to the whole program: the clerk can only wait or stop until the pages are out.
        m_dialog->setWindowModality(Qt::ApplicationModal);
        m_dialog->setAutoClose(false);
        m_dialog->setAutoReset(false);
        m_dialog->setMinimumDuration(0);
        m_dialog->setMinimumWidth(320);
        m_dialog->show();
    }
    if (m_dialog) {
        m_dialog->setLabelText(text(m_task, done, total, m_unit));
        m_dialog->setValue(done);
        QCoreApplication::processEvents();
        if (m_dialog->wasCanceled())
            m_stopped = true;
    } else {
        // Paint, but no clicks yet: nothing may start a second print before the notice shows.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    m_sinceEvents.restart();
    return !m_stopped;
}

PendingFile::PendingFile(const QString &path) : m_path(path), m_temp(path + QStringLiteral(".XXXXXX.part"))
{
    if (!m_temp.open())
        throw FileError(QStringLiteral("无法写入文件：") + path);
}

QString PendingFile::closedName()
{
    m_temp.close();
    return m_temp.fileName();
}

void PendingFile::commit()
{
    m_temp.close();
    if (QFileInfo::exists(m_path) && !QFile::remove(m_path))
        throw FileError(QStringLiteral("无法写入文件：") + m_path);
    m_temp.setAutoRemove(false);
    if (!m_temp.rename(m_path)) {
        QFile::remove(m_temp.fileName());
        throw FileError(QStringLiteral("无法写入文件：") + m_path);
    }
    // Readable by others as a file saved directly would be, not private as a passing file is.
    QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
                                      | QFileDevice::WriteUser | QFileDevice::ReadGroup | QFileDevice::ReadOther);
}
