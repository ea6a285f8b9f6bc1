// The notice of a long print or export: pages done of pages total with a 取消 button, shown only
// when the work lasts; the windows keep painting meanwhile.
#pragma once

#include <QElapsedTimer>
#include <QString>
#include <functional>
#include <memory>

class QProgressDialog;
class QWidget;

// Runs after each page written, with the pages done and the pages to write; false stops the work.
using PageProgress = std::function<bool(int done, int total)>;

class OutputProgress
{
public:
    // task names the work, e.g. "正在导出PDF"; the notice reads "正在导出PDF：第 3 / 10 页".
    explicit OutputProgress(const QString &task, QWidget *parent = nullptr);
    ~OutputProgress();
    OutputProgress(const OutputProgress &) = delete;
    OutputProgress &operator=(const OutputProgress &) = delete;

    // Counts a page done and lets the windows paint; false once the clerk chose 取消 or stop() ran.
    bool step(int done, int total);
    // The step as a PageProgress for the writers.
    PageProgress hook() { return [this](int done, int total) { return step(done, total); }; }
    void stop() { m_stopped = true; }
    bool stopped() const { return m_stopped; }

    static QString text(const QString &task, int done, int total);

    // Tests see each step here instead of a dialog: the notice's text, pages done and total;
    // false stops the work. An empty handler brings the dialog back.
    using Hook = std::function<bool(const QString &text, int done, int total)>;
    static void setHook(Hook hook);

private:
    QString m_task;
    QWidget *m_parent;
    QElapsedTimer m_clock;
    QElapsedTimer m_sinceEvents;
    std::unique_ptr<QProgressDialog> m_dialog;
    bool m_stopped = false;
};
