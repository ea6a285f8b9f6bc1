// The notice of a long print or export: pages done of pages total with a 取消 button, shown only
// when the work lasts, the windows painting meanwhile; and the file an export writes, put in place
// only when complete.
#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QTemporaryFile>
#include <functional>
#include <memory>

class QProgressDialog;
class QWidget;

// Runs after each page written, with the pages done and the pages to write; false stops the work.
using PageProgress = std::function<bool(int done, int total)>;

class OutputProgress
{
public:
    // task names the work, e.g. "正在导出PDF"; the notice reads "正在导出PDF：第 3 / 10 页", or counts
    // another unit ("行") where given.
    explicit OutputProgress(const QString &task, QWidget *parent = nullptr, const QString &unit = QStringLiteral("页"));
    ~OutputProgress();
    OutputProgress(const OutputProgress &) = delete;
    OutputProgress &operator=(const OutputProgress &) = delete;

    // Counts a page done and lets the windows paint; false once the clerk chose 取消 or stop() ran.
    bool step(int done, int total);
    // The step as a PageProgress for the writers.
    PageProgress hook() { return [this](int done, int total) { return step(done, total); }; }
    void stop() { m_stopped = true; }
    bool stopped() const { return m_stopped; }

    static QString text(const QString &task, int done, int total, const QString &unit = QStringLiteral("页"));

    // Tests see each step here instead of a dialog: the notice's text, pages done and total;
    // false stops the work. An empty handler brings the dialog back.
    using Hook = std::function<bool(const QString &text, int done, int total)>;
    static void setHook(Hook hook);

private:
    QString m_task;
    QString m_unit;
    QWidget *m_parent;
    QElapsedTimer m_clock;
    QElapsedTimer m_sinceEvents;
    std::unique_ptr<QProgressDialog> m_dialog;
    bool m_stopped = false;
};

// A file written under a passing name beside its path and renamed to the path once complete, so a
// stopped or failed export leaves nothing half-written under the name the clerk chose (a file of
// that name from before stays until then). Without commit() the passing file is removed.
class PendingFile
{
public:
    // Throws FileError when nothing can be written in the path's folder.
    explicit PendingFile(const QString &path);
    QIODevice *device() { return &m_temp; }
    // The passing file's name, for writers that open the file by its name themselves.
    QString closedName();
    // Throws FileError when the file cannot take the path's place.
    void commit();

private:
    QString m_path;
    QTemporaryFile m_temp;
};
