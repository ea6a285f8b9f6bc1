// Every message the user sees and every file dialog, in one place.
// Tests switch it to recording mode: texts are kept in order and questions answered from a script.
#pragma once

#include <QString>
#include <QStringList>
#include <QList>
#include <functional>

class QWidget;

namespace Prompt {

enum class Kind { Information, Question, Warning, Error, OpenFile, SaveFile, Tip };

struct Record {
    Kind kind;
    QString caption;
    QString text;
    QString detail; // shown behind the box's details button: a driver's own text; a file dialog's folder
};

// Caption used by the standard error box and by the plain boxes captioned with the application title.
void setApplicationTitle(const QString &title);
QString applicationTitle();

// A message with an OK button; the default caption is "提示".
void inform(const QString &text, const QString &caption = QStringLiteral("提示"), QWidget *parent = nullptr);
// A warning box with an OK button.
void warn(const QString &text, const QString &caption = QStringLiteral("提示"), QWidget *parent = nullptr);
// A Yes/No question; true for Yes.
bool ask(const QString &text, const QString &caption = QStringLiteral("提示"), QWidget *parent = nullptr);
// The standard error box: the driver's or system's text, captioned with the application title.
void error(const QString &text, QWidget *parent = nullptr);
// The same box with a detail that the user may open (the driver's own text).
void errorWithDetail(const QString &text, const QString &detail, QWidget *parent = nullptr);
// A message with an OK button and a detail that the user may open; caption "提示".
void informWithDetail(const QString &text, const QString &detail, QWidget *parent = nullptr);

// A note shown for a few seconds just under the box `at`, for what the clerk is typing there: it
// takes neither the focus nor a key, so the next key still goes into the box.
void tip(QWidget *at, const QString &text);
// Takes the note away from `at`, when it is showing there.
void clearTip(QWidget *at);

// File dialogs; an empty result means cancelled.
// Where files the user writes out go first: the documents folder (made when missing), else the home folder.
QString documentsFolder();
QString openFileName(const QString &caption, const QString &dir, const QString &filter, QWidget *parent = nullptr);
QString saveFileName(const QString &caption, const QString &dir, const QString &filter, QWidget *parent = nullptr);

// Recording mode for tests.
void startRecording();            // clears records and scripted answers
void stopRecording();
bool isRecording();
const QList<Record> &records();
QStringList texts();              // texts of all records, in order
QString lastText();
void clearRecords();
void answerNext(bool yes);        // queue an answer for the next question
void answerNextFile(const QString &path); // queue a file name for the next file dialog
// Called when a question or file dialog has no scripted answer; the default aborts the process,
// so a test that forgot to script an answer fails instead of blocking.
void setUnansweredHandler(std::function<void(const Record &)> handler);

} // namespace Prompt
