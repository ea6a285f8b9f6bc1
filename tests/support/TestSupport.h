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
