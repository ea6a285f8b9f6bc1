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
