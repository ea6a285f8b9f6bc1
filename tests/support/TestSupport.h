// Shared fixtures of the tests: a fresh program folder and configuration folder per test,
// and the prompt unit in recording mode.
#pragma once

#include <QString>
#include <QTemporaryDir>
#include <memory>

class TestHome
{
public:
    // Points TALLBOOK_HOME and XDG_CONFIG_HOME at new empty folders and starts recording prompts.
    TestHome();
    ~TestHome();
    QString path() const { return m_home.path(); }
    QString file(const QString &name) const { return m_home.path() + QLatin1Char('/') + name; }
    QString configPath() const { return m_config.path(); }

private:
    QTemporaryDir m_home;
    QTemporaryDir m_config;
};

class QTimer;

// While it lives, every modal window that opens is answered with the given result
// (QDialog::Rejected by default), so a test can run handlers that show one.
class ModalAnswerer
{
public:
    explicit ModalAnswerer(int result = 0);
    ~ModalAnswerer();
    int count() const { return m_count; }

private:
    QTimer *m_timer;
    int m_count = 0;
};

// While it lives, waits for each report preview to lay out its pages, keeps their texts and
// closes it (the preview gives its pages back when it closes).
class PreviewReader
{
public:
    PreviewReader();
    ~PreviewReader();
    int count() const { return m_count; }
    // The memo texts of every page of the last preview, page after page.
    QStringList texts() const { return m_texts; }
    QStringList pageTexts(int page) const { return m_pages.value(page); }
    int pageCount() const { return int(m_pages.size()); }

private:
    QTimer *m_timer;
    int m_count = 0;
    QStringList m_texts;
    QList<QStringList> m_pages;
};

// While it lives, the file or folder takes no writes: its write bits are cleared, and where that
// does not stop this process (it runs as root) it is marked immutable. active() is false when
// neither could be done here.
class Unwritable
{
public:
    explicit Unwritable(const QString &path);
    ~Unwritable();
    bool active() const { return m_active; }

private:
    QString m_path;
    unsigned m_mode = 0;
    bool m_immutable = false;
    bool m_active = false;
};
